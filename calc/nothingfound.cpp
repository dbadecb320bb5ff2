// The two explanations of an empty choice: why a calculation found no row
// (ExplainNoResults), and why none of the rows it found is fit for the bus
// (ExplainNoRowFitsBus). Both say what would help.
#include "bus.h"
#include "choices.h"
#include "controller.h"
#include "explain.h"
#include "echo.h"
#include "messages.h"
#include "shown.h"
#include "text.h"

#include <optional>
#include <utility>

namespace calc {
namespace {

namespace chip = mcp2515;

// A rate to two decimals, as the table shows it.
std::string Kbps(double bps, Language language) {
    return FormatFixed(bps / RateScale, 2) + std::string(Pattern(Msg::UnitKbps, language));
}

// A rate as typed: six decimals show what anyone types; a smaller rate gets
// all it needs.
std::string RateKbps(double bps, Language language) {
    std::string number = FormatTrimmed(bps / RateScale, 6);
    if (number == "0") number = FormatTrimmed(bps / RateScale, 19);
    return number + std::string(Pattern(Msg::UnitKbps, language));
}

std::string OscillatorMhz(double hz) { return FormatTrimmed(hz / OscillatorScale, 6) + " MHz"; }

// Quotes a box's text for a message, cut after 24 characters so that a long
// paste cannot swamp the table.
std::string Quoted(std::string_view text, Language language) {
    constexpr int kMaxChars = 24;
    std::string out(Pattern(Msg::QuoteOpen, language));
    int chars = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        if (!text::IsContinuationByte(text[i]) && chars++ == kMaxChars) break;  // a character starts
    }
    // Shown by the one rule for echoed text: a bidirectional control is named.
    out += ShownInput(text.substr(0, i));
    if (i < text.size()) out += Pattern(Msg::Ellipsis, language);
    return out + std::string(Pattern(Msg::QuoteClose, language));
}

std::string ZeroBox(bool rate, std::string_view text, Language language) {
    const bool readable = BeginsWithNumber(text);
    const Msg id = rate ? (readable ? Msg::ZeroRate : Msg::ZeroRateUnreadable)
                        : (readable ? Msg::ZeroOscillator : Msg::ZeroOscillatorUnreadable);
    return Say(id, language, {Quoted(text, language)});
}

// Why a zero rate or oscillator box gives nothing, one sentence per box.
std::string ExplainZeroBoxes(const TimingRequest& request, std::string_view rateText, std::string_view oscillatorText,
                             Language language) {
    std::string out;
    if (request.TargetRate == 0.0) out = ZeroBox(true, rateText, language);
    if (request.OscillatorHz == 0.0) {
        if (!out.empty()) out += Pattern(Msg::SentenceBreak, language);
        out += ZeroBox(false, oscillatorText, language);
    }
    return out;
}

// The rates the search forms around a target that it does not accept.
struct RatesAround {
    int shortestNbt;      // the shortest bit the SJW allows
    double below = -1.0;  // the highest rate under the band
    double above = -1.0;  // the lowest rate over it
    double highest = -1.0;
    double lowest = -1.0;
    long long withTolerance = 0;  // results the -1%~1% box would give
};

// The rates exactly as the search forms them, and the band of the -1%~1% box
// at the same time, for the count it would give; none when the search
// accepts one of them.
std::optional<RatesAround> ScanRates(const TimingRequest& request, int shortestNbt,
                                     const std::array<int, chip::Nbt.max + 1>& splits) {
    const RateBand band = RateBand::Of(request);
    const RateBand wide = RateBand::WithTolerance(request.TargetRate);
    RatesAround r{.shortestNbt = shortestNbt};
    for (int brp = chip::Brp.min; brp <= chip::Brp.max; ++brp) {
        for (int nbt = shortestNbt; nbt <= chip::Nbt.max; ++nbt) {
            if (splits[nbt] == 0) continue;
            const double actual = chip::BitRate(request.OscillatorHz, nbt, brp);
            if (band.Contains(actual)) return std::nullopt;  // the search finds this one
            if (actual < band.Low && actual > r.below) r.below = actual;
            if (actual > band.High && (r.above < 0.0 || actual < r.above)) r.above = actual;
            if (actual > r.highest) r.highest = actual;
            if (r.lowest < 0.0 || actual < r.lowest) r.lowest = actual;
            if (wide.Contains(actual)) r.withTolerance += splits[nbt];
        }
    }
    return r;
}

// The target lies beyond every rate: above the highest or below the lowest.
std::string SayOutOfReach(const TimingRequest& request, const RatesAround& r, const std::string& rate,
                          const std::string& osc, Language language) {
    if (r.above < 0.0) {
        const std::string sjwClause =
            r.shortestNbt > chip::Nbt.min
                ? Say(Msg::AboveHighestSjw, language, {FormatInt(request.Sjw), FormatInt(r.shortestNbt)})
                : std::string();
        return Say(
            Msg::AboveHighest, language,
            {rate, osc, Kbps(r.highest, language), FormatInt(chip::ClocksPerTqPerBrp * r.shortestNbt), sjwClause});
    }
    return Say(
        Msg::BelowLowest, language,
        {rate, osc, Kbps(r.lowest, language), FormatInt(chip::ClocksPerTqPerBrp * chip::Brp.max * chip::Nbt.max)});
}

// The target lies between two rates: both, the nearer one first (it is the
// one to try).
std::string SayNearest(const TimingRequest& request, const RatesAround& r, const std::string& rate, Language language) {
    const double target = request.TargetRate;
    const RateBand wide = RateBand::WithTolerance(target);
    double first = r.above;
    double second = r.below;
    if ((target - r.below) < (r.above - target)) std::swap(first, second);
    // The band's single-precision factors lie just inside 0.99 and 1.01, so
    // a rate exactly 1 % off is refused though its error reads 1.0000 %.
    // Enough decimals to tell the rate from the target (83.3333 for
    // 83.333, not 83.33), so the text and the error's sign agree.
    const auto shown = [&](double actual) {
        int decimals = 2;
        while (decimals < 6 && FormatFixed(actual / RateScale, decimals) == FormatFixed(target / RateScale, decimals)) {
            ++decimals;
        }
        return FormatFixed(actual / RateScale, decimals) + std::string(Pattern(Msg::UnitKbps, language));
    };
    const auto named = [&](double actual) {
        const double error = (actual - target) / target;
        const bool justOutside = ShownErrorMagnitude(error) == "1.0000" && !wide.Contains(actual);
        return Say(Msg::NearestRate, language,
                   {shown(actual), FormatSignedPercent(error),
                    justOutside ? Say(Msg::JustOutsideTolerance, language, {TolerancePercentText()}) : ""});
    };
    const bool banded = request.Tolerance != 0.0f;
    return Say(banded ? Msg::NoRateWithinTolerance : Msg::NoExactRate, language,
               {rate, named(first), named(second), TolerancePercentText()});
}

// What ticking -1%~1% would give.
std::string SayToleranceCount(long long withTolerance, Language language) {
    if (withTolerance == 0) return std::string(Pattern(Msg::ToleranceGivesNone, language));
    return Say(withTolerance == 1 ? Msg::ToleranceGivesOne : Msg::ToleranceGivesMany, language,
               {FormatInt(withTolerance)});
}

bool AnyFitsBus(const TimingRequest& request, const BusRequest& bus) {
    for (const TimingResult& r : FindTimings(request)) {
        if (DescribeBus(request, bus, r).FitsBus()) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> ZeroValueRefusal(std::optional<std::string_view> rateText,
                                            std::optional<std::string_view> oscillatorText, Language language) {
    std::string out;
    if (rateText && ReadNumber(*rateText) == 0.0) out = ZeroBox(true, *rateText, language);
    if (oscillatorText && ReadNumber(*oscillatorText) == 0.0) {
        if (!out.empty()) out += Pattern(Msg::SentenceBreak, language);
        out += ZeroBox(false, *oscillatorText, language);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::string ExplainNoResults(const TimingRequest& request, std::string_view rateText, std::string_view oscillatorText,
                             Language language) {
    if (request.TargetRate == 0.0 || request.OscillatorHz == 0.0) {
        return ExplainZeroBoxes(request, rateText, oscillatorText, language);
    }

    const auto splits = chip::SplitsPerNbt(request.Sjw);
    int shortestNbt = 0;
    for (int nbt = chip::Nbt.min; nbt <= chip::Nbt.max && shortestNbt == 0; ++nbt) {
        if (splits[nbt] > 0) shortestNbt = nbt;
    }
    if (shortestNbt == 0) return std::string(RequestErrorMessage(RequestError::SjwOutOfRange, language));

    const std::optional<RatesAround> around = ScanRates(request, shortestNbt, splits);
    if (!around) return {};

    const std::string rate = RateKbps(request.TargetRate, language);
    std::string out = around->above < 0.0 || around->below < 0.0
                          ? SayOutOfReach(request, *around, rate, OscillatorMhz(request.OscillatorHz), language)
                          : SayNearest(request, *around, rate, language);
    if (request.Tolerance == 0.0f) {
        out += Pattern(Msg::SentenceBreak, language);
        out += SayToleranceCount(around->withTolerance, language);
    }
    return out;
}

std::vector<std::string> ExplainNoRowFitsBusLines(const TimingRequest& request, const BusRequest& bus,
                                                  const std::vector<TimingResult>& results, bool oscillatorFixed,
                                                  Language language) {
    if (results.empty()) return {};
    bool anySjwWithin = false;
    std::optional<double> longest;
    for (const TimingResult& r : results) {
        const BusFigures f = DescribeBus(request, bus, r);
        if (f.FitsBus()) return {};
        if (!f.SjwWithinPhase1) continue;
        anySjwWithin = true;
        if (f.LongestBusM && (!longest || *f.LongestBusM > *longest)) longest = f.LongestBusM;
    }

    std::vector<std::string> lines;
    if (!anySjwWithin) {
        lines.push_back(Say(Msg::AllRowsBreakSjw, language, {FormatInt(request.Sjw)}));
    } else {
        lines.push_back(Say(Msg::NoRowCoversBus, language,
                            {Entered(bus.LengthM), Entered(bus.LoopDelayNs),
                             longest ? Say(Msg::LongestBusOfRows, language, {FormatBusLength(*longest)})
                                     : std::string(Pattern(Msg::NoRowCoversAnyBus, language))}));
    }

    // The listed rates from the highest down, at this oscillator.
    std::optional<double> rate;
    for (auto it = RateChoices.rbegin(); it != RateChoices.rend() && !rate; ++it) {
        TimingRequest other = request;
        other.TargetRate = ReadNumber(*it) * RateScale;
        if (AnyFitsBus(other, bus)) rate = other.TargetRate;
    }
    lines.push_back(
        rate ? Say(Msg::HighestRateFitsBus, language, {OscillatorMhz(request.OscillatorHz), RateKbps(*rate, language)})
             : Say(Msg::NoRateFitsBus, language, {OscillatorMhz(request.OscillatorHz)}));

    if (!oscillatorFixed) {
        std::optional<double> oscillator;
        for (std::string_view text : OscillatorChoices) {
            TimingRequest other = request;
            other.OscillatorHz = ReadNumberScaled(text, 6);
            if (other.OscillatorHz != request.OscillatorHz && AnyFitsBus(other, bus)) {
                oscillator = other.OscillatorHz;
                break;
            }
        }
        lines.push_back(oscillator ? Say(Msg::OscillatorFitsBus, language, {OscillatorMhz(*oscillator)})
                                   : std::string(Pattern(Msg::NoOscillatorFitsBus, language)));
    }
    return lines;
}

std::string ExplainNoRowFitsBus(const TimingRequest& request, const BusRequest& bus,
                                const std::vector<TimingResult>& results, bool oscillatorFixed, Language language) {
    return Join(ExplainNoRowFitsBusLines(request, bus, results, oscillatorFixed, language), Msg::SentenceBreak,
                language);
}

}  // namespace calc
