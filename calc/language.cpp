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

std::vector<std::string> UiLanguagesFromEnvironment(const EnvironmentLookup& lookup) {
    const auto value = [&](const char* name) -> std::string_view {
        const char* text = lookup(name);
        return text != nullptr ? std::string_view(text) : std::string_view();
    };
    std::vector<std::string> languages;
    std::string_view list = value("LANGUAGE");
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty()) languages.emplace_back(entry);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    if (!languages.empty()) return languages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view locale = value(name);
        if (!locale.empty()) return {std::string(locale)};
    }
    return {"C"};
}

Language LanguageFromEnvironment(const EnvironmentLookup& lookup) {
    return LanguageFor(UiLanguagesFromEnvironment(lookup));
}

}  // namespace calc
