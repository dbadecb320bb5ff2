#pragma once
// What one result means (time quantum, segments, register fields, the
// oscillator tolerance it allows), which result to pick first and why, and
// why a calculation found nothing. Standard library only; texts are UTF-8.

#include "bus.h"
#include "language.h"
#include "timing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// Which of the two oscillator tolerance conditions of classical CAN is the
// smaller one for a setting.
enum class ToleranceLimit {
    PhaseSegments,  // df <= min(PhaseSeg1, PhaseSeg2) / (2 x (13 x Nbt - PhaseSeg2))
    Sjw,            // df <= Sjw / (20 x Nbt)
};

// One result with the quantities an engineer checks before using it.
struct SettingDetails {
    int Brp;               // prescaler 1 ... 64
    double TimeQuantumNs;  // ns: 2 x Brp / OscillatorHz
    double BitTimeUs;      // us: Nbt x TQ
    int Sync = 1;          // synchronisation segment, always 1 TQ
    int PropSeg;           // TQ, 1 ... 8
    int PhaseSeg1;         // TQ, 1 ... 8
    int PhaseSeg2;         // TQ, 2 ... 8
    int Sjw;               // TQ, from the request
    int Nbt;               // TQ: Sync + PropSeg + PhaseSeg1 + PhaseSeg2
    bool ThreeSamples;     // SAM bit
    int Cnf1;              // register values as in the result
    int Cnf2;
    int Cnf3;
    double SamplePoint;             // fraction of the bit, as in the result
    double ActualRate;              // bit/s, as in the result
    double RateError;               // signed fraction, as in the result
    double PhaseToleranceFraction;  // min(PhaseSeg1, PhaseSeg2) / (2 x (13 x Nbt - PhaseSeg2))
    double SjwToleranceFraction;    // Sjw / (20 x Nbt)
    double ToleranceFraction;       // the smaller of the two: the allowed df, +/-
    ToleranceLimit LimitedBy;       // which one it is; on an exact tie PhaseSegments
};

// The details of a result found for a request. Each fraction and duration is
// one correctly rounded division of exact integers (and the oscillator), so
// equal ratios give equal doubles. On a tie of the two tolerance conditions
// the phase segments are named: SJW can never exceed them, so they remain the
// bound (no split the search accepts with SJW 1 ~ 4 ties).
// Example: 125 kbps at 16 MHz, Brp 4, 1:7:7, SJW 1 gives TimeQuantumNs 500,
// BitTimeUs 8, Nbt 16, ToleranceFraction 1 / 320 = 0.003125, LimitedBy Sjw.
SettingDetails DescribeSetting(const TimingRequest& request, const TimingResult& result);

// The short lines describing a result, for a tooltip: time quantum, bit
// time, segments, sample point, CNF1, CNF2 and CNF3 with their fields (field
// value and its meaning), and the oscillator tolerance with what limits it.
// Register bytes are two upper-case hexadecimal digits.
// Example: for the first default result, in Chinese, the first line is
// "TQ = 500.00 ns (BRP 4)" and the CNF1 line "CNF1 0x03: SJW 0 (1 TQ), BRP 3 (4)".
std::vector<std::string> SettingLines(const TimingRequest& request, const TimingResult& result, Language language);

// The sample point usually recommended for a bit rate in bit/s: 0.75 above
// 800 kbps, 0.80 above 500 kbps, otherwise 0.875.
// Example: RecommendedSamplePoint(800000) == 0.80, RecommendedSamplePoint(1e6) == 0.75.
double RecommendedSamplePoint(double targetRateBps);

// What settled the choice of the recommended row against the next best.
enum class Decider {
    OnlyRow,  // no other row is fit for the bus
    Error,
    SamplePoint,
    Tolerance,
    BusLength,
    SearchOrder,  // equal on every key
};

// The recommended result: an index into the search's list, and what decided.
struct Recommendation {
    std::size_t Index;
    Decider DecidedBy;
};

// The result an engineer would pick first for a bus, or none when no result
// is fit for it (BusFigures::FitsBus: its propagation segment covers the
// bus and SJW <= PhaseSeg1). Among the fit rows, keys in turn:
// 1. the smallest |RateError| at the resolution the error column shows
//    (0.0001 %, rounded as that column rounds): errors the user cannot tell
//    apart are equal, and rows with the same Brp x Nbt share one error;
// 2. the sample point: with the network's sample point given, the nearest to
//    it; otherwise one at or below RecommendedSamplePoint when any row has
//    one (a later sample point leaves less of the bit after it), then the
//    nearest to it, compared exactly on (1 + PropSeg + PhaseSeg1) / Nbt;
// 3. the largest oscillator tolerance (DescribeSetting);
// 4. the longest bus (DescribeBus);
// 5. the first in the list.
// DecidedBy is the first key on which the pick beats the next best fit row.
// Example: 125 kbps at 16 MHz, SJW 1, no tolerance, the default bus: index
// 19, Brp 4, 16:5:8:2 (sample point 87.5 %), decided by the sample point;
// 1000 kbps at 16 MHz: 08:3:2:2 (PropSeg 375 ns covers 2 x 150 ns).
std::optional<Recommendation> Recommend(const TimingRequest& request, const BusRequest& bus,
                                        const std::vector<TimingResult>& results);

// Recommend(...)'s index alone.
// Example: as for Recommend, 19 for the default request.
std::optional<std::size_t> RecommendedIndex(const TimingRequest& request, const BusRequest& bus,
                                            const std::vector<TimingResult>& results);

// The clauses of RecommendationReason, one per line, for a tooltip: first
// "Recommended:" and the key that decided (the only row fit for the bus, the
// smallest error, the sample point, the largest tolerance, the longest bus,
// the search order), then the others of the error, the sample point against
// the network's or the usual one, the oscillator tolerance and the bus the
// propagation segment covers.
// Example: in English for the 125 kbps pick, {"Recommended: the longest bus:
// propagation segment 4000 ns covers the 0 m bus (up to 370 m)", "error
// 0.0000 %", "sample point 87.50 % nearest at or below the usual 87.5 % up
// to 500 kbps", "oscillator tolerance ±0.3125 %"}.
std::vector<std::string> RecommendationReasonLines(const TimingRequest& request, const BusRequest& bus,
                                                   const TimingResult& result, Decider decidedBy, Language language);

// The same clauses in one line, separated as the language separates clauses.
// Example: in English for the 125 kbps pick, "Recommended: the longest bus:
// propagation segment 4000 ns covers the 0 m bus (up to 370 m), error
// 0.0000 %, sample point 87.50 % nearest at or below the usual 87.5 % up to
// 500 kbps, oscillator tolerance ±0.3125 %".
std::string RecommendationReason(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                                 Decider decidedBy, Language language);

// The command line's refusal of a rate or oscillator that reads as 0 (typed
// "0", or a text that does not begin with a number): the sentences
// ExplainNoResults gives for such a box, one per box, for the texts given
// (none: not given, or not used in this mode). None when neither reads as 0.
// Example: ZeroValueRefusal("0", std::nullopt, Language::English) ==
// "The bit rate \"0\" is 0 kbps: enter the target rate, for example 125.";
// ZeroValueRefusal("125", "16", ...) has no value.
std::optional<std::string> ZeroValueRefusal(std::optional<std::string_view> rateText,
                                            std::optional<std::string_view> oscillatorText, Language language);

// One or two sentences saying why a request found nothing and what would
// help, from the request and the texts of the rate box (kbps) and the
// oscillator box (MHz) it was read from:
// - a rate or oscillator of 0, naming the box and showing its text, and
//   saying when the text does not begin with a number (it then reads as 0);
// - a rate above the highest the chip makes (oscillator / (2 x the shortest
//   bit the SJW allows), oscillator / 16 for SJW 1 and 2) or below the lowest
//   (oscillator / 3200), with that limit in kbps;
// - otherwise the nearest rates the search would accept on either side (same
//   arithmetic and band as FindTimings) with their signed errors.
// With the tolerance off it also says whether ticking -1%~1% gives results,
// and how many. Empty when the request does find results.
// Example: 666 kbps at 16 MHz, no tolerance, names 666.67 kbps (+0.1001 %)
// and 615.38 kbps (-7.5999 %) and says -1%~1% gives 26 results.
std::string ExplainNoResults(const TimingRequest& request, std::string_view rateText, std::string_view oscillatorText,
                             Language language);

// The tooltip of results column 0 ... 7 (columns.h's Columns); empty for any
// other column.
// Example: ColumnDescription(4, Language::English) explains "NBT:PS:PS1:PS2"
// as bit time : propagation segment : phase segment 1 : phase segment 2, in TQ.
std::string_view ColumnDescription(int column, Language language);

// The hint shown while the rows on screen no longer match the inputs.
// Example: StaleResultsHint() == "参数已更改，按 计算 更新".
std::string StaleResultsHint(Language language);

}  // namespace calc
