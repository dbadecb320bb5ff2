#pragma once
// How calc's explanations show numbers they share: the error column's
// magnitude, and a value as the user entered it. Internal to calc.

#include "timing.h"

#include <cmath>
#include <string>

namespace calc {

// The magnitude the error column shows, as a text ordered like its value when
// compared by length first: "0.1001" for +/-0.1001 %.
inline std::string ShownErrorMagnitude(double rateError) { return FormatFixed(std::fabs(rateError) * 100.0, 4); }

// A value the user typed into a box (a bus length, a loop delay), with up to
// six decimals and no trailing zeros: "40", "12.5".
inline std::string Entered(double value) { return FormatTrimmed(value, 6); }

}  // namespace calc
