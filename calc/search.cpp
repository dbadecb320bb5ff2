#include "timing.h"

namespace calc {
namespace {

// For a positive target and at most 1 % tolerance only one Nbt per Brp can
// match, with at most 40 segment splits each: 64 x 40.
constexpr std::size_t kMaxResults = 2560;

}  // namespace

std::vector<TimingResult> FindTimings(const TimingRequest& request) {
    std::vector<TimingResult> results;
    results.reserve(kMaxResults);

    // The bounds do not depend on the combination; forming them once gives
    // the same double products as forming them in every test.
    const double low = request.TargetRate * static_cast<double>(request.LowFactor);
    const double high = request.TargetRate * static_cast<double>(request.HighFactor);
    const int sjw = request.Sjw;
    const int sam = request.ThreeSamples ? 1 : 0;

    for (int brp = 1; brp <= 64; ++brp) {
        for (int propSeg = 1; propSeg <= 8; ++propSeg) {
            for (int phaseSeg1 = 1; phaseSeg1 <= 8; ++phaseSeg1) {
                for (int phaseSeg2 = 2; phaseSeg2 <= 8; ++phaseSeg2) {
                    if (!(phaseSeg2 > sjw)) continue;
                    if (!(propSeg + phaseSeg1 >= 1)) continue;
                    if (!(propSeg + phaseSeg1 >= phaseSeg2)) continue;
                    const int nbt = 1 + propSeg + phaseSeg1 + phaseSeg2;
                    if (!(nbt >= 8)) continue;
                    const double actual =
                        request.OscillatorHz / static_cast<double>(nbt * (brp * 2));
                    if (!(low <= actual && high >= actual)) continue;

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
