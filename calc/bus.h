#pragma once
// What a setting means on a real wire: whether its propagation segment covers
// the round trip of the bus, how long a bus it allows, and whether it keeps
// the CAN protocol's SJW <= phase segment 1. Standard library only.
//
// In arbitration a node must see the other node's bit before it samples, so
// the propagation segment must last at least the round trip
//   t_prop = 2 x (t_bus + t_loop),
// t_bus being the line delay (LineDelayNsPerM per metre) and t_loop one
// node's loop delay through its transceiver and controller (t_tx + t_rx). The
// phase segments are left for resynchronisation, as the oscillator tolerance
// assumes.

#include "choices.h"
#include "language.h"
#include "timing.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// Signal delay of twisted-pair cable, ns per metre (about 2/3 of c).
inline constexpr double LineDelayNsPerM = 5.0;
// LineDelayNsPerM as the round-trip sentences show it.
// Example: LineDelayText() == "5".
std::string LineDelayText();
// The loop delay assumed when the box is empty: ns, typical of a high-speed
// transceiver's TXD-to-RXD delay plus the controller's own (150, the box's
// start-up text).
inline constexpr double DefaultLoopDelayNs = WholeNumberOf(DefaultLoopDelayText);
// The bus length assumed when the box is empty, m (0, the box's start-up text).
inline constexpr double DefaultBusLengthM = WholeNumberOf(DefaultBusLengthText);
// The longest bus length accepted, m: 10 km. A CAN bus runs a few km at the
// lowest rates (the round trip must fit in one bit), so a longer one is a
// typing slip, not a bus; below this every figure stays exact to 0.1 m.
inline constexpr double MaxBusLengthM = 10000.0;
// The network's sample point, percent, accepted range.
inline constexpr double MinNetworkSamplePointPercent = 50.0;
inline constexpr double MaxNetworkSamplePointPercent = 100.0;

// The bus a setting is meant for.
struct BusRequest {
    double LengthM = DefaultBusLengthM;       // m, finite, >= 0
    double LoopDelayNs = DefaultLoopDelayNs;  // ns, finite, >= 0
    // The sample point the other nodes use, percent 50 ... 100; none: the
    // usual point for the rate (RecommendedSamplePoint).
    std::optional<double> NetworkSamplePointPercent;
};

enum class BusError {
    LengthOutOfRange,       // unreadable, negative, or above MaxBusLengthM
    LoopDelayOutOfRange,    // unreadable, negative or not finite
    SamplePointOutOfRange,  // unreadable, or not 50 ... 100 %
};

// The refusal's message, naming the box and the valid range.
// Example: BusErrorMessage(BusError::SamplePointOutOfRange, Language::English)
// names 50 ~ 100 %.
std::string_view BusErrorMessage(BusError error, Language language);

// The window's refusal of the bus boxes' texts: the box MakeBusRequest
// refused, the text typed there, why (not a number, below 0, longer than a
// CAN bus, too large to calculate with, outside 50 ~ 100 %) and
// BusErrorMessage's range.
// Example: for LengthOutOfRange with the length "1e999", in English, "The bus
// length "1e999" cannot be used: it is too large to calculate with. The bus
// length must be 0 ~ 10000 m, ...".
std::string BusRefusalMessage(BusError error, std::string_view lengthText, std::string_view loopDelayText,
                              std::string_view samplePointText, Language language);

// Whether a sample point text asks for the usual points: empty (blanks
// only), or the list entry for it in either language ("自动", "Auto", any case).
// Example: IsAutoSamplePoint(" auto ") == true, IsAutoSamplePoint("80") == false.
bool IsAutoSamplePoint(std::string_view text);

// The sample point box's entry for the usual points, in a language.
// Example: AutoSamplePointText(Language::Chinese) == "自动".
std::string_view AutoSamplePointText(Language language);

// Reads the bus boxes as ReadNumber reads the others: length in m, loop delay
// in ns, network sample point in percent (a trailing "%" or unit is ignored).
// An empty box (blanks only) means its default; a text that does not begin
// with a number is refused, as are negative and non-finite values, a length
// above MaxBusLengthM and a sample point outside 50 ... 100 %.
// Example: MakeBusRequest("40", "", "80 %") gives LengthM 40, LoopDelayNs 150,
// NetworkSamplePointPercent 80.
std::expected<BusRequest, BusError> MakeBusRequest(std::string_view lengthText, std::string_view loopDelayText,
                                                   std::string_view samplePointText);

// One setting on the bus.
struct BusFigures {
    // PropSeg x TQ in ns: 2e9 x (PropSeg x Brp) / OscillatorHz, one rounding.
    double PropagationNs;
    // The longest bus the propagation segment covers, m:
    //   (PropagationNs / 2 - LoopDelayNs) / LineDelayNsPerM,
    // none when that is negative (the segment is shorter than the round trip
    // through two transceivers alone).
    std::optional<double> LongestBusM;
    // LongestBusM is at least the bus's length.
    bool CoversBus;
    // SJW <= PhaseSeg1 (mcp2515::SjwWithinPhase1).
    bool SjwWithinPhase1;
    // Fit for the bus: both of the above. The one name of this idea in the
    // program is "fits the bus"; the published JSON fields keep theirs
    // ("fit_for_bus" in quillon-calc's rows, "fits_bus" in the page's answers).
    bool FitsBus() const { return CoversBus && SjwWithinPhase1; }
};

// PropSeg x TQ of a result, ns: NsPerTqPerBrpHz x (PropSeg x Brp) /
// OscillatorHz, one division of exact integers, so that results with the same
// PropSeg x Brp get the same double.
// Example: 08:3:2:2 at 1000 kbps and 16 MHz (Brp 1) gives 375.0.
double PropagationNs(const TimingRequest& request, const TimingResult& result);

// The round trip a setting's propagation segment must cover, ns:
// 2 x (LengthM x LineDelayNsPerM + LoopDelayNs), out along the line and back
// through two nodes alike.
// Example: 40 m and 150 ns give 2 x (200 + 150) = 700.0.
double RoundTripNs(const BusRequest& bus);

// The round trip between two nodes whose loop delays differ, ns:
// 2 x LengthM x LineDelayNsPerM + ownLoopNs + otherLoopNs.
// Example: RoundTripNs(40, 150, 250) == 400 + 150 + 250 == 800.0.
double RoundTripNs(double lengthM, double ownLoopNs, double otherLoopNs);

// The bus figures of a result found for a request.
// Example: 1000 kbps at 16 MHz (TQ 125 ns), 08:3:2:2, loop delay 150 ns:
// PropagationNs 375, LongestBusM (375 / 2 - 150) / 5 = 7.5, so it covers a
// bus of up to 7.5 m; 08:1:4:2 gives 125 ns and no bus at all (62.5 < 150).
BusFigures DescribeBus(const TimingRequest& request, const BusRequest& bus, const TimingResult& result);

// A bus length for a text, truncated to 0.1 m (a longest bus is a limit,
// never rounded up): the most tenths that, typed back as a bus length, are
// read as no more than metres (so a bus of the length shown is covered, even
// where metres x 10 in double precision rounds up to a whole number),
// without trailing zeros.
// Example: FormatBusLength(7.5) == "7.5", FormatBusLength(20.0) == "20",
// FormatBusLength(12.39) == "12.3", FormatBusLength(0.8999999999999999) == "0.8",
// FormatBusLength(0.3) == "0.3".
std::string FormatBusLength(double metres);

// The tooltip line of a result's bus figures.
// Example (Chinese, 08:3:2:2 above): "传播段 375 ns：总线最长 7.5 m（环路延迟 150 ns）".
std::string BusLine(const TimingRequest& request, const BusRequest& bus, const TimingResult& result, Language language);

// Why a result is not fit for the bus, one line per broken rule, for the top
// of its tooltip; empty when it fits the bus.
// Example (English, 08:1:4:2 at 1000 kbps, 0 m, 150 ns): {"Propagation segment
// 125 ns is shorter than the round trip 300 ns (2 × (0 m × 5 ns/m + 150 ns))"}.
std::vector<std::string> BusFaultLines(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                                       Language language);

// When results were found but none fits the bus: why, and what would help — the
// longest bus any row allows, the highest rate of the rate box's list that
// gives a row that fits the bus at this oscillator (same SJW, samples and
// tolerance), and, unless the oscillator is fixed, an oscillator of the
// oscillator box's list that gives one at this rate. Empty when a row
// fits the bus or there are no results.
// Example: 1000 kbps at 16 MHz on a 100 m bus says the longest bus is 20 m,
// that 400 kbps is the highest listed rate that covers 100 m, and (for the
// chip) that no listed oscillator would.
std::string ExplainNoRowFitsBus(const TimingRequest& request, const BusRequest& bus,
                                const std::vector<TimingResult>& results, bool oscillatorFixed, Language language);

// The same sentences one per line, for a tooltip: why, the listed rate, the
// listed oscillator (unless fixed). Empty when ExplainNoRowFitsBus is.
// Example: 1000 kbps at 16 MHz on a 100 m bus, for the module, gives two
// lines, the second naming 400 kbps.
std::vector<std::string> ExplainNoRowFitsBusLines(const TimingRequest& request, const BusRequest& bus,
                                                  const std::vector<TimingResult>& results, bool oscillatorFixed,
                                                  Language language);

}  // namespace calc
