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
    double OscillatorHz = 16e6;        // --osc or the oscillator box, Hz
    bool OscillatorGiven = false;      // the user named it (it wins for a single set)
    std::optional<double> TargetRate;  // --rate or the rate box, bit/s
    bool Tolerance = false;            // +/-1 % for the user's rate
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
    bool RateMissed;  // JudgedRate not met: beyond ClaimedRateTolerance for a claim; for the
                      // user's rate, outside +/-1 % as the search judges it with the
                      // tolerance, else any difference the error column shows
    // Where OscillatorHz came from.
    enum class OscillatorFrom { Claim, User, Default } OscillatorOrigin = OscillatorFrom::Default;
    // The bus boxes name a bus (a length above 0) that the propagation
    // segment does not cover.
    bool BusMissed = false;
    double BusRoundTripNs = 0;  // the bus's round trip, ns
    // A missed rate, a broken rule, a bus not covered, or a set not read;
    // addresses never fail.
    bool Fails() const { return !Set.Addresses && (Set.Unread || RateMissed || BusMissed || !Decoded.Broken.empty()); }
};

// Decodes and judges every set. A set is decoded at the oscillator it
// claims (its name, or the nearest claim around it), else
// options.OscillatorHz, and judged against the rate it claims, else
// options.TargetRate; where the text holds only one set of settings
// (addresses and unread sets beside it do not count), what the user gave
// wins. Where the bus is longer than 0 m, a set whose propagation segment
// does not cover it fails too.
// Example: for the set "MCP_20MHz_50kBPS" 18 B6 04, OscillatorHz 20e6,
// Decoded.Result.ActualRate 20000 and RateMissed (-60 %).
std::vector<CheckedSet> CheckRegisterSets(const std::vector<RegisterSet>& sets, const SetCheckOptions& options,
                                          const BusRequest& bus, Language language);

// Where a set's oscillator came from, with its value: "20 MHz, from the
// comment on line 12", "16 MHz, as given", "16 MHz, assumed: the text names no
// oscillator".
std::string OscillatorSourceText(const CheckedSet& set, Language language);

// The notes on how a set was read (a register defined again), one sentence
// each, each naming the set.
// Example: "MCP2515: CNF1 is defined again on line 3; the later value is
// used, as the compiler does".
std::vector<std::string> SetNoteLines(const CheckedSet& set, Language language);

// How many sets are settings, not addresses nor unread.
// Example: 1 for the addresses and one set of "MCP_CNF1 0x2A" ... "MCP_16MHz_500kBPS_CFG3".
std::size_t SettingCount(const std::vector<CheckedSet>& sets);

// The verdict in a few words: "ok", "rate missed: -60.0000 % from 50 kbps",
// "breaks 2 rules", "the propagation segment does not cover the bus", these
// joined, "addresses of the registers, not values", or for an unread set
// "not read: a value is not a number".
std::string VerdictText(const CheckedSet& set, Language language);

// The sentence for a missed rate, without the set's name; "" when the rate is met.
// Example: "Rate 20.00 kbps, not the 50 kbps its name claims (error -60.0000 %)".
std::string RateMissedText(const CheckedSet& set, Language language);

// What is wrong with a set, one sentence each, each naming the set: the
// missed rate, then each broken rule, then the bus not covered; for
// addresses the note that they are; for an unread set its line, define and
// why.
// Example: "MCP_20MHz_50kBPS: Rate 20.00 kbps, not the 50 kbps its name claims
// (error -60.0000 %)".
std::vector<std::string> SetProblemLines(const CheckedSet& set, Language language);

}  // namespace calc
