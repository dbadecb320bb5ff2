#include "reading.h"

#include "echo.h"

#include "messages.h"
#include "text.h"
#include "timing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

namespace calc {
namespace {

using text::IsDigit;

// The characters ReadNumber skips wherever they stand.
constexpr auto IsSkipped = text::IsLineBlank;

std::string WithoutSkipped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (!IsSkipped(c)) out.push_back(c);
    }
    return out;
}

// Characters the note names by their code rather than show: those without a
// glyph and the blanks of other widths, but not U+061C, which the note shows
// as it stands.
bool HasNoGlyph(char32_t c) { return (text::IsGlyphless(c) && c != 0x061C) || text::IsOtherWidthSpace(c); }

// The blanks the quote shows as a plain one.
bool IsSpace(char32_t c) { return c == ' ' || text::IsOtherWidthSpace(c); }

// The first character of a text as the note names it.
std::string FirstCharacter(std::string_view text) {
    const text::Utf8Char c = text::DecodeUtf8(text);
    if (!c.Valid) return text::CodeName(text::kReplacement);
    if (HasNoGlyph(c.Value)) return text::CodeName(c.Value);
    return std::string(text.substr(0, c.Length));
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
        const text::Utf8Char c = text::DecodeUtf8(text);
        if (IsSkipped(text.front()) || (c.Valid && IsSpace(c.Value))) {
            out.push_back(' ');
        } else if (!c.Valid || HasNoGlyph(c.Value)) {
            out += text::kReplacementUtf8;
        } else {
            out.append(text.substr(0, c.Length));
        }
        text.remove_prefix(c.Length);
        ++characters;
    }
    return out;
}

struct BoxReading {
    Msg value;                                // how the value read is shown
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
        case Box::Rate:
            return {Msg::ReadRate, kRateUnits};
        case Box::Oscillator:
            return {Msg::ReadOscillator, kOscillatorUnits};
        case Box::Sjw:
            return {Msg::ReadSjw, kSjwUnits};
        case Box::BusLength:
            return {Msg::ReadBusLength, kLengthUnits};
        case Box::LoopDelay:
            return {Msg::ReadLoopDelay, kDelayUnits};
        case Box::SamplePoint:
            return {Msg::ReadSamplePoint, kPercentUnits};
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
    for (std::string_view unit : reading.units) unitOnly = unitOnly || text::EqualsNoCase(unreadText, unit);
    if (!unitOnly) {
        const auto first =
            static_cast<std::size_t>(std::find_if_not(rest.begin(), rest.end(), IsSkipped) - rest.begin());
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
                clauses.push_back(Say(half ? Msg::ReadRoundedHalf : Msg::ReadRounded, language, {number, value}));
            }
        }
    }
    if (clauses.empty()) return std::nullopt;
    return NoteParts{.quoted = Quoted(text::TrimLineBlanks(text), language),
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
        {Box::Rate, texts.Rate},           {Box::Oscillator, texts.Oscillator}, {Box::Sjw, texts.Sjw},
        {Box::BusLength, texts.BusLength}, {Box::LoopDelay, texts.LoopDelay},   {Box::SamplePoint, texts.SamplePoint},
    };
    std::vector<std::string> notes;
    for (const auto& [box, text] : boxes) {
        if (auto note = ReadingNote(box, text, language)) notes.push_back(std::move(*note));
    }
    return notes;
}

}  // namespace calc
