#include "systemerror.h"

#include "messages.h"

#include <cerrno>
#include <system_error>

namespace calc {

std::string SystemErrorText(int errorNumber, Language language) {
    if (language == Language::Chinese) {
        switch (errorNumber) {
            case ENOENT:
                return std::string(Pattern(Msg::SystemNoEntry, language));
            case EACCES:
                return std::string(Pattern(Msg::SystemAccess, language));
            case EISDIR:
                return std::string(Pattern(Msg::SystemIsDirectory, language));
            case ENOTDIR:
                return std::string(Pattern(Msg::SystemNotDirectory, language));
            case ENOSPC:
                return std::string(Pattern(Msg::SystemNoSpace, language));
            case EIO:
                return std::string(Pattern(Msg::SystemIo, language));
            case EPIPE:
                return std::string(Pattern(Msg::SystemBrokenPipe, language));
            case EFBIG:
                return std::string(Pattern(Msg::SystemTooLarge, language));
            default:
                break;
        }
    }
    return std::generic_category().message(errorNumber);
}

}  // namespace calc
