#pragma once
// The two interface languages, and the one rule every front end (the window,
// quillon-calc, the page) chooses between them by: the first of the user's
// languages that is Chinese or English decides, and English is the language
// for everyone else, since more of them read it than Chinese.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

enum class Language { Chinese, English };

// The language for a list of interface languages, most preferred first, as
// BCP 47 tags or POSIX locale names ("en-GB", "en_US.UTF-8", "zh-Hant-TW",
// "C"): the first entry whose language (the part before "-", "_", "." or
// "@", any case) is "zh" or "en" decides; English when none is (German,
// French, Japanese, the C and POSIX locales, an empty list).
// Example: LanguageFor({"de-DE", "zh-CN"}) == Language::Chinese,
// LanguageFor({"ja-JP"}) == Language::English, LanguageFor({"C"}) ==
// Language::English.
Language LanguageFor(const std::vector<std::string>& uiLanguages);

// Looks up an environment variable: its value, or nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The interface languages the environment asks for, in the order gettext
// weighs them: the entries of the colon-separated LANGUAGE (empty entries
// skipped), then the locale of messages, the first set and non-empty of
// LC_ALL, LC_MESSAGES and LANG ("C" when none is). As gettext does, LANGUAGE
// is left out when that locale is "C" or "POSIX" (set, or none set at all):
// a script that sets LC_ALL=C asks for untranslated, English texts.
// "C.UTF-8" is a locale of its own, and LANGUAGE counts with it.
// Example: with LANGUAGE "de:zh_CN" and LANG "fr_FR.UTF-8" the list is
// {"de", "zh_CN", "fr_FR.UTF-8"}; with only LANG "en_US.UTF-8" it is
// {"en_US.UTF-8"}; with LANGUAGE "zh_CN" and LC_ALL "C" it is {"C"}.
std::vector<std::string> UiLanguagesFromEnvironment(const EnvironmentLookup& lookup);

// LanguageFor(UiLanguagesFromEnvironment(lookup)): the language a program
// started in this environment shows. Pass std::getenv for the real one.
// Example: LanguageFromEnvironment(std::getenv) under LANGUAGE=en
// LANG=zh_CN.UTF-8 is Language::English; under LANG=de_DE.UTF-8, English;
// under LANGUAGE=de:zh_CN LANG=de_DE.UTF-8, Chinese; under LANGUAGE=zh_CN
// LC_ALL=C, English.
Language LanguageFromEnvironment(const EnvironmentLookup& lookup);

}  // namespace calc
