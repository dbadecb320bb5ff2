#include "linuxcan.h"

#include "messages.h"

namespace calc {

std::optional<std::string> InterfaceNameProblem(std::string_view name, Language language) {
    if (name.empty()) return std::string(Pattern(Msg::InterfaceEmpty, language));
    if (name.size() > LinuxMaxInterfaceNameBytes) {
        return Say(Msg::InterfaceTooLong, language,
                   {std::to_string(name.size()), std::to_string(LinuxMaxInterfaceNameBytes)});
    }
    if (name == "." || name == "..") return std::string(Pattern(Msg::InterfaceDots, language));
    for (const char c : name) {
        if (c == '/' || c == ':') {
            return Say(Msg::InterfaceCharacter, language,
                       {Say(Msg::QuoteOpen, language) + c + Say(Msg::QuoteClose, language)});
        }
        if (c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
            constexpr char kHex[] = "0123456789ABCDEF";
            const std::string code = std::string("U+00") + kHex[(c >> 4) & 0xF] + kHex[c & 0xF];
            return Say(Msg::InterfaceCharacter, language, {code});
        }
    }
    return std::nullopt;
}

}  // namespace calc
