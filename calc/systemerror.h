#pragma once
// The reason the system gives for a failed read or write, in the language
// chosen. Standard library only.

#include "language.h"

#include <string>

namespace calc {

// The text of an errno value: in English the C library's own (strerror), in
// Chinese the common ones translated (no such file, permission, a
// directory, not a directory, no space, input/output, broken pipe, file too
// large), the others as the C library has them.
// Example: SystemErrorText(ENOENT, Language::English) ==
// "No such file or directory"; SystemErrorText(ENOSPC, Language::Chinese) ==
// "设备上没有空间".
std::string SystemErrorText(int errorNumber, Language language);

}  // namespace calc
