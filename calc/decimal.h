#pragma once
// The conversion of a plain decimal literal to the nearest double, the one
// place the calculation turns decimal digits into a binary value. Standard
// library only.

#include <optional>
#include <string_view>

namespace calc {

// The double nearest a literal of the form [-]digits[.digits][(e|E)[-|+]digits]
// (nothing before or after it), an exact tie to the even one. nullopt when
// the literal is not of that form, or when the nearest double is +/-infinity,
// or 0 although a digit is not 0 (beyond the double range); subnormal values
// are returned as they are.
// Example: DecimalValue("125e3") == 125000.0, DecimalValue("0.1") == 0.1,
// DecimalValue("1e400") == nullopt, DecimalValue("4e-324") == 4.94e-324.
std::optional<double> DecimalValue(std::string_view literal);

}  // namespace calc
