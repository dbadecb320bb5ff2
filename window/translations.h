#pragma once
// The interface language: chosen once at start-up from the user's interface
// languages, for the program's own texts and for Qt's (standard buttons,
// context menus of edit fields).

#include "language.h"

namespace translations {

// The language the environment asks for (calc::LanguageFromEnvironment):
// the first of LANGUAGE's list and the locale that is Chinese or English,
// English when none is (German, C, POSIX, no locale at all).
calc::Language SystemLanguage();

// Installs the translators for language into the application, replacing
// those of an earlier call: English loads the program's English texts,
// Chinese loads Qt's own Chinese texts (the program's are written in Chinese).
// Returns false when a translation file could not be loaded (the program
// still works, with those texts in their source language).
bool Install(calc::Language language);

// The language installed last (Chinese before any Install).
calc::Language Current();

}  // namespace translations
