#include "language.h"

namespace calc {

Language LanguageFor(const std::vector<std::string>& uiLanguages) {
    if (uiLanguages.empty()) return Language::Chinese;
    const std::string_view first = uiLanguages.front();
    // "en", "en-US", "en_GB.UTF-8", "EN": the language subtag is "en".
    if (first.size() < 2) return Language::Chinese;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(first[0]) != 'e' || lower(first[1]) != 'n') return Language::Chinese;
    return first.size() == 2 || first[2] == '-' || first[2] == '_' || first[2] == '.' ||
                   first[2] == '@'
               ? Language::English
               : Language::Chinese;
}

}  // namespace calc
