#include "linuxcan.h"

#include "messages.h"
#include "text.h"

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
        if (c == '\0' || text::IsFileBlank(c)) {
            return Say(Msg::InterfaceCharacter, language, {text::CodeName(static_cast<unsigned char>(c))});
        }
    }
    return std::nullopt;
}

}  // namespace calc
