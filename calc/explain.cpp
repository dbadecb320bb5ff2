#include "explain.h"

#include "controller.h"
#include "messages.h"
#include "shown.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace calc {
namespace {

namespace chip = mcp2515;

// A time quantum is 2 x Brp oscillator periods: in us for each Brp, per Hz.
constexpr double kUsPerTqPerBrpHz = 1e6 * chip::ClocksPerTqPerBrp;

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

// Whether a result samples at or below the usual point, compared exactly:
// (SyncSeg + PropSeg + PhaseSeg1) / Nbt <= usual.
bool SamplesAtOrBelow(const TimingResult& r, Ratio usual) {
    const Ratio point{chip::Split{r.PropSeg, r.PhaseSeg1, r.PhaseSeg2}.BeforeSample(), r.Nbt};
    return !Less(usual, point);
}

std::string RateClass(double targetRateBps, Language language) {
    const RateClassPoint& c = ClassOf(targetRateBps);
    // The lowest class is named by the bound of the class above it.
    const double bound = std::isfinite(c.aboveBps) ? c.aboveBps : kRateClasses[std::size(kRateClasses) - 2].aboveBps;
    return Say(c.name, language, {FormatTrimmed(bound / RateScale, 6)});
}

bool ShownLess(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

SettingDetails DescribeSetting(const TimingRequest& request, const TimingResult& result) {
    const Tolerances t = ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2, result.Nbt);
    return SettingDetails{
        .Brp = result.Brp,
        .TimeQuantumNs = chip::NsPerTqPerBrpHz * result.Brp / request.OscillatorHz,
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

std::vector<std::string> SettingLines(const TimingRequest& request, const TimingResult& result, Language language) {
    const SettingDetails d = DescribeSetting(request, result);
    std::vector<std::string> lines;
    lines.reserve(8);

    lines.push_back(Say(Msg::LineTimeQuantum, language, {FormatFixed(d.TimeQuantumNs, 2), FormatInt(d.Brp)}));
    lines.push_back(Say(Msg::LineBitTime, language, {FormatFixed(d.BitTimeUs, 3), FormatInt(d.Nbt)}));
    lines.push_back(Say(Msg::LineSegments, language,
                        {FormatInt(d.Sync), FormatInt(d.PropSeg), FormatInt(d.PhaseSeg1), FormatInt(d.PhaseSeg2),
                         FormatInt(d.Nbt), FormatInt(d.Sjw)}));
    lines.push_back(Say(Msg::LineSamplePoint, language,
                        {FormatFixed(d.SamplePoint * 100.0, 2),
                         Pattern(d.ThreeSamples ? Msg::SamplesThree : Msg::SamplesOne, language)}));

    // The fields are read back from the register bytes, so the lines show what
    // would be written.
    const chip::RegisterFields f = chip::Decode({d.Cnf1, d.Cnf2, d.Cnf3});
    lines.push_back(
        Say(Msg::LineCnf1, language,
            {FormatHexByte(d.Cnf1), FormatInt(f.sjw), FormatInt(f.sjw + 1), FormatInt(f.brp), FormatInt(f.brp + 1)}));
    lines.push_back(Say(Msg::LineCnf2, language,
                        {FormatHexByte(d.Cnf2), FormatInt(f.btlMode), FormatInt(f.sam), FormatInt(f.phseg1),
                         FormatInt(f.phseg1 + 1), FormatInt(f.prseg), FormatInt(f.prseg + 1)}));
    lines.push_back(Say(
        Msg::LineCnf3, language,
        {FormatHexByte(d.Cnf3), FormatInt(f.sof), FormatInt(f.wakfil), FormatInt(f.phseg2), FormatInt(f.phseg2 + 1)}));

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
        const long long before = chip::Split{r.PropSeg, r.PhaseSeg1, r.PhaseSeg2}.BeforeSample();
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
            c.atOrBelow = SamplesAtOrBelow(r, usual);
            c.distance = static_cast<double>(sampled > wanted ? sampled - wanted : wanted - sampled);
            c.scale = static_cast<double>(static_cast<long long>(r.Nbt) * usual.den);
        }
        return c;
    };

    std::optional<Candidate> best;
    std::optional<Candidate> second;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const BusFigures figures = DescribeBus(request, bus, results[i]);
        if (!figures.FitsBus()) continue;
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

std::vector<std::string> RecommendationReasonLines(const TimingRequest& request, const BusRequest& bus,
                                                   const TimingResult& result, Decider decidedBy, Language language) {
    const Ratio recommended = RecommendedRatio(request.TargetRate);
    const std::string samplePoint = FormatFixed(result.SamplePoint * 100.0, 2) + " %";
    const std::string tolerance =
        FormatFixed(Percent(ToleranceOf(request.Sjw, result.PhaseSeg1, result.PhaseSeg2, result.Nbt).allowed()), 4) +
        " %";
    // The clauses in their order: error, sample point, tolerance, bus.
    std::string error = Say(Msg::ReasonError, language, {FormatSignedPercent(result.RateError)});
    std::string sample;
    if (bus.NetworkSamplePointPercent) {
        sample = Say(Msg::ReasonSampleNetwork, language,
                     {samplePoint, FormatTrimmed(*bus.NetworkSamplePointPercent, 6) + " %"});
    } else {
        const Msg clause =
            SamplesAtOrBelow(result, recommended) ? Msg::ReasonSampleAtOrBelow : Msg::ReasonSampleNearest;
        sample =
            Say(clause, language,
                {samplePoint, FormatFixed(Percent(recommended), 1) + " %", RateClass(request.TargetRate, language)});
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
        case Decider::OnlyRow:
            headline = Pattern(Msg::DecidedOnlyRow, language);
            break;
        case Decider::Error:
            headline = Say(Msg::DecidedError, language, {FormatSignedPercent(result.RateError)});
            error.clear();
            break;
        case Decider::SamplePoint:
            headline = std::move(sample);
            sample.clear();
            break;
        case Decider::Tolerance:
            headline = Say(Msg::DecidedTolerance, language, {tolerance});
            toleranceClause.clear();
            break;
        case Decider::BusLength:
            headline = Say(Msg::DecidedBus, language, {busClause});
            busClause.clear();
            break;
        case Decider::SearchOrder:
            headline = Pattern(Msg::DecidedOrder, language);
            break;
    }
    lines[0] = Say(Msg::ReasonRecommended, language, {headline});
    for (std::string* clause : {&error, &sample, &toleranceClause, &busClause}) {
        if (!clause->empty()) lines.push_back(std::move(*clause));
    }
    return lines;
}

std::string RecommendationReason(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                                 Decider decidedBy, Language language) {
    return Join(RecommendationReasonLines(request, bus, result, decidedBy, language), Msg::ClauseBreak, language);
}

std::string_view ColumnDescription(int column, Language language) {
    if (column < 0 || column >= ColumnCount) return {};
    return Pattern(Columns[static_cast<std::size_t>(column)].description, language);
}

std::string StaleResultsHint(Language language) { return std::string(Pattern(Msg::StaleResults, language)); }

}  // namespace calc
