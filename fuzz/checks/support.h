#pragma once
// Helpers shared by the checks of the fuzz targets: collecting problems and
// the shapes every text the program gives out must have.

#include "checks.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzzcheck {

// The first byte of an input (0 when there is none) and the texts after it,
// split at NUL into `count` texts, the last keeping any further NULs; missing
// texts are empty.
struct ChoicesAndTexts {
    std::uint8_t choices;
    std::vector<std::string_view> texts;
};
ChoicesAndTexts SplitInput(Bytes data, std::size_t count);

// Collects problems, each one sentence.
class Report {
public:
    template <typename... Parts>
    void Add(const Parts&... parts) {
        std::ostringstream text;
        text.precision(17);
        (text << ... << parts);
        problems_.push_back(text.str());
    }
    // A text must be valid UTF-8 and must not show a non-finite number.
    void CheckText(std::string_view where, std::string_view text);
    // The same for a text that repeats names taken from the input (a set's or
    // a node's name): a name such as "INF" or "nan_bus" is the user's own word,
    // not a printed number, so each name's occurrences, in any case and as JSON
    // writes them, are left out of the search for non-finite numbers.
    void CheckText(std::string_view where, std::string_view text, const std::vector<std::string>& names);
    Problems Take() { return std::move(problems_); }
    bool Empty() const { return problems_.empty(); }

private:
    Problems problems_;
};

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or values past U+10FFFF.
bool IsValidUtf8(std::string_view text);

// "nan", "inf", "infinity" in any case, as printed for a non-finite double,
// but not the same letters inside a word such as "financial".
bool ShowsNonFinite(std::string_view text);

// "nan" or "inf" anywhere in the text, in any case, even inside a word: a
// refusal may quote a piece cut out of such a word (the set "inf" of a
// "#define infCNF1"), so its own text cannot be checked for them.
bool HoldsNonFiniteLetters(std::string_view text);

// The words of a text (runs of letters, digits and "_") that hold "nan" or
// "inf": names a message may quote ("CNF2_INF_"), to leave out of the search
// for non-finite numbers.
std::vector<std::string> WordsHoldingNonFiniteLetters(std::string_view text);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Upper-case hexadecimal without leading zeros, at most 8 digits; the value,
// or nothing when the text is not one.
std::optional<long long> ParseHex(std::string_view text);

// "0x" and exactly two upper-case hexadecimal digits; the value or nothing.
std::optional<int> ParseByte(std::string_view text);

// A decimal without sign or leading zeros ("0" itself allowed), at most 18
// digits; the value or nothing.
std::optional<long long> ParseDecimal(std::string_view text);

// The lines of a text that ends in `end` after every line, the last too;
// nothing when it does not end so.
std::optional<std::vector<std::string_view>> Lines(std::string_view text, std::string_view end);

// Splits a text at every `separator`.
std::vector<std::string_view> Split(std::string_view text, char separator);

// Everything after `prefix` when the text starts with it.
std::optional<std::string_view> After(std::string_view text, std::string_view prefix);

}  // namespace fuzzcheck
