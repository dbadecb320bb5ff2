#include "explain.h"

#include "controller.h"
#include "messages.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace calc {
namespace {

namespace chip = mcp2515;

// A time quantum is 2 x Brp oscillator periods: in ns (us) for each Brp, per Hz.
constexpr double kNsPerTqPerBrpHz = 1e9 * chip::ClocksPerTqPerBrp;
constexpr double kUsPerTqPerBrpHz = 1e6 * chip::ClocksPerTqPerBrp;

std::string Kbps(double bps, Language language) {
    return FormatFixed(bps / 1000.0, 2) + std::string(Pattern(Msg::UnitKbps, language));
}

// A rational with a positive denominator, compared exactly.
struct Ratio {
    long long num;
    long long den;
};
bool Less(Ratio a, Ratio b) { return a.num * b.den < b.num * a.den; }
double Value(Ratio r) { return static_cast<double>(r.num) / static_cast<double>(r.den); }
// The same ratio in percent, rounded once.
double Percent(Ratio r) { return static_cast<double>(100 * r.num) / static_cast<double>(r.den); }

struct Tolerances {
    Ratio phase;
    Ratio sjw;
    bool sjwLimits;  // strictly smaller; a tie names the phase segments
    Ratio allowed() const { return sjwLimits ? sjw : phase; }
};

Tolerances ToleranceOf(int sjw, int phaseSeg1, int phaseSeg2, int nbt) {
    Tolerances t{
        .phase = {std::min(phaseSeg1, phaseSeg2), 2LL * (13LL * nbt - phaseSeg2)},
        .sjw = {sjw, 20LL * nbt},
        .sjwLimits = false,
    };
    t.sjwLimits = Less(t.sjw, t.phase);
    return t;
}

// The usual sample point of a rate class, and the class's name.
struct RateClassPoint {
    double aboveBps;  // the class holds rates above this
    Ratio point;
    Msg name;
};
constexpr RateClassPoint kRateClasses[] = {
    {800000.0, {3, 4}, Msg::RateClassAbove800},
    {500000.0, {4, 5}, Msg::RateClassAbove500},
    {-INFINITY, {7, 8}, Msg::RateClassUpTo500},
};

const RateClassPoint& ClassOf(double targetRateBps) {
    for (const RateClassPoint& c : kRateClasses) {
        if (targetRateBps > c.aboveBps) return c;
    }
    return kRateClasses[std::size(kRateClasses) - 1];  // a NaN rate
}

Ratio RecommendedRatio(double targetRateBps) { return ClassOf(targetRateBps).point; }

std::string_view RateClass(double targetRateBps, Language language) {
    return Pattern(ClassOf(targetRateBps).name, language);
}

// The magnitude the error column shows, as a text ordered like its value when
// compared by length first: "0.1001" for +/-0.1001 %.
std::string ShownErrorMagnitude(double rateError) {
    return FormatFixed(std::fabs(rateError) * 100.0, 4);
}
bool ShownLess(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Quotes a box's text for a message, cut after 24 characters so that a long
// paste cannot swamp the table.
std::string Quoted(std::string_view text, Language language) {
    constexpr int kMaxChars = 24;
    std::string out(Pattern(Msg::QuoteOpen, language));
    int chars = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 && chars++ == kMaxChars) break;  // a character starts
        out.push_back(text[i] == '\n' || text[i] == '\t' ? ' ' : text[i]);
    }
    if (i < text.size()) out += Pattern(Msg::Ellipsis, language);
    return out + std::string(Pattern(Msg::QuoteClose, language));
}

std::string ZeroBox(bool rate, std::string_view text, Language language) {
    const bool readable = BeginsWithNumber(text);
    const Msg id = rate ? (readable ? Msg::ZeroRate : Msg::ZeroRateUnreadable)
                        : (readable ? Msg::ZeroOscillator : Msg::ZeroOscillatorUnreadable);
    return Say(id, language, {Quoted(text, language)});
}

}  // namespace

SettingDetails DescribeSetting(const TimingRequest& request, const TimingResult& result) {
    const Tolerances t = ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2, result.Nbt);
    return SettingDetails{
        .Brp = result.Brp,
        .TimeQuantumNs = kNsPerTqPerBrpHz * result.Brp / request.OscillatorHz,
        .BitTimeUs = kUsPerTqPerBrpHz * (result.Brp * result.Nbt) / request.OscillatorHz,
        .Sync = chip::SyncSeg,
        .PropSeg = result.PropSeg,
        .PhaseSeg1 = result.PhaseSeg1,
        .PhaseSeg2 = result.PhaseSeg2,
        .Sjw = request.Sjw,
        .Nbt = result.Nbt,
        .ThreeSamples = request.ThreeSamples,
        .Cnf1 = result.Cnf1,
        .Cnf2 = result.Cnf2,
        .Cnf3 = result.Cnf3,
        .SamplePoint = result.SamplePoint,
        .ActualRate = result.ActualRate,
        .RateError = result.RateError,
        .PhaseToleranceFraction = Value(t.phase),
        .SjwToleranceFraction = Value(t.sjw),
        .ToleranceFraction = Value(t.allowed()),
        .LimitedBy = t.sjwLimits ? ToleranceLimit::Sjw : ToleranceLimit::PhaseSegments,
    };
}

std::vector<std::string> SettingLines(const TimingRequest& request, const TimingResult& result,
                                      Language language) {
    const SettingDetails d = DescribeSetting(request, result);
    std::vector<std::string> lines;
    lines.reserve(8);

    lines.push_back(Say(Msg::LineTimeQuantum, language,
                        {FormatFixed(d.TimeQuantumNs, 2), FormatInt(d.Brp)}));
    lines.push_back(
        Say(Msg::LineBitTime, language, {FormatFixed(d.BitTimeUs, 3), FormatInt(d.Nbt)}));
    lines.push_back(Say(Msg::LineSegments, language,
                        {FormatInt(d.Sync), FormatInt(d.PropSeg), FormatInt(d.PhaseSeg1),
                         FormatInt(d.PhaseSeg2), FormatInt(d.Nbt), FormatInt(d.Sjw)}));
    lines.push_back(Say(Msg::LineSamplePoint, language,
                        {FormatFixed(d.SamplePoint * 100.0, 2),
                         Pattern(d.ThreeSamples ? Msg::SamplesThree : Msg::SamplesOne, language)}));

    // The fields are read back from the register bytes, so the lines show what
    // would be written.
    const chip::RegisterFields f = chip::Decode({d.Cnf1, d.Cnf2, d.Cnf3});
    lines.push_back(Say(Msg::LineCnf1, language,
                        {FormatHexByte(d.Cnf1), FormatInt(f.sjw), FormatInt(f.sjw + 1),
                         FormatInt(f.brp), FormatInt(f.brp + 1)}));
    lines.push_back(Say(Msg::LineCnf2, language,
                        {FormatHexByte(d.Cnf2), FormatInt(f.btlMode), FormatInt(f.sam),
                         FormatInt(f.phseg1), FormatInt(f.phseg1 + 1), FormatInt(f.prseg),
                         FormatInt(f.prseg + 1)}));
    lines.push_back(Say(Msg::LineCnf3, language,
                        {FormatHexByte(d.Cnf3), FormatInt(f.sof), FormatInt(f.wakfil),
                         FormatInt(f.phseg2), FormatInt(f.phseg2 + 1)}));

    const Tolerances t = ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2, result.Nbt);
    lines.push_back(Say(Msg::LineTolerance, language,
                        {FormatFixed(Percent(t.allowed()), 4),
                         Pattern(t.sjwLimits ? Msg::LimitSjw : Msg::LimitPhaseSegments, language)}));
    return lines;
}

double RecommendedSamplePoint(double targetRateBps) { return Value(RecommendedRatio(targetRateBps)); }

namespace {

// One fit row with its keys.
struct Candidate {
    std::size_t index;
    std::string error;  // ShownErrorMagnitude
    bool atOrBelow;     // the usual point only
    // |sample point - wanted| as distance / scale, compared by cross products.
    double distance;
    double scale;
    Ratio tolerance;
    double longestBus;
};

// The first key on which a and b differ, and whether a is the better there.
struct Comparison {
    Decider key;
    bool aBetter;
};

Comparison Compare(const Candidate& a, const Candidate& b) {
    if (a.error != b.error) return {Decider::Error, ShownLess(a.error, b.error)};
    if (a.atOrBelow != b.atOrBelow) return {Decider::SamplePoint, a.atOrBelow};
    const double da = a.distance * b.scale;
    const double db = b.distance * a.scale;
    if (da != db) return {Decider::SamplePoint, da < db};
    if (Less(a.tolerance, b.tolerance) || Less(b.tolerance, a.tolerance)) {
        return {Decider::Tolerance, Less(b.tolerance, a.tolerance)};
    }
    if (a.longestBus != b.longestBus) return {Decider::BusLength, a.longestBus > b.longestBus};
    return {Decider::SearchOrder, a.index < b.index};
}

}  // namespace

std::optional<Recommendation> Recommend(const TimingRequest& request, const BusRequest& bus,
                                        const std::vector<TimingResult>& results) {
    const Ratio usual = RecommendedRatio(request.TargetRate);
    const std::optional<double> network = bus.NetworkSamplePointPercent;

    // Rows of one Brp x Nbt are adjacent in search order and share one error:
    // its text is made once per run.
    std::uint64_t lastErrorBits = 0;
    std::string lastError;
    bool haveError = false;
    const auto candidate = [&](std::size_t i, const BusFigures& figures) {
        const TimingResult& r = results[i];
        const auto bits = std::bit_cast<std::uint64_t>(r.RateError);
        if (!haveError || bits != lastErrorBits) {
            haveError = true;
            lastErrorBits = bits;
            lastError = ShownErrorMagnitude(r.RateError);
        }
        const long long before = chip::SyncSeg + r.PropSeg + r.PhaseSeg1;
        Candidate c{
            .index = i,
            .error = lastError,
            .atOrBelow = true,
            .distance = 0.0,
            .scale = 1.0,
            .tolerance = ToleranceOf(request.Sjw, r.PhaseSeg1, r.PhaseSeg2, r.Nbt).allowed(),
            .longestBus = *figures.LongestBusM,
        };
        if (network) {
            // |100 x before / Nbt - percent| = |100 x before - percent x Nbt| / (100 x Nbt)
            c.distance = std::fabs(100.0 * static_cast<double>(before) - *network * r.Nbt);
            c.scale = 100.0 * r.Nbt;
        } else {
            const long long sampled = before * usual.den;
            const long long wanted = usual.num * static_cast<long long>(r.Nbt);
            c.atOrBelow = sampled <= wanted;
            c.distance = static_cast<double>(sampled > wanted ? sampled - wanted : wanted - sampled);
            c.scale = static_cast<double>(static_cast<long long>(r.Nbt) * usual.den);
        }
        return c;
    };

    std::optional<Candidate> best;
    std::optional<Candidate> second;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const BusFigures figures = DescribeBus(request, bus, results[i]);
        if (!figures.Qualifies()) continue;
        Candidate c = candidate(i, figures);
        if (!best || Compare(c, *best).aBetter) {
            second = std::move(best);
            best = std::move(c);
        } else if (!second || Compare(c, *second).aBetter) {
            second = std::move(c);
        }
    }
    if (!best) return std::nullopt;
    return Recommendation{
        .Index = best->index,
        .DecidedBy = second ? Compare(*best, *second).key : Decider::OnlyRow,
    };
}

std::optional<std::size_t> RecommendedIndex(const TimingRequest& request, const BusRequest& bus,
                                            const std::vector<TimingResult>& results) {
    const std::optional<Recommendation> pick = Recommend(request, bus, results);
    if (!pick) return std::nullopt;
    return pick->Index;
}

std::vector<std::string> RecommendationReasonLines(const TimingRequest& request,
                                                   const BusRequest& bus,
                                                   const TimingResult& result, Decider decidedBy,
                                                   Language language) {
    const Ratio recommended = RecommendedRatio(request.TargetRate);
    const std::string samplePoint = FormatFixed(result.SamplePoint * 100.0, 2) + " %";
    const std::string tolerance =
        FormatFixed(Percent(ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2,
                                        result.Nbt).allowed()),
                    4) +
        " %";
    // The clauses in their order: error, sample point, tolerance, bus.
    std::string error = Say(Msg::ReasonError, language, {FormatSignedPercent(result.RateError)});
    std::string sample;
    if (bus.NetworkSamplePointPercent) {
        sample = Say(Msg::ReasonSampleNetwork, language,
                     {samplePoint, FormatTrimmed(*bus.NetworkSamplePointPercent, 6) + " %"});
    } else {
        const bool atOrBelow = (1LL + result.PropSeg + result.PhaseSeg1) * recommended.den <=
                               recommended.num * static_cast<long long>(result.Nbt);
        sample = Say(atOrBelow ? Msg::ReasonSampleAtOrBelow : Msg::ReasonSampleNearest, language,
                     {samplePoint, FormatFixed(Percent(recommended), 1) + " %",
                      RateClass(request.TargetRate, language)});
    }
    std::string toleranceClause = Say(Msg::ReasonTolerance, language, {tolerance});
    const BusFigures figures = DescribeBus(request, bus, result);
    std::string busClause = Say(Msg::ReasonBus, language,
                                {FormatTrimmed(figures.PropagationNs, 2), FormatTrimmed(bus.LengthM, 6),
                                 FormatBusLength(figures.LongestBusM.value_or(0.0))});
    // The key that decided heads the list; the others follow it.
    std::vector<std::string> lines(1);
    std::string headline;
    switch (decidedBy) {
    case Decider::OnlyRow: headline = Pattern(Msg::DecidedOnlyRow, language); break;
    case Decider::Error:
        headline = Say(Msg::DecidedError, language, {FormatSignedPercent(result.RateError)});
        error.clear();
        break;
    case Decider::SamplePoint: headline = std::move(sample); sample.clear(); break;
    case Decider::Tolerance:
        headline = Say(Msg::DecidedTolerance, language, {tolerance});
        toleranceClause.clear();
        break;
    case Decider::BusLength:
        headline = Say(Msg::DecidedBus, language, {busClause});
        busClause.clear();
        break;
    case Decider::SearchOrder: headline = Pattern(Msg::DecidedOrder, language); break;
    }
    lines[0] = Say(Msg::ReasonRecommended, language, {headline});
    for (std::string* clause : {&error, &sample, &toleranceClause, &busClause}) {
        if (!clause->empty()) lines.push_back(std::move(*clause));
    }
    return lines;
}

std::string RecommendationReason(const TimingRequest& request, const BusRequest& bus,
                                 const TimingResult& result, Decider decidedBy, Language language) {
    return Join(RecommendationReasonLines(request, bus, result, decidedBy, language),
                Msg::ClauseBreak, language);
}

std::string ExplainNoResults(const TimingRequest& request, std::string_view rateText,
                             std::string_view oscillatorText, Language language) {
    const double target = request.TargetRate;
    const double oscillator = request.OscillatorHz;

    if (target == 0.0 || oscillator == 0.0) {
        std::string out;
        if (target == 0.0) out = ZeroBox(true, rateText, language);
        if (oscillator == 0.0) {
            if (!out.empty()) out += Pattern(Msg::SentenceBreak, language);
            out += ZeroBox(false, oscillatorText, language);
        }
        return out;
    }

    const auto splits = chip::SplitsPerNbt(request.Sjw);
    int shortestNbt = 0;
    for (int nbt = chip::Nbt.min; nbt <= chip::Nbt.max && shortestNbt == 0; ++nbt) {
        if (splits[nbt] > 0) shortestNbt = nbt;
    }
    if (shortestNbt == 0) return std::string(RequestErrorMessage(RequestError::SjwOutOfRange, language));

    // The band and the rates exactly as the search forms them; the band of the
    // -1%~1% box at the same time, for the count it would give.
    const double low = target * static_cast<double>(request.LowFactor);
    const double high = target * static_cast<double>(request.HighFactor);
    const double wideLow = target * static_cast<double>(1.0f - ToleranceFraction);
    const double wideHigh = target * static_cast<double>(1.0f + ToleranceFraction);
    double below = -1.0;  // the highest rate under the band
    double above = -1.0;  // the lowest rate over it
    double highest = -1.0;
    double lowest = -1.0;
    long long withTolerance = 0;
    for (int brp = chip::Brp.min; brp <= chip::Brp.max; ++brp) {
        for (int nbt = shortestNbt; nbt <= chip::Nbt.max; ++nbt) {
            if (splits[nbt] == 0) continue;
            const double actual =
                oscillator / static_cast<double>(nbt * (brp * chip::ClocksPerTqPerBrp));
            if (low <= actual && high >= actual) return {};  // the search finds this one
            if (actual < low && actual > below) below = actual;
            if (actual > high && (above < 0.0 || actual < above)) above = actual;
            if (actual > highest) highest = actual;
            if (lowest < 0.0 || actual < lowest) lowest = actual;
            if (wideLow <= actual && wideHigh >= actual) withTolerance += splits[nbt];
        }
    }

    // Six decimals show what anyone types; a smaller rate gets all it needs.
    std::string rateNumber = FormatTrimmed(target / 1000.0, 6);
    if (rateNumber == "0") rateNumber = FormatTrimmed(target / 1000.0, 19);
    const std::string rate = rateNumber + std::string(Pattern(Msg::UnitKbps, language));
    const std::string osc = FormatTrimmed(oscillator / 1e6, 6) + " MHz";
    std::string out;
    if (above < 0.0) {
        const std::string sjwClause =
            shortestNbt > chip::Nbt.min
                ? Say(Msg::AboveHighestSjw, language, {FormatInt(request.Sjw), FormatInt(shortestNbt)})
                : std::string();
        out = Say(Msg::AboveHighest, language,
                  {rate, osc, Kbps(highest, language),
                   FormatInt(chip::ClocksPerTqPerBrp * shortestNbt), sjwClause});
    } else if (below < 0.0) {
        out = Say(Msg::BelowLowest, language,
                  {rate, osc, Kbps(lowest, language),
                   FormatInt(chip::ClocksPerTqPerBrp * chip::Brp.max * chip::Nbt.max)});
    } else {
        // The nearer one first: it is the one to try.
        double first = above;
        double second = below;
        if ((target - below) < (above - target)) std::swap(first, second);
        // The band's single-precision factors lie just inside 0.99 and 1.01, so
        // a rate exactly 1 % off is refused though its error reads 1.0000 %.
        // Enough decimals to tell the rate from the target (83.3333 for
        // 83.333, not 83.33), so the text and the error's sign agree.
        const auto shown = [&](double actual) {
            int decimals = 2;
            while (decimals < 6 && FormatFixed(actual / 1000.0, decimals) ==
                                       FormatFixed(target / 1000.0, decimals)) {
                ++decimals;
            }
            return FormatFixed(actual / 1000.0, decimals) + std::string(Pattern(Msg::UnitKbps, language));
        };
        const auto named = [&](double actual) {
            const double error = (actual - target) / target;
            const bool justOutside = ShownErrorMagnitude(error) == "1.0000" &&
                                     !(wideLow <= actual && wideHigh >= actual);
            return Say(Msg::NearestRate, language,
                       {shown(actual), FormatSignedPercent(error),
                        justOutside ? Pattern(Msg::JustOutsideTolerance, language) : ""});
        };
        const bool banded = request.Tolerance != 0.0f;
        out = Say(banded ? Msg::NoRateWithinTolerance : Msg::NoExactRate, language,
                  {rate, named(first), named(second)});
    }

    if (request.Tolerance == 0.0f) {
        out += Pattern(Msg::SentenceBreak, language);
        out += withTolerance == 0   ? std::string(Pattern(Msg::ToleranceGivesNone, language))
               : withTolerance == 1 ? Say(Msg::ToleranceGivesOne, language, {FormatInt(withTolerance)})
                                    : Say(Msg::ToleranceGivesMany, language, {FormatInt(withTolerance)});
    }
    return out;
}

std::string_view ColumnDescription(int column, Language language) {
    static constexpr std::array<Msg, 8> kColumns = {
        Msg::Column0, Msg::Column1, Msg::Column2, Msg::Column3,
        Msg::Column4, Msg::Column5, Msg::Column6, Msg::Column7,
    };
    if (column < 0 || column >= static_cast<int>(kColumns.size())) return {};
    return Pattern(kColumns[static_cast<std::size_t>(column)], language);
}

std::string StaleResultsHint(Language language) {
    return std::string(Pattern(Msg::StaleResults, language));
}

}  // namespace calc
