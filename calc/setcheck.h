#pragma once
// Register sets found in a text, each decoded where its name says it runs and
// judged: ok, the rate its name (or the user) claims missed, the chip's rules
// broken, or the registers' addresses rather than values. quillon-calc, the
// window and the page judge a header the same way here. Standard library only.

#include "bus.h"
#include "decode.h"
#include "language.h"
#include "registertext.h"

#include <optional>
#include <string>
#include <vector>

namespace calc {

// Where sets are judged, as the user gave it.
struct SetCheckOptions {
    double OscillatorHz = 16e6;           // --osc or the oscillator box, Hz
    bool OscillatorGiven = false;         // the user named it (it wins for a single set)
    std::optional<double> TargetRate;     // --rate or the rate box, bit/s
    bool Tolerance = false;               // +/-1 % for the user's rate
};

// Names round ("33K3" for 33.333 kbps): a claimed rate is missed beyond this.
inline constexpr double ClaimedRateTolerance = 0.01;

// One set and its verdict.
struct CheckedSet {
    RegisterSet Set;
    std::string Name;  // Set.Name, or "line N" where the set has none
    // The oscillator it is decoded at and the rate it is judged against (its
    // name's claim, or the user's).
    double OscillatorHz;
    std::optional<double> JudgedRate;
    bool RateClaimed;  // JudgedRate comes from the name
    DecodedSetting Decoded;
    bool RateMissed;   // JudgedRate not met: beyond ClaimedRateTolerance for a claim; for the
                       // user's rate, outside +/-1 % as the search judges it with the
                       // tolerance, else any difference the error column shows
    // A missed rate or a broken rule; addresses never fail.
    bool Fails() const { return !Set.Addresses && (RateMissed || !Decoded.Broken.empty()); }
};

// Decodes and judges every set. A set is decoded at the oscillator its name
// claims, else options.OscillatorHz, and judged against the rate its name
// claims, else options.TargetRate; where the text holds only one set of
// settings (addresses beside it do not count), what the user gave wins.
// Example: for the set "MCP_20MHz_50kBPS" 18 B6 04, OscillatorHz 20e6,
// Decoded.Result.ActualRate 20000 and RateMissed (-60 %).
std::vector<CheckedSet> CheckRegisterSets(const std::vector<RegisterSet>& sets,
                                          const SetCheckOptions& options, const BusRequest& bus,
                                          Language language);

// How many sets are settings, not addresses.
// Example: 1 for the addresses and one set of "MCP_CNF1 0x2A" ... "MCP_16MHz_500kBPS_CFG3".
std::size_t SettingCount(const std::vector<CheckedSet>& sets);

// The verdict in a few words: "ok", "rate missed: -60.0000 % from 50 kbps",
// "breaks 2 rules", both joined, or "addresses of the registers, not values".
std::string VerdictText(const CheckedSet& set, Language language);

// The sentence for a missed rate, without the set's name; "" when the rate is met.
// Example: "Rate 20.00 kbps, not the 50 kbps its name claims (error -60.0000 %)".
std::string RateMissedText(const CheckedSet& set, Language language);

// What is wrong with a set, one sentence each, each naming the set: the
// missed rate, then each broken rule; for addresses the note that they are.
// Example: "MCP_20MHz_50kBPS: Rate 20.00 kbps, not the 50 kbps its name claims
// (error -60.0000 %)".
std::vector<std::string> SetProblemLines(const CheckedSet& set, Language language);

}  // namespace calc
