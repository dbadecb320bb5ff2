#pragma once
// Bit-timing calculation for the MCP2515 CAN controller: the request read from
// the parameter texts, the exhaustive search over prescaler and segment
// lengths, and the texts of one result row. Standard library only. The
// numbers of the boxes are read as numbers.h says and the figures written as
// format.h says.

#include "columns.h"
#include "controller.h"
#include "format.h"
#include "language.h"
#include "numbers.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// The units of the parameter boxes: kbps and MHz.
inline constexpr double RateScale = 1000.0;           // bit/s per kbps
inline constexpr double OscillatorScale = 1000000.0;  // Hz per MHz
// The relative deviation the -1%~1% check box allows, in single precision.
inline constexpr float ToleranceFraction = 0.01f;
// ToleranceFraction as the sentences about the band show it, percent.
// Example: TolerancePercentText() == "1".
std::string TolerancePercentText();
// The lowest target rate a register check or a plan is made for, bit/s: a
// rate read as a decimal kbps text that lands below it is refused.
inline constexpr double LowestTargetRateBps = 1.0;

// The inputs of one calculation.
struct TimingRequest {
    double TargetRate;    // bit/s, finite (kbps text x 1000)
    double OscillatorHz;  // Hz, finite (MHz text x 1000000)
    int Sjw;              // synchronisation jump width in TQ, 1 ... 4
    bool ThreeSamples;    // SAM bit: three samples per bit
    float Tolerance;      // 0.01f with the +/-1 % tolerance, else 0
    float LowFactor;      // 1 - Tolerance in single precision (0x3F7D70A4 or 1)
    float HighFactor;     // 1 + Tolerance in single precision (0x3F8147AE or 1)
};

// The rates a request accepts, bit/s: target x low ... target x high, each
// factor widened from single precision, bounds included.
// Example: RateBand::Around(125000, 0.99f, 1.01f).Contains(123750.0) is false
// (0.99f is just above 0.99).
struct RateBand {
    double Low;
    double High;
    static constexpr RateBand Around(double target, float lowFactor, float highFactor) {
        return {target * static_cast<double>(lowFactor), target * static_cast<double>(highFactor)};
    }
    // The band the search lists rates in.
    static constexpr RateBand Of(const TimingRequest& request) {
        return Around(request.TargetRate, request.LowFactor, request.HighFactor);
    }
    // The band of the -1%~1% check box.
    static constexpr RateBand WithTolerance(double target) {
        return Around(target, 1.0f - ToleranceFraction, 1.0f + ToleranceFraction);
    }
    constexpr bool Contains(double rate) const { return Low <= rate && High >= rate; }
};

// Why a set of parameter texts cannot be calculated.
enum class RequestError {
    SjwOutOfRange,          // SJW does not round to 1 ... 4 (unreadable reads as 0):
                            // CNF1's SJW field is 2 bits wide and holds SJW - 1
    RateOutOfRange,         // rate negative, or rate x 1000 not finite
    OscillatorOutOfRange,   // oscillator negative, or oscillator x 1000000 not finite,
                            // or so small (below about 7e-304 MHz) that the time
                            // quantum in ns, 2e9 x 64 / OscillatorHz, is not finite
    ZeroRateAndOscillator,  // both 0: every configuration would match, errors 0/0
    RateBelowLowest,        // a target rate above 0 but below 0.001 kbps (1 bit/s), where
                            // a target is read as one (ReadDecodeAt, the planner)
};

// The message shown to the user for a refusal, UTF-8, naming the valid range.
// Example: RequestErrorMessage(RequestError::SjwOutOfRange) names the SJW
// box, the range 1 ~ 4 and the 2-bit register field.
std::string_view RequestErrorMessage(RequestError error, Language language);

// Reads the oscillator box's text (MHz) as MakeTimingRequest does: the Hz,
// or OscillatorOutOfRange for a negative or non-finite value or one so small
// that a time quantum in ns is not finite. 0 is accepted.
// Example: ReadOscillatorHz("16") == 16000000.0.
std::expected<double, RequestError> ReadOscillatorHz(std::string_view oscillatorText);

// Builds the request from the texts of the rate box (kbps), the oscillator box
// (MHz) and the SJW box, the three-samples option and the tolerance check box.
// SJW is rounded to the nearest integer, an exact half to the even one, and
// must then be 1 ... 4; rate and oscillator must be 0 or positive and finite
// once scaled. A rate or oscillator of 0 is accepted (nothing is found) unless
// both are 0.
// Example: MakeTimingRequest("125", "16", "2.5", false, true) gives
// TargetRate 125000, OscillatorHz 16000000, Sjw 2, Tolerance 0.01f.
std::expected<TimingRequest, RequestError> MakeTimingRequest(std::string_view rateText, std::string_view oscillatorText,
                                                             std::string_view sjwText, bool threeSamples,
                                                             bool toleranceChecked);

// The window's refusal of a rate text: none when the text reads as a rate
// above 0 that can be calculated with; else the text typed, why (not a
// number, 0, below 0, too large) and the range, as the bus refusals say it.
// Example: RateRefusalMessage("abc", Language::English) == "The bit rate
// \"abc\" cannot be used: it does not begin with a number. The bit rate
// must be a positive number (in kbps, e.g. 125)."
std::optional<std::string> RateRefusalMessage(std::string_view rateText, Language language);

// One accepted configuration. Segment lengths are in time quanta (TQ); one TQ
// is 2 x Brp oscillator periods.
struct TimingResult {
    int Brp;             // prescaler 1 ... 64
    int PropSeg;         // 1 ... 8
    int PhaseSeg1;       // 1 ... 8
    int PhaseSeg2;       // 2 ... 8
    int Nbt;             // 1 + PropSeg + PhaseSeg1 + PhaseSeg2, 8 ... 25
    double ActualRate;   // bit/s: OscillatorHz / (Nbt x (Brp x 2))
    double SamplePoint;  // fraction of the bit: (1 + PropSeg + PhaseSeg1) / Nbt
    double RateError;    // signed fraction: (ActualRate - TargetRate) / TargetRate
    int Cnf1;            // (Sjw - 1) x 64 + (Brp - 1), 0x00 ... 0xFF
    int Cnf2;            // 128 + 64 x SAM + 8 x (PhaseSeg1 - 1) + (PropSeg - 1)
    int Cnf3;            // PhaseSeg2 - 1
};

// The result for a prescaler and split whose bytes are already known: the
// sample point (SyncSeg + PropSeg + PhaseSeg1) / Nbt and the error
// (actualRate - targetRate) / targetRate, in double precision. The search and
// the decoding of register bytes both make their results here, so a listed
// row and its decoded bytes give the same doubles.
// Example: MakeTimingResult(4, {1, 7, 7}, 125000, 125000, {3, 0xB0, 6}) has
// SamplePoint 0.5625 and RateError 0.
inline TimingResult MakeTimingResult(int brp, const mcp2515::Split& split, double actualRate, double targetRate,
                                     const mcp2515::Registers& bytes) {
    const int nbt = split.Nbt();
    return TimingResult{
        .Brp = brp,
        .PropSeg = split.propSeg,
        .PhaseSeg1 = split.phaseSeg1,
        .PhaseSeg2 = split.phaseSeg2,
        .Nbt = nbt,
        .ActualRate = actualRate,
        .SamplePoint = static_cast<double>(split.BeforeSample()) / nbt,
        .RateError = (actualRate - targetRate) / targetRate,
        .Cnf1 = bytes.cnf1,
        .Cnf2 = bytes.cnf2,
        .Cnf3 = bytes.cnf3,
    };
}

// The most results one search can give: within +/-1 % at most one bit length
// per prescaler meets the rate, and no bit length has more splits than the
// 40 of 17 TQ with SJW 1.
// Example: MaxResults == 2560.
inline constexpr int MaxResults = [] {
    int most = 0;
    for (int splits : mcp2515::SplitsPerNbt(mcp2515::Sjw.min)) most = splits > most ? splits : most;
    return mcp2515::Brp.Count() * most;
}();
static_assert(MaxResults == 2560);

// Every configuration that obeys the segment rules and meets the rate, in the
// order Brp, PropSeg, PhaseSeg1, PhaseSeg2, all ascending. At most MaxResults.
// Example: 125 kbps at 16 MHz, SJW 1, one sample, no tolerance gives 44
// results, the first Brp 4, 1:7:7 (CNF1 0x03, CNF2 0xB0, CNF3 0x06).
std::vector<TimingResult> FindTimings(const TimingRequest& request);

// The marks a sorted column's header ends with.
inline constexpr char AscendingMark[] = "▲";
inline constexpr char DescendingMark[] = "▼";

// The cell texts of result n, one per Column: number, CNF1, CNF2, CNF3 in upper-case
// hexadecimal ("-" and the magnitude when negative), "NN:P:P1:P2", sample
// point "0.00%", rate in kbps "0.00", error "0.0000%". Decimals are the exact
// binary value correctly rounded, an exact half away from zero; a value that
// rounds to zero has no minus sign; the point is always ".".
// Example: the first default result gives
// {"1", "3", "B0", "6", "16:1:7:7", "56.25%", "125.00", "0.0000%"}.
RowTexts FormatResultRow(int n, const TimingResult& result);

}  // namespace calc
