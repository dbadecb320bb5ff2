#pragma once
// How the boxes' texts were read. Every box reads the number its text begins
// with and ignores the rest (timing.h's ReadNumber): "83,333" is 83 kbps and
// "1,000" is 1 kbps, as they always were. When a text holds more than a
// number, blanks and the box's unit, or the SJW is rounded, a note says what
// was read, so that nobody programs 83 kbps believing it is 83.333. The
// reading itself never changes here. Standard library only; texts are UTF-8.

#include "language.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// The boxes whose texts are read as numbers, and the units each accepts
// after its number (any case, blanks anywhere):
enum class Box {
    Rate,         // kbps: "k", "kbps", "kbit/s"
    Oscillator,   // MHz: "M", "MHz"
    Sjw,          // TQ: "TQ"; rounded to a whole number
    BusLength,    // m: "m"
    LoopDelay,    // ns: "ns"
    SamplePoint,  // %: "%"; "自动"/"Auto" or blank is the automatic point
};

// The note for a box's text, or none when the text reads cleanly: a number
// followed by nothing but blanks and the box's unit, and for the SJW a whole
// number. None also for a text that does not begin with a number (an empty
// box, "abc"): such a text is refused or explained where it is used, and
// nothing of it was read. The note quotes the text (blanks around it left
// out, at most 40 characters), names what was read in the box's unit and
// says why: the first character not read (one without a glyph as U+XXXX),
// for a decimal comma how to type the number, for the SJW the rounding.
// Example: ReadingNote(Box::Rate, "83,333", Language::English) ==
// "83,333 was read as 83 kbps: the text from ',' on is not a number here;
// for 83.333 type a point." (one line);
// ReadingNote(Box::Sjw, "1.5", Language::English) == "1.5 was read as SJW 2:
// SJW is a whole number of TQ, so 1.5 is rounded to 2."; ReadingNote(Box::Rate,
// "125 kbit/s", ...) has no value.
std::optional<std::string> ReadingNote(Box box, std::string_view text, Language language);

// The command line's refusal of a value that ReadingNote has a note for: a
// script cannot read a note, so quillon-calc refuses what the window reads
// leniently. It names the option and the text, how it would have been read
// and why, and what to type: the number with a point for a decimal comma,
// else the value that would have been read. None where ReadingNote has none.
// Example: ReadInPartRefusal(Box::Oscillator, "--osc", "11,0592",
// Language::English) == "--osc 11,0592 is refused: it would be read as
// 11 MHz: the text from ',' on is not a number here; for 11.0592 type a
// point. Type --osc 11.0592." (one line); for Box::Rate and "125abc" it ends
// "Type --rate 125.".
std::optional<std::string> ReadInPartRefusal(Box box, std::string_view option, std::string_view text,
                                             Language language);

// The texts of the six boxes, as typed.
struct BoxTexts {
    std::string_view Rate;
    std::string_view Oscillator;
    std::string_view Sjw;
    std::string_view BusLength;
    std::string_view LoopDelay;
    std::string_view SamplePoint;
};

// The notes of every box, in the order above (the boxes' order in the
// window), leaving out the clean ones.
// Example: ReadingNotes({"125🚗", "16", "2abc", "0", "150", ""}, Language::English)
// holds two notes, the rate's first.
std::vector<std::string> ReadingNotes(const BoxTexts& texts, Language language);

}  // namespace calc
