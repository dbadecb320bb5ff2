#pragma once
// The entries the parameter boxes offer, and the texts they start with. Every
// front end (the window, the page) offers the same ones, in this order (not
// sorted). Standard library only.

#include <array>
#include <string_view>

namespace calc {

// Not constexpr: reaching it stops WholeNumberOf's evaluation, and so the
// compilation (the page's build has no exceptions to throw).
inline void TextIsNotAWholeNumber() {}

// The value of a text of decimal digits, for the defaults the calculation
// assumes when a box is empty, so that they cannot differ from the texts the
// boxes start with. Anything but digits makes it fail to compile.
// Example: WholeNumberOf("150") == 150.0.
consteval double WholeNumberOf(std::string_view digits) {
    double value = 0.0;
    for (char c : digits) {
        if (c < '0' || c > '9') TextIsNotAWholeNumber();
        value = value * 10.0 + (c - '0');
    }
    return value;
}

// Target bit rates in kbps, the rate box's list.
// Example: RateChoices[7] == "125".
inline constexpr std::array<std::string_view, 15> RateChoices = {
    "5", "10", "20", "40", "50", "80", "100", "125", "200", "250", "400", "500", "666", "800", "1000",
};

// Oscillators in MHz, the oscillator box's list (the module's is fixed at 16).
// Example: OscillatorChoices[1] == "16".
inline constexpr std::array<std::string_view, 3> OscillatorChoices = {"20", "16", "8"};

// Synchronisation jump widths in TQ, the SJW box's list.
inline constexpr std::array<std::string_view, 4> SjwChoices = {"1", "2", "3", "4"};

// The texts the boxes start with, and the module's fixed oscillator.
inline constexpr std::string_view DefaultRateText = "125";
inline constexpr std::string_view DefaultOscillatorText = "16";
inline constexpr std::string_view ModuleOscillatorText = "16";
inline constexpr std::string_view DefaultSjwText = "1";

// Bus lengths in m, the bus length box's list, and its start-up text, which
// is also the length assumed when the box is empty (bus.h's DefaultBusLengthM).
// Example: BusLengthChoices[3] == "100".
inline constexpr std::array<std::string_view, 7> BusLengthChoices = {
    "0", "10", "40", "100", "250", "500", "1000",
};
inline constexpr std::string_view DefaultBusLengthText = "0";

// Node loop delays in ns, the loop delay box's list, and its start-up text,
// which is also the delay assumed when the box is empty (bus.h's
// DefaultLoopDelayNs).
// Example: LoopDelayChoices[1] == "150".
inline constexpr std::array<std::string_view, 4> LoopDelayChoices = {"100", "150", "210", "250"};
inline constexpr std::string_view DefaultLoopDelayText = "150";

// Network sample points in percent, the sample point box's list after its
// first entry, AutoSamplePointText(language) (bus.h), which is also the text
// the box starts with.
// Example: SamplePointChoices[2] == "87.5".
inline constexpr std::array<std::string_view, 3> SamplePointChoices = {"75", "80", "87.5"};

}  // namespace calc
