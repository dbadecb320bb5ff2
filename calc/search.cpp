#include "controller.h"
#include "timing.h"

#include <array>

namespace calc {
namespace {

namespace chip = mcp2515;

// The achieved rate depends on Brp and Nbt alone (mcp2515::BitRate):
// dividing once per pair gives the same double as dividing for every
// combination.
struct RateTable {
    std::array<std::array<double, chip::Nbt.max + 1>, chip::Brp.max + 1> actual{};
    std::array<std::array<bool, chip::Nbt.max + 1>, chip::Brp.max + 1> passes{};
    std::array<bool, chip::Brp.max + 1> anyPasses{};  // some Nbt passes at this Brp
};

}  // namespace

std::vector<TimingResult> FindTimings(const TimingRequest& request) {
    // The band does not depend on the combination.
    const RateBand band = RateBand::Of(request);
    const int sjw = request.Sjw;

    RateTable rates;
    for (int brp = chip::Brp.min; brp <= chip::Brp.max; ++brp) {
        for (int nbt = chip::Nbt.min; nbt <= chip::Nbt.max; ++nbt) {
            const double actual = chip::BitRate(request.OscillatorHz, nbt, brp);
            rates.actual[brp][nbt] = actual;
            rates.passes[brp][nbt] = band.Contains(actual);
            rates.anyPasses[brp] = rates.anyPasses[brp] || rates.passes[brp][nbt];
        }
    }

    // Count first so the list is allocated once, at its final size: the
    // segment rules depend on the split alone.
    const auto splitsPerNbt = chip::SplitsPerNbt(sjw);
    std::size_t count = 0;
    for (int brp = chip::Brp.min; brp <= chip::Brp.max; ++brp) {
        for (int nbt = chip::Nbt.min; nbt <= chip::Nbt.max; ++nbt) {
            if (rates.passes[brp][nbt]) count += static_cast<std::size_t>(splitsPerNbt[nbt]);
        }
    }
    std::vector<TimingResult> results;
    results.reserve(count);

    for (int brp = chip::Brp.min; brp <= chip::Brp.max; ++brp) {
        // Most prescalers give no rate in the band: their splits need no
        // look (the list's order is unchanged).
        if (!rates.anyPasses[brp]) continue;
        for (int propSeg = chip::PropSeg.min; propSeg <= chip::PropSeg.max; ++propSeg) {
            for (int phaseSeg1 = chip::PhaseSeg1.min; phaseSeg1 <= chip::PhaseSeg1.max; ++phaseSeg1) {
                for (int phaseSeg2 = chip::PhaseSeg2.min; phaseSeg2 <= chip::PhaseSeg2.max; ++phaseSeg2) {
                    const chip::Split split{propSeg, phaseSeg1, phaseSeg2};
                    if (!chip::ObeysSegmentRules(split, sjw)) continue;
                    const int nbt = split.Nbt();
                    if (!rates.passes[brp][nbt]) continue;  // the rate test
                    const double actual = rates.actual[brp][nbt];
                    const chip::Registers registers = chip::EncodeSetting(brp, split, sjw, request.ThreeSamples);

                    results.push_back(MakeTimingResult(brp, split, actual, request.TargetRate, registers));
                }
            }
        }
    }
    return results;
}

}  // namespace calc
