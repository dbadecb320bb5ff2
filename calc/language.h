#pragma once
// The two interface languages. Chinese is the program's own; English is chosen
// when the user's first interface language is English.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

enum class Language { Chinese, English };

// The language for a list of interface languages, most preferred first, as
// BCP 47 tags or POSIX locale names ("en-GB", "en_US.UTF-8", "zh-CN", "C").
// English when the first entry is English; Chinese otherwise, for an empty
// list and for the C and POSIX locales too.
// Example: LanguageFor({"en-US", "zh-CN"}) == Language::English,
// LanguageFor({"C"}) == Language::Chinese.
Language LanguageFor(const std::vector<std::string>& uiLanguages);

// Looks up an environment variable: its value, or nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The interface languages the environment asks for, as a desktop toolkit on
// Linux reads them: the entries of the colon-separated LANGUAGE when it is set
// and not empty (empty entries skipped), otherwise the first set and non-empty
// of LC_ALL, LC_MESSAGES and LANG, otherwise "C".
// Example: with LANGUAGE "en_GB:zh_CN" and LANG "zh_CN.UTF-8" the list is
// {"en_GB", "zh_CN"}; with only LANG "en_US.UTF-8" it is {"en_US.UTF-8"}.
std::vector<std::string> UiLanguagesFromEnvironment(const EnvironmentLookup& lookup);

// LanguageFor(UiLanguagesFromEnvironment(lookup)): the language a program
// started in this environment shows. Pass std::getenv for the real one.
// Example: LanguageFromEnvironment(std::getenv) under LANGUAGE=en is
// Language::English; under LANG=C and no LANGUAGE, Language::Chinese.
Language LanguageFromEnvironment(const EnvironmentLookup& lookup);

}  // namespace calc
