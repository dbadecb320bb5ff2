#include "network.h"

#include "controllerexport.h"
#include "explain.h"
#include "networkinternal.h"
#include "shown.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace calc {
namespace {

namespace chip = mcp2515;

// ---------------------------------------------------------------------------
// Sample points as exact ranks: every (SyncSeg + TSEG1) / Nbt the nodes'
// settings hold (or a fixed node's stated point), sorted, equal ratios
// sharing a rank.

using Ratio = std::pair<long long, long long>;  // (before, nbt), or a stated point's num / den

bool RatioLess(Ratio a, Ratio b) { return a.first * b.second < b.first * a.second; }
bool RatioEqual(Ratio a, Ratio b) { return a.first * b.second == b.first * a.second; }

// The distinct ratios, ascending.
std::vector<Ratio> DistinctRatios(std::vector<Ratio> all) {
    std::sort(all.begin(), all.end(), [](Ratio a, Ratio b) { return RatioLess(a, b); });
    std::vector<Ratio> out;
    for (const Ratio& v : all) {
        if (out.empty() || RatioLess(out.back(), v)) out.push_back(v);
    }
    return out;
}

int RankOf(const std::vector<Ratio>& values, Ratio v) {
    return static_cast<int>(std::lower_bound(values.begin(), values.end(), v, RatioLess) - values.begin());
}

// sample point hi - lo as an exact ratio, for comparing spreads.
std::pair<long long, long long> Spread(const std::vector<Ratio>& values, int lo, int hi) {
    const auto [a, b] = values[static_cast<std::size_t>(hi)];
    const auto [c, d] = values[static_cast<std::size_t>(lo)];
    return {a * d - c * b, b * d};
}

// Each sample point rank's distance from the network's point, as a rank too
// (equal distances equal), compared exactly: against the usual point p / q
// (every point at or below it first, as the single-row recommendation takes),
// |before x q - p x nbt| / (nbt x q); against a percent P,
// |100 x before - P x nbt| / (100 x nbt) in long double, whose products of a
// double and a number below 2^12 are exact.
struct Distance {
    long double num;
    long double den;
    bool above = false;
};

bool DistanceLess(const Distance& x, const Distance& y) {
    if (x.above != y.above) return y.above;
    return x.num * y.den < y.num * x.den;
}

// The network's point: a percent, or the usual point of the rate as the
// smallest ratio p / q that is that double (the usual points are simple
// fractions such as 7/8).
struct PointRef {
    std::optional<double> percent;
    long long p = 1;
    long long q = 1;

    PointRef(double targetRate, const std::optional<double>& networkPercent) : percent(networkPercent) {
        const double usual = RecommendedSamplePoint(targetRate);
        while (q < 1000 && static_cast<double>(std::llround(usual * q)) / static_cast<double>(q) != usual) ++q;
        p = std::llround(usual * static_cast<double>(q));
    }

    Distance Of(Ratio point) const {
        const auto [before, nbt] = point;
        if (percent) {
            return {std::fabs(100.0L * before - static_cast<long double>(*percent) * nbt), 100.0L * nbt};
        }
        // A point above the usual one comes after every point at or below
        // it, as the single-row recommendation has it.
        const long long diff = before * q - p * nbt;
        return {static_cast<long double>(diff < 0 ? -diff : diff), static_cast<long double>(nbt * q), diff > 0};
    }
};

std::vector<int> DistanceRanks(double targetRate, const std::optional<double>& percent,
                               const std::vector<Ratio>& values) {
    const PointRef ref(targetRate, percent);
    std::vector<Distance> d;
    d.reserve(values.size());
    for (const Ratio& v : values) d.push_back(ref.Of(v));
    std::vector<int> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto less = [&](int a, int b) {
        return DistanceLess(d[static_cast<std::size_t>(a)], d[static_cast<std::size_t>(b)]);
    };
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<int> rank(values.size());
    int current = -1;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || less(order[i - 1], order[i])) ++current;
        rank[static_cast<std::size_t>(order[i])] = current;
    }
    return rank;
}

// ---------------------------------------------------------------------------
// Each node's settings that may stand in a plan.

struct Candidate {
    TimingRequest request;
    TimingResult result;
    std::optional<std::size_t> row;
    double tolerance;
    double propagationNs;
    double longestBusM;
    int sample;         // rank among the plan's sample points
    int distance;       // DistanceRanks rank
    long long order;    // search order, then SJW
    Ratio point{1, 1};  // the sample point as a ratio
    // Another controller's timing, or a known node's worst case.
    std::optional<controllers::Timing> other{};
    bool known = false;
    int worstNbt = 0;
    int worstPhaseSeg1 = 0;
    int worstSjw = 0;
    // The rank of the error the column shows (exact first); 0 for a fixed
    // node, whose rate is not chosen.
    int error = 0;
    double lo = 0.0;   // e - df: the slowest this node's clock may run
    double hi = 0.0;   // e + df: the fastest
    double cap = 0.0;  // 2 x tol - df: how far a transmitter's clock may lie from e
};

struct NodeSettings {
    std::vector<Candidate> candidates;
    double clock = 0.0;  // df
    double loopNs;
    double otherLoopNs;
    double roundTripNs;
};

double ToleranceOf(const TimingRequest& request, const TimingResult& result) {
    return DescribeSetting(request, result).ToleranceFraction;
}

long long SearchOrder(const TimingResult& r, int sjw) {
    return (((static_cast<long long>(r.Brp) * 8 + r.PropSeg) * 8 + r.PhaseSeg1) * 8 + r.PhaseSeg2) * 8 + sjw;
}

bool WithinRateBox(const TimingRequest& timing, double actual) {
    const double low = timing.TargetRate * static_cast<double>(timing.LowFactor);
    const double high = timing.TargetRate * static_cast<double>(timing.HighFactor);
    return low <= actual && high >= actual;
}

struct Loops {
    double own;
    double other;
};

Loops LoopsOf(const NetworkRequest& request, std::size_t n) {
    const auto loop = [&](std::size_t i) { return request.Nodes[i].LoopDelayNs.value_or(request.Bus.LoopDelayNs); };
    Loops l{loop(n), -1.0};
    for (std::size_t a = 0; a < request.Nodes.size(); ++a) {
        if (a != n) l.other = std::max(l.other, loop(a));
    }
    if (request.Nodes.size() == 1) l.other = l.own;  // two nodes of this very kind
    return l;
}

// The propagation figures as DescribeBus makes them: with equal loop delays
// (prop - 2 x loop) / 2 is exactly prop / 2 - loop.
void Cover(Candidate& c, const Loops& loops) {
    c.propagationNs = PropagationNs(c.request, c.result);
    c.longestBusM = (c.propagationNs - (loops.own + loops.other)) / 2.0 / LineDelayNsPerM;
}

bool Covers(const Candidate& c, double lengthM) { return c.longestBusM >= 0.0 && c.longestBusM >= lengthM; }

// The figures dominance looks at: a setting is kept or dropped on these alone.
struct DominanceFigures {
    double rateError;
    Ratio point;
    long long order;
    double tolerance;
    double longestBusM;
};

// Drops settings another of the same error and sample point beats on
// tolerance, bus and search order at once: no plan is worse for the swap.
// Gives the indices of the settings kept, in the order they are to stand:
// by error, then sample point, then search order.
std::vector<std::uint32_t> UndominatedOrder(const std::vector<DominanceFigures>& all) {
    // Sorted by compact keys; the index last makes the order total, so that
    // settings of one search order keep the order they came in.
    struct Key {
        double rateError;
        Ratio point;
        long long order;
        std::uint32_t index;
    };
    std::vector<Key> keys;
    keys.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        keys.push_back({all[i].rateError, all[i].point, all[i].order, static_cast<std::uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.rateError != b.rateError) return a.rateError < b.rateError;
        if (a.point.first * b.point.second != b.point.first * a.point.second) {
            return a.point.first * b.point.second < b.point.first * a.point.second;
        }
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    std::vector<std::uint32_t> kept;
    kept.reserve(keys.size());
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t end = first + 1;
        while (end < keys.size() && keys[end].rateError == keys[first].rateError &&
               RatioEqual(keys[end].point, keys[first].point)) {
            ++end;
        }
        // Within the group in search order: a setting is dropped when an
        // earlier one is at least as tolerant and covers at least as long a
        // bus. One dropped is beaten by a kept one too, so only those count.
        const std::size_t groupBegin = kept.size();
        for (std::size_t i = first; i < end; ++i) {
            const DominanceFigures& c = all[keys[i].index];
            bool dominated = false;
            for (std::size_t j = groupBegin; j < kept.size() && !dominated; ++j) {
                const DominanceFigures& k = all[kept[j]];
                dominated = k.tolerance >= c.tolerance && k.longestBusM >= c.longestBusM;
            }
            if (!dominated) kept.push_back(keys[i].index);
        }
        first = end;
    }
    return kept;
}

void KeepUndominated(std::vector<Candidate>& all) {
    std::vector<DominanceFigures> figures;
    figures.reserve(all.size());
    for (const Candidate& c : all) {
        figures.push_back({c.result.RateError, c.point, c.order, c.tolerance, c.longestBusM});
    }
    std::vector<Candidate> kept;
    const std::vector<std::uint32_t> order = UndominatedOrder(figures);
    kept.reserve(order.size());
    for (const std::uint32_t i : order) kept.push_back(std::move(all[i]));
    all = std::move(kept);
}

struct Settings {
    std::vector<NodeSettings> nodes;
    // Every node that blocks a plan on its own, in node order.
    std::vector<NodeBlocker> blockers;
    std::vector<Ratio> ratios;  // the distinct sample points, ascending
    // Whether settings of a larger error than the least any plan can have
    // were left out (SettingsOf's leastError).
    bool narrowed = false;
};

// The error column's text as a rank, exact first: equal texts are equal, as
// the single-row recommendation compares them. The text's digits without
// its point are its value in 0.0001 %, so each distinct error's text is made
// once and compared as that number.
struct ErrorRank {
    std::vector<double> values;   // distinct, ascending
    std::vector<long long> rank;  // of each value: 0 exact, else 1 + the shown digits

    static long long RankOf(double e) {
        long long shown = 0;
        for (const char c : ShownErrorMagnitude(e)) {
            if (text::IsDigit(c)) shown = shown * 10 + (c - '0');
        }
        return e == 0.0 ? 0 : 1 + shown;
    }
    // The rank as a candidate holds it.
    static int Clamped(long long r) {
        return static_cast<int>(std::min<long long>(r, std::numeric_limits<int>::max()));
    }

    void Sort() {
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (const double e : values) rank.push_back(RankOf(e));
    }
    int Of(double e) const {
        return Clamped(
            rank[static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), e) - values.begin())]);
    }
};

bool IsFixed(const NetworkNode& node) {
    return node.FixedBytes.has_value() || node.FixedValues.has_value() || node.Known.has_value();
}

// The SJWs a free node of another controller tries: CAN's 1 ... min(4, PS1),
// within what its register holds.
chip::Range SjwsOf(const controllers::Description& d) { return {d.sjw.min, std::min(4, d.sjw.max)}; }

// Another controller's timing as a candidate: PropSeg takes as much of TSEG1
// as leaves PS1 of SJW TQ (its own PropSeg where the chip has one), so the
// node's longest bus; its tolerance is the one its row has at the node's
// round trip. The figures are the very doubles controllers::Search gives.
struct OtherFigures {
    double actualRate;
    double rateError;
    double tqNs;
    double tolerance;
};

// The prop TQ a timing gives the bus: all of TSEG1 but SJW, or its own PropSeg
// when SJW fits PS1; 0 or less: none.
int PropOf(const controllers::Description& d, const controllers::Timing& t) {
    return d.joinedTseg1 ? t.tseg1 - t.sjw : (t.sjw <= t.phaseSeg1 ? t.propSeg : -1);
}

double LongestOf(int prop, double tqNs, const Loops& loops) {
    return prop > 0 ? (prop * tqNs - (loops.own + loops.other)) / 2.0 / LineDelayNsPerM : -1.0;
}

// Search order within a node: prescaler, TSEG1 (PS1), PS2, then SJW.
long long OrderOf(const controllers::Timing& t) {
    return (((static_cast<long long>(t.brp) * 512 + t.tseg1) * 512 + t.phaseSeg1) * 256 + t.phaseSeg2) * 256 + t.sjw;
}

Candidate OtherCandidate(const controllers::Description& d, const controllers::Timing& t, const OtherFigures& f,
                         const TimingRequest& timing, double clockHz, std::optional<std::size_t> number,
                         const Loops& loops, double roundTripNs) {
    const int prop = PropOf(d, t);
    const controllers::SegmentSplit split = controllers::SplitOf(t, controllers::PropTq(roundTripNs, f.tqNs));
    TimingRequest r = timing;
    r.OscillatorHz = clockHz;
    r.Sjw = t.sjw;
    return Candidate{.request = r,
                     .result = TimingResult{.Brp = t.brp,
                                            .PropSeg = split.propSeg,
                                            .PhaseSeg1 = split.phaseSeg1,
                                            .PhaseSeg2 = t.phaseSeg2,
                                            .Nbt = t.Nbt(),
                                            .ActualRate = f.actualRate,
                                            .SamplePoint = static_cast<double>(1 + t.tseg1) / t.Nbt(),
                                            .RateError = f.rateError,
                                            .Cnf1 = 0,
                                            .Cnf2 = 0,
                                            .Cnf3 = 0},
                     .row = number,
                     .tolerance = f.tolerance,
                     .propagationNs = prop > 0 ? prop * f.tqNs : 0.0,
                     .longestBusM = LongestOf(prop, f.tqNs, loops),
                     .sample = 0,
                     .distance = 0,
                     .order = OrderOf(t),
                     .point = {1 + t.tseg1, t.Nbt()},
                     .other = t};
}

// A joined controller's setting that covers the bus, as found: what makes
// its candidate, its longest bus, and which of the node's distinct rate
// errors it has (JoinedFound::errors).
struct FoundSetting {
    double tolerance;      // at the node's round trip, as its row has it
    double bus;            // the longest bus it covers, m
    std::uint32_t number;  // its row number in controllers::Search for its SJW
    std::uint32_t errorIndex;
    std::int16_t brp;
    std::int16_t tseg1;
    std::int16_t phaseSeg2;
    std::int16_t sjw;
};

// A prescaler and bit length of a rate within the box, and its error's index.
struct PassingBit {
    int brp;
    int nbt;
    std::uint32_t errorIndex;
};

struct JoinedFound {
    std::vector<PassingBit> passing;     // by prescaler, then bit length
    std::vector<double> errors;          // the distinct rate errors they have, ascending
    std::vector<bool> covers;            // of each error: whether a setting of it covers the bus
    bool anyRow = false;                 // whether any setting has the rate
    std::vector<FoundSetting> settings;  // in search order
};

// The bits of a joined controller's rates within the box, their errors, and
// for each error whether some setting of it covers the bus, without making
// the settings: a bit's longest bus is that of its longest TSEG1 at the
// least SJW. A rate is one product of prescaler and bit length, and the
// error falls as the product grows: the errors are listed by product from
// the largest down, so in ascending order.
void JoinedBits(const controllers::Description& d, const NetworkRequest& request, const NetworkNode& node,
                const Loops& loops, JoinedFound& out) {
    const double target = request.Timing.TargetRate;
    const double low = target * static_cast<double>(request.Timing.LowFactor);
    const double high = target * static_cast<double>(request.Timing.HighFactor);
    const chip::Range sjws = SjwsOf(d);
    std::vector<bool> pairCovers;  // of each passing bit
    long long fewest = std::numeric_limits<long long>::max();
    long long most = 0;
    for (int brp = d.brp.min; brp <= d.brp.max; brp += d.brpStep) {
        // The rate falls as the bit grows: only the bits around clock /
        // (steps x rate) can pass, each checked as the search checks it.
        const double steps = static_cast<double>(brp * controllers::ClocksPerStep(d.clock));
        const double shortest = std::floor(node.OscillatorHz / (steps * high)) - 2.0;
        const double longestBit = std::ceil(node.OscillatorHz / (steps * low)) + 2.0;
        // A clock so fast that no bit is short enough leaves nothing to try
        // (and a bit count beyond what an int holds).
        if (shortest > d.nbt.max) continue;
        const int from = shortest > d.nbt.min ? static_cast<int>(shortest) : d.nbt.min;
        const int to = longestBit < d.nbt.max ? static_cast<int>(longestBit) : d.nbt.max;
        const double tq = 1e9 * static_cast<double>(brp * controllers::ClocksPerStep(d.clock)) / node.OscillatorHz;
        for (int nbt = from; nbt <= to; ++nbt) {
            const double rate = controllers::BitRate(d, node.OscillatorHz, nbt, brp);
            if (!(low <= rate && high >= rate)) continue;
            out.passing.push_back({brp, nbt, 0});
            fewest = std::min(fewest, static_cast<long long>(brp) * nbt);
            most = std::max(most, static_cast<long long>(brp) * nbt);
            // The longest TSEG1 with a legal PS2 at the least SJW: a longer
            // one leaves PS2 too short for every SJW, and the prop TQ, TSEG1
            // - SJW, is largest there.
            bool covers = false;
            const int ps2Least = std::max(d.phaseSeg2.min, sjws.min + (d.rules.phase2LongerThanSjw ? 1 : 0));
            const int tseg1 = std::min(d.tseg1.max, nbt - 1 - ps2Least);
            const int ps2 = nbt - 1 - tseg1;
            if (sjws.min <= sjws.max && tseg1 >= d.tseg1.min && ps2 <= d.phaseSeg2.max &&
                !(d.rules.phase2WithinFirstPart && tseg1 < ps2)) {
                out.anyRow = true;
                const double bus = LongestOf(tseg1 - sjws.min, tq, loops);
                covers = bus >= 0.0 && bus >= request.Bus.LengthM;
            }
            pairCovers.push_back(covers);
        }
    }
    if (out.passing.empty()) return;
    // The rates lie within the box, so the products within about 2 % of one
    // another.
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> index(static_cast<std::size_t>(most - fewest + 1), none);
    const auto slot = [&](const PassingBit& p) {
        return static_cast<std::size_t>(static_cast<long long>(p.brp) * p.nbt - fewest);
    };
    for (const PassingBit& p : out.passing) index[slot(p)] = 0;
    for (std::size_t i = index.size(); i-- > 0;) {
        if (index[i] == none) continue;
        index[i] = static_cast<std::uint32_t>(out.errors.size());
        const long long product = fewest + static_cast<long long>(i);
        // The rate as BitRate makes it: of the product alone.
        const double rate = node.OscillatorHz / static_cast<double>(product * controllers::ClocksPerStep(d.clock));
        out.errors.push_back((rate - target) / target);
    }
    out.covers.assign(out.errors.size(), false);
    for (std::size_t i = 0; i < out.passing.size(); ++i) {
        PassingBit& p = out.passing[i];
        p.errorIndex = index[slot(p)];
        if (pairCovers[i]) out.covers[p.errorIndex] = true;
    }
}

// Every setting of a joined controller the planner may use, with SJW 1 ...
// min(4, its most), as controllers::Search lists them SJW by SJW (its row
// number kept), without making each row: only those that cover the bus
// and whose error is taken (taken[errorIndex]; none: all) are kept.
// longest: the longest bus any covers; rows: whether any setting has the rate.
void FindJoined(const controllers::Description& d, const NetworkRequest& request, const NetworkNode& node,
                const Loops& loops, double roundTripNs, const std::vector<bool>* taken, JoinedFound& out, bool& anyRow,
                double& longest) {
    const bool three = d.threeSamples && request.Timing.ThreeSamples;
    const chip::Range sjws = SjwsOf(d);
    std::array<std::size_t, 5> numbers{};  // rows so far for each SJW
    const std::vector<PassingBit>& passing = out.passing;
    // Room for every split of each bit with every SJW: at most what is found.
    std::size_t most = 0;
    for (const PassingBit& p : passing) {
        if (taken && !(*taken)[p.errorIndex]) continue;
        const int from = std::max(d.tseg1.min, p.nbt - 1 - d.phaseSeg2.max);
        const int to = std::min(d.tseg1.max, p.nbt - 1 - d.phaseSeg2.min);
        if (from <= to) most += static_cast<std::size_t>(to - from + 1);
    }
    out.settings.reserve(out.settings.size() + most * static_cast<std::size_t>(std::max(0, sjws.max - sjws.min + 1)));
    for (std::size_t first = 0; first < passing.size();) {
        const int brp = passing[first].brp;
        std::size_t end = first;
        while (end < passing.size() && passing[end].brp == brp) ++end;
        const double tq = 1e9 * static_cast<double>(brp * controllers::ClocksPerStep(d.clock)) / node.OscillatorHz;
        const int propTq = controllers::PropTq(roundTripNs, tq);
        for (int tseg1 = d.tseg1.min; tseg1 <= d.tseg1.max; ++tseg1) {
            for (std::size_t p = first; p < end; ++p) {
                const int nbt = passing[p].nbt;
                const int ps2 = nbt - 1 - tseg1;
                if (!d.phaseSeg2.Contains(ps2)) continue;
                if (d.rules.phase2WithinFirstPart && tseg1 < ps2) continue;
                for (int sjw = sjws.min; sjw <= sjws.max; ++sjw) {
                    if (sjw > ps2 || (d.rules.phase2LongerThanSjw && !(ps2 > sjw))) continue;
                    const std::size_t number = ++numbers[static_cast<std::size_t>(sjw)];
                    anyRow = true;
                    const controllers::Timing t{.brp = brp,
                                                .propSeg = 0,
                                                .phaseSeg1 = 0,
                                                .tseg1 = tseg1,
                                                .phaseSeg2 = ps2,
                                                .sjw = sjw,
                                                .threeSamples = three};
                    const double bus = LongestOf(PropOf(d, t), tq, loops);
                    longest = std::max(longest, bus);
                    if (!(bus >= 0.0 && bus >= request.Bus.LengthM)) continue;
                    if (taken && !(*taken)[passing[p].errorIndex]) continue;
                    out.settings.push_back({controllers::OscillatorTolerance(t, propTq), bus,
                                            static_cast<std::uint32_t>(number), passing[p].errorIndex,
                                            static_cast<std::int16_t>(brp), static_cast<std::int16_t>(tseg1),
                                            static_cast<std::int16_t>(ps2), static_cast<std::int16_t>(sjw)});
                }
            }
        }
        first = end;
    }
}

// The candidates of a joined controller's settings whose errors are taken
// (taken[FoundSetting::errorIndex]; none: all). Thousands of settings at low
// rates, many of them dominated: only the ones kept become candidates.
void KeepJoined(const controllers::Description& d, const NetworkRequest& request, const NetworkNode& node,
                const Loops& loops, const JoinedFound& found, const std::vector<bool>* taken, NodeSettings& settings) {
    const double target = request.Timing.TargetRate;
    const bool three = d.threeSamples && request.Timing.ThreeSamples;
    // The timing as FindJoined made it.
    const auto timingOf = [&](const FoundSetting& s) {
        return controllers::Timing{.brp = s.brp,
                                   .propSeg = 0,
                                   .phaseSeg1 = 0,
                                   .tseg1 = s.tseg1,
                                   .phaseSeg2 = s.phaseSeg2,
                                   .sjw = s.sjw,
                                   .threeSamples = three};
    };
    // The settings taken in UndominatedOrder's order: by error, then sample
    // point, then search order. The settings of one error come in search
    // order as runs of rising sample points, one run per prescaler, so each
    // error's runs are merged, equal points keeping search order.

    // Each error's place among the distinct ones: the errors come in
    // ascending order (JoinedBits), equal ones sharing a place.
    std::vector<std::uint32_t> place(found.errors.size());
    for (std::size_t i = 1; i < place.size(); ++i) {
        place[i] = place[i - 1] + (found.errors[i - 1] < found.errors[i] ? 1 : 0);
    }
    std::vector<std::size_t> starts(found.errors.size() + 1, 0);
    for (const FoundSetting& s : found.settings) {
        if (!taken || (*taken)[s.errorIndex]) ++starts[place[s.errorIndex] + 1];
    }
    for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
    std::vector<std::uint32_t> sorted(starts.back());
    {
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t i = 0; i < found.settings.size(); ++i) {
            const FoundSetting& s = found.settings[i];
            if (!taken || (*taken)[s.errorIndex]) sorted[next[place[s.errorIndex]]++] = static_cast<std::uint32_t>(i);
        }
    }
    const auto pointOf = [&](std::uint32_t i) {
        const FoundSetting& s = found.settings[i];
        return Ratio{1 + s.tseg1, 1 + s.tseg1 + s.phaseSeg2};
    };
    const auto pointLess = [&](std::uint32_t a, std::uint32_t b) { return RatioLess(pointOf(a), pointOf(b)); };
    std::vector<std::size_t> runs;  // where each run begins, and the end
    std::vector<std::size_t> merged;
    std::vector<std::uint32_t> buffer(sorted.size());
    for (std::size_t g = 0; g + 1 < starts.size(); ++g) {
        runs.clear();
        for (std::size_t i = starts[g]; i < starts[g + 1]; ++i) {
            if (i == starts[g] || pointLess(sorted[i], sorted[i - 1])) runs.push_back(i);
        }
        runs.push_back(starts[g + 1]);
        // Neighbouring runs merged pairwise until one is left; on equal
        // points the earlier run's setting first.
        while (runs.size() > 2) {
            merged.clear();
            const std::size_t count = runs.size() - 1;
            for (std::size_t r = 0; r < count; r += 2) {
                merged.push_back(runs[r]);
                if (r + 1 == count) continue;
                const auto at = [&](std::size_t i) { return sorted.begin() + static_cast<std::ptrdiff_t>(i); };
                std::merge(at(runs[r]), at(runs[r + 1]), at(runs[r + 1]), at(runs[r + 2]),
                           buffer.begin() + static_cast<std::ptrdiff_t>(runs[r]), pointLess);
                std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(runs[r]),
                          buffer.begin() + static_cast<std::ptrdiff_t>(runs[r + 2]), at(runs[r]));
            }
            merged.push_back(runs.back());
            runs.swap(merged);
        }
    }
    // Within a group of one error and sample point, in search order: a
    // setting is dropped when an earlier kept one is at least as tolerant
    // and covers at least as long a bus.
    std::vector<std::uint32_t> kept;
    kept.reserve(sorted.size());
    for (std::size_t g = 0; g + 1 < starts.size(); ++g) {
        for (std::size_t first = starts[g]; first < starts[g + 1];) {
            std::size_t end = first + 1;
            while (end < starts[g + 1] && RatioEqual(pointOf(sorted[end]), pointOf(sorted[first]))) ++end;
            const std::size_t groupBegin = kept.size();
            for (std::size_t i = first; i < end; ++i) {
                const FoundSetting& c = found.settings[sorted[i]];
                bool dominated = false;
                for (std::size_t j = groupBegin; j < kept.size() && !dominated; ++j) {
                    const FoundSetting& k = found.settings[kept[j]];
                    dominated = k.tolerance >= c.tolerance && k.bus >= c.bus;
                }
                if (!dominated) kept.push_back(sorted[i]);
            }
            first = end;
        }
    }
    settings.candidates.reserve(settings.candidates.size() + kept.size());
    for (const std::uint32_t k : kept) {
        const FoundSetting& s = found.settings[k];
        const controllers::Timing t = timingOf(s);
        // The very doubles FindJoined had.
        const double a = controllers::BitRate(d, node.OscillatorHz, t.Nbt(), t.brp);
        const double tq = 1e9 * static_cast<double>(t.brp * controllers::ClocksPerStep(d.clock)) / node.OscillatorHz;
        const OtherFigures f{a, (a - target) / target, tq, s.tolerance};
        settings.candidates.push_back(
            OtherCandidate(d, t, f, request.Timing, node.OscillatorHz, s.number, loops, settings.roundTripNs));
    }
}

struct WorstCase {
    double tolerance;
    int nbt;
    int phaseSeg1;
    int sjw;
};

// A known node's least tolerance over what is not known of its bit.
std::optional<WorstCase> WorstOf(const KnownBit& k) {
    std::optional<WorstCase> worst;
    const int nbtLo = k.Nbt.value_or(MinKnownNbt);
    const int nbtHi = k.Nbt.value_or(MaxKnownNbt);
    for (int nbt = nbtLo; nbt <= nbtHi; ++nbt) {
        if ((nbt * k.PointNum) % k.PointDen != 0) continue;
        const int before = static_cast<int>(nbt * k.PointNum / k.PointDen);
        const int tseg1 = before - 1;
        const int ps2 = nbt - before;
        if (ps2 < 1 || tseg1 < 2) continue;  // PropSeg and PS1 of 1 TQ at least
        for (int ps1 = 1; ps1 < tseg1; ++ps1) {
            for (int sjw = k.Sjw.value_or(1); sjw <= k.Sjw.value_or(4); ++sjw) {
                if (sjw > ps1 || sjw > ps2) continue;
                const controllers::Timing t{.brp = 1,
                                            .propSeg = tseg1 - ps1,
                                            .phaseSeg1 = ps1,
                                            .tseg1 = tseg1,
                                            .phaseSeg2 = ps2,
                                            .sjw = sjw,
                                            .threeSamples = false};
                const double tol = controllers::OscillatorTolerance(t, 0);
                if (!worst || tol < worst->tolerance) worst = WorstCase{tol, nbt, ps1, sjw};
            }
        }
    }
    return worst;
}

// Every node's settings that may stand in a plan, ranked. leastError: only
// the settings whose error is at most the least any plan can have (the
// largest over the free nodes of each one's least error rank) when no node
// blocks; a plan among them is the plan among all (Settings::narrowed says
// whether any were left out).
// A setting made a candidate: its bus figures, sample point and tolerance.
void FinishCandidate(Candidate& c, const Loops& loops) {
    Cover(c, loops);
    c.point = {chip::SyncSeg + c.result.PropSeg + c.result.PhaseSeg1, c.result.Nbt};
    c.tolerance = ToleranceOf(c.request, c.result);
}

// One node's settings as SettingsOf gathers them: the request, the node, its
// loops and settings, and the blockers it adds to.
struct NodeStep {
    const NetworkRequest& request;
    std::size_t n;
    const NetworkNode& node;
    const Loops& loops;
    NodeSettings& settings;
    std::vector<NodeBlocker>& blockers;

    NodeBlocker& Fail(NetworkBlock block) {
        blockers.push_back(NodeBlocker{.Block = block, .Node = n});
        return blockers.back();
    }
};

// A node known by its rate and sample point: one candidate, its worst case.
void AddKnownNode(NodeStep& step) {
    const NetworkRequest& request = step.request;
    const KnownBit& k = *step.node.Known;
    const auto worst = WorstOf(k);
    TimingRequest r = request.Timing;
    r.OscillatorHz = 0.0;
    r.Sjw = worst ? worst->sjw : 1;
    const Candidate c{
        .request = r,
        .result = TimingResult{.Brp = 0,
                               .PropSeg = 0,
                               .PhaseSeg1 = 0,
                               .PhaseSeg2 = 0,
                               .Nbt = k.Nbt.value_or(0),
                               .ActualRate = k.RateBps,
                               .SamplePoint = static_cast<double>(k.PointNum) / static_cast<double>(k.PointDen),
                               .RateError = (k.RateBps - request.Timing.TargetRate) / request.Timing.TargetRate,
                               .Cnf1 = 0,
                               .Cnf2 = 0,
                               .Cnf3 = 0},
        .row = std::nullopt,
        .tolerance = worst ? worst->tolerance : 0.0,
        .propagationNs = 0.0,
        .longestBusM = std::numeric_limits<double>::infinity(),
        .sample = 0,
        .distance = 0,
        .order = 0,
        .point = {k.PointNum, k.PointDen},
        .other = std::nullopt,
        .known = true,
        .worstNbt = worst ? worst->nbt : 0,
        .worstPhaseSeg1 = worst ? worst->phaseSeg1 : 0,
        .worstSjw = worst ? worst->sjw : 0};
    if (!WithinRateBox(request.Timing, k.RateBps)) {
        step.Fail(NetworkBlock::FixedRateOutside);
    } else {
        step.settings.candidates.push_back(c);
    }
}

// A node of another controller with its registers fixed.
void AddFixedOtherNode(NodeStep& step, const controllers::Description& desc) {
    const NetworkRequest& request = step.request;
    const NetworkNode& node = step.node;
    NodeSettings& settings = step.settings;
    const auto d = controllers::Decode(desc, *node.FixedValues, node.OscillatorHz, request.Timing.TargetRate,
                                       settings.roundTripNs);
    if (!d || !d->broken.empty()) {
        NodeBlocker& b = step.Fail(NetworkBlock::FixedBreaksRule);
        if (d) b.OtherRules = d->broken;
        return;
    }
    const OtherFigures f{d->row.actualRate, d->row.rateError, d->row.tqNs, d->row.oscillatorTolerance};
    Candidate c = OtherCandidate(desc, d->row.timing, f, request.Timing, node.OscillatorHz, std::nullopt, step.loops,
                                 settings.roundTripNs);
    if (!WithinRateBox(request.Timing, d->row.actualRate)) {
        step.Fail(NetworkBlock::FixedRateOutside);
    } else if (!Covers(c, request.Bus.LengthM)) {
        step.Fail(NetworkBlock::NoBusCover).Best = c.longestBusM >= 0.0 ? c.longestBusM : -1.0;
    } else {
        settings.candidates.push_back(c);
    }
}

// A free node of another controller: a joined controller's settings found
// (or, for leastError, left waiting until the least error is known), another's
// searched for each SJW.
void AddOtherNode(NodeStep& step, const controllers::Description& desc, bool leastError, JoinedFound& joined,
                  bool& waiting) {
    const NetworkRequest& request = step.request;
    const NetworkNode& node = step.node;
    NodeSettings& settings = step.settings;
    bool anyRow = false;
    double longest = -1.0;
    if (desc.joinedTseg1) {
        JoinedBits(desc, request, node, step.loops, joined);
        const bool covered = std::find(joined.covers.begin(), joined.covers.end(), true) != joined.covers.end();
        if (leastError && joined.anyRow && covered) {
            waiting = true;
            anyRow = true;
        } else {
            FindJoined(desc, request, node, step.loops, settings.roundTripNs, nullptr, joined, anyRow, longest);
        }
    } else {
        const chip::Range sjws = SjwsOf(desc);
        for (int sjw = sjws.min; sjw <= sjws.max; ++sjw) {
            const controllers::Request cr{.targetRate = request.Timing.TargetRate,
                                          .clockHz = node.OscillatorHz,
                                          .sjw = sjw,
                                          .threeSamples = desc.threeSamples && request.Timing.ThreeSamples,
                                          .lowFactor = request.Timing.LowFactor,
                                          .highFactor = request.Timing.HighFactor,
                                          .roundTripNs = settings.roundTripNs};
            const std::vector<controllers::Row> rows = controllers::Search(desc, cr);
            anyRow = anyRow || !rows.empty();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const controllers::Row& row = rows[i];
                const OtherFigures f{row.actualRate, row.rateError, row.tqNs, row.oscillatorTolerance};
                Candidate c = OtherCandidate(desc, row.timing, f, request.Timing, node.OscillatorHz, i + 1, step.loops,
                                             settings.roundTripNs);
                longest = std::max(longest, c.longestBusM);
                if (Covers(c, request.Bus.LengthM)) settings.candidates.push_back(std::move(c));
            }
        }
    }
    if (!anyRow) {
        step.Fail(NetworkBlock::NoRate);
    } else if (settings.candidates.empty() && joined.settings.empty() && !waiting) {
        step.Fail(NetworkBlock::NoBusCover).Best = longest;
    }
    // A joined controller's settings are sifted as they become candidates.
    if (!desc.joinedTseg1) KeepUndominated(settings.candidates);
}

// An MCP2515 node with its bytes fixed.
void AddFixedBytesNode(NodeStep& step) {
    const NetworkRequest& request = step.request;
    const NetworkNode& node = step.node;
    const DecodedSetting d = Decode(*node.FixedBytes, node.OscillatorHz, request.Timing.TargetRate, request.Bus);
    Candidate c{.request = d.Request,
                .result = d.Result,
                .row = std::nullopt,
                .tolerance = 0,
                .propagationNs = 0,
                .longestBusM = 0,
                .sample = 0,
                .distance = 0,
                .order = 0};
    FinishCandidate(c, step.loops);
    if (!d.Broken.empty()) {
        NodeBlocker& b = step.Fail(NetworkBlock::FixedBreaksRule);
        b.Rule = d.Broken.front();
        b.Rules = d.Broken;
    } else if (!WithinRateBox(request.Timing, d.Result.ActualRate)) {
        step.Fail(NetworkBlock::FixedRateOutside);
    } else if (!Covers(c, request.Bus.LengthM)) {
        step.Fail(NetworkBlock::NoBusCover).Best = c.longestBusM >= 0.0 ? c.longestBusM : -1.0;
    } else {
        step.settings.candidates.push_back(c);
    }
}

// A free MCP2515 node: the table's rows for each SJW.
void AddMcp2515Node(NodeStep& step) {
    const NetworkRequest& request = step.request;
    NodeSettings& settings = step.settings;
    bool anyRow = false;
    double longest = -1.0;
    for (int sjw = chip::Sjw.min; sjw <= chip::Sjw.max; ++sjw) {
        TimingRequest r = request.Timing;
        r.OscillatorHz = step.node.OscillatorHz;
        r.Sjw = sjw;
        const std::vector<TimingResult> rows = FindTimings(r);
        anyRow = anyRow || !rows.empty();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TimingResult& row = rows[i];
            if (!chip::SjwWithinPhase1({row.PropSeg, row.PhaseSeg1, row.PhaseSeg2}, sjw)) {
                continue;
            }
            Candidate c{.request = r,
                        .result = row,
                        .row = i + 1,
                        .tolerance = 0,
                        .propagationNs = 0,
                        .longestBusM = 0,
                        .sample = 0,
                        .distance = 0,
                        .order = SearchOrder(row, sjw)};
            FinishCandidate(c, step.loops);
            longest = std::max(longest, c.longestBusM);
            if (Covers(c, request.Bus.LengthM)) settings.candidates.push_back(std::move(c));
        }
    }
    if (!anyRow) {
        step.Fail(NetworkBlock::NoRate);
    } else if (settings.candidates.empty()) {
        step.Fail(NetworkBlock::NoBusCover).Best = longest;
    }
    KeepUndominated(settings.candidates);
}

// The least error rank any plan can have: each free node's least, the
// largest of them. Every plan's settings have errors of at most its own
// error, so when a plan of this least error exists, the best plan is among
// the settings of errors up to it. Drops the candidates beyond it and marks
// which of a joined controller's errors are taken.
void NarrowToLeastError(const NetworkRequest& request, const std::vector<JoinedFound>& joined, Settings& out,
                        std::vector<std::vector<bool>>& taken) {
    long long least = 0;
    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        if (IsFixed(request.Nodes[n])) continue;
        long long own = std::numeric_limits<long long>::max();
        for (const Candidate& c : out.nodes[n].candidates) {
            own = std::min(own, ErrorRank::RankOf(c.result.RateError));
        }
        for (std::size_t i = 0; i < joined[n].errors.size(); ++i) {
            if (joined[n].covers[i]) own = std::min(own, ErrorRank::RankOf(joined[n].errors[i]));
        }
        least = std::max(least, own);
    }
    // Ranks compare as candidates hold them.
    least = ErrorRank::Clamped(least);
    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        if (IsFixed(request.Nodes[n])) continue;
        std::vector<Candidate>& cs = out.nodes[n].candidates;
        const auto beyond = std::remove_if(cs.begin(), cs.end(), [&](const Candidate& c) {
            return ErrorRank::Clamped(ErrorRank::RankOf(c.result.RateError)) > least;
        });
        out.narrowed = out.narrowed || beyond != cs.end();
        cs.erase(beyond, cs.end());
        taken[n].resize(joined[n].errors.size());
        for (std::size_t i = 0; i < joined[n].errors.size(); ++i) {
            taken[n][i] = ErrorRank::Clamped(ErrorRank::RankOf(joined[n].errors[i])) <= least;
        }
        for (std::size_t i = 0; i < joined[n].errors.size(); ++i) {
            out.narrowed = out.narrowed || (joined[n].covers[i] && !taken[n][i]);
        }
    }
}

// Blockers no bus length can help come first, each group in node order.
void OrderBlockers(Settings& out) {
    std::vector<NodeBlocker> ordered;
    for (const bool lengthHelps : {false, true}) {
        for (const NodeBlocker& b : out.blockers) {
            if ((b.Block == NetworkBlock::NoBusCover && b.Best >= 0.0) == lengthHelps) ordered.push_back(b);
        }
    }
    out.blockers = std::move(ordered);
}

// The sample points as ranks, and their distances from the network's. A
// node's settings come by error and then sample point, so equal points
// mostly stand side by side: each run is counted once.
void RankSamplePoints(const NetworkRequest& request, Settings& out) {
    std::vector<Ratio> points;
    for (const NodeSettings& n : out.nodes) {
        for (const Candidate& c : n.candidates) {
            if (points.empty() || !RatioEqual(points.back(), c.point)) points.push_back(c.point);
        }
    }
    out.ratios = DistinctRatios(std::move(points));
    const std::vector<int> distance =
        DistanceRanks(request.Timing.TargetRate, request.Bus.NetworkSamplePointPercent, out.ratios);
    for (NodeSettings& n : out.nodes) {
        const Candidate* previous = nullptr;
        for (Candidate& c : n.candidates) {
            c.sample =
                previous && RatioEqual(previous->point, c.point) ? previous->sample : RankOf(out.ratios, c.point);
            c.distance = distance[static_cast<std::size_t>(c.sample)];
            previous = &c;
        }
    }
}

// The free nodes' errors as ranks; they come in runs of equal ones.
void RankErrors(const NetworkRequest& request, Settings& out) {
    ErrorRank errors;
    for (std::size_t n = 0; n < out.nodes.size(); ++n) {
        if (IsFixed(request.Nodes[n])) continue;
        for (const Candidate& c : out.nodes[n].candidates) {
            if (errors.values.empty() || errors.values.back() != c.result.RateError) {
                errors.values.push_back(c.result.RateError);
            }
        }
    }
    errors.Sort();
    for (std::size_t n = 0; n < out.nodes.size(); ++n) {
        if (IsFixed(request.Nodes[n])) continue;
        const Candidate* previous = nullptr;
        for (Candidate& c : out.nodes[n].candidates) {
            c.error = previous && previous->result.RateError == c.result.RateError ? previous->error
                                                                                   : errors.Of(c.result.RateError);
            previous = &c;
        }
    }
}

Settings SettingsOf(const NetworkRequest& request, bool leastError = false) {
    Settings out;
    // The joined controllers' settings as found, made candidates once every
    // node's least error is known.
    std::vector<JoinedFound> joined(request.Nodes.size());
    // Joined nodes whose settings wait for the least error (leastError):
    // only those of a taken error are made.
    std::vector<bool> waiting(request.Nodes.size(), false);

    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        const NetworkNode& node = request.Nodes[n];
        const Loops loops = LoopsOf(request, n);
        NodeSettings settings{
            .candidates = {},
            .loopNs = loops.own,
            .otherLoopNs = loops.other,
            .roundTripNs = RoundTripNs(request.Bus.LengthM, loops.own, loops.other),
        };
        settings.clock = node.ClockTolerance;
        NodeStep step{request, n, node, loops, settings, out.blockers};
        const controllers::Description& desc = controllers::Of(node.Controller);
        if (node.Known) {
            AddKnownNode(step);
        } else if (node.Controller != controllers::Kind::Mcp2515 && node.FixedValues) {
            AddFixedOtherNode(step, desc);
        } else if (node.Controller != controllers::Kind::Mcp2515) {
            bool wait = false;
            AddOtherNode(step, desc, leastError, joined[n], wait);
            waiting[n] = wait;
        } else if (node.FixedBytes) {
            AddFixedBytesNode(step);
        } else {
            AddMcp2515Node(step);
        }
        out.nodes.push_back(std::move(settings));
    }
    const bool narrow = leastError && out.blockers.empty();
    std::vector<std::vector<bool>> taken(request.Nodes.size());
    if (narrow) NarrowToLeastError(request, joined, out, taken);
    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        NodeSettings& settings = out.nodes[n];
        if (waiting[n]) {
            // Only the settings of a taken error; all when some node blocks.
            const NetworkNode& node = request.Nodes[n];
            bool anyRow = false;
            double longest = -1.0;
            FindJoined(controllers::Of(node.Controller), request, node, LoopsOf(request, n), settings.roundTripNs,
                       narrow ? &taken[n] : nullptr, joined[n], anyRow, longest);
            // Settings of a taken error that cover none: look among all.
            out.narrowed = out.narrowed || joined[n].settings.empty();
        }
        if (!joined[n].settings.empty()) {
            const NetworkNode& node = request.Nodes[n];
            KeepJoined(controllers::Of(node.Controller), request, node, LoopsOf(request, n), joined[n],
                       narrow ? &taken[n] : nullptr, settings);
        }
        for (Candidate& c : settings.candidates) {
            c.lo = c.result.RateError - settings.clock;
            c.hi = c.result.RateError + settings.clock;
            c.cap = 2.0 * c.tolerance - settings.clock;
        }
    }
    OrderBlockers(out);
    RankSamplePoints(request, out);
    RankErrors(request, out);
    return out;
}

// ---------------------------------------------------------------------------
// The search. Node n's clock runs anywhere in [lo_n, hi_n] = e_n -/+ df_n; as
// a receiver with setting tolerance tol_n it absorbs a difference of
// 2 x tol_n between its own clock and a transmitter's. Receiver b's room
// against transmitter a is
//     r(b, a) = cap_b - max(hi_a - e_b, e_b - lo_a),  cap_b = 2 tol_b - df_b,
// which is 2 tol_b - (|e_a - e_b| + df_a + df_b) (the larger of the two
// differences is the one on a's far side). A choice is sound when every
// r(b, a), a != b, is 0 or more; its margin is the least of them. A node
// alone is planned against a node like itself: r(n, n) = 2 tol_n - 2 df_n.
//
// Frames. With Lo and U the lowest and highest clock of a choice, b's room
// against all others is at least cap_b - max(U - e_b, e_b - Lo), and exactly
// that unless b alone holds both Lo and U (another node at either end gives
// b's far side). So every choice is found with its exact margin either in
// the window [Lo, U] of its own clocks, each node choosing on its own among
// its settings whose clocks lie within it, or, when one node's clocks span
// all the others', in the frame of that node's setting s: the others inside
// [lo_s, hi_s], each with room min(its room in that window, r(s's node,
// it)), the spanning node's own room being the least of the latter. A frame
// never shows more room than its choice has, so the best keys over all
// frames, each frame's keys found node by node, are the best plan's keys.
// Only a node whose df is larger than every other's can hold both ends
// alone, so only its settings get frames of their own.
// Subtraction rounds monotonically, so window and pair give the same doubles.

struct Keys {
    int error = std::numeric_limits<int>::max();               // the farthest free node's error rank
    int distance = std::numeric_limits<int>::max();            // the farthest node's sample point rank
    double bus = -std::numeric_limits<double>::infinity();     // the shortest longest bus
    double margin = -std::numeric_limits<double>::infinity();  // the least room
};

bool KeysBetter(const Keys& a, const Keys& b) {
    if (a.error != b.error) return a.error < b.error;
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.bus != b.bus) return a.bus > b.bus;
    return a.margin > b.margin;
}
bool KeysEqual(const Keys& a, const Keys& b) { return !KeysBetter(a, b) && !KeysBetter(b, a); }

double RoomIn(const Candidate& c, double lo, double hi) {
    return c.cap - std::max(hi - c.result.RateError, c.result.RateError - lo);
}

// r(b, a): receiver b's room against transmitter a.
double PairRoom(const Candidate& b, const Candidate& a) {
    const double e = b.result.RateError;
    return b.cap - std::max(a.hi - e, e - a.lo);
}

struct Span {
    std::size_t begin;
    std::size_t end;
};

// Each node's settings sorted by rate error: the ones whose clocks lie within
// a window are a run of them.
struct Sorted {
    std::vector<std::vector<const Candidate*>> nodes;
    std::vector<double> lows;    // every distinct e - df, ascending
    std::vector<double> highs;   // every distinct e + df, ascending
    std::vector<double> clocks;  // each node's df
    // 2 x the least over the nodes of a node's largest cap: every node needs
    // room in a sound window, and a setting's room is at most cap - width / 2.
    double widest = 0.0;
};

Sorted SortCandidates(const std::vector<NodeSettings>& settings) {
    Sorted s;
    for (const NodeSettings& n : settings) {
        std::vector<const Candidate*> cs;
        double most = -std::numeric_limits<double>::infinity();
        cs.reserve(n.candidates.size());
        for (const Candidate& c : n.candidates) {
            cs.push_back(&c);
            // Settings mostly come by error: a run of equal clocks is listed once.
            if (s.lows.empty() || s.lows.back() != c.lo) s.lows.push_back(c.lo);
            if (s.highs.empty() || s.highs.back() != c.hi) s.highs.push_back(c.hi);
            most = std::max(most, 2.0 * c.cap);
        }
        s.widest = s.nodes.empty() ? most : std::min(s.widest, most);
        const auto byError = [](const Candidate* a, const Candidate* b) {
            return a->result.RateError < b->result.RateError;
        };
        if (!std::is_sorted(cs.begin(), cs.end(), byError)) std::stable_sort(cs.begin(), cs.end(), byError);
        s.nodes.push_back(std::move(cs));
        s.clocks.push_back(n.clock);
    }
    for (auto* v : {&s.lows, &s.highs}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    return s;
}

// The run of a node's settings whose clocks lie within [lo, hi].
Span SpanOf(const std::vector<const Candidate*>& cs, double lo, double hi) {
    const auto first = std::partition_point(cs.begin(), cs.end(), [&](const Candidate* c) { return c->lo < lo; });
    const auto last = std::partition_point(first, cs.end(), [&](const Candidate* c) { return c->hi <= hi; });
    return {static_cast<std::size_t>(first - cs.begin()), static_cast<std::size_t>(last - cs.begin())};
}

// A window [lo, hi], or the frame of one node's setting that spans the others.
struct Frame {
    double lo;
    double hi;
    std::size_t spanning = std::numeric_limits<std::size_t>::max();  // the node, or none
    const Candidate* setting = nullptr;                              // its setting
    std::vector<Span> spans;

    double Room(std::size_t n, const Candidate& c) const {
        if (n == spanning) return std::numeric_limits<double>::infinity();  // counted in the others'
        const double room = RoomIn(c, lo, hi);
        return setting ? std::min(room, PairRoom(*setting, c)) : room;
    }
};

// The best keys within a frame, each node choosing on its own; none when
// some node has no sound setting in it or the keys cannot beat best.
std::optional<Keys> FrameKeys(const Sorted& s, const Frame& f, const Keys& best) {
    Keys k{.error = -1,
           .distance = -1,
           .bus = std::numeric_limits<double>::infinity(),
           .margin = std::numeric_limits<double>::infinity()};
    const std::size_t count = s.nodes.size();
    const auto each = [&](std::size_t n, auto&& visit) {
        for (std::size_t i = f.spans[n].begin; i < f.spans[n].end; ++i) visit(*s.nodes[n][i]);
    };
    for (std::size_t n = 0; n < count; ++n) {
        int e = std::numeric_limits<int>::max();
        each(n, [&](const Candidate& c) {
            if (c.error < e && f.Room(n, c) >= 0.0) e = c.error;
        });
        if (e == std::numeric_limits<int>::max()) return std::nullopt;
        k.error = std::max(k.error, e);
        if (k.error > best.error) return std::nullopt;
    }
    for (std::size_t n = 0; n < count; ++n) {
        int d = std::numeric_limits<int>::max();
        each(n, [&](const Candidate& c) {
            if (c.error <= k.error && c.distance < d && f.Room(n, c) >= 0.0) d = c.distance;
        });
        k.distance = std::max(k.distance, d);
        if (k.error == best.error && k.distance > best.distance) return std::nullopt;
    }
    for (std::size_t n = 0; n < count; ++n) {
        double b = -std::numeric_limits<double>::infinity();
        each(n, [&](const Candidate& c) {
            if (c.error <= k.error && c.distance <= k.distance && c.longestBusM > b && f.Room(n, c) >= 0.0) {
                b = c.longestBusM;
            }
        });
        k.bus = std::min(k.bus, b);
    }
    for (std::size_t n = 0; n < count; ++n) {
        double m = -std::numeric_limits<double>::infinity();
        each(n, [&](const Candidate& c) {
            if (c.error <= k.error && c.distance <= k.distance && c.longestBusM >= k.bus) {
                m = std::max(m, f.Room(n, c));
            }
        });
        k.margin = std::min(k.margin, m);
    }
    return k;
}

// Calls visit(frame) for every frame some choice can fill: every window no
// wider than limit (for one node, the node against one like itself), then,
// with two nodes or more, every setting's own frame. The limit is read as
// the windows go, so that a visit may narrow it; a visit that returns false
// ends the walk.
template <typename Visit>
void EachFrame(const Sorted& s, const double& limit, Visit&& visit) {
    const std::size_t count = s.nodes.size();
    Frame f{.lo = 0.0, .hi = 0.0, .spans = std::vector<Span>(count)};
    const auto fill = [&] {
        for (std::size_t n = 0; n < count; ++n) {
            if (n == f.spanning) continue;
            f.spans[n] = SpanOf(s.nodes[n], f.lo, f.hi);
            if (f.spans[n].begin == f.spans[n].end) return false;
        }
        return true;
    };
    for (const double lo : s.lows) {
        for (const double hi : s.highs) {
            if (hi < lo) continue;
            if (hi - lo > limit) break;
            f.lo = lo;
            f.hi = hi;
            if (fill() && !visit(f)) return;
        }
    }
    if (count < 2) return;
    for (std::size_t p = 0; p < count; ++p) {
        // Only a clock wider than every other's can span them all alone.
        bool widest = true;
        for (std::size_t n = 0; n < count; ++n) widest = widest && (n == p || s.clocks[n] < s.clocks[p]);
        if (!widest) continue;
        for (std::size_t i = 0; i < s.nodes[p].size(); ++i) {
            const Candidate* c = s.nodes[p][i];
            f.lo = c->lo;
            f.hi = c->hi;
            f.spanning = p;
            f.setting = c;
            f.spans[p] = {i, i + 1};
            if (fill() && !visit(f)) return;
        }
    }
}

struct SearchResult {
    std::optional<std::vector<const Candidate*>> best;
    bool tooMuch = false;  // PlanWorkLimit was reached
};

// The work a frame takes: one, and each setting it holds.
std::uint64_t FrameWork(const Frame& f) {
    std::uint64_t work = 1;
    for (const Span& span : f.spans) work += span.end - span.begin;
    return work;
}

SearchResult Search(const Settings& settings) {
    SearchResult out;
    const Sorted s = SortCandidates(settings.nodes);
    Keys best;
    // The best frames, kept without their spans (found again below).
    std::vector<Frame> frames;
    std::uint64_t work = 0;
    // A sound window is never wider than Sorted::widest.
    EachFrame(s, s.widest, [&](const Frame& f) {
        work += FrameWork(f);
        if (work > PlanWorkLimit) {
            out.tooMuch = true;
            return false;
        }
        const auto k = FrameKeys(s, f, best);
        if (!k || k->margin < 0.0) return true;
        if (frames.empty() || KeysBetter(*k, best)) {
            best = *k;
            frames.clear();
        }
        if (KeysEqual(*k, best)) {
            frames.push_back(Frame{.lo = f.lo, .hi = f.hi, .spanning = f.spanning, .setting = f.setting, .spans = {}});
        }
        return true;
    });
    if (out.tooMuch) return out;
    // The last key: in each best frame, each node's first setting in search
    // order that keeps the keys; the earliest of all frames.
    for (Frame& f : frames) {
        f.spans.resize(s.nodes.size());
        for (std::size_t n = 0; n < s.nodes.size(); ++n) {
            if (n == f.spanning) {
                const auto at = std::find(s.nodes[n].begin(), s.nodes[n].end(), f.setting) - s.nodes[n].begin();
                f.spans[n] = {static_cast<std::size_t>(at), static_cast<std::size_t>(at) + 1};
            } else {
                f.spans[n] = SpanOf(s.nodes[n], f.lo, f.hi);
            }
        }
        std::vector<const Candidate*> pick(s.nodes.size(), nullptr);
        bool complete = true;
        for (std::size_t n = 0; n < s.nodes.size() && complete; ++n) {
            for (std::size_t i = f.spans[n].begin; i < f.spans[n].end; ++i) {
                const Candidate* c = s.nodes[n][i];
                if (c->error > best.error || c->distance > best.distance || c->longestBusM < best.bus ||
                    f.Room(n, *c) < best.margin) {
                    continue;
                }
                if (!pick[n] || c->order < pick[n]->order) pick[n] = c;
            }
            complete = pick[n] != nullptr;
        }
        if (!complete) continue;
        const auto earlier = [&] {
            for (std::size_t n = 0; n < pick.size(); ++n) {
                if (pick[n]->order != (*out.best)[n]->order) return pick[n]->order < (*out.best)[n]->order;
            }
            return false;
        };
        if (!out.best || earlier()) out.best = pick;
    }
    return out;
}

// When no choice is sound: the choice with the largest (negative) margin,
// each node taking its setting with the most room in that choice's frame.
std::optional<std::vector<const Candidate*>> LeastUnsound(const Settings& settings) {
    const Sorted s = SortCandidates(settings.nodes);
    double best = -std::numeric_limits<double>::infinity();
    std::vector<const Candidate*> choice;
    // A window of width w leaves a setting at most cap - w / 2, so none wider
    // than widest - 2 x best can beat best: the limit narrows as best grows
    // (with a little slack for the rounding of the rooms, so that no window
    // that could win is passed over).
    double limit = std::numeric_limits<double>::infinity();
    std::vector<const Candidate*> pick;
    std::uint64_t work = 0;
    bool tooMuch = false;
    EachFrame(s, limit, [&](const Frame& f) {
        work += FrameWork(f);
        if (work > PlanWorkLimit) {
            tooMuch = true;
            return false;
        }
        double least = std::numeric_limits<double>::infinity();
        pick.clear();
        for (std::size_t n = 0; n < s.nodes.size(); ++n) {
            const Candidate* most = nullptr;
            double mostRoom = 0.0;
            for (std::size_t i = f.spans[n].begin; i < f.spans[n].end; ++i) {
                const Candidate* c = s.nodes[n][i];
                const double room = f.Room(n, *c);
                if (!most || room > mostRoom) {
                    most = c;
                    mostRoom = room;
                }
            }
            least = std::min(least, mostRoom);
            // A frame is taken only when its least room is larger than best's.
            if (!choice.empty() && !(least > best)) return true;
            pick.push_back(most);
        }
        if (choice.empty() || least > best) {
            best = least;
            choice = pick;
            if (std::isfinite(best)) limit = s.widest - 2.0 * best + 1e-12;
        }
        return true;
    });
    if (tooMuch) return std::nullopt;
    return choice;
}

// T of a choice (the pairwise least of tol_b - |e_a - e_b| / 2, a != b: the
// drift every clock could have if all were alike), and its pair.
struct Limit {
    double value;
    std::size_t receiver;
    std::size_t transmitter;
};

Limit LimitOf(const std::vector<const Candidate*>& nodes) {
    if (nodes.size() == 1) return {nodes[0]->tolerance, 0, 0};
    Limit best{std::numeric_limits<double>::infinity(), 0, 0};
    for (std::size_t b = 0; b < nodes.size(); ++b) {
        for (std::size_t a = 0; a < nodes.size(); ++a) {
            if (a == b) continue;
            const double v =
                nodes[b]->tolerance - std::fabs(nodes[a]->result.RateError - nodes[b]->result.RateError) / 2.0;
            if (v < best.value) best = {v, b, a};
        }
    }
    return best;
}

// The margin of a choice and the pair that leaves it: the least r(b, a)
// over receivers b and other transmitters a, the first such pair in node
// order (a node alone: against a node like itself).
Limit MarginOf(const std::vector<const Candidate*>& nodes) {
    if (nodes.size() == 1) return {PairRoom(*nodes[0], *nodes[0]), 0, 0};
    Limit least{std::numeric_limits<double>::infinity(), 0, 0};
    for (std::size_t b = 0; b < nodes.size(); ++b) {
        for (std::size_t a = 0; a < nodes.size(); ++a) {
            if (a == b) continue;
            if (const double v = PairRoom(*nodes[b], *nodes[a]); v < least.value) least = {v, b, a};
        }
    }
    return least;
}

// A chosen timing's row, as the controller's own search and decoding make it.
std::optional<controllers::Row> RowOf(controllers::Kind kind, const controllers::Timing& t, double clockHz,
                                      double targetRate, double roundTripNs) {
    const controllers::Description& d = controllers::Of(kind);
    const auto decoded = controllers::Decode(d, controllers::Encode(d, t), clockHz, targetRate, roundTripNs);
    if (!decoded) return std::nullopt;
    return decoded->row;
}

PlannedNode ToPlanned(const Candidate& c, const NodeSettings& s, controllers::Kind kind) {
    return PlannedNode{
        .Request = c.request,
        .Result = c.result,
        .Fixed = !c.row.has_value(),
        .Controller = kind,
        .Other =
            c.other ? RowOf(kind, *c.other, c.request.OscillatorHz, c.request.TargetRate, s.roundTripNs) : std::nullopt,
        .Known = c.known,
        .WorstNbt = c.worstNbt,
        .WorstPhaseSeg1 = c.worstPhaseSeg1,
        .WorstSjw = c.worstSjw,
        .Row = c.row,
        .ToleranceFraction = c.tolerance,
        .PropagationNs = c.propagationNs,
        .RoundTripNs = s.roundTripNs,
        .LongestBusM = c.longestBusM,
    };
}

}  // namespace

std::expected<NetworkPlan, NetworkFailure> PlanNetwork(const NetworkRequest& request) {
    if (request.Nodes.empty()) return std::unexpected(NetworkFailure{.Block = NetworkBlock::NoRate});
    Settings settings = SettingsOf(request, true);
    if (!settings.blockers.empty()) {
        const NodeBlocker& first = settings.blockers.front();
        return std::unexpected(NetworkFailure{.Block = first.Block,
                                              .Node = first.Node,
                                              .Other = 0,
                                              .Rule = first.Rule,
                                              .Best = first.Best,
                                              .Blockers = settings.blockers});
    }
    // Too many choices to compare: the node with the most settings named.
    const auto tooMany = [&] {
        NetworkFailure failure{.Block = NetworkBlock::TooManyChoices};
        for (std::size_t n = 0; n < settings.nodes.size(); ++n) {
            const std::size_t count = settings.nodes[n].candidates.size();
            failure.Settings += count;
            if (count > failure.NodeSettings) {
                failure.NodeSettings = count;
                failure.Node = n;
            }
        }
        return std::unexpected(std::move(failure));
    };
    SearchResult found = Search(settings);
    if (!found.best && !found.tooMuch && settings.narrowed) {
        // No plan of the least error: every setting may stand.
        settings = SettingsOf(request);
        found = Search(settings);
    }
    if (found.tooMuch) return tooMany();
    if (!found.best) {
        // The pair that leaves the least room in the least unsound choice.
        const auto least = LeastUnsound(settings);
        if (!least) return tooMany();
        const std::vector<const Candidate*>& choice = *least;
        const Limit margin = MarginOf(choice);
        return std::unexpected(NetworkFailure{
            .Block = NetworkBlock::NegativeTolerance,
            .Node = margin.receiver,
            .Other = margin.transmitter,
            .Best = margin.value,
            .NodeError = choice[margin.receiver]->result.RateError,
            .OtherError = choice[margin.transmitter]->result.RateError,
            .NodeTolerance = choice[margin.receiver]->tolerance,
        });
    }
    const std::vector<const Candidate*>& chosen = *found.best;
    const Limit limit = LimitOf(chosen);
    const Limit margin = MarginOf(chosen);
    NetworkPlan plan{
        .Nodes = {},
        .ToleranceFraction = limit.value,
        .Receiver = limit.receiver,
        .Transmitter = limit.transmitter,
        .SamplePointSpread = 0.0,
        .LongestBusM = std::numeric_limits<double>::infinity(),
        .MarginFraction = margin.value,
        .MarginReceiver = margin.receiver,
        .MarginTransmitter = margin.transmitter,
    };
    int lo = std::numeric_limits<int>::max();
    int hi = -1;
    for (std::size_t n = 0; n < chosen.size(); ++n) {
        plan.Nodes.push_back(ToPlanned(*chosen[n], settings.nodes[n], request.Nodes[n].Controller));
        plan.LongestBusM = std::min(plan.LongestBusM, chosen[n]->longestBusM);
        lo = std::min(lo, chosen[n]->sample);
        hi = std::max(hi, chosen[n]->sample);
    }
    const auto spread = Spread(settings.ratios, lo, hi);
    plan.SamplePointSpread = static_cast<double>(spread.first) / static_cast<double>(spread.second);
    return plan;
}

// ---------------------------------------------------------------------------
// What the search works out for the node texts and the explanations.

namespace network_internal {

bool HasWorstCase(const KnownBit& known) { return WorstOf(known).has_value(); }

NodeLoops LoopDelaysOf(const NetworkRequest& request, std::size_t n) {
    const Loops loops = LoopsOf(request, n);
    return {loops.own, loops.other};
}

// The longest bus some plan covers: a plan on a bus is also one on every
// shorter bus, so the answer is the largest of the settings' own longest
// buses at which a plan still exists.
std::optional<double> LongestPlannableBus(const NetworkRequest& request) {
    NetworkRequest at = request;
    at.Bus.LengthM = 0.0;
    const Settings s = SettingsOf(at);
    if (!s.blockers.empty()) return std::nullopt;
    std::vector<double> lengths;
    for (const NodeSettings& n : s.nodes) {
        for (const Candidate& c : n.candidates) lengths.push_back(c.longestBusM);
    }
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::optional<double> best;
    std::size_t lo = 0;
    std::size_t hi = lengths.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        at.Bus.LengthM = lengths[mid];
        if (PlanNetwork(at)) {
            best = lengths[mid];
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return best;
}

std::optional<double> PerfectClocksRoom(const NetworkRequest& request) {
    NetworkRequest perfect = request;
    for (NetworkNode& n : perfect.Nodes) n.ClockTolerance = 0.0;
    const Settings s = SettingsOf(perfect);
    if (!s.blockers.empty()) return std::nullopt;
    const auto choice = LeastUnsound(s);
    if (!choice || choice->empty()) return std::nullopt;
    return MarginOf(*choice).value;
}

}  // namespace network_internal

}  // namespace calc
