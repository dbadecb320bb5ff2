#include "network.h"

#include "choices.h"
#include "echo.h"
#include "explain.h"
#include "export.h"
#include "messages.h"
#include "reading.h"
#include "shown.h"
#include "text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace calc {
namespace {

namespace chip = mcp2515;

// ---------------------------------------------------------------------------
// Sample points as exact ranks: every (SyncSeg + PropSeg + PS1) / Nbt the
// registers can hold, sorted, equal ratios sharing a rank.

struct SampleRanks {
    // rank[before][nbt]
    std::array<std::array<int, chip::Nbt.max + 1>, chip::Nbt.max + 1> rank{};
    std::vector<std::pair<int, int>> value;  // (before, nbt) of each rank
};

bool RatioLess(std::pair<int, int> a, std::pair<int, int> b) {
    return static_cast<long long>(a.first) * b.second < static_cast<long long>(b.first) * a.second;
}

const SampleRanks& Ranks() {
    static const SampleRanks ranks = [] {
        SampleRanks r;
        std::vector<std::pair<int, int>> all;
        for (int nbt = chip::Nbt.min; nbt <= chip::Nbt.max; ++nbt) {
            for (int before = 1; before <= nbt; ++before) all.emplace_back(before, nbt);
        }
        std::stable_sort(all.begin(), all.end(), RatioLess);
        for (const auto& v : all) {
            if (r.value.empty() || RatioLess(r.value.back(), v)) r.value.push_back(v);
            r.rank[v.first][v.second] = static_cast<int>(r.value.size()) - 1;
        }
        return r;
    }();
    return ranks;
}

// sample point hi - lo as an exact ratio, for comparing spreads.
std::pair<long long, long long> Spread(int lo, int hi) {
    const auto [a, b] = Ranks().value[static_cast<std::size_t>(hi)];
    const auto [c, d] = Ranks().value[static_cast<std::size_t>(lo)];
    return {static_cast<long long>(a) * d - static_cast<long long>(c) * b,
            static_cast<long long>(b) * d};
}

// Each sample point rank's distance from the network's point, as a rank too
// (equal distances equal), compared exactly: against the usual point p / q
// (every point at or below it first, as the single-row recommendation takes),
// |before x q - p x nbt| / (nbt x q); against a percent P,
// |100 x before - P x nbt| / (100 x nbt) in long double, whose products of a
// double and a number below 2^12 are exact.
std::vector<int> DistanceRanks(double targetRate, const std::optional<double>& percent) {
    const auto& values = Ranks().value;
    struct D {
        long double num;
        long double den;
        bool above = false;
    };
    std::vector<D> d;
    d.reserve(values.size());
    // The usual point as the smallest ratio p / q that is that double (the
    // usual points are simple fractions such as 7/8).
    const double usual = RecommendedSamplePoint(targetRate);
    long long q = 1;
    while (q < 1000 && static_cast<double>(std::llround(usual * q)) / static_cast<double>(q) != usual) ++q;
    const long long p = std::llround(usual * static_cast<double>(q));
    for (const auto& [before, nbt] : values) {
        if (percent) {
            d.push_back({std::fabs(100.0L * before - static_cast<long double>(*percent) * nbt),
                         100.0L * nbt});
        } else {
            // A point above the usual one comes after every point at or below
            // it, as the single-row recommendation has it.
            const long long diff = before * q - p * nbt;
            d.push_back({static_cast<long double>(diff < 0 ? -diff : diff),
                         static_cast<long double>(nbt * q), diff > 0});
        }
    }
    std::vector<int> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto less = [&](int a, int b) {
        const D& x = d[static_cast<std::size_t>(a)];
        const D& y = d[static_cast<std::size_t>(b)];
        if (x.above != y.above) return y.above;
        return d[static_cast<std::size_t>(a)].num * d[static_cast<std::size_t>(b)].den <
               d[static_cast<std::size_t>(b)].num * d[static_cast<std::size_t>(a)].den;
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
    int sample;        // SampleRanks rank
    int distance;      // DistanceRanks rank
    long long order;   // search order, then SJW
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
    return (((static_cast<long long>(r.Brp) * 8 + r.PropSeg) * 8 + r.PhaseSeg1) * 8 + r.PhaseSeg2) *
               8 + sjw;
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
    const auto loop = [&](std::size_t i) {
        return request.Nodes[i].LoopDelayNs.value_or(request.Bus.LoopDelayNs);
    };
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

bool Covers(const Candidate& c, double lengthM) {
    return c.longestBusM >= 0.0 && c.longestBusM >= lengthM;
}

// Drops settings another of the same error and sample point beats on
// tolerance, bus and search order at once: no plan is worse for the swap.
void KeepUndominated(std::vector<Candidate>& cs) {
    std::stable_sort(cs.begin(), cs.end(), [](const Candidate& a, const Candidate& b) {
        if (a.result.RateError != b.result.RateError) return a.result.RateError < b.result.RateError;
        if (a.sample != b.sample) return a.sample < b.sample;
        return a.order < b.order;
    });
    std::vector<Candidate> kept;
    for (std::size_t first = 0; first < cs.size();) {
        std::size_t end = first;
        while (end < cs.size() && cs[end].result.RateError == cs[first].result.RateError &&
               cs[end].sample == cs[first].sample) {
            ++end;
        }
        // Within the group in search order: a setting is dropped when an
        // earlier one is at least as tolerant and covers at least as long a bus.
        for (std::size_t i = first; i < end; ++i) {
            bool dominated = false;
            for (std::size_t j = first; j < i && !dominated; ++j) {
                dominated = cs[j].tolerance >= cs[i].tolerance && cs[j].longestBusM >= cs[i].longestBusM;
            }
            if (!dominated) kept.push_back(cs[i]);
        }
        first = end;
    }
    cs = std::move(kept);
}

struct Settings {
    std::vector<NodeSettings> nodes;
    // Every node that blocks a plan on its own, in node order.
    std::vector<NodeBlocker> blockers;
};

// The error column's text as a rank, exact first: equal texts are equal, as
// the single-row recommendation compares them. The text's digits without
// its point are its value in 0.0001 %, so each distinct error's text is made
// once and compared as that number.
struct ErrorRank {
    std::vector<double> values;  // distinct, ascending
    std::vector<long long> rank;  // of each value: 0 exact, else 1 + the shown digits

    void Sort() {
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (const double e : values) {
            long long shown = 0;
            for (const char c : ShownErrorMagnitude(e)) {
                if (text::IsDigit(c)) shown = shown * 10 + (c - '0');
            }
            rank.push_back(e == 0.0 ? 0 : 1 + shown);
        }
    }
    int Of(double e) const {
        const long long r = rank[static_cast<std::size_t>(
            std::lower_bound(values.begin(), values.end(), e) - values.begin())];
        return static_cast<int>(std::min<long long>(r, std::numeric_limits<int>::max()));
    }
};

Settings SettingsOf(const NetworkRequest& request) {
    Settings out;
    const std::vector<int> distance =
        DistanceRanks(request.Timing.TargetRate, request.Bus.NetworkSamplePointPercent);
    const auto& ranks = Ranks();
    const auto finish = [&](Candidate& c, const Loops& loops, double clock) {
        Cover(c, loops);
        c.sample = ranks.rank[static_cast<std::size_t>(chip::SyncSeg + c.result.PropSeg +
                                                       c.result.PhaseSeg1)]
                             [static_cast<std::size_t>(c.result.Nbt)];
        c.distance = distance[static_cast<std::size_t>(c.sample)];
        c.tolerance = ToleranceOf(c.request, c.result);
        c.lo = c.result.RateError - clock;
        c.hi = c.result.RateError + clock;
        c.cap = 2.0 * c.tolerance - clock;
    };

    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        const NetworkNode& node = request.Nodes[n];
        const Loops loops = LoopsOf(request, n);
        const double clock = node.ClockTolerance;
        NodeSettings settings{
            .candidates = {},
            .loopNs = loops.own,
            .otherLoopNs = loops.other,
            .roundTripNs = RoundTripNs(request.Bus.LengthM, loops.own, loops.other),
        };
        settings.clock = clock;
        const auto fail = [&](NetworkBlock block) -> NodeBlocker& {
            out.blockers.push_back(NodeBlocker{.Block = block, .Node = n});
            return out.blockers.back();
        };
        if (node.FixedBytes) {
            const DecodedSetting d =
                Decode(*node.FixedBytes, node.OscillatorHz, request.Timing.TargetRate, request.Bus);
            Candidate c{.request = d.Request, .result = d.Result, .row = std::nullopt,
                        .tolerance = 0, .propagationNs = 0, .longestBusM = 0, .sample = 0,
                        .distance = 0, .order = 0};
            finish(c, loops, clock);
            if (!d.Broken.empty()) {
                NodeBlocker& b = fail(NetworkBlock::FixedBreaksRule);
                b.Rule = d.Broken.front();
                b.Rules = d.Broken;
            } else if (!WithinRateBox(request.Timing, d.Result.ActualRate)) {
                fail(NetworkBlock::FixedRateOutside);
            } else if (!Covers(c, request.Bus.LengthM)) {
                fail(NetworkBlock::NoBusCover).Best = c.longestBusM >= 0.0 ? c.longestBusM : -1.0;
            } else {
                settings.candidates.push_back(c);
            }
        } else {
            bool anyRow = false;
            double longest = -1.0;
            for (int sjw = chip::Sjw.min; sjw <= chip::Sjw.max; ++sjw) {
                TimingRequest r = request.Timing;
                r.OscillatorHz = node.OscillatorHz;
                r.Sjw = sjw;
                const std::vector<TimingResult> rows = FindTimings(r);
                anyRow = anyRow || !rows.empty();
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const TimingResult& row = rows[i];
                    if (!chip::SjwWithinPhase1({row.PropSeg, row.PhaseSeg1, row.PhaseSeg2}, sjw)) {
                        continue;
                    }
                    Candidate c{.request = r, .result = row, .row = i + 1, .tolerance = 0,
                                .propagationNs = 0, .longestBusM = 0, .sample = 0, .distance = 0,
                                .order = SearchOrder(row, sjw)};
                    finish(c, loops, clock);
                    longest = std::max(longest, c.longestBusM);
                    if (Covers(c, request.Bus.LengthM)) settings.candidates.push_back(std::move(c));
                }
            }
            if (!anyRow) {
                fail(NetworkBlock::NoRate);
            } else if (settings.candidates.empty()) {
                fail(NetworkBlock::NoBusCover).Best = longest;
            }
            KeepUndominated(settings.candidates);
        }
        out.nodes.push_back(std::move(settings));
    }
    // Blockers no bus length can help come first, each group in node order.
    std::vector<NodeBlocker> ordered;
    for (const bool lengthHelps : {false, true}) {
        for (const NodeBlocker& b : out.blockers) {
            if ((b.Block == NetworkBlock::NoBusCover && b.Best >= 0.0) == lengthHelps) ordered.push_back(b);
        }
    }
    out.blockers = std::move(ordered);
    ErrorRank errors;
    for (std::size_t n = 0; n < out.nodes.size(); ++n) {
        if (request.Nodes[n].FixedBytes) continue;
        for (const Candidate& c : out.nodes[n].candidates) errors.values.push_back(c.result.RateError);
    }
    errors.Sort();
    for (std::size_t n = 0; n < out.nodes.size(); ++n) {
        if (request.Nodes[n].FixedBytes) continue;
        for (Candidate& c : out.nodes[n].candidates) c.error = errors.Of(c.result.RateError);
    }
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
    int error = std::numeric_limits<int>::max();     // the farthest free node's error rank
    int distance = std::numeric_limits<int>::max();  // the farthest node's sample point rank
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
    std::vector<double> lows;   // every distinct e - df, ascending
    std::vector<double> highs;  // every distinct e + df, ascending
    std::vector<double> clocks; // each node's df
    // 2 x the least over the nodes of a node's largest cap: every node needs
    // room in a sound window, and a setting's room is at most cap - width / 2.
    double widest = 0.0;
};

Sorted SortCandidates(const std::vector<NodeSettings>& settings) {
    Sorted s;
    for (const NodeSettings& n : settings) {
        std::vector<const Candidate*> cs;
        double most = -std::numeric_limits<double>::infinity();
        for (const Candidate& c : n.candidates) {
            cs.push_back(&c);
            s.lows.push_back(c.lo);
            s.highs.push_back(c.hi);
            most = std::max(most, 2.0 * c.cap);
        }
        s.widest = s.nodes.empty() ? most : std::min(s.widest, most);
        std::stable_sort(cs.begin(), cs.end(), [](const Candidate* a, const Candidate* b) {
            return a->result.RateError < b->result.RateError;
        });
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
    const auto first = std::partition_point(cs.begin(), cs.end(),
                                            [&](const Candidate* c) { return c->lo < lo; });
    const auto last = std::partition_point(first, cs.end(),
                                           [&](const Candidate* c) { return c->hi <= hi; });
    return {static_cast<std::size_t>(first - cs.begin()), static_cast<std::size_t>(last - cs.begin())};
}

// A window [lo, hi], or the frame of one node's setting that spans the others.
struct Frame {
    double lo;
    double hi;
    std::size_t spanning = std::numeric_limits<std::size_t>::max();  // the node, or none
    const Candidate* setting = nullptr;                               // its setting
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
    Keys k{.error = -1, .distance = -1, .bus = std::numeric_limits<double>::infinity(),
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
// with two nodes or more, every setting's own frame.
template <typename Visit>
void EachFrame(const Sorted& s, double limit, Visit&& visit) {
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
            if (fill()) visit(f);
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
            if (fill()) visit(f);
        }
    }
}

struct SearchResult {
    std::optional<std::vector<const Candidate*>> best;
};

SearchResult Search(const Settings& settings) {
    SearchResult out;
    const Sorted s = SortCandidates(settings.nodes);
    Keys best;
    // The best frames, kept without their spans (found again below).
    std::vector<Frame> frames;
    // A sound window is never wider than Sorted::widest.
    EachFrame(s, s.widest, [&](const Frame& f) {
        const auto k = FrameKeys(s, f, best);
        if (!k || k->margin < 0.0) return;
        if (frames.empty() || KeysBetter(*k, best)) {
            best = *k;
            frames.clear();
        }
        if (KeysEqual(*k, best)) {
            frames.push_back(Frame{.lo = f.lo, .hi = f.hi, .spanning = f.spanning, .setting = f.setting, .spans = {}});
        }
    });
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
std::vector<const Candidate*> LeastUnsound(const Settings& settings) {
    const Sorted s = SortCandidates(settings.nodes);
    double best = -std::numeric_limits<double>::infinity();
    std::vector<const Candidate*> choice;
    EachFrame(s, std::numeric_limits<double>::infinity(), [&](const Frame& f) {
        double least = std::numeric_limits<double>::infinity();
        std::vector<const Candidate*> pick;
        for (std::size_t n = 0; n < s.nodes.size(); ++n) {
            const Candidate* most = nullptr;
            for (std::size_t i = f.spans[n].begin; i < f.spans[n].end; ++i) {
                const Candidate* c = s.nodes[n][i];
                if (!most || f.Room(n, *c) > f.Room(n, *most)) most = c;
            }
            least = std::min(least, f.Room(n, *most));
            pick.push_back(most);
        }
        if (choice.empty() || least > best) {
            best = least;
            choice = std::move(pick);
        }
    });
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
            const double v = nodes[b]->tolerance -
                             std::fabs(nodes[a]->result.RateError - nodes[b]->result.RateError) / 2.0;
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

PlannedNode ToPlanned(const Candidate& c, const NodeSettings& s) {
    return PlannedNode{
        .Request = c.request,
        .Result = c.result,
        .Fixed = !c.row.has_value(),
        .Row = c.row,
        .ToleranceFraction = c.tolerance,
        .PropagationNs = c.propagationNs,
        .RoundTripNs = s.roundTripNs,
        .LongestBusM = c.longestBusM,
    };
}

std::string Mhz(double hz) { return FormatTrimmed(hz / OscillatorScale, 6); }
std::string Kbps(double bps, Language language) {
    return FormatTrimmed(bps / RateScale, 6) + std::string(Pattern(Msg::UnitKbps, language));
}
std::string TolerancePercent(double fraction) { return FormatFixed(fraction * 100.0, 4); }
// A clock tolerance as typed most often: ppm below 0.1 %, else percent.
std::string ClockText(double fraction) {
    if (fraction < 1e-3) return "±" + FormatTrimmed(fraction * 1e6, 2) + " ppm";
    return "±" + FormatTrimmed(fraction * 100.0, 4) + " %";
}
// A margin, rounded down to 0.0001 %: never shown larger than it is.
std::string MarginPercent(double fraction) { return FormatFixed(std::floor(fraction * 1e6) / 1e4, 4); }

}  // namespace

bool IsNodeName(std::string_view name) {
    if (name.empty() || name.size() > MaxNodeNameLength) return false;
    const auto letter = [](char c) { return text::IsLetter(c) || c == '_'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || text::IsDigit(c) || c == '-'; });
}

std::string DefaultNodeName(std::size_t index) { return "node" + std::to_string(index + 1); }

namespace {

// A node's name as its C defines begin: upper case, "-" as "_".
std::string Upper(std::string_view name) {
    std::string out;
    for (char c : name) {
        out.push_back(c == '-' ? '_' : text::ToUpper(c));
    }
    return out;
}


// A node text's name (with its "=", if any) and the rest.
std::pair<std::string_view, std::string_view> NamePart(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos && equals < text.find(':')) {
        return {text.substr(0, equals + 1), text.substr(equals + 1)};
    }
    return {{}, text};
}

std::string_view BytesPart(std::string_view text) {
    const std::string_view rest = NamePart(text).second;
    const std::size_t colon = rest.find(':');
    return colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
}

}  // namespace

std::expected<std::optional<double>, NodeTextError> ReadClockTolerance(std::string_view text) {
    if (text::IsLineBlankText(text)) return std::optional<double>();
    const auto bad = std::unexpected(NodeTextError{NodeTextProblem::BadClock});
    if (!BeginsWithNumber(text)) return bad;
    const double value = ReadNumber(text);
    // What follows the number: blanks and one unit, nothing else.
    std::string unit;
    for (const char c : text.substr(ReadNumberLength(text))) {
        if (c == ' ' || c == '\t') continue;
        unit.push_back(text::ToLower(c));
    }
    double fraction = 0.0;
    if (unit.empty() || unit == "ppm") {
        fraction = value / 1e6;
    } else if (unit == "%") {
        fraction = value / 100.0;
    } else {
        return bad;
    }
    if (!std::isfinite(value) || !(fraction >= 0.0) || fraction > MaxClockTolerance) return bad;
    return std::optional<double>(fraction);
}

std::vector<std::string> NodeReadingNotes(std::string_view name, std::string_view oscillatorText,
                                          std::string_view loopDelayText, Language language) {
    std::vector<std::string> notes;
    const std::pair<Box, std::string_view> texts[] = {{Box::Oscillator, oscillatorText},
                                                      {Box::LoopDelay, loopDelayText}};
    for (const auto& [box, text] : texts) {
        if (auto note = ReadingNote(box, text, language)) {
            notes.push_back(Say(Msg::NodeReadAs, language, {name, *note}));
        }
    }
    return notes;
}

std::vector<std::string> NodeTextNotes(std::string_view text, std::size_t index, Language language) {
    const auto [named, rest] = NamePart(text);
    const std::string name = named.size() > 1 ? std::string(named.substr(0, named.size() - 1))
                                              : DefaultNodeName(index);
    return NodeReadingNotes(name, rest.substr(0, rest.find(':')), {}, language);
}

std::optional<std::pair<std::size_t, std::size_t>> CollidingNodes(const std::vector<NetworkNode>& nodes) {
    for (std::size_t b = 1; b < nodes.size(); ++b) {
        for (std::size_t a = 0; a < b; ++a) {
            if (Upper(nodes[a].Name) == Upper(nodes[b].Name)) return std::pair{a, b};
        }
    }
    return std::nullopt;
}

std::string CollidingNodesMessage(std::string_view one, std::string_view other, Language language) {
    return Say(Msg::NodeNamesCollide, language, {one, other, Upper(other)});
}

std::expected<std::optional<double>, NodeTextError> ReadNodeLoopDelay(std::string_view text) {
    if (text::IsLineBlankText(text)) return std::optional<double>();
    // The loop delay box's rules, with the bus's other boxes at their defaults.
    const auto bus = MakeBusRequest("", text, "");
    if (!bus) return std::unexpected(NodeTextError{NodeTextProblem::BadLoopDelay});
    return std::optional<double>(bus->LoopDelayNs);
}

std::expected<NetworkNode, NodeTextError> MakeNode(std::string_view name,
                                                   std::string_view oscillatorText,
                                                   std::string_view bytesText, std::size_t index,
                                                   std::string_view loopDelayText,
                                                   std::string_view clockText) {
    NetworkNode node{.Name = DefaultNodeName(index), .OscillatorHz = 0.0, .FixedBytes = {},
                     .LoopDelayNs = {}};
    if (!text::IsLineBlankText(name)) {
        if (!IsNodeName(name)) return std::unexpected(NodeTextError{NodeTextProblem::BadName});
        node.Name = std::string(name);
    }
    const auto oscillator = ReadOscillatorHz(oscillatorText);
    if (!oscillator || !(*oscillator > 0.0) || !BeginsWithNumber(oscillatorText)) {
        return std::unexpected(NodeTextError{NodeTextProblem::BadOscillator});
    }
    node.OscillatorHz = *oscillator;
    if (!text::IsLineBlankText(bytesText)) {
        const auto bytes = ReadRegisterText(bytesText);
        if (!bytes) return std::unexpected(NodeTextError{NodeTextProblem::BadBytes, bytes.error()});
        node.FixedBytes = *bytes;
    }
    const auto loop = ReadNodeLoopDelay(loopDelayText);
    if (!loop) return std::unexpected(loop.error());
    node.LoopDelayNs = *loop;
    const auto clock = ReadClockTolerance(clockText);
    if (!clock) return std::unexpected(clock.error());
    node.ClockTolerance = clock->value_or(DefaultClockTolerance);
    return node;
}

std::expected<NetworkNode, NodeTextError> ReadNode(std::string_view text, std::size_t index) {
    const auto [named, rest] = NamePart(text);
    // "=" with nothing before it is a name left out by mistake, not no name.
    if (!named.empty() && named.size() == 1) {
        return std::unexpected(NodeTextError{NodeTextProblem::BadName});
    }
    const std::string_view name = named.empty() ? named : named.substr(0, named.size() - 1);
    if (!name.empty() && text::IsLineBlankText(name)) return std::unexpected(NodeTextError{NodeTextProblem::BadName});
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return MakeNode(name, rest, {}, index);
    // "16:" names bytes and gives none: that is refused, not read as free.
    const std::string_view bytes = rest.substr(colon + 1);
    if (text::IsLineBlankText(bytes)) {
        return std::unexpected(NodeTextError{NodeTextProblem::BadBytes,
                                             RegisterTextError{.Problem = RegisterTextProblem::Empty}});
    }
    return MakeNode(name, rest.substr(0, colon), bytes, index);
}

std::string NodeTextErrorMessage(const NodeTextError& error, std::string_view text,
                                 Language language) {
    // The node text as typed, with nothing in it that could reorder the sentence.
    const std::string shown = ShownInput(text);
    switch (error.Problem) {
    case NodeTextProblem::BadName:
        return Say(Msg::NodeBadName, language, {shown, FormatInt(static_cast<long long>(MaxNodeNameLength))});
    case NodeTextProblem::BadOscillator: return Say(Msg::NodeBadOscillator, language, {shown});
    case NodeTextProblem::BadLoopDelay: return Say(Msg::NodeBadLoopDelay, language, {shown});
    case NodeTextProblem::BadClock:
        return Say(Msg::NodeBadClock, language,
                   {shown, FormatTrimmed(MaxClockTolerance * 1e6, 6), FormatTrimmed(MaxClockTolerance * 100.0, 6)});
    case NodeTextProblem::BadBytes:
        return Say(Msg::NodeBadBytes, language,
                   {shown, RegisterTextErrorMessage(error.Bytes, BytesPart(text), language)});
    }
    return {};
}

std::expected<NetworkRequest, RequestError> MakeNetworkRequest(std::string_view rateText,
                                                               bool threeSamples,
                                                               bool toleranceChecked) {
    // The target as the register check reads one (at least 1 bit/s, so every
    // node's error is finite); the oscillator here only completes the call.
    const auto at = ReadDecodeAt("1", rateText.empty() ? std::string_view("0") : rateText);
    if (!at) return std::unexpected(at.error());
    auto timing = MakeTimingRequest(rateText, "1", "1", threeSamples, toleranceChecked);
    if (!timing) return std::unexpected(timing.error());
    return NetworkRequest{.Timing = *timing, .Bus = {}, .Nodes = {}};
}

std::expected<NetworkPlan, NetworkFailure> PlanNetwork(const NetworkRequest& request) {
    if (request.Nodes.empty()) return std::unexpected(NetworkFailure{.Block = NetworkBlock::NoRate});
    const Settings settings = SettingsOf(request);
    if (!settings.blockers.empty()) {
        const NodeBlocker& first = settings.blockers.front();
        return std::unexpected(NetworkFailure{.Block = first.Block, .Node = first.Node, .Other = 0,
                                              .Rule = first.Rule, .Best = first.Best,
                                              .Blockers = settings.blockers});
    }
    const SearchResult found = Search(settings);
    if (!found.best) {
        // The pair that leaves the least room in the least unsound choice.
        const std::vector<const Candidate*> choice = LeastUnsound(settings);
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
        plan.Nodes.push_back(ToPlanned(*chosen[n], settings.nodes[n]));
        plan.LongestBusM = std::min(plan.LongestBusM, chosen[n]->longestBusM);
        lo = std::min(lo, chosen[n]->sample);
        hi = std::max(hi, chosen[n]->sample);
    }
    const auto spread = Spread(lo, hi);
    plan.SamplePointSpread = static_cast<double>(spread.first) / static_cast<double>(spread.second);
    return plan;
}

// ---------------------------------------------------------------------------
// Texts.

std::vector<std::string> PlanSummaryLines(const NetworkRequest& request, const NetworkPlan& plan,
                                          Language language) {
    std::vector<std::string> lines;
    const auto name = [&](std::size_t n) { return request.Nodes[n].Name; };
    if (plan.MarginReceiver == plan.MarginTransmitter) {
        lines.push_back(Say(Msg::NetworkMarginSelf, language,
                            {MarginPercent(plan.MarginFraction), name(plan.MarginReceiver)}));
    } else {
        lines.push_back(Say(Msg::NetworkMargin, language,
                            {MarginPercent(plan.MarginFraction), name(plan.MarginReceiver),
                             name(plan.MarginTransmitter)}));
    }
    if (plan.Nodes.size() == 1) {
        lines.push_back(Say(Msg::NetworkToleranceAlone, language,
                            {TolerancePercent(plan.ToleranceFraction), name(0)}));
    } else {
        lines.push_back(Say(Msg::NetworkTolerance, language,
                            {TolerancePercent(plan.ToleranceFraction), name(plan.Receiver),
                             name(plan.Transmitter)}));
    }
    double lo = 1.0;
    double hi = 0.0;
    for (const PlannedNode& n : plan.Nodes) {
        lo = std::min(lo, n.Result.SamplePoint);
        hi = std::max(hi, n.Result.SamplePoint);
    }
    lines.push_back(Say(Msg::NetworkSpread, language,
                        {FormatFixed(plan.SamplePointSpread * 100.0, 2), FormatFixed(lo * 100.0, 2),
                         FormatFixed(hi * 100.0, 2)}));
    lines.push_back(Say(Msg::NetworkLongestBus, language, {FormatBusLength(plan.LongestBusM)}));
    return lines;
}

std::vector<std::string> PlanHeaders(Language language) {
    return {std::string(Pattern(Msg::PlanHeaderNode, language)),
            std::string(Pattern(Msg::PlanHeaderOscillator, language)),
            std::string(Pattern(Msg::PlanHeaderClock, language)),
            "CNF1",
            "CNF2",
            "CNF3",
            std::string(Pattern(Msg::HeaderSegments, language)),
            std::string(Pattern(Msg::PlanHeaderSjw, language)),
            std::string(Pattern(Msg::PlanHeaderSamplePoint, language)),
            std::string(Pattern(Msg::PlanHeaderError, language)),
            std::string(Pattern(Msg::PlanHeaderTolerance, language)),
            std::string(Pattern(Msg::PlanHeaderLongestBus, language))};
}

std::vector<std::vector<std::string>> PlanRows(const NetworkRequest& request,
                                               const NetworkPlan& plan, Language language) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const PlannedNode& p = plan.Nodes[n];
        const RowTexts cells = FormatResultRow(1, p.Result);
        std::string name = request.Nodes[n].Name;
        if (p.Fixed) name += Pattern(Msg::NodeFixedMark, language);
        rows.push_back({name, Mhz(p.Request.OscillatorHz), ClockText(request.Nodes[n].ClockTolerance),
                        FormatHexByte(p.Result.Cnf1),
                        FormatHexByte(p.Result.Cnf2), FormatHexByte(p.Result.Cnf3),
                        CellText(cells, Column::Segments), FormatInt(p.Request.Sjw),
                        CellText(cells, Column::SamplePoint), CellText(cells, Column::Error),
                        "±" + TolerancePercent(p.ToleranceFraction) + "%",
                        FormatBusLength(p.LongestBusM)});
    }
    return rows;
}

namespace {

std::string AlignedTable(const std::vector<std::string>& headers,
                         const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> width(headers.size(), 0);
    const auto measure = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) width[i] = std::max(width[i], DisplayWidth(cells[i]));
    };
    measure(headers);
    for (const auto& r : rows) measure(r);
    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::size_t pad = width[i] - DisplayWidth(cells[i]);
            if (i == 0) {
                text += cells[i] + std::string(pad, ' ');  // names read from the left
            } else {
                text += "  " + std::string(pad, ' ') + cells[i];
            }
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    };
    line(headers);
    for (const auto& r : rows) line(r);
    return out;
}


std::string NodeAsC(const NetworkRequest& request, const NetworkPlan& plan, std::size_t n,
                    Language language) {
    const PlannedNode& p = plan.Nodes[n];
    const std::string c = SettingAsC(p.Request, p.Result, FormatResultRow(1, p.Result), language);
    const std::string prefix = "#define " + Upper(request.Nodes[n].Name) + "_";
    std::string out = "/* " +
                      Say(Msg::NetworkNodeComment, language,
                          {request.Nodes[n].Name, Mhz(p.Request.OscillatorHz)}) +
                      " */\n";
    std::size_t at = 0;
    while (at < c.size()) {
        const std::size_t end = c.find('\n', at);
        std::string_view l(c.data() + at, (end == std::string::npos ? c.size() : end) - at);
        constexpr std::string_view kDefine = "#define ";
        if (l.starts_with(kDefine)) {
            out += prefix + std::string(l.substr(kDefine.size())) + "\n";
        } else {
            out += std::string(l) + "\n";
        }
        at = end == std::string::npos ? c.size() : end + 1;
    }
    return out;
}

std::string PlanAsJson(const NetworkRequest& request, const NetworkPlan& plan) {
    nlohmann::ordered_json top;
    top["network_tolerance"] = plan.ToleranceFraction;
    top["limited_by"] = {{"receiver", request.Nodes[plan.Receiver].Name},
                         {"transmitter", request.Nodes[plan.Transmitter].Name}};
    top["clock_margin"] = plan.MarginFraction;
    top["margin_left_by"] = {{"receiver", request.Nodes[plan.MarginReceiver].Name},
                             {"transmitter", request.Nodes[plan.MarginTransmitter].Name}};
    top["sample_point_spread"] = plan.SamplePointSpread;
    top["longest_bus_m"] = plan.LongestBusM;
    nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const PlannedNode& p = plan.Nodes[n];
        BusRequest bus = request.Bus;
        bus.LoopDelayNs = (p.RoundTripNs - 2.0 * LineDelayNsPerM * bus.LengthM) / 2.0;
        const auto row = nlohmann::ordered_json::parse(ResultsAsJson(p.Request, bus, {p.Result}))[0];
        nlohmann::ordered_json o;
        o["name"] = request.Nodes[n].Name;
        o["oscillator_mhz"] = p.Request.OscillatorHz / OscillatorScale;
        o["clock_tolerance"] = request.Nodes[n].ClockTolerance;
        o["fixed"] = p.Fixed;
        for (const auto& [key, value] : row.items()) {
            if (key == "recommended") continue;
            o[key] = value;
        }
        o["row"] = p.Row ? nlohmann::ordered_json(*p.Row) : nullptr;
        o["oscillator_tolerance"] = p.ToleranceFraction;
        o["round_trip_ns"] = p.RoundTripNs;
        o["longest_bus_m"] = p.LongestBusM;
        nodes.push_back(std::move(o));
    }
    top["nodes"] = std::move(nodes);
    return top.dump(2) + "\n";
}

}  // namespace

std::string NoPlanAsJson() {
    nlohmann::ordered_json top;
    top["network_tolerance"] = nullptr;
    top["limited_by"] = nullptr;
    top["clock_margin"] = nullptr;
    top["margin_left_by"] = nullptr;
    top["sample_point_spread"] = nullptr;
    top["longest_bus_m"] = nullptr;
    top["nodes"] = nlohmann::ordered_json::array();
    return top.dump(2) + "\n";
}

std::optional<std::string> PlanAs(Format format, const NetworkRequest& request,
                                  const NetworkPlan& plan, Language language,
                                  std::string_view interfaceName,
                                  std::optional<std::size_t> onlyNode) {
    const auto each = [&](auto&& one) {
        std::string out;
        for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
            if (onlyNode && *onlyNode != n) continue;
            out += one(n);
        }
        return out;
    };
    switch (format) {
    case Format::Table: {
        std::string out = AlignedTable(PlanHeaders(language), PlanRows(request, plan, language));
        for (const std::string& l : PlanSummaryLines(request, plan, language)) out += l + "\n";
        return out;
    }
    case Format::Json: return PlanAsJson(request, plan);
    case Format::C:
        return each([&](std::size_t n) { return NodeAsC(request, plan, n, language); });
    case Format::Bytes:
        return each([&](std::size_t n) {
            return request.Nodes[n].Name + ": " + SettingAsBytes(plan.Nodes[n].Result) + "\n";
        });
    case Format::IpLink:
        return each([&](std::size_t n) {
            const PlannedNode& p = plan.Nodes[n];
            return "# " +
                   Say(Msg::NetworkNodeComment, language,
                       {request.Nodes[n].Name, Mhz(p.Request.OscillatorHz)}) +
                   "\n" + SettingAsIpLink(p.Request, p.Result, language, interfaceName);
        });
    case Format::Tsv:
    case Format::Csv:
    case Format::Svg:
    case Format::Networkd:
    case Format::Interfaces:
    case Format::Overlay: break;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Why no plan exists.

namespace {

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

std::string BytesText(const NetworkNode& n) {
    return n.FixedBytes ? FormatHexByte(n.FixedBytes->cnf1) + " " + FormatHexByte(n.FixedBytes->cnf2) +
                              " " + FormatHexByte(n.FixedBytes->cnf3)
                        : std::string();
}

std::string NoBusCoverLine(const NetworkRequest& request, const NodeBlocker& blocker,
                           const NetworkNode& node, Language language) {
    const Loops loops = LoopsOf(request, blocker.Node);
    const double roundTrip = RoundTripNs(request.Bus.LengthM, loops.own, loops.other);
    const std::string longest =
        blocker.Best >= 0.0 ? Say(Msg::NetworkLongestOfNode, language, {FormatBusLength(blocker.Best)})
                            : std::string(Pattern(Msg::NetworkNoBusAtAll, language));
    if (node.FixedBytes) {
        // A fixed node has one setting, not a choice of them.
        const DecodedSetting d =
            Decode(*node.FixedBytes, node.OscillatorHz, request.Timing.TargetRate, request.Bus);
        return Say(Msg::NetworkFixedNoBusCover, language,
                   {node.Name, BytesText(node), FormatTrimmed(PropagationNs(d.Request, d.Result), 2),
                    FormatTrimmed(roundTrip, 2), FormatTrimmed(request.Bus.LengthM, 6),
                    FormatTrimmed(loops.own, 6), FormatTrimmed(loops.other, 6), longest,
                    LineDelayText()});
    }
    return Say(Msg::NetworkNoBusCover, language,
               {node.Name, FormatTrimmed(roundTrip, 2), FormatTrimmed(request.Bus.LengthM, 6),
                FormatTrimmed(loops.own, 6), FormatTrimmed(loops.other, 6), longest,
                LineDelayText()});
}

// A fraction as a percent, rounded up to 0.0001 %: a shortfall is never
// shown smaller than it is, nor as 0.
std::string PercentUp(double fraction) {
    return FormatFixed(std::ceil(fraction * 1e6) / 1e4, 4);
}

std::string Ppm(double fraction) { return FormatTrimmed(fraction * 1e6, 2); }

// What one node that blocks on its own does wrong.
std::string BlockerLine(const NetworkRequest& request, const NodeBlocker& blocker, Language language) {
    const NetworkNode& node = request.Nodes[blocker.Node];
    const double target = request.Timing.TargetRate;
    switch (blocker.Block) {
    case NetworkBlock::NoRate: {
        TimingRequest r = request.Timing;
        r.OscillatorHz = node.OscillatorHz;
        return Say(Msg::NetworkNoRate, language,
                   {node.Name, Mhz(node.OscillatorHz),
                    ExplainNoResults(r, FormatTrimmed(target / RateScale, 6), Mhz(node.OscillatorHz),
                                     language)});
    }
    case NetworkBlock::FixedBreaksRule: {
        const DecodedSetting d = Decode(*node.FixedBytes, node.OscillatorHz, target, request.Bus);
        std::string rules;
        const std::vector<BrokenRule>& broken = blocker.Rules.empty() ? std::vector<BrokenRule>{blocker.Rule}
                                                                      : blocker.Rules;
        for (const BrokenRule rule : broken) {
            if (!rules.empty()) rules += Pattern(Msg::NetworkListSeparator, language);
            rules += BrokenRuleText(d, rule, language);
        }
        return Say(broken.size() > 1 ? Msg::NetworkFixedBreaksMany : Msg::NetworkFixedBreaks, language,
                   {node.Name, BytesText(node), rules});
    }
    case NetworkBlock::FixedRateOutside: {
        const DecodedSetting d = Decode(*node.FixedBytes, node.OscillatorHz, target, request.Bus);
        const Msg box = request.Timing.Tolerance > 0.0f ? Msg::NetworkRateBoxTolerance
                                                        : Msg::NetworkRateBoxExact;
        return Say(Msg::NetworkFixedRate, language,
                   {node.Name, BytesText(node), Kbps(d.Result.ActualRate, language),
                    FormatSignedPercent(d.Result.RateError), Say(box, language, {Kbps(target, language), TolerancePercentText()})});
    }
    case NetworkBlock::NoBusCover: return NoBusCoverLine(request, blocker, node, language);
    case NetworkBlock::NegativeTolerance: break;
    }
    return {};
}

// What blocks the plan: every node that blocks on its own, or the pair of
// nodes whose clocks the least unsound choice cannot hold.
std::vector<std::string> WhyNoPlan(const NetworkRequest& request, const NetworkFailure& failure,
                                   Language language) {
    std::vector<std::string> lines;
    if (failure.Block != NetworkBlock::NegativeTolerance) {
        std::vector<NodeBlocker> blockers = failure.Blockers;
        if (blockers.empty()) {
            blockers.push_back(NodeBlocker{.Block = failure.Block, .Node = failure.Node, .Rule = failure.Rule,
                                           .Rules = {}, .Best = failure.Best});
        }
        for (const NodeBlocker& b : blockers) {
            if (b.Node < request.Nodes.size()) lines.push_back(BlockerLine(request, b, language));
        }
        return lines;
    }
    const NetworkNode& receiver = request.Nodes[failure.Node];
    const NetworkNode& transmitter = request.Nodes[failure.Other];
    const double needed = std::fabs(failure.OtherError - failure.NodeError) + transmitter.ClockTolerance +
                          receiver.ClockTolerance;
    lines.push_back(Say(Msg::NetworkUnsound, language,
                        {receiver.Name, failure.Other == failure.Node ? std::string(Pattern(Msg::NetworkLikeIt, language))
                                                                      : transmitter.Name,
                         FormatSignedPercent(failure.NodeError), FormatSignedPercent(failure.OtherError),
                         Ppm(receiver.ClockTolerance), Ppm(transmitter.ClockTolerance),
                         FormatFixed(needed * 100.0, 4), FormatFixed(2.0 * failure.NodeTolerance * 100.0, 4),
                         PercentUp(-failure.Best)}));
    return lines;
}

std::string NodeList(const NetworkRequest& request, const std::vector<std::size_t>& nodes,
                     Language language) {
    std::string out;
    for (const std::size_t n : nodes) {
        if (!out.empty()) out += Pattern(Msg::NetworkListSeparator, language);
        out += request.Nodes[n].Name;
    }
    return out;
}

// Each fixed node whose bytes, chosen anew, would allow a plan; when no one
// node's would, the fixed nodes that block together, then every fixed node.
void AddHelpNewBytes(std::vector<std::string>& lines, const NetworkRequest& request,
                     const NetworkFailure& failure, Language language) {
    bool helped = false;
    std::vector<std::size_t> fixed;
    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        if (!request.Nodes[n].FixedBytes) continue;
        fixed.push_back(n);
        NetworkRequest freed = request;
        freed.Nodes[n].FixedBytes.reset();
        if (const auto plan = PlanNetwork(freed)) {
            helped = true;
            lines.push_back(Say(Msg::NetworkHelpNewBytes, language,
                                {request.Nodes[n].Name, MarginPercent(plan->MarginFraction)}));
        }
    }
    if (helped || fixed.size() < 2) return;
    std::vector<std::size_t> blocking;
    for (const NodeBlocker& b : failure.Blockers) {
        if (request.Nodes[b.Node].FixedBytes) blocking.push_back(b.Node);
    }
    for (const std::vector<std::size_t>* group : {&blocking, &fixed}) {
        if (group->size() < 2) continue;
        NetworkRequest freed = request;
        for (const std::size_t n : *group) freed.Nodes[n].FixedBytes.reset();
        if (const auto plan = PlanNetwork(freed)) {
            lines.push_back(Say(Msg::NetworkHelpNewBytesMany, language,
                                {NodeList(request, *group, language), MarginPercent(plan->MarginFraction)}));
            return;
        }
    }
}

// Better clocks, when the clocks are what fails: the tolerance every node's
// clock would need. With one df on every node the room left is the room of
// perfect clocks less 2 x df, so the best choice for perfect clocks gives it.
std::optional<std::string> HelpClocks(const NetworkRequest& request, Language language) {
    NetworkRequest perfect = request;
    for (NetworkNode& n : perfect.Nodes) n.ClockTolerance = 0.0;
    const Settings s = SettingsOf(perfect);
    if (!s.blockers.empty()) return std::nullopt;
    const std::vector<const Candidate*> choice = LeastUnsound(s);
    if (choice.empty()) return std::nullopt;
    const double room = MarginOf(choice).value;
    // Whole ppm, rounded down so that the figure given is enough.
    const double ppm = std::floor(room / 2.0 * 1e6);
    if (!(ppm >= 1.0)) return std::nullopt;
    return Say(Msg::NetworkHelpClocks, language, {FormatTrimmed(ppm, 0)});
}

// The -1%~1% tolerance, when it is not ticked and would allow a plan.
std::optional<std::string> HelpTolerance(const NetworkRequest& request, Language language) {
    if (request.Timing.Tolerance > 0.0f) return std::nullopt;
    NetworkRequest widened = request;
    const auto timing = MakeTimingRequest("1", "1", "1", request.Timing.ThreeSamples, true);
    if (!timing) return std::nullopt;
    widened.Timing.Tolerance = timing->Tolerance;
    widened.Timing.LowFactor = timing->LowFactor;
    widened.Timing.HighFactor = timing->HighFactor;
    const auto plan = PlanNetwork(widened);
    if (!plan) return std::nullopt;
    return Say(Msg::NetworkHelpTolerance, language, {MarginPercent(plan->MarginFraction)});
}

// The highest listed rate below the target that allows a plan, or that none does.
std::string HelpRate(const NetworkRequest& request, Language language) {
    const double target = request.Timing.TargetRate;
    for (auto it = RateChoices.rbegin(); it != RateChoices.rend(); ++it) {
        NetworkRequest lower = request;
        lower.Timing.TargetRate = ReadNumber(*it) * RateScale;
        if (!(lower.Timing.TargetRate < target)) continue;
        if (const auto plan = PlanNetwork(lower)) {
            return Say(Msg::NetworkHelpRate, language,
                       {Kbps(lower.Timing.TargetRate, language), MarginPercent(plan->MarginFraction)});
        }
    }
    return Say(Msg::NetworkHelpNoRate, language, {Kbps(target, language)});
}

}  // namespace

std::vector<std::string> ExplainNoPlanLines(const NetworkRequest& request,
                                            const NetworkFailure& failure, Language language) {
    std::vector<std::string> lines;
    if (request.Nodes.empty()) return lines;
    lines = WhyNoPlan(request, failure, language);

    // What would help: new bytes for a fixed node, better clocks, the
    // -1%~1% tolerance, a lower listed rate, a shorter bus.
    AddHelpNewBytes(lines, request, failure, language);
    if (failure.Block == NetworkBlock::NegativeTolerance) {
        if (auto clocks = HelpClocks(request, language)) lines.push_back(std::move(*clocks));
    }
    if (auto tolerance = HelpTolerance(request, language)) lines.push_back(std::move(*tolerance));
    lines.push_back(HelpRate(request, language));
    const bool busBlocks = std::any_of(failure.Blockers.begin(), failure.Blockers.end(), [](const NodeBlocker& b) {
        return b.Block == NetworkBlock::NoBusCover;
    });
    if ((busBlocks || failure.Block == NetworkBlock::NoBusCover) && request.Bus.LengthM > 0.0) {
        if (const auto longest = LongestPlannableBus(request)) {
            lines.push_back(Say(Msg::NetworkHelpBus, language, {FormatBusLength(*longest)}));
        }
    }
    return lines;
}

}  // namespace calc
