#include "bus.h"

#include "echo.h"

#include "choices.h"
#include "controller.h"
#include "messages.h"
#include "shown.h"
#include "text.h"

#include <array>
#include <cmath>

namespace calc {
namespace {

namespace chip = mcp2515;

// A box's value: its default when blank, else a finite number of 0 or more
// that the text begins with.
std::optional<double> ReadNonNegative(std::string_view text, double fallback) {
    if (text::IsLineBlankText(text)) return fallback;
    if (!BeginsWithNumber(text)) return std::nullopt;
    const double value = ReadNumber(text);
    if (!std::isfinite(value) || value < 0.0) return std::nullopt;
    return value + 0.0;  // "-0" is 0
}

std::string Nanoseconds(double ns) { return FormatTrimmed(ns, 2); }

}  // namespace

std::string FormatBusLength(double metres) {
    if (!std::isfinite(metres)) return FormatTrimmed(metres, 1);
    // The most tenths whose length, typed back as a bus length (the double
    // nearest it, which k / 10.0 is), is not longer than metres: metres x 10
    // is rounded once and may land on either side of a whole number.
    double tenths = std::floor(metres * 10.0);
    if (tenths / 10.0 > metres) tenths -= 1.0;
    if ((tenths + 1.0) / 10.0 <= metres) tenths += 1.0;
    return FormatTrimmed(tenths / 10.0 + 0.0, 1);
}

std::string LineDelayText() { return FormatTrimmed(LineDelayNsPerM, 6); }

namespace {

// The sample point's accepted range, as a refusal names it.
std::string SamplePointMin() { return FormatTrimmed(MinNetworkSamplePointPercent, 6); }
std::string SamplePointMax() { return FormatTrimmed(MaxNetworkSamplePointPercent, 6); }

// A bus box's refusal with its limits, in the language.
std::string SayBusError(BusError error, Language language) {
    switch (error) {
        case BusError::LengthOutOfRange:
            return Say(Msg::BusLengthOutOfRange, language, {FormatTrimmed(MaxBusLengthM, 6), DefaultBusLengthText});
        case BusError::LoopDelayOutOfRange:
            return Say(Msg::LoopDelayOutOfRange, language, {DefaultLoopDelayText});
        case BusError::SamplePointOutOfRange:
            return Say(Msg::SamplePointOutOfRange, language, {SamplePointMin(), SamplePointMax()});
    }
    return std::string(Pattern(Msg::CannotCalculate, language));
}

}  // namespace

std::string_view BusErrorMessage(BusError error, Language language) {
    // Each refusal filled in once per language, so the text outlives every caller.
    static const auto texts = [] {
        std::array<std::array<std::string, 2>, 3> t;
        for (const BusError e :
             {BusError::LengthOutOfRange, BusError::LoopDelayOutOfRange, BusError::SamplePointOutOfRange}) {
            t[static_cast<std::size_t>(e)] = {SayBusError(e, Language::Chinese), SayBusError(e, Language::English)};
        }
        return t;
    }();
    const auto index = static_cast<std::size_t>(error);
    if (index >= texts.size()) return Pattern(Msg::CannotCalculate, language);
    return texts[index][language == Language::English ? 1 : 0];
}

std::string BusRefusalMessage(BusError error, std::string_view lengthText, std::string_view loopDelayText,
                              std::string_view samplePointText, Language language) {
    const std::string_view typed = error == BusError::LengthOutOfRange      ? lengthText
                                   : error == BusError::LoopDelayOutOfRange ? loopDelayText
                                                                            : samplePointText;
    const Msg box = error == BusError::LengthOutOfRange      ? Msg::BusBoxLength
                    : error == BusError::LoopDelayOutOfRange ? Msg::BusBoxLoopDelay
                                                             : Msg::BusBoxSamplePoint;
    // The box was read as MakeBusRequest reads it; a number it refuses is
    // negative, beyond what the round trip can hold, or not a sample point.
    const double value = ReadNumber(typed);
    const Msg why = !BeginsWithNumber(typed)                                      ? Msg::BusWhyNotANumber
                    : error == BusError::SamplePointOutOfRange                    ? Msg::BusWhyOutsideRange
                    : value < 0.0                                                 ? Msg::BusWhyNegative
                    : error == BusError::LengthOutOfRange && std::isfinite(value) ? Msg::BusWhyLongerThanCan
                                                                                  : Msg::BusWhyTooLarge;
    return Say(Msg::BusRefused, language,
               {Pattern(box, language), ShownInput(text::TrimLineBlanks(typed)),
                Say(why, language, {SamplePointMin(), SamplePointMax()}), BusErrorMessage(error, language)});
}

std::string_view AutoSamplePointText(Language language) { return Pattern(Msg::AutoSamplePoint, language); }

bool IsAutoSamplePoint(std::string_view text) {
    const std::string_view trimmed = text::TrimLineBlanks(text);
    return trimmed.empty() || text::EqualsNoCase(trimmed, AutoSamplePointText(Language::English)) ||
           trimmed == AutoSamplePointText(Language::Chinese);
}

std::expected<BusRequest, BusError> MakeBusRequest(std::string_view lengthText, std::string_view loopDelayText,
                                                   std::string_view samplePointText) {
    // The round trip 2 x (length x line delay + loop delay) must stay finite,
    // or every figure derived from it reads "inf".
    const std::optional<double> length = ReadNonNegative(lengthText, DefaultBusLengthM);
    if (!length || !(*length <= MaxBusLengthM)) {
        return std::unexpected(BusError::LengthOutOfRange);
    }
    const std::optional<double> loop = ReadNonNegative(loopDelayText, DefaultLoopDelayNs);
    if (!loop) return std::unexpected(BusError::LoopDelayOutOfRange);
    BusRequest bus{.LengthM = *length, .LoopDelayNs = *loop, .NetworkSamplePointPercent = {}};
    if (!std::isfinite(RoundTripNs(bus))) return std::unexpected(BusError::LoopDelayOutOfRange);
    if (!IsAutoSamplePoint(samplePointText)) {
        if (!BeginsWithNumber(samplePointText)) return std::unexpected(BusError::SamplePointOutOfRange);
        const double percent = ReadNumber(samplePointText);
        if (!(percent >= MinNetworkSamplePointPercent && percent <= MaxNetworkSamplePointPercent)) {
            return std::unexpected(BusError::SamplePointOutOfRange);
        }
        bus.NetworkSamplePointPercent = percent;
    }
    return bus;
}

double PropagationNs(const TimingRequest& request, const TimingResult& result) {
    return chip::NsPerTqPerBrpHz * (result.PropSeg * result.Brp) / request.OscillatorHz;
}

double RoundTripNs(const BusRequest& bus) { return 2.0 * (bus.LengthM * LineDelayNsPerM + bus.LoopDelayNs); }

double RoundTripNs(double lengthM, double ownLoopNs, double otherLoopNs) {
    return 2.0 * LineDelayNsPerM * lengthM + ownLoopNs + otherLoopNs;
}

BusFigures DescribeBus(const TimingRequest& request, const BusRequest& bus, const TimingResult& result) {
    const double propagation = PropagationNs(request, result);
    const double longest = (propagation / 2.0 - bus.LoopDelayNs) / LineDelayNsPerM;
    const bool any = longest >= 0.0;
    return BusFigures{
        .PropagationNs = propagation,
        .LongestBusM = any ? std::optional<double>(longest + 0.0) : std::nullopt,
        .CoversBus = any && longest >= bus.LengthM,
        .SjwWithinPhase1 = chip::SjwWithinPhase1({result.PropSeg, result.PhaseSeg1, result.PhaseSeg2}, request.Sjw),
    };
}

std::string BusLine(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                    Language language) {
    const BusFigures f = DescribeBus(request, bus, result);
    if (!f.LongestBusM) {
        return Say(Msg::BusLineNone, language, {Nanoseconds(f.PropagationNs), Entered(bus.LoopDelayNs)});
    }
    return Say(Msg::BusLine, language,
               {Nanoseconds(f.PropagationNs), FormatBusLength(*f.LongestBusM), Entered(bus.LoopDelayNs)});
}

std::vector<std::string> BusFaultLines(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                                       Language language) {
    const BusFigures f = DescribeBus(request, bus, result);
    std::vector<std::string> lines;
    if (!f.CoversBus) {
        const double roundTrip = RoundTripNs(bus);
        lines.push_back(Say(Msg::FaultBusNotCovered, language,
                            {Nanoseconds(f.PropagationNs), Nanoseconds(roundTrip), Entered(bus.LengthM),
                             Entered(bus.LoopDelayNs), LineDelayText()}));
    }
    if (!f.SjwWithinPhase1) {
        lines.push_back(Say(Msg::FaultSjwAbovePhase1, language, {FormatInt(request.Sjw), FormatInt(result.PhaseSeg1)}));
    }
    return lines;
}

}  // namespace calc
