#pragma once
// How the parameter boxes' numbers are read: leniently, the point always ".",
// whatever the locale. Standard library only.

#include <cstddef>
#include <string_view>

namespace calc {

// Reads the number a text begins with, leniently.
// Blanks, tabs and line feeds are skipped wherever they stand. Then: an
// optional sign, decimal digits, an optional "." with fraction digits and an
// optional exponent ("e" or "E", optional sign, digits). The point is always
// ".", whatever the locale. Reading stops at the first character that cannot
// continue the number; a text that does not begin with one reads as 0. The
// value is the double nearest the decimal; beyond the double range it is
// +/-infinity, below it 0.
// Example: ReadNumber(" 1 25k") == 125.0, ReadNumber("1,000") == 1.0.
double ReadNumber(std::string_view text);

// The number ReadNumber reads times 10^powerOfTen (-1000 ... 1000), rounded
// once from its decimal digits to the nearest double, so that a decimal
// scaled to whole units is exact when it can be.
// Example: ReadNumberScaled("16.1", 6) == 16100000.0, where
// ReadNumber("16.1") * 1e6 == 16100000.000000002.
double ReadNumberScaled(std::string_view text, int powerOfTen);

// Whether a text begins with a number as ReadNumber reads it: after the
// skipped characters and an optional sign, at least one digit before or after
// the point. A text for which this is false reads as 0.
// Example: BeginsWithNumber(" -0.5x") == true, BeginsWithNumber("k125") == false,
// BeginsWithNumber(".e5") == false.
bool BeginsWithNumber(std::string_view text);

// How much of a text, in bytes from its start, the number ReadNumber reads
// takes: up to its last digit (blanks within it counted, blanks after it
// not); 0 for a text that does not begin with a number. An "e" not followed
// by exponent digits is not part of it.
// Example: ReadNumberLength(" 8 3,333") == 4, ReadNumberLength("125e k") == 3,
// ReadNumberLength("k125") == 0.
std::size_t ReadNumberLength(std::string_view text);

// Rounds to the nearest integer, an exact half to the even neighbour, as the
// SJW box is read; infinities stay as they are.
// Example: RoundHalfEven(2.5) == 2.0, RoundHalfEven(3.5) == 4.0, RoundHalfEven(1.4) == 1.0.
double RoundHalfEven(double v);

}  // namespace calc
