#include "registertext.h"

#include "echo.h"
#include "messages.h"
#include "registerlexer.h"
#include "registersets.h"
#include "text.h"
#include "timing.h"

#include <algorithm>
#include <optional>

namespace calc::registertext_internal {

namespace chip = mcp2515;

namespace {

bool IsSeparator(char c) { return IsBlank(c) || c == ','; }

RegisterTextError At(RegisterTextProblem problem, std::string_view text, std::size_t offset) {
    return RegisterTextError{.Problem = problem, .Position = text::CharacterAt(text, offset)};
}

using BytesResult = std::expected<chip::Registers, RegisterTextError>;

// "03 BC 01", "0x03, 0xBC, 0x01", "{0x03, 0xbc, 0x01}" or "03BC01".
BytesResult ReadBytes(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    const bool braced = begin < end && text[begin] == '{';
    if (braced) {
        if (end - begin < 2 || text[end - 1] != '}') {
            return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, end - 1));
        }
        ++begin;
        --end;
    }

    std::vector<int> bytes;
    bool commaAllowed = false;  // a comma only after a byte
    std::size_t i = begin;
    while (i < end) {
        const char c = text[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == ',') {
            if (!commaAllowed) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, i));
            commaAllowed = false;
            ++i;
            continue;
        }
        // A word up to the next separator.
        const std::size_t start = i;
        std::size_t digits = i;
        if (c == '0' && i + 1 < end && (text[i + 1] == 'x' || text[i + 1] == 'X')) digits = i + 2;
        const bool prefixed = digits != start;
        // "0b1" is C's binary, not the hexadecimal 0x0B1: left to the C reading;
        // but six digits alone are the three bytes ("0b0301" is 0B 03 01).
        if (!prefixed && c == '0' && i + 2 < end && (text[i + 1] == 'b' || text[i + 1] == 'B') &&
            !IsSeparator(text[i + 2])) {
            std::size_t wordEnd = i;
            while (wordEnd < end && !IsSeparator(text[wordEnd])) ++wordEnd;
            const bool packed = bytes.empty() && wordEnd - i == 6 &&
                                std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i),
                                            text.begin() + static_cast<std::ptrdiff_t>(wordEnd), IsHexDigit);
            if (!packed) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, i + 1));
        }
        std::size_t j = digits;
        while (j < end && !IsSeparator(text[j])) {
            if (!IsHexDigit(text[j])) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, j));
            ++j;
        }
        const std::size_t count = j - digits;
        if (count == 0) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, j < end ? j : start));
        if (!prefixed && count == 6 && bytes.empty()) {
            // Six digits in one word are the three bytes; nothing may follow.
            for (std::size_t k = 0; k < 6; k += 2) {
                bytes.push_back(text::HexValue(text[digits + k]) * 16 + text::HexValue(text[digits + k + 1]));
            }
            std::size_t rest = j;
            while (rest < end && IsSeparator(text[rest])) ++rest;
            if (rest < end) return std::unexpected(At(RegisterTextProblem::UnexpectedText, text, rest));
            break;
        }
        if (count > 2) {
            // Leading zeros still make a byte ("0x003"); anything more does not.
            std::size_t first = digits;
            while (first < j - 1 && text[first] == '0') ++first;
            if (j - first > 2) return std::unexpected(At(RegisterTextProblem::ByteTooLarge, text, start));
        }
        int value = 0;
        for (std::size_t k = digits; k < j; ++k) value = value * 16 + text::HexValue(text[k]);
        if (value > 0xFF) return std::unexpected(At(RegisterTextProblem::ByteTooLarge, text, start));
        bytes.push_back(value);
        commaAllowed = true;
        i = j;
    }
    if (bytes.size() != 3) {
        return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::WrongCount, .Count = bytes.size()});
    }
    return chip::Registers{bytes[0], bytes[1], bytes[2]};
}

std::string Quote(std::string_view text, std::size_t position, Language language) {
    // The character at the 1-based position, as UTF-8.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text::IsContinuationByte(text[i])) continue;
        if (++characters == position) {
            std::size_t length = 1;
            while (i + length < text.size() && text::IsContinuationByte(text[i + length])) ++length;
            std::string shown(text.substr(i, length));
            if (shown == "\n" || shown == "\r" || shown == "\t") shown = " ";
            shown = ShownInput(shown);
            return std::string(Pattern(Msg::QuoteOpen, language)) + shown +
                   std::string(Pattern(Msg::QuoteClose, language));
        }
    }
    return std::string(Pattern(Msg::QuoteOpen, language)) + std::string(Pattern(Msg::QuoteClose, language));
}

// The word starting at a 1-based character position, up to a separator.
std::string WordAt(std::string_view text, std::size_t position) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text::IsContinuationByte(text[i])) continue;
        if (++characters == position) {
            std::size_t j = i;
            while (j < text.size() && !IsSeparator(text[j]) && text[j] != '}' && j - i < 24) ++j;
            return std::string(text.substr(i, j - i));
        }
    }
    return {};
}

// Whether a line of the text begins with "#" (after blanks): C, not bytes.
bool HasDirective(std::string_view text) {
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            lineStart = true;
        } else if (c == '#' && lineStart && OpensDirective(text, i)) {
            return true;
        } else if (!IsBlank(c)) {
            lineStart = false;
        }
    }
    return false;
}

// Whether a text that is not bytes reads as code: an assignment, a call, a
// statement's end, or a word that is no hexadecimal byte.
bool LooksLikeCode(std::string_view text) {
    if (text.find_first_of("=;()#") != std::string_view::npos) return true;
    std::size_t word = 0;
    bool hex = true;
    for (char c : text) {
        if (IsNameChar(c)) {
            ++word;
            hex = hex && (IsHexDigit(c) || c == 'x' || c == 'X');
            if (word >= 4 && !hex) return true;
        } else {
            word = 0;
            hex = true;
        }
    }
    return false;
}

}  // namespace

}  // namespace calc::registertext_internal

namespace calc {

using namespace registertext_internal;

std::expected<std::vector<RegisterSet>, RegisterTextError> ReadRegisterSets(std::string_view original) {
    // Chinese input methods' blanks and comma read as ASCII ones, a byte
    // order mark as a blank; character positions stay the same.
    const bool ascii = std::all_of(original.begin(), original.end(), text::IsAscii);
    const std::string normal = ascii ? std::string() : AsciiBlanks(original);
    const std::string_view text = ascii ? original : std::string_view(normal);
    if (std::all_of(text.begin(), text.end(), IsBlank)) {
        return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::Empty});
    }
    const bool directive = HasDirective(text);
    std::optional<RegisterTextError> bytesError;
    if (!directive) {
        const BytesResult bytes = ReadBytes(text);
        if (bytes) {
            return std::vector<RegisterSet>{RegisterSet{.Name = {},
                                                        .Bytes = *bytes,
                                                        .Line = 1,
                                                        .Addresses = false,
                                                        .ClaimedOscillatorHz = {},
                                                        .ClaimedRate = {}}};
        }
        bytesError = bytes.error();
    }
    bool anyDefine = false;
    auto sets = ReadC(text, anyDefine);
    if (!sets) return sets;
    if (!sets->empty()) {
        // Names and labels come from the text as given.
        for (RegisterSet& set : *sets) set.Name = ShownInput(set.Name);
        return sets;
    }
    if (bytesError && !anyDefine && !LooksLikeCode(text)) return std::unexpected(*bytesError);
    if (!anyDefine) return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::NoSetInCode});
    return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::MissingRegister, .Register = 1});
}

std::expected<chip::Registers, RegisterTextError> ReadRegisterText(std::string_view text) {
    const auto sets = ReadRegisterSets(text);
    if (!sets) return std::unexpected(sets.error());
    std::vector<const RegisterSet*> settings;
    for (const RegisterSet& set : *sets) {
        if (!set.Addresses) settings.push_back(&set);
    }
    if (settings.empty()) return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::OnlyAddresses});
    if (settings.size() > 1) {
        return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::ManySets, .Count = settings.size()});
    }
    return settings.front()->Bytes;
}

std::string RegisterTextErrorMessage(const RegisterTextError& e, std::string_view text, Language language) {
    switch (e.Problem) {
        case RegisterTextProblem::Empty:
            return std::string(Pattern(Msg::RegisterTextEmpty, language));
        case RegisterTextProblem::UnexpectedText:
            return Say(Msg::RegisterTextUnexpected, language,
                       {FormatInt(static_cast<long long>(e.Position)), Quote(text, e.Position, language)});
        case RegisterTextProblem::ByteTooLarge:
            return Say(Msg::RegisterTextTooLarge, language,
                       {FormatInt(static_cast<long long>(e.Position)), ShownInput(WordAt(text, e.Position))});
        case RegisterTextProblem::WrongCount:
            if (e.Count == 1) return Say(Msg::RegisterTextWrongCountOne, language);
            return Say(Msg::RegisterTextWrongCount, language, {FormatInt(static_cast<long long>(e.Count))});
        case RegisterTextProblem::MissingRegister:
            if (!e.Name.empty()) {
                return Say(Msg::RegisterTextMissingInSet, language, {FormatInt(e.Register), ShownInput(e.Name)});
            }
            return Say(Msg::RegisterTextMissing, language, {FormatInt(e.Register)});
        case RegisterTextProblem::NoSetInCode:
            return Say(
                Msg::RegisterTextNoSetInCode, language,
                {FormatHexByte(chip::Cnf1Address), FormatHexByte(chip::Cnf2Address), FormatHexByte(chip::Cnf3Address)});
        case RegisterTextProblem::RepeatedRegister:
            return Say(Msg::RegisterTextRepeated, language,
                       {FormatInt(static_cast<long long>(e.Line)), FormatInt(e.Register)});
        case RegisterTextProblem::BadValue: {
            Msg why = Msg::ValueExpression;
            switch (e.Why) {
                case ValueProblem::Missing:
                    why = Msg::ValueMissing;
                    break;
                case ValueProblem::NotInteger:
                    why = Msg::ValueNotInteger;
                    break;
                case ValueProblem::BadDigit:
                    why = Msg::ValueBadDigit;
                    break;
                case ValueProblem::TooLarge:
                    why = Msg::ValueTooLarge;
                    break;
                case ValueProblem::Unknown:
                    why = Msg::ValueUnknown;
                    break;
                case ValueProblem::Loop:
                    why = Msg::ValueLoop;
                    break;
                case ValueProblem::ChainTooLong:
                    return Say(Msg::RegisterTextBadValue, language,
                               {FormatInt(static_cast<long long>(e.Line)), ShownInput(e.Name),
                                Say(Msg::ValueChainTooLong, language, {FormatInt(MaxDefineChain)})});
                case ValueProblem::TooDeep:
                    return Say(Msg::RegisterTextBadValue, language,
                               {FormatInt(static_cast<long long>(e.Line)), ShownInput(e.Name),
                                Say(Msg::ValueTooDeep, language, {FormatInt(MaxValueNesting)})});
                case ValueProblem::None:
                case ValueProblem::Expression:
                    break;
            }
            return Say(Msg::RegisterTextBadValue, language,
                       {FormatInt(static_cast<long long>(e.Line)), ShownInput(e.Name), Pattern(why, language)});
        }
        case RegisterTextProblem::ManySets:
            return Say(Msg::RegisterTextManySets, language, {FormatInt(static_cast<long long>(e.Count))});
        case RegisterTextProblem::OnlyAddresses:
            break;
    }
    return Say(Msg::RegisterTextOnlyAddresses, language,
               {FormatHexByte(chip::Cnf1Address), FormatHexByte(chip::Cnf2Address), FormatHexByte(chip::Cnf3Address)});
}

}  // namespace calc
