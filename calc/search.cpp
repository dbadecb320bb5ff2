#include "timing.h"

#include <array>

namespace calc {
namespace {

constexpr int kMaxBrp = 64;
constexpr int kMinNbt = 8;
constexpr int kMaxNbt = 25;  // 1 + 8 + 8 + 8

// The achieved rate depends on Brp and Nbt alone: OscillatorHz / (Nbt x
// (Brp x 2)), the integer product formed first. Dividing once per pair gives
// the same double as dividing for every combination.
struct RateTable {
    std::array<std::array<double, kMaxNbt + 1>, kMaxBrp + 1> actual{};
    std::array<std::array<bool, kMaxNbt + 1>, kMaxBrp + 1> passes{};
};

}  // namespace

std::vector<TimingResult> FindTimings(const TimingRequest& request) {
    // Each bound is the double product of the target and the widened float
    // factor; it does not depend on the combination.
    const double low = request.TargetRate * static_cast<double>(request.LowFactor);
    const double high = request.TargetRate * static_cast<double>(request.HighFactor);
    const int sjw = request.Sjw;
    const int sam = request.ThreeSamples ? 1 : 0;

    RateTable rates;
    for (int brp = 1; brp <= kMaxBrp; ++brp) {
        for (int nbt = kMinNbt; nbt <= kMaxNbt; ++nbt) {
            const double actual = request.OscillatorHz / static_cast<double>(nbt * (brp * 2));
            rates.actual[brp][nbt] = actual;
            rates.passes[brp][nbt] = low <= actual && high >= actual;  // test e
        }
    }

    // Count first so the list is allocated once, at its final size: the
    // segment rules (tests a to d) depend on the split alone.
    std::array<std::size_t, kMaxNbt + 1> splitsPerNbt{};
    for (int propSeg = 1; propSeg <= 8; ++propSeg) {
        for (int phaseSeg1 = 1; phaseSeg1 <= 8; ++phaseSeg1) {
            for (int phaseSeg2 = 2; phaseSeg2 <= 8; ++phaseSeg2) {
                const int nbt = 1 + propSeg + phaseSeg1 + phaseSeg2;
                if (phaseSeg2 > sjw && propSeg + phaseSeg1 >= 1 &&
                    propSeg + phaseSeg1 >= phaseSeg2 && nbt >= kMinNbt) {
                    ++splitsPerNbt[nbt];
                }
            }
        }
    }
    std::size_t count = 0;
    for (int brp = 1; brp <= kMaxBrp; ++brp) {
        for (int nbt = kMinNbt; nbt <= kMaxNbt; ++nbt) {
            if (rates.passes[brp][nbt]) count += splitsPerNbt[nbt];
        }
    }
    std::vector<TimingResult> results;
    results.reserve(count);

    for (int brp = 1; brp <= kMaxBrp; ++brp) {
        for (int propSeg = 1; propSeg <= 8; ++propSeg) {
            for (int phaseSeg1 = 1; phaseSeg1 <= 8; ++phaseSeg1) {
                for (int phaseSeg2 = 2; phaseSeg2 <= 8; ++phaseSeg2) {
                    if (!(phaseSeg2 > sjw)) continue;                        // a
                    if (!(propSeg + phaseSeg1 >= 1)) continue;               // b
                    if (!(propSeg + phaseSeg1 >= phaseSeg2)) continue;       // c
                    const int nbt = 1 + propSeg + phaseSeg1 + phaseSeg2;
                    if (!(nbt >= kMinNbt)) continue;                         // d
                    if (!rates.passes[brp][nbt]) continue;                   // e
                    const double actual = rates.actual[brp][nbt];

                    results.push_back(TimingResult{
                        .Brp = brp,
                        .PropSeg = propSeg,
                        .PhaseSeg1 = phaseSeg1,
                        .PhaseSeg2 = phaseSeg2,
                        .Nbt = nbt,
                        .ActualRate = actual,
                        .SamplePoint = static_cast<double>(1 + propSeg + phaseSeg1) / nbt,
                        .RateError = (actual - request.TargetRate) / request.TargetRate,
                        .Cnf1 = (sjw - 1) * 64 + (brp - 1),
                        .Cnf2 = 128 * 1 + 64 * sam + 8 * (phaseSeg1 - 1) + (propSeg - 1),
                        .Cnf3 = static_cast<std::int16_t>(128 * 0 + 64 * 0 + (phaseSeg2 - 1)),
                    });
                }
            }
        }
    }
    return results;
}

}  // namespace calc
