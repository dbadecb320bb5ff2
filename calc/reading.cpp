#include "reading.h"

#include "echo.h"

#include "messages.h"
#include "timing.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace calc {
namespace {

// The characters ReadNumber skips wherever they stand.
bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithoutSkipped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (!IsSkipped(c)) out.push_back(c);
    }
    return out;
}

std::string_view TrimSkipped(std::string_view text) {
    while (!text.empty() && IsSkipped(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSkipped(text.back())) text.remove_suffix(1);
    return text;
}

// One UTF-8 sequence at the start of a text: its code point and length in
// bytes, or no code point for a byte that does not start a valid sequence
// (length 1).
struct CodePoint {
    std::optional<char32_t> value;
    std::size_t length;
};

CodePoint NextCodePoint(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {std::nullopt, 1};
    }
    if (text.size() < length) return {std::nullopt, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {std::nullopt, 1};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not characters.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {std::nullopt, 1};
    }
    return {value, length};
}

// Characters that show nothing, or that would reorder the note around them:
// controls, invisible spaces and joiners, bidirectional controls, the byte
// order mark.
bool HasNoGlyph(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0xFEFF;
}

// The blanks of other widths, which the quote shows as a plain one.
bool IsSpace(char32_t c) {
    return c == ' ' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// "U+00A0": how a character without a glyph is named.
std::string CodeName(char32_t c) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 0xF]);
    return "U+" + digits;
}

// The first character of a text as the note names it.
std::string FirstCharacter(std::string_view text) {
    const CodePoint c = NextCodePoint(text);
    if (!c.value) return CodeName(kReplacement);
    if (HasNoGlyph(*c.value)) return CodeName(*c.value);
    return std::string(text.substr(0, c.length));
}

// The text as the note quotes it: at most kQuotedCharacters characters, each
// without a glyph shown as a blank (a tab, a line feed, a no-break space) or
// as U+FFFD (a control, a bidirectional mark), so that the quote can neither
// break a line nor hide or reorder the note.
constexpr std::size_t kQuotedCharacters = 40;

std::string Quoted(std::string_view text, Language language) {
    std::string out;
    std::size_t characters = 0;
    while (!text.empty()) {
        if (characters == kQuotedCharacters) {
            out += Pattern(Msg::Ellipsis, language);
            break;
        }
        const CodePoint c = NextCodePoint(text);
        if (IsSkipped(text.front()) || (c.value && IsSpace(*c.value))) {
            out.push_back(' ');
        } else if (!c.value || HasNoGlyph(*c.value)) {
            AppendUtf8(out, kReplacement);
        } else {
            out.append(text.substr(0, c.length));
        }
        text.remove_prefix(c.length);
        ++characters;
    }
    return out;
}

bool EqualsLowered(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

struct BoxReading {
    Msg value;                            // how the value read is shown
    std::span<const std::string_view> units;  // lower case
};

constexpr std::string_view kRateUnits[] = {"k", "kbps", "kbit/s"};
constexpr std::string_view kOscillatorUnits[] = {"m", "mhz"};
constexpr std::string_view kSjwUnits[] = {"tq"};
constexpr std::string_view kLengthUnits[] = {"m"};
constexpr std::string_view kDelayUnits[] = {"ns"};
constexpr std::string_view kPercentUnits[] = {"%"};

BoxReading ReadingOf(Box box) {
    switch (box) {
    case Box::Rate: return {Msg::ReadRate, kRateUnits};
    case Box::Oscillator: return {Msg::ReadOscillator, kOscillatorUnits};
    case Box::Sjw: return {Msg::ReadSjw, kSjwUnits};
    case Box::BusLength: return {Msg::ReadBusLength, kLengthUnits};
    case Box::LoopDelay: return {Msg::ReadLoopDelay, kDelayUnits};
    case Box::SamplePoint: return {Msg::ReadSamplePoint, kPercentUnits};
    }
    return {Msg::ReadRate, {}};
}

}  // namespace

namespace {

// What a note says: the text quoted, the value read in the box's unit, the
// clauses saying why, and the text that would be read cleanly as what was
// meant (the number with a point for a decimal comma, else the value read).
struct NoteParts {
    std::string quoted;
    std::string value;
    std::string why;
    std::string meant;
};

std::optional<NoteParts> PartsOfNote(Box box, std::string_view original, Language language) {
    // Read as the boxes read it: U+3000 and U+00A0 as blanks, U+FF0C as a comma.
    const std::string ascii = AsciiBlanks(original);
    const std::string_view text = ascii;
    const std::size_t length = ReadNumberLength(text);
    if (length == 0) return std::nullopt;
    const std::string number = WithoutSkipped(text.substr(0, length));
    const std::string_view rest = text.substr(length);
    const std::string unreadText = WithoutSkipped(rest);
    const BoxReading reading = ReadingOf(box);

    std::vector<std::string> clauses;
    std::string meant;
    bool unitOnly = unreadText.empty();
    for (std::string_view unit : reading.units) unitOnly = unitOnly || EqualsLowered(unreadText, unit);
    if (!unitOnly) {
        const std::size_t first = rest.find_first_not_of(" \t\n");
        clauses.push_back(Say(Msg::ReadStopped, language, {FirstCharacter(rest.substr(first))}));
        // "83,333": a decimal comma, where only a point continues the number.
        const std::string_view after = rest.substr(first + 1);
        if (rest[first] == ',' && !after.empty() && IsDigit(after.front()) &&
            number.find_first_of(".eE") == std::string::npos) {
            std::string fraction;
            for (char c : after) {
                if (!IsDigit(c)) break;
                fraction.push_back(c);
            }
            meant = number + "." + fraction;
            clauses.push_back(Say(Msg::ReadCommaPoint, language, {meant}));
        }
    }

    std::string value = number;
    if (box == Box::Sjw) {
        const double read = ReadNumber(text);
        const double whole = RoundHalfEven(read);
        if (std::isfinite(read)) {
            value = FormatTrimmed(whole, 0);
            if (whole != read) {
                const bool half = std::fabs(read - std::trunc(read)) == 0.5;
                clauses.push_back(Say(half ? Msg::ReadRoundedHalf : Msg::ReadRounded, language,
                                      {number, value}));
            }
        }
    }
    if (clauses.empty()) return std::nullopt;
    return NoteParts{.quoted = Quoted(TrimSkipped(text), language),
                     .value = Say(reading.value, language, {value}),
                     .why = Join(clauses, Msg::ReadClauseBreak, language),
                     .meant = meant.empty() ? value : meant};
}

}  // namespace

std::optional<std::string> ReadingNote(Box box, std::string_view text, Language language) {
    const std::optional<NoteParts> parts = PartsOfNote(box, text, language);
    if (!parts) return std::nullopt;
    return Say(Msg::ReadAs, language, {parts->quoted, parts->value, parts->why});
}

std::optional<std::string> ReadInPartRefusal(Box box, std::string_view option, std::string_view text,
                                             Language language) {
    const std::optional<NoteParts> parts = PartsOfNote(box, text, language);
    if (!parts) return std::nullopt;
    return Say(Msg::CliReadInPart, language, {option, parts->quoted, parts->value, parts->why, parts->meant});
}

std::vector<std::string> ReadingNotes(const BoxTexts& texts, Language language) {
    const std::pair<Box, std::string_view> boxes[] = {
        {Box::Rate, texts.Rate},           {Box::Oscillator, texts.Oscillator},
        {Box::Sjw, texts.Sjw},             {Box::BusLength, texts.BusLength},
        {Box::LoopDelay, texts.LoopDelay}, {Box::SamplePoint, texts.SamplePoint},
    };
    std::vector<std::string> notes;
    for (const auto& [box, text] : boxes) {
        if (auto note = ReadingNote(box, text, language)) notes.push_back(std::move(*note));
    }
    return notes;
}

}  // namespace calc
