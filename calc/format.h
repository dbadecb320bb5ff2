#pragma once
// How figures are written in every text the program shows: decimals rounded
// from the exact binary value, the point always ".". Standard library only.

#include <string>

namespace calc {

// Fixed-point text of value with decimals 0 ... 19 (clamped), rounded as
// above.
// Example: FormatFixed(15.625, 2) == "15.63", FormatFixed(-0.00001, 4) == "0.0000".
std::string FormatFixed(double value, int decimals);

// Upper-case hexadecimal of value, "-" and the magnitude when negative.
// Example: FormatHex(-61) == "-3D", FormatHex(259) == "103".
std::string FormatHex(long long value);

// A register byte as "0x" and at least two upper-case hexadecimal digits.
// Example: FormatHexByte(3) == "0x03", FormatHexByte(0xBC) == "0xBC".
std::string FormatHexByte(long long value);

// Decimal text of an integer. Example: FormatInt(-61) == "-61".
std::string FormatInt(long long value);

// FormatFixed without trailing fraction zeros (nor a trailing point).
// Example: FormatTrimmed(83.3330, 6) == "83.333", FormatTrimmed(666.0, 6) == "666".
std::string FormatTrimmed(double value, int decimals);

// A signed fraction in percent with four decimals, "+" before a positive
// value that does not round to zero, then " %".
// Example: FormatSignedPercent(0.001001) == "+0.1001 %",
// FormatSignedPercent(-0.0) == "0.0000 %".
std::string FormatSignedPercent(double fraction);

}  // namespace calc
