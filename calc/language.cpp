#include "language.h"

#include "text.h"

#include <optional>

namespace calc {
namespace {

// The language an entry names, when it is one of the two.
std::optional<Language> Named(std::string_view entry) {
    const std::size_t end = entry.find_first_of("-_.@");
    const std::string_view code = entry.substr(0, end);
    if (code.size() != 2) return std::nullopt;
    const char a = text::ToLower(code[0]);
    const char b = text::ToLower(code[1]);
    if (a == 'z' && b == 'h') return Language::Chinese;
    if (a == 'e' && b == 'n') return Language::English;
    return std::nullopt;
}

}  // namespace

Language LanguageFor(const std::vector<std::string>& uiLanguages) {
    for (const std::string& entry : uiLanguages) {
        if (const auto language = Named(entry)) return *language;
    }
    return Language::English;
}

std::vector<std::string> UiLanguagesFromEnvironment(const EnvironmentLookup& lookup) {
    const auto value = [&](const char* name) -> std::string_view {
        const char* text = lookup(name);
        return text != nullptr ? std::string_view(text) : std::string_view();
    };
    std::string_view locale = "C";
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (!value(name).empty()) {
            locale = value(name);
            break;
        }
    }
    std::vector<std::string> languages;
    // gettext leaves LANGUAGE out for the C locale, which it also names POSIX.
    std::string_view list = locale == "C" || locale == "POSIX" ? std::string_view() : value("LANGUAGE");
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty()) languages.emplace_back(entry);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    languages.emplace_back(locale);
    return languages;
}

Language LanguageFromEnvironment(const EnvironmentLookup& lookup) {
    return LanguageFor(UiLanguagesFromEnvironment(lookup));
}

}  // namespace calc
