#include "decode.h"

#include "export.h"
#include "messages.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace calc {
namespace {

namespace chip = mcp2515;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsSeparator(char c) { return IsBlank(c) || c == ','; }
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_';
}
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The 1-based character (code point) at a byte offset of a UTF-8 text.
std::size_t CharacterAt(std::string_view text, std::size_t offset) {
    std::size_t characters = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

RegisterTextError At(RegisterTextProblem problem, std::string_view text, std::size_t offset) {
    return RegisterTextError{.Problem = problem, .Position = CharacterAt(text, offset)};
}

using Result = std::expected<chip::Registers, RegisterTextError>;

// "03 BC 01", "0x03, 0xBC, 0x01", "{0x03, 0xbc, 0x01}" or "03BC01".
Result ReadBytes(std::string_view text) {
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
                bytes.push_back(HexValue(text[digits + k]) * 16 + HexValue(text[digits + k + 1]));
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
        for (std::size_t k = digits; k < j; ++k) value = value * 16 + HexValue(text[k]);
        if (value > 0xFF) return std::unexpected(At(RegisterTextProblem::ByteTooLarge, text, start));
        bytes.push_back(value);
        commaAllowed = true;
        i = j;
    }
    if (bytes.size() != 3) {
        return std::unexpected(
            RegisterTextError{.Problem = RegisterTextProblem::WrongCount, .Count = bytes.size()});
    }
    return chip::Registers{bytes[0], bytes[1], bytes[2]};
}

// A define's value: decimal or 0x hexadecimal, an optional U suffix, in any
// number of parentheses. None for anything else or beyond 255.
std::optional<int> DefineValue(std::string_view value) {
    const auto trim = [](std::string_view t) {
        while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
        while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
        return t;
    };
    value = trim(value);
    while (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
        value = trim(value.substr(1, value.size() - 2));
    }
    if (!value.empty() && (value.back() == 'u' || value.back() == 'U')) value.remove_suffix(1);
    if (value.empty()) return std::nullopt;
    int base = 10;
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        base = 16;
        value.remove_prefix(2);
    }
    long long number = 0;
    for (char c : value) {
        if (base == 16 ? !IsHexDigit(c) : !IsDigit(c)) return std::nullopt;
        number = number * base + HexValue(c);
        if (number > 0xFF) return std::nullopt;
    }
    return static_cast<int>(number);
}

// Which register a define's name is for: 1 ... 3 when it ends in CNF1 ...
// CNF3 (any case) after a prefix that ends in "_" or nothing; 0 otherwise.
int RegisterOfName(std::string_view name) {
    if (name.size() < 4) return 0;
    const std::string_view tail = name.substr(name.size() - 4);
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(tail[0]) != 'C' || upper(tail[1]) != 'N' || upper(tail[2]) != 'F') return 0;
    if (tail[3] < '1' || tail[3] > '3') return 0;
    if (name.size() > 4 && name[name.size() - 5] != '_') return 0;
    return tail[3] - '0';
}

Result ReadDefines(std::string_view text) {
    std::array<std::optional<int>, 4> values{};
    bool inComment = false;
    std::size_t lineStart = 0;
    for (std::size_t lineNumber = 1; lineStart <= text.size(); ++lineNumber) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        // The line without its comments, blanks where they stood.
        std::string line(text.substr(lineStart, lineEnd - lineStart));
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (inComment) {
                if (line.compare(k, 2, "*/") == 0) {
                    line[k] = line[k + 1] = ' ';
                    inComment = false;
                    ++k;
                } else {
                    line[k] = ' ';
                }
            } else if (line.compare(k, 2, "/*") == 0) {
                line[k] = line[k + 1] = ' ';
                inComment = true;
                ++k;
            } else if (line.compare(k, 2, "//") == 0) {
                line.resize(k);
            }
        }
        std::size_t k = 0;
        while (k < line.size() && IsBlank(line[k])) ++k;
        if (k < line.size()) {
            const std::string_view rest = std::string_view(line).substr(k);
            if (rest.starts_with("#define") && (rest.size() == 7 || IsBlank(rest[7]))) {
                std::size_t n = 7;
                while (n < rest.size() && IsBlank(rest[n])) ++n;
                std::size_t nameEnd = n;
                while (nameEnd < rest.size() && IsNameChar(rest[nameEnd])) ++nameEnd;
                const int reg = RegisterOfName(rest.substr(n, nameEnd - n));
                if (reg != 0) {
                    const std::optional<int> value = DefineValue(rest.substr(nameEnd));
                    if (!value || (nameEnd < rest.size() && !IsBlank(rest[nameEnd]) &&
                                   rest[nameEnd] != '(')) {
                        return std::unexpected(RegisterTextError{
                            .Problem = RegisterTextProblem::BadValue,
                            .Position = CharacterAt(text, lineStart + k),
                            .Line = lineNumber,
                            .Register = reg});
                    }
                    if (values[static_cast<std::size_t>(reg)]) {
                        return std::unexpected(RegisterTextError{
                            .Problem = RegisterTextProblem::RepeatedRegister,
                            .Position = CharacterAt(text, lineStart + k),
                            .Line = lineNumber,
                            .Register = reg});
                    }
                    values[static_cast<std::size_t>(reg)] = value;
                }
                // Other defines are the firmware's own.
            } else if (rest.front() != '#') {
                // Other preprocessor lines (include guards) are skipped; text is not.
                return std::unexpected(RegisterTextError{
                    .Problem = RegisterTextProblem::UnexpectedLine,
                    .Position = CharacterAt(text, lineStart + k),
                    .Line = lineNumber});
            }
        }
        if (lineEnd == text.size()) break;
        lineStart = lineEnd + 1;
    }
    for (int reg = 1; reg <= 3; ++reg) {
        if (!values[static_cast<std::size_t>(reg)]) {
            return std::unexpected(
                RegisterTextError{.Problem = RegisterTextProblem::MissingRegister, .Register = reg});
        }
    }
    return chip::Registers{*values[1], *values[2], *values[3]};
}

std::string Quote(std::string_view text, std::size_t position, Language language) {
    // The character at the 1-based position, as UTF-8.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters == position) {
            std::size_t length = 1;
            while (i + length < text.size() &&
                   (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
            std::string shown(text.substr(i, length));
            if (shown == "\n" || shown == "\r" || shown == "\t") shown = " ";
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
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters == position) {
            std::size_t j = i;
            while (j < text.size() && !IsSeparator(text[j]) && text[j] != '}' && j - i < 24) ++j;
            return std::string(text.substr(i, j - i));
        }
    }
    return {};
}

}  // namespace

std::expected<chip::Registers, RegisterTextError> ReadRegisterText(std::string_view text) {
    if (std::all_of(text.begin(), text.end(), IsBlank)) {
        return std::unexpected(RegisterTextError{.Problem = RegisterTextProblem::Empty});
    }
    if (text.find("#define") != std::string_view::npos) return ReadDefines(text);
    return ReadBytes(text);
}

std::string RegisterTextErrorMessage(const RegisterTextError& e, std::string_view text,
                                     Language language) {
    switch (e.Problem) {
    case RegisterTextProblem::Empty: return std::string(Pattern(Msg::RegisterTextEmpty, language));
    case RegisterTextProblem::UnexpectedText:
        return Say(Msg::RegisterTextUnexpected, language,
                   {FormatInt(static_cast<long long>(e.Position)), Quote(text, e.Position, language)});
    case RegisterTextProblem::ByteTooLarge:
        return Say(Msg::RegisterTextTooLarge, language,
                   {FormatInt(static_cast<long long>(e.Position)), WordAt(text, e.Position)});
    case RegisterTextProblem::WrongCount:
        if (e.Count == 1) return Say(Msg::RegisterTextWrongCountOne, language);
        return Say(Msg::RegisterTextWrongCount, language, {FormatInt(static_cast<long long>(e.Count))});
    case RegisterTextProblem::MissingRegister:
        return Say(Msg::RegisterTextMissing, language, {FormatInt(e.Register)});
    case RegisterTextProblem::RepeatedRegister:
        return Say(Msg::RegisterTextRepeated, language,
                   {FormatInt(static_cast<long long>(e.Line)), FormatInt(e.Register)});
    case RegisterTextProblem::BadValue:
        return Say(Msg::RegisterTextBadValue, language,
                   {FormatInt(static_cast<long long>(e.Line)), FormatInt(e.Register)});
    case RegisterTextProblem::UnexpectedLine: break;
    }
    return Say(Msg::RegisterTextUnexpectedLine, language,
               {FormatInt(static_cast<long long>(e.Line)), FormatInt(static_cast<long long>(e.Position))});
}

std::expected<DecodeAt, RequestError> ReadDecodeAt(std::string_view oscillatorText,
                                                   std::string_view rateText) {
    const auto oscillator = ReadOscillatorHz(oscillatorText);
    if (!oscillator || !(*oscillator > 0.0)) {
        return std::unexpected(RequestError::OscillatorOutOfRange);
    }
    DecodeAt at{.OscillatorHz = *oscillator, .TargetRate = std::nullopt};
    if (!rateText.empty()) {
        const double target = ReadNumber(rateText) * RateScale;
        if (!(target >= 1.0) || !std::isfinite(target)) {
            return std::unexpected(RequestError::RateOutOfRange);
        }
        at.TargetRate = target;
    }
    return at;
}

DecodedSetting Decode(const chip::Registers& bytes, double oscillatorHz,
                      std::optional<double> targetRate, const BusRequest& bus) {
    const chip::RegisterFields f = chip::Decode(bytes);
    const int brp = f.brp + 1;
    const int sjw = f.sjw + 1;
    const int propSeg = f.prseg + 1;
    const int phaseSeg1 = f.phseg1 + 1;
    const bool fromPhase1 = f.btlMode == 0;
    const int phaseSeg2 =
        fromPhase1 ? std::max(phaseSeg1, chip::InformationProcessingTq) : f.phseg2 + 1;
    const chip::Split split{propSeg, phaseSeg1, phaseSeg2};
    const int nbt = split.Nbt();
    // The same arithmetic as the search, so a listed row decodes to itself.
    const double actual = chip::BitRate(oscillatorHz, nbt, brp);
    const double target = targetRate.value_or(actual);

    DecodedSetting d{
        .Bytes = bytes,
        .Fields = f,
        .Phase2FromPhase1 = fromPhase1,
        .Request =
            TimingRequest{
                .TargetRate = target,
                .OscillatorHz = oscillatorHz,
                .Sjw = sjw,
                .ThreeSamples = f.sam == 1,
                .Tolerance = 0.0f,
                .LowFactor = 1.0f,
                .HighFactor = 1.0f,
            },
        .Result = MakeTimingResult(brp, split, actual, target, bytes),
        .HasTarget = targetRate.has_value(),
        .Broken = {},
        .Bus = {},
    };
    if (!fromPhase1 && !chip::PhaseSeg2.Contains(phaseSeg2)) {
        d.Broken.push_back(BrokenRule::Phase2TooShort);
    }
    if (!chip::Phase2LongerThanSjw(split, sjw)) d.Broken.push_back(BrokenRule::Phase2NotLongerThanSjw);
    if (!chip::Phase2WithinFirstPart(split)) d.Broken.push_back(BrokenRule::Phase2BeyondFirstPart);
    if (!chip::BitTimeInRange(split)) d.Broken.push_back(BrokenRule::BitTimeTooShort);
    if (!chip::SjwWithinPhase1(split, sjw)) d.Broken.push_back(BrokenRule::SjwAbovePhase1);
    if (f.cnf3Unimplemented != 0) d.Broken.push_back(BrokenRule::UnimplementedBitsSet);
    d.Bus = DescribeBus(d.Request, bus, d.Result);
    return d;
}

std::string BrokenRuleText(const DecodedSetting& d, BrokenRule rule, Language language) {
    const TimingResult& r = d.Result;
    switch (rule) {
    case BrokenRule::Phase2TooShort: return std::string(Pattern(Msg::RulePhase2TooShort, language));
    case BrokenRule::Phase2NotLongerThanSjw:
        return Say(Msg::RulePhase2NotLongerThanSjw, language,
                   {FormatInt(r.PhaseSeg2), FormatInt(d.Request.Sjw)});
    case BrokenRule::Phase2BeyondFirstPart:
        return Say(Msg::RulePhase2BeyondFirstPart, language,
                   {FormatInt(r.PropSeg + r.PhaseSeg1), FormatInt(r.PhaseSeg2)});
    case BrokenRule::BitTimeTooShort:
        return Say(Msg::RuleBitTimeTooShort, language, {FormatInt(r.Nbt)});
    case BrokenRule::SjwAbovePhase1:
        return Say(Msg::FaultSjwAbovePhase1, language,
                   {FormatInt(d.Request.Sjw), FormatInt(r.PhaseSeg1)});
    case BrokenRule::UnimplementedBitsSet: {
        const int bits = d.Fields.cnf3Unimplemented;
        const std::string binary = {static_cast<char>('0' + ((bits >> 2) & 1)),
                                    static_cast<char>('0' + ((bits >> 1) & 1)),
                                    static_cast<char>('0' + (bits & 1))};
        return Say(Msg::RuleUnimplementedBits, language, {binary});
    }
    }
    return {};
}

std::vector<std::string> DecodedLines(const DecodedSetting& d, const BusRequest& bus,
                                      Language language) {
    std::vector<std::string> lines;
    for (BrokenRule rule : d.Broken) lines.push_back(BrokenRuleText(d, rule, language));
    // Only the bus: the SJW rule is among the broken ones.
    if (!d.Bus.CoversBus) {
        const auto faults = BusFaultLines(d.Request, bus, d.Result, language);
        if (!faults.empty()) lines.push_back(faults.front());
    }
    const std::string rate = FormatFixed(d.Result.ActualRate / RateScale, 2);
    if (d.HasTarget) {
        lines.push_back(Say(Msg::DecodedRateAndError, language,
                            {rate, FormatSignedPercent(d.Result.RateError),
                             FormatTrimmed(d.Request.TargetRate / RateScale, 6)}));
    } else {
        lines.push_back(Say(Msg::DecodedRate, language, {rate}));
    }
    for (std::string& line : SettingLines(d.Request, d.Result, language)) lines.push_back(std::move(line));
    lines.push_back(BusLine(d.Request, bus, d.Result, language));
    if (d.Phase2FromPhase1) {
        lines.push_back(Say(Msg::InfoBtlMode0, language, {FormatInt(d.Result.PhaseSeg2)}));
    }
    if (d.Fields.sof != 0) lines.push_back(std::string(Pattern(Msg::InfoSof, language)));
    if (d.Fields.wakfil != 0) lines.push_back(std::string(Pattern(Msg::InfoWakfil, language)));
    return lines;
}

std::size_t DecodedWarningCount(const DecodedSetting& d) {
    // DecodedLines adds the first bus fault only when the bus is not covered.
    return d.Broken.size() + (d.Bus.CoversBus ? 0 : 1);
}

bool SameTiming(const TimingResult& a, const TimingResult& b) {
    return a.Brp == b.Brp && a.PropSeg == b.PropSeg && a.PhaseSeg1 == b.PhaseSeg1 &&
           a.PhaseSeg2 == b.PhaseSeg2;
}

std::expected<TableEntry, TableEntryProblem> TableEntryFor(const DecodedSetting& d,
                                                           std::string_view oscillatorText,
                                                           bool toleranceOn) {
    const bool breaksSearchRule = std::any_of(d.Broken.begin(), d.Broken.end(), [](BrokenRule rule) {
        return rule != BrokenRule::SjwAbovePhase1 && rule != BrokenRule::UnimplementedBitsSet;
    });
    if (breaksSearchRule) return std::unexpected(TableEntryProblem::BreaksSearchRule);
    const std::string sjwText = FormatInt(d.Request.Sjw);
    // The row's index when these texts list it.
    const auto listedAt = [&](const std::string& rateText, bool tolerance) -> std::optional<std::size_t> {
        const auto request =
            MakeTimingRequest(rateText, oscillatorText, sjwText, d.Request.ThreeSamples, tolerance);
        if (!request || request->OscillatorHz != d.Request.OscillatorHz) return std::nullopt;
        const std::vector<TimingResult> results = FindTimings(*request);
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (SameTiming(results[i], d.Result)) return i;
        }
        return std::nullopt;
    };
    const auto entry = [&](std::string rateText, bool tolerance, std::size_t row) {
        return TableEntry{.RateText = std::move(rateText),
                          .SjwText = sjwText,
                          .ThreeSamples = d.Request.ThreeSamples,
                          .Tolerance = tolerance,
                          .ToleranceAdded = tolerance && !toleranceOn,
                          .Row = row};
    };
    const std::string typed = FormatTrimmed(d.Result.ActualRate / RateScale, 2);
    if (const auto row = listedAt(typed, toleranceOn)) return entry(typed, toleranceOn, *row);
    if (!toleranceOn) {
        if (const auto row = listedAt(typed, true)) return entry(typed, true, *row);
    }
    TimingRequest exact = d.Request;
    exact.TargetRate = d.Result.ActualRate;
    const std::string shortest = RateText(exact);
    if (const auto row = listedAt(shortest, toleranceOn)) return entry(shortest, toleranceOn, *row);
    return std::unexpected(TableEntryProblem::NotListed);
}

}  // namespace calc
