// The notes on how a box's text was read: one for every text that holds
// more than a number, blanks and the box's unit, or rounds the SJW; none for
// a clean text; and the value read never changes.

#include "bus.h"
#include "reading.h"
#include "timing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using calc::Box;
using calc::Language;

struct NoteCase {
    Box box;
    const char* text;
    const char* english;  // nullptr: no note
};

TEST(ReadingNote, SaysWhatWasReadAndWhy) {
    const NoteCase cases[] = {
        {Box::Rate, "83,333",
         "83,333 was read as 83 kbps: the text from ',' on is not a number here; for 83.333 type "
         "a point."},
        {Box::Rate, "1,000",
         "1,000 was read as 1 kbps: the text from ',' on is not a number here; for 1.000 type a "
         "point."},
        {Box::Rate, "125🚗", "125🚗 was read as 125 kbps: the text from '🚗' on is not a number here."},
        {Box::Rate, " 1 25 bps ", "1 25 bps was read as 125 kbps: the text from 'b' on is not a number here."},
        {Box::Rate, "125e", "125e was read as 125 kbps: the text from 'e' on is not a number here."},
        // A comma after a point or an exponent is no decimal comma.
        {Box::Rate, "1.5,25", "1.5,25 was read as 1.5 kbps: the text from ',' on is not a number here."},
        {Box::Rate, "125,", "125, was read as 125 kbps: the text from ',' on is not a number here."},
        {Box::Oscillator, "16,5 MHz",
         "16,5 MHz was read as 16 MHz: the text from ',' on is not a number here; for 16.5 type a "
         "point."},
        {Box::Oscillator, "16 kHz", "16 kHz was read as 16 MHz: the text from 'k' on is not a number here."},
        {Box::Sjw, "2abc", "2abc was read as SJW 2: the text from 'a' on is not a number here."},
        {Box::Sjw, "1.5",
         "1.5 was read as SJW 2: SJW is a whole number of TQ, so 1.5, halfway, is "
         "rounded to the even 2."},
        {Box::Sjw, "2.5",
         "2.5 was read as SJW 2: SJW is a whole number of TQ, so 2.5, halfway, is "
         "rounded to the even 2."},
        {Box::Sjw, "1.7", "1.7 was read as SJW 2: SJW is a whole number of TQ, so 1.7 is rounded to 2."},
        {Box::Sjw, "2.5x",
         "2.5x was read as SJW 2: the text from 'x' on is not a number here; SJW is a whole number "
         "of TQ, so 2.5, halfway, is rounded to the even 2."},
        {Box::BusLength, "0x7D", "0x7D was read as 0 m: the text from 'x' on is not a number here."},
        {Box::BusLength, "40 ft", "40 ft was read as 40 m: the text from 'f' on is not a number here."},
        {Box::LoopDelay, "150 µs", "150 µs was read as 150 ns: the text from 'µ' on is not a number here."},
        {Box::SamplePoint, "87,5 %",
         "87,5 % was read as 87 %: the text from ',' on is not a number here; for 87.5 type a point."},
        // Characters without a glyph are named, and never pass into the note.
        // (U+00A0 is a blank, as the boxes read it: see below.)
        {Box::Rate, "125\u200Bkbps",
         "125\uFFFDkbps was read as 125 kbps: the text from 'U+200B' on is not a number here."},
        {Box::Rate, "125\r", "125\uFFFD was read as 125 kbps: the text from 'U+000D' on is not a number here."},
        {Box::Rate, "125\u202Espbk",
         "125\uFFFDspbk was read as 125 kbps: the text from 'U+202E' on is not a number here."},
        {Box::Rate, "125\xff", "125\uFFFD was read as 125 kbps: the text from 'U+FFFD' on is not a number here."},
        {Box::Rate, "1x234567890123456789012345678901234567890123",
         "1x23456789012345678901234567890123456789... was read as 1 kbps: the text from 'x' on is "
         "not a number here."},

        // Clean texts: the number, blanks and the box's unit in any case.
        {Box::Rate, "125", nullptr},
        {Box::Rate, " 1 25k", nullptr},
        {Box::Rate, "125 KBPS", nullptr},
        {Box::Rate, "125kbit/s", nullptr},
        {Box::Rate, "83.333", nullptr},
        {Box::Rate, "0.125e3", nullptr},
        {Box::Rate, "125.", nullptr},
        {Box::Oscillator, "16 MHz", nullptr},
        {Box::Oscillator, "16m", nullptr},
        {Box::Sjw, "2", nullptr},
        {Box::Sjw, "2.0", nullptr},
        {Box::Sjw, "2 TQ", nullptr},
        {Box::BusLength, "40 m", nullptr},
        {Box::LoopDelay, "150ns", nullptr},
        {Box::SamplePoint, "87.5%", nullptr},
        // A unit of another box is not this box's.
        {Box::BusLength, "40 ns", "40 ns was read as 40 m: the text from 'n' on is not a number here."},
        // Nothing was read: the box is refused or explained where it is used.
        {Box::Rate, "", nullptr},
        {Box::Rate, "abc", nullptr},
        {Box::Sjw, "x2", nullptr},
        {Box::SamplePoint, "Auto", nullptr},
        {Box::SamplePoint, "自动", nullptr},
        {Box::BusLength, "   ", nullptr},
    };
    for (const NoteCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<std::string> note = calc::ReadingNote(c.box, c.text, Language::English);
        if (c.english == nullptr) {
            EXPECT_FALSE(note.has_value()) << *note;
            EXPECT_FALSE(calc::ReadingNote(c.box, c.text, Language::Chinese).has_value());
        } else {
            EXPECT_EQ(note.value_or("(none)"), c.english);
            EXPECT_TRUE(calc::ReadingNote(c.box, c.text, Language::Chinese).has_value());
        }
    }
}

TEST(ReadingNote, ChineseSaysTheSame) {
    EXPECT_EQ(calc::ReadingNote(Box::Rate, "83,333", Language::Chinese),
              "“83,333” 读作 83 Kbps：从 “,” 起不是数字的一部分；如要输入 83.333，请用小数点。");
    EXPECT_EQ(calc::ReadingNote(Box::Sjw, "1.7", Language::Chinese),
              "“1.7” 读作 SJW 2：SJW 为整数个 TQ，1.7 取最接近的整数 2。");
}

// The note changes nothing: the request is the one the text always gave.
TEST(ReadingNote, TheValueReadStaysAsItWas) {
    const auto noted = calc::MakeTimingRequest("83,333", "16,5", "2abc", false, true);
    const auto plain = calc::MakeTimingRequest("83", "16", "2", false, true);
    ASSERT_TRUE(noted && plain);
    EXPECT_EQ(noted->TargetRate, plain->TargetRate);
    EXPECT_EQ(noted->OscillatorHz, plain->OscillatorHz);
    EXPECT_EQ(noted->Sjw, plain->Sjw);
    const auto bus = calc::MakeBusRequest("0x7D", "150 µs", "87,5 %");
    ASSERT_TRUE(bus.has_value());
    EXPECT_EQ(bus->LengthM, 0.0);
    EXPECT_EQ(bus->LoopDelayNs, 150.0);
    EXPECT_EQ(bus->NetworkSamplePointPercent, 87.0);
}

TEST(ReadingNotes, OnePerNotedBoxInTheWindowsOrder) {
    const auto notes = calc::ReadingNotes(
        {.Rate = "125🚗", .Oscillator = "16", .Sjw = "2abc", .BusLength = "0", .LoopDelay = "150", .SamplePoint = ""},
        Language::English);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0].starts_with("125🚗 was read as 125 kbps"));
    EXPECT_TRUE(notes[1].starts_with("2abc was read as SJW 2"));
    EXPECT_TRUE(calc::ReadingNotes({"125", "16", "1", "0", "150", "Auto"}, Language::English).empty());
}

TEST(ReadNumberLength, EndsAfterTheLastCharacterRead) {
    const std::pair<const char*, std::size_t> cases[] = {
        {"125", 3},   {" 8 3,333", 4}, {"125e k", 3}, {"1e3x", 3}, {"1e+x", 1}, {"-0.5x", 4},
        {"125. ", 4}, {"k125", 0},     {"", 0},       {".e5", 0},  {"  ", 0},
    };
    for (const auto& [text, length] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(calc::ReadNumberLength(text), length);
    }
}

}  // namespace

// Chinese input methods type U+3000 and U+00A0 for blanks and U+FF0C for a
// comma: the boxes read them as the ASCII ones, in the number and in the note.
TEST(ReadNumber, ReadsIdeographicBlanksAndTheFullWidthComma) {
    const struct {
        const char* text;
        double value;
        std::optional<std::string> note;
    } cases[] = {
        {"125\u3000k", 125.0, std::nullopt},
        {"\u3000125", 125.0, std::nullopt},
        {"1\u00A0000", 1000.0, std::nullopt},
        {"83\uFF0C333", 83.0,
         "83,333 was read as 83 kbps: the text from ',' on is not a number here; for 83.333 type a point."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calc::ReadNumber(c.text), c.value);
        EXPECT_EQ(calc::ReadingNote(Box::Rate, c.text, Language::English), c.note);
    }
}
