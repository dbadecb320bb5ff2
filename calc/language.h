#pragma once
// The two interface languages. Chinese is the program's own; English is chosen
// when the user's first interface language is English.

#include <string_view>
#include <vector>
#include <string>

namespace calc {

enum class Language { Chinese, English };

// The language for a list of interface languages, most preferred first, as
// BCP 47 tags or POSIX locale names ("en-GB", "en_US.UTF-8", "zh-CN", "C").
// English when the first entry is English; Chinese otherwise, for an empty
// list and for the C and POSIX locales too.
// Example: LanguageFor({"en-US", "zh-CN"}) == Language::English,
// LanguageFor({"C"}) == Language::Chinese.
Language LanguageFor(const std::vector<std::string>& uiLanguages);

}  // namespace calc
