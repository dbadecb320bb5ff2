#include "linuxcan.h"

#include "messages.h"
#include "timing.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {
namespace {

namespace chip = mcp2515;

constexpr long long kNsPerSecond = 1000000000;
constexpr long long kKernelU32Max = std::numeric_limits<std::uint32_t>::max();
static_assert(KernelMaxClockHz == kKernelU32Max, "the kernel's clock is 32 bits wide");

std::optional<long long> WholeHz(double oscillatorHz) {
    if (!std::isfinite(oscillatorHz) || oscillatorHz < 0.0 || oscillatorHz > 0x1p62) {
        return std::nullopt;
    }
    const double whole = std::round(oscillatorHz);
    // A text such as "14.7456" MHz scales to a double a few units in the last
    // place from the whole number it names; a real fraction of a Hz is far
    // beyond that.
    if (std::abs(oscillatorHz - whole) > whole * 0x1p-48) return std::nullopt;
    return static_cast<long long>(whole);
}

// tq for a prescaler, and the kernel's reading of it back.
KernelVerdict ComputeTq(double oscillatorHz, int brp) {
    const std::optional<long long> hz = WholeHz(oscillatorHz);
    if (!hz) return {KernelRefusal::OscillatorNotWholeHz, std::nullopt, 0, 0};
    // The driver divides the oscillator by the clocks per TQ step, in integers.
    const long long clock = *hz / chip::ClocksPerTqPerBrp;
    if (clock < KernelMinClockHz || clock > KernelMaxClockHz) {
        return {KernelRefusal::ClockOutOfRange, std::nullopt, 0, 0};
    }
    // 2 x brp x 10^9 / hz, nearest, an exact half up: at most 1.28e11 / 2.
    const long long numerator = static_cast<long long>(chip::ClocksPerTqPerBrp) * brp * kNsPerSecond;
    const long long tq = (2 * numerator + *hz) / (2 * *hz);
    if (tq > kKernelU32Max) return {KernelRefusal::TqOutOfRange, clock, tq, 0};
    // The kernel's own reading, in 64 bits as it does it.
    const auto product = static_cast<std::uint64_t>(tq) * static_cast<std::uint64_t>(clock);
    const auto back = static_cast<long long>((product + (kNsPerSecond / 2 - 1)) / kNsPerSecond);
    if (back != brp) return {KernelRefusal::OtherBrp, clock, tq, back};
    return {KernelRefusal::None, clock, tq, back};
}

}  // namespace

std::optional<long long> LinuxClockHz(double oscillatorHz) { return ComputeTq(oscillatorHz, chip::Brp.min).ClockHz; }

std::optional<long long> LinuxTimeQuantumNs(double oscillatorHz, int brp) {
    if (!chip::Brp.Contains(brp)) return std::nullopt;
    const KernelVerdict v = ComputeTq(oscillatorHz, brp);
    if (v.Refusal != KernelRefusal::None) return std::nullopt;
    return v.TqNs;
}

KernelVerdict CheckForKernel(const KernelTiming& t) {
    const KernelBitTimingLimits& limits = KernelLimits;
    if (!limits.Brp.Contains(t.Brp)) return {KernelRefusal::BrpRange, LinuxClockHz(t.OscillatorHz), 0, 0};
    KernelVerdict v = ComputeTq(t.OscillatorHz, t.Brp);
    if (v.Refusal != KernelRefusal::None) return v;
    const auto refuse = [&](KernelRefusal refusal) {
        v.Refusal = refusal;
        return v;
    };
    if (!(t.OscillatorHz >= limits.MinOscillatorHz && t.OscillatorHz <= limits.MaxOscillatorHz)) {
        return refuse(KernelRefusal::OscillatorRange);
    }
    if (!limits.Tseg1.Contains(t.PropSeg + t.PhaseSeg1)) return refuse(KernelRefusal::Tseg1);
    if (!limits.Tseg2.Contains(t.PhaseSeg2)) return refuse(KernelRefusal::Tseg2);
    if (t.Sjw > limits.SjwMax) return refuse(KernelRefusal::SjwMax);
    if (t.Sjw > t.PhaseSeg1) return refuse(KernelRefusal::SjwAbovePhase1);
    if (t.Sjw > t.PhaseSeg2) return refuse(KernelRefusal::SjwAbovePhase2);
    return v;
}

std::string KernelClockRangeText(Language language) {
    return Say(Msg::LinuxClockOutOfRange, language, {FormatInt(KernelMinClockHz), FormatInt(KernelMaxClockHz)});
}

std::string KernelRefusalText(const KernelVerdict& v, const KernelTiming& t, const std::string& oscillatorText,
                              Language language) {
    if (v.Refusal == KernelRefusal::None) return {};
    return Say(Msg::LinuxNoCommand, language, {KernelRefusalReason(v, t, oscillatorText, language)}) + "\n";
}

std::string KernelRefusalReason(const KernelVerdict& v, const KernelTiming& t, const std::string& oscillatorText,
                                Language language) {
    const KernelBitTimingLimits& limits = KernelLimits;
    std::string reason;
    switch (v.Refusal) {
        case KernelRefusal::None:
            return {};
        case KernelRefusal::OscillatorNotWholeHz:
            reason = Pattern(Msg::LinuxOscillatorNotWholeHz, language);
            break;
        case KernelRefusal::ClockOutOfRange:
            reason = KernelClockRangeText(language);
            break;
        case KernelRefusal::TqOutOfRange:
            reason = Say(Msg::LinuxTqOutOfRange, language, {FormatInt(v.TqNs)});
            break;
        case KernelRefusal::OtherBrp:
            reason = Say(Msg::LinuxOtherBrp, language, {FormatInt(v.TqNs), FormatInt(v.BrpBack), FormatInt(t.Brp)});
            break;
        case KernelRefusal::OscillatorRange:
            reason = Say(Msg::LinuxOscillatorRange, language,
                         {oscillatorText, FormatTrimmed(limits.MinOscillatorHz / 1e6, 6),
                          FormatTrimmed(limits.MaxOscillatorHz / 1e6, 6)});
            break;
        case KernelRefusal::Tseg1:
            reason =
                Say(Msg::LinuxTseg1Range, language,
                    {FormatInt(t.PropSeg + t.PhaseSeg1), FormatInt(limits.Tseg1.min), FormatInt(limits.Tseg1.max)});
            break;
        case KernelRefusal::Tseg2:
            reason = Say(Msg::LinuxTseg2Range, language,
                         {FormatInt(t.PhaseSeg2), FormatInt(limits.Tseg2.min), FormatInt(limits.Tseg2.max)});
            break;
        case KernelRefusal::SjwMax:
            reason = Say(Msg::LinuxSjwMax, language, {FormatInt(t.Sjw), FormatInt(limits.SjwMax)});
            break;
        case KernelRefusal::SjwAbovePhase1:
            reason = Say(Msg::LinuxSjwAbovePhase1, language, {FormatInt(t.Sjw), FormatInt(t.PhaseSeg1)});
            break;
        case KernelRefusal::SjwAbovePhase2:
            reason = Say(Msg::LinuxSjwAbovePhase2, language, {FormatInt(t.Sjw), FormatInt(t.PhaseSeg2)});
            break;
        case KernelRefusal::BrpRange:
            reason = Say(Msg::LinuxBrpRange, language,
                         {FormatInt(t.Brp), FormatInt(limits.Brp.min), FormatInt(limits.Brp.max)});
            break;
    }
    return reason;
}

}  // namespace calc
