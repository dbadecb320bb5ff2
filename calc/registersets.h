#pragma once
// Grouping what the parser found into sets of CNF1, CNF2 and CNF3, each with
// its name and what it claims. Internal to the reading of register text.

#include "registertext.h"

#include <expected>
#include <string_view>
#include <vector>

namespace calc::registertext_internal {

// Every set a text of code holds, in the order they stand, as
// ReadRegisterSets gives them; anyDefine tells whether any define or
// constant names a register, for the error when none gives a set.
std::expected<std::vector<RegisterSet>, RegisterTextError> ReadC(std::string_view text, bool& anyDefine);

}  // namespace calc::registertext_internal
