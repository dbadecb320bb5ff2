#include "network.h"

#include "choices.h"
#include "explain.h"
#include "export.h"
#include "messages.h"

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
bool SpreadLess(std::pair<long long, long long> x, std::pair<long long, long long> y) {
    return x.first * y.second < y.first * x.second;
}

// Each sample point rank's distance from the network's point, as a rank too
// (equal distances equal), compared exactly: against the usual point p / q,
// |before x q - p x nbt| / (nbt x q); against a percent P,
// |100 x before - P x nbt| / (100 x nbt) in long double, whose products of a
// double and a number below 2^12 are exact.
std::vector<int> DistanceRanks(double targetRate, const std::optional<double>& percent) {
    const auto& values = Ranks().value;
    struct D {
        long double num;
        long double den;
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
            const long long diff = before * q - p * nbt;
            d.push_back({static_cast<long double>(diff < 0 ? -diff : diff),
                         static_cast<long double>(nbt * q)});
        }
    }
    std::vector<int> order(values.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    const auto less = [&](int a, int b) {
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
    int error = 0;     // index of RateError among all nodes' distinct errors
};

struct NodeSettings {
    std::vector<Candidate> candidates;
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
    std::optional<NetworkFailure> failure;
};

Settings SettingsOf(const NetworkRequest& request) {
    Settings out;
    const std::vector<int> distance =
        DistanceRanks(request.Timing.TargetRate, request.Bus.NetworkSamplePointPercent);
    const auto& ranks = Ranks();
    const auto finish = [&](Candidate& c, const Loops& loops) {
        Cover(c, loops);
        c.sample = ranks.rank[static_cast<std::size_t>(chip::SyncSeg + c.result.PropSeg +
                                                       c.result.PhaseSeg1)]
                             [static_cast<std::size_t>(c.result.Nbt)];
        c.distance = distance[static_cast<std::size_t>(c.sample)];
        c.tolerance = ToleranceOf(c.request, c.result);
    };

    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        const NetworkNode& node = request.Nodes[n];
        const Loops loops = LoopsOf(request, n);
        NodeSettings settings{
            .candidates = {},
            .loopNs = loops.own,
            .otherLoopNs = loops.other,
            .roundTripNs = RoundTripNs(request.Bus.LengthM, loops.own, loops.other),
        };
        // The first node that blocks is the one reported.
        NetworkFailure ignored{};
        const auto fail = [&](NetworkBlock block) {
            if (out.failure) return &ignored;
            out.failure = NetworkFailure{.Block = block, .Node = n};
            return &*out.failure;
        };
        if (node.FixedBytes) {
            const DecodedSetting d =
                Decode(*node.FixedBytes, node.OscillatorHz, request.Timing.TargetRate, request.Bus);
            Candidate c{.request = d.Request, .result = d.Result, .row = std::nullopt,
                        .tolerance = 0, .propagationNs = 0, .longestBusM = 0, .sample = 0,
                        .distance = 0, .order = 0};
            finish(c, loops);
            if (!d.Broken.empty()) {
                fail(NetworkBlock::FixedBreaksRule)->Rule = d.Broken.front();
            } else if (!WithinRateBox(request.Timing, d.Result.ActualRate)) {
                fail(NetworkBlock::FixedRateOutside);
            } else if (!Covers(c, request.Bus.LengthM)) {
                fail(NetworkBlock::NoBusCover)->Best = c.longestBusM >= 0.0 ? c.longestBusM : -1.0;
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
                    finish(c, loops);
                    longest = std::max(longest, c.longestBusM);
                    if (Covers(c, request.Bus.LengthM)) settings.candidates.push_back(std::move(c));
                }
            }
            if (!anyRow) {
                fail(NetworkBlock::NoRate);
            } else if (settings.candidates.empty()) {
                fail(NetworkBlock::NoBusCover)->Best = longest;
            }
            KeepUndominated(settings.candidates);
        }
        out.nodes.push_back(std::move(settings));
    }
    return out;
}

// ---------------------------------------------------------------------------
// The search. A plan's tolerance depends on each node's (e, tol) alone: with
// lo and hi the smallest and largest error chosen, node b's worst transmitter
// is lo or hi, so T = min over b of tol_b - max(e_b - lo, hi - e_b) / 2
// (rounding is monotonic, so this is the same double as the pairwise
// minimum). For any window [lo, hi] of errors, choices within it are at
// least as good as that formula says; the windows are few (the distinct
// errors), so T's maximum, and then every later key, is found exactly by
// trying each window, each node choosing on its own within it.

double Slack(const Candidate& c, double lo, double hi) {
    return c.tolerance - std::max(c.result.RateError - lo, hi - c.result.RateError) / 2.0;
}

struct Window {
    int lo;
    int hi;
    std::vector<std::vector<const Candidate*>> allowed;  // per node
};

struct Choice {
    std::vector<const Candidate*> nodes;
};

// T of a choice as defined (the pairwise minimum), and its pair.
struct Limit {
    double tolerance;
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
            if (v < best.tolerance) best = {v, b, a};
        }
    }
    return best;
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

struct SearchResult {
    std::optional<std::vector<const Candidate*>> best;
    double tolerance = -std::numeric_limits<double>::infinity();
};

// The distinct rate errors of all nodes' settings, sorted, with each
// setting's index among them, and per node and error the largest tolerance.
struct Errors {
    std::vector<double> values;
    std::vector<std::vector<double>> most;  // [node][error]

    // T's best over the window [values[i], values[j]]: each node's best
    // slack in it, the least of the nodes'.
    double WindowValue(std::size_t i, std::size_t j) const {
        double t = std::numeric_limits<double>::infinity();
        for (std::size_t n = 0; n < most.size(); ++n) {
            double v = -std::numeric_limits<double>::infinity();
            for (std::size_t k = i; k <= j; ++k) {
                if (most[n][k] == -std::numeric_limits<double>::infinity()) continue;
                v = std::max(v, most[n][k] - std::max(values[k] - values[i], values[j] - values[k]) / 2.0);
            }
            t = std::min(t, v);
        }
        return t;
    }
};

Errors IndexErrors(std::vector<NodeSettings>& nodes) {
    Errors out;
    std::vector<double>& errors = out.values;
    for (const NodeSettings& n : nodes) {
        for (const Candidate& c : n.candidates) errors.push_back(c.result.RateError);
    }
    std::sort(errors.begin(), errors.end());
    errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
    for (NodeSettings& n : nodes) {
        for (Candidate& c : n.candidates) {
            c.error = static_cast<int>(std::lower_bound(errors.begin(), errors.end(),
                                                        c.result.RateError) -
                                       errors.begin());
        }
    }
    const std::size_t e = errors.size();
    out.most.assign(nodes.size(), std::vector<double>(e, -std::numeric_limits<double>::infinity()));
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        for (const Candidate& c : nodes[n].candidates) {
            auto& m = out.most[n][static_cast<std::size_t>(c.error)];
            m = std::max(m, c.tolerance);
        }
    }
    return out;
}

// Key 1: the largest T over the windows.
double BestWindowValue(const Errors& errors) {
    double best = -std::numeric_limits<double>::infinity();
    const std::size_t e = errors.values.size();
    for (std::size_t i = 0; i < e; ++i) {
        for (std::size_t j = i; j < e; ++j) best = std::max(best, errors.WindowValue(i, j));
    }
    return best;
}

// The windows whose T is the best, each with the settings that keep it.
std::vector<Window> BestWindows(const std::vector<NodeSettings>& nodes, const Errors& errors,
                                double best) {
    std::vector<Window> windows;
    const std::size_t e = errors.values.size();
    for (std::size_t i = 0; i < e; ++i) {
        for (std::size_t j = i; j < e; ++j) {
            if (errors.WindowValue(i, j) != best) continue;
            Window w{static_cast<int>(i), static_cast<int>(j), {}};
            for (const NodeSettings& n : nodes) {
                std::vector<const Candidate*> allowed;
                for (const Candidate& c : n.candidates) {
                    if (c.error < w.lo || c.error > w.hi) continue;
                    if (Slack(c, errors.values[i], errors.values[j]) >= best) allowed.push_back(&c);
                }
                w.allowed.push_back(std::move(allowed));
            }
            windows.push_back(std::move(w));
        }
    }
    return windows;
}

// A band of sample point ranks within a window.
struct Band {
    std::size_t window;
    int lo;
    int hi;
};

bool InBand(const Band& b, const Candidate* c) { return c->sample >= b.lo && c->sample <= b.hi; }

// Key 2: per window, the narrowest band of sample points holding one
// setting of every node; the bands of the narrowest spread of all.
std::vector<Band> NarrowestBands(const std::vector<Window>& windows, std::size_t nodeCount) {
    const int samples = static_cast<int>(Ranks().value.size());
    std::vector<Band> bands;
    std::optional<std::pair<long long, long long>> narrowest;
    for (std::size_t w = 0; w < windows.size(); ++w) {
        // next[n][s]: the lowest sample rank >= s node n has, or samples.
        std::vector<std::vector<int>> next(nodeCount, std::vector<int>(samples + 1, samples));
        std::vector<bool> present(static_cast<std::size_t>(samples), false);
        for (std::size_t n = 0; n < nodeCount; ++n) {
            auto& nx = next[n];
            for (const Candidate* c : windows[w].allowed[n]) {
                nx[static_cast<std::size_t>(c->sample)] = c->sample;
                present[static_cast<std::size_t>(c->sample)] = true;
            }
            for (int s = samples - 1; s >= 0; --s) {
                nx[static_cast<std::size_t>(s)] =
                    std::min(nx[static_cast<std::size_t>(s)], nx[static_cast<std::size_t>(s) + 1]);
            }
        }
        for (int lo = 0; lo < samples; ++lo) {
            if (!present[static_cast<std::size_t>(lo)]) continue;
            int hi = lo;
            for (std::size_t n = 0; n < nodeCount && hi < samples; ++n) {
                hi = std::max(hi, next[n][static_cast<std::size_t>(lo)]);
            }
            if (hi >= samples) break;
            const auto spread = Spread(lo, hi);
            if (!narrowest || SpreadLess(spread, *narrowest)) {
                narrowest = spread;
                bands.clear();
            }
            if (!SpreadLess(*narrowest, spread)) bands.push_back({w, lo, hi});
        }
    }
    return bands;
}

// Key 3: over the bands, the least distance of the farthest node from the
// network's sample point.
int NearestDistance(const std::vector<Band>& bands, const std::vector<Window>& windows,
                    std::size_t nodeCount) {
    int nearest = std::numeric_limits<int>::max();
    for (const Band& b : bands) {
        int worst = -1;
        for (std::size_t n = 0; n < nodeCount; ++n) {
            int d = std::numeric_limits<int>::max();
            for (const Candidate* c : windows[b.window].allowed[n]) {
                if (InBand(b, c)) d = std::min(d, c->distance);
            }
            worst = std::max(worst, d);
        }
        nearest = std::min(nearest, worst);
    }
    return nearest;
}

// Key 4: over the bands, the longest of the shortest of the nodes' longest
// buses, among the settings at the nearest distance.
double LongestBus(const std::vector<Band>& bands, const std::vector<Window>& windows,
                  std::size_t nodeCount, int nearest) {
    double longest = -std::numeric_limits<double>::infinity();
    for (const Band& b : bands) {
        double shortest = std::numeric_limits<double>::infinity();
        for (std::size_t n = 0; n < nodeCount && shortest > longest; ++n) {
            double m = -std::numeric_limits<double>::infinity();
            for (const Candidate* c : windows[b.window].allowed[n]) {
                if (InBand(b, c) && c->distance <= nearest) m = std::max(m, c->longestBusM);
            }
            shortest = std::min(shortest, m);
        }
        longest = std::max(longest, shortest);
    }
    return longest;
}

// Key 5: within the bands, each node's first setting in search order that
// keeps keys 3 and 4; the earliest such choice of all bands.
std::optional<std::vector<const Candidate*>> FirstChoice(const std::vector<Band>& bands,
                                                         const std::vector<Window>& windows,
                                                         std::size_t nodeCount, int nearest,
                                                         double longest) {
    std::optional<std::vector<const Candidate*>> best;
    for (const Band& b : bands) {
        std::vector<const Candidate*> pick(nodeCount, nullptr);
        bool complete = true;
        for (std::size_t n = 0; n < nodeCount && complete; ++n) {
            for (const Candidate* c : windows[b.window].allowed[n]) {
                if (!InBand(b, c) || c->distance > nearest || c->longestBusM < longest) continue;
                if (!pick[n] || c->order < pick[n]->order) pick[n] = c;
            }
            complete = pick[n] != nullptr;
        }
        if (!complete) continue;
        const auto earlier = [&] {
            for (std::size_t n = 0; n < nodeCount; ++n) {
                if (pick[n]->order != (*best)[n]->order) return pick[n]->order < (*best)[n]->order;
            }
            return false;
        };
        if (!best || earlier()) best = pick;
    }
    return best;
}

SearchResult Search(Settings& settings) {
    auto& nodes = settings.nodes;
    const Errors errors = IndexErrors(nodes);
    SearchResult out;
    out.tolerance = BestWindowValue(errors);
    if (errors.values.empty()) return out;
    const std::vector<Window> windows = BestWindows(nodes, errors, out.tolerance);
    const std::vector<Band> bands = NarrowestBands(windows, nodes.size());
    // Keys 3 to 5 within each band: the farthest node's distance, then the
    // shortest of the nodes' longest buses, then each node's first setting.
    const int nearest = NearestDistance(bands, windows, nodes.size());
    const double longest = LongestBus(bands, windows, nodes.size(), nearest);
    out.best = FirstChoice(bands, windows, nodes.size(), nearest, longest);
    return out;
}

std::string Mhz(double hz) { return FormatTrimmed(hz / OscillatorScale, 6); }
std::string Kbps(double bps, Language language) {
    return FormatTrimmed(bps / RateScale, 6) + std::string(Pattern(Msg::UnitKbps, language));
}
std::string TolerancePercent(double fraction) { return FormatFixed(fraction * 100.0, 4); }

}  // namespace

bool IsNodeName(std::string_view name) {
    if (name.empty() || name.size() > MaxNodeNameLength) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-'; });
}

std::string DefaultNodeName(std::size_t index) { return "node" + std::to_string(index + 1); }

namespace {

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\n") == std::string_view::npos; }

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

std::expected<std::optional<double>, NodeTextError> ReadNodeLoopDelay(std::string_view text) {
    if (IsBlank(text)) return std::optional<double>();
    // The loop delay box's rules, with the bus's other boxes at their defaults.
    const auto bus = MakeBusRequest("", text, "");
    if (!bus) return std::unexpected(NodeTextError{NodeTextProblem::BadLoopDelay});
    return std::optional<double>(bus->LoopDelayNs);
}

std::expected<NetworkNode, NodeTextError> MakeNode(std::string_view name,
                                                   std::string_view oscillatorText,
                                                   std::string_view bytesText, std::size_t index,
                                                   std::string_view loopDelayText) {
    NetworkNode node{.Name = DefaultNodeName(index), .OscillatorHz = 0.0, .FixedBytes = {},
                     .LoopDelayNs = {}};
    if (!IsBlank(name)) {
        if (!IsNodeName(name)) return std::unexpected(NodeTextError{NodeTextProblem::BadName});
        node.Name = std::string(name);
    }
    const auto oscillator = ReadOscillatorHz(oscillatorText);
    if (!oscillator || !(*oscillator > 0.0) || !BeginsWithNumber(oscillatorText)) {
        return std::unexpected(NodeTextError{NodeTextProblem::BadOscillator});
    }
    node.OscillatorHz = *oscillator;
    if (!IsBlank(bytesText)) {
        const auto bytes = ReadRegisterText(bytesText);
        if (!bytes) return std::unexpected(NodeTextError{NodeTextProblem::BadBytes, bytes.error()});
        node.FixedBytes = *bytes;
    }
    const auto loop = ReadNodeLoopDelay(loopDelayText);
    if (!loop) return std::unexpected(loop.error());
    node.LoopDelayNs = *loop;
    return node;
}

std::expected<NetworkNode, NodeTextError> ReadNode(std::string_view text, std::size_t index) {
    const auto [named, rest] = NamePart(text);
    // "=" with nothing before it is a name left out by mistake, not no name.
    if (!named.empty() && named.size() == 1) {
        return std::unexpected(NodeTextError{NodeTextProblem::BadName});
    }
    const std::string_view name = named.empty() ? named : named.substr(0, named.size() - 1);
    if (!name.empty() && IsBlank(name)) return std::unexpected(NodeTextError{NodeTextProblem::BadName});
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return MakeNode(name, rest, {}, index);
    // "16:" names bytes and gives none: that is refused, not read as free.
    const std::string_view bytes = rest.substr(colon + 1);
    if (IsBlank(bytes)) {
        return std::unexpected(NodeTextError{NodeTextProblem::BadBytes,
                                             RegisterTextError{.Problem = RegisterTextProblem::Empty}});
    }
    return MakeNode(name, rest.substr(0, colon), bytes, index);
}

std::string NodeTextErrorMessage(const NodeTextError& error, std::string_view text,
                                 Language language) {
    switch (error.Problem) {
    case NodeTextProblem::BadName: return Say(Msg::NodeBadName, language, {text});
    case NodeTextProblem::BadOscillator: return Say(Msg::NodeBadOscillator, language, {text});
    case NodeTextProblem::BadLoopDelay: return Say(Msg::NodeBadLoopDelay, language, {text});
    case NodeTextProblem::BadBytes:
        return Say(Msg::NodeBadBytes, language,
                   {text, RegisterTextErrorMessage(error.Bytes, BytesPart(text), language)});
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
    Settings settings = SettingsOf(request);
    if (settings.failure) return std::unexpected(*settings.failure);
    const SearchResult found = Search(settings);
    if (!found.best || found.tolerance < 0.0) {
        NetworkFailure f{.Block = NetworkBlock::NegativeTolerance, .Best = found.tolerance};
        // The pair that limits the best choice: each node's most tolerant
        // setting within the best window stands for it.
        std::vector<const Candidate*> choice;
        if (found.best) {
            choice = *found.best;
            const Limit limit = LimitOf(choice);
            f.Node = limit.receiver;
            f.Other = limit.transmitter;
            f.NodeError = choice[limit.receiver]->result.RateError;
            f.OtherError = choice[limit.transmitter]->result.RateError;
        }
        return std::unexpected(f);
    }
    const std::vector<const Candidate*>& chosen = *found.best;
    const Limit limit = LimitOf(chosen);
    NetworkPlan plan{
        .Nodes = {},
        .ToleranceFraction = limit.tolerance,
        .Receiver = limit.receiver,
        .Transmitter = limit.transmitter,
        .SamplePointSpread = 0.0,
        .LongestBusM = std::numeric_limits<double>::infinity(),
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
        rows.push_back({name, Mhz(p.Request.OscillatorHz), FormatHexByte(p.Result.Cnf1),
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

std::string Upper(std::string_view name) {
    std::string out;
    for (char c : name) {
        out.push_back(c == '-' ? '_' : (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
    }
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
    if (s.failure) return std::nullopt;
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

std::string NoBusCoverLine(const NetworkRequest& request, const NetworkFailure& failure,
                           const NetworkNode& node, Language language) {
    const Loops loops = LoopsOf(request, failure.Node);
    const double roundTrip = RoundTripNs(request.Bus.LengthM, loops.own, loops.other);
    return Say(Msg::NetworkNoBusCover, language,
               {node.Name, FormatTrimmed(roundTrip, 2), FormatTrimmed(request.Bus.LengthM, 6),
                FormatTrimmed(loops.own, 6), FormatTrimmed(loops.other, 6),
                failure.Best >= 0.0 ? Say(Msg::NetworkLongestOfNode, language, {FormatBusLength(failure.Best)})
                                    : std::string(Pattern(Msg::NetworkNoBusAtAll, language))});
}

// What blocks the plan: the first node that blocks it, or the pair of nodes
// that limits the best choice.
std::optional<std::string> WhyNoPlan(const NetworkRequest& request, const NetworkFailure& failure,
                                     Language language) {
    const NetworkNode& node = request.Nodes[std::min(failure.Node, request.Nodes.size() - 1)];
    const double target = request.Timing.TargetRate;
    switch (failure.Block) {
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
        return Say(Msg::NetworkFixedBreaks, language,
                   {node.Name, BytesText(node), BrokenRuleText(d, failure.Rule, language)});
    }
    case NetworkBlock::FixedRateOutside: {
        const DecodedSetting d = Decode(*node.FixedBytes, node.OscillatorHz, target, request.Bus);
        const Msg box = request.Timing.Tolerance > 0.0f ? Msg::NetworkRateBoxTolerance
                                                        : Msg::NetworkRateBoxExact;
        return Say(Msg::NetworkFixedRate, language,
                   {node.Name, BytesText(node), Kbps(d.Result.ActualRate, language),
                    FormatSignedPercent(d.Result.RateError), Say(box, language, {Kbps(target, language)})});
    }
    case NetworkBlock::NoBusCover: return NoBusCoverLine(request, failure, node, language);
    case NetworkBlock::NegativeTolerance:
        return Say(Msg::NetworkNegative, language,
                   {FormatSignedPercent(failure.Best), request.Nodes[failure.Node].Name,
                    request.Nodes[failure.Other].Name, FormatSignedPercent(failure.NodeError),
                    FormatSignedPercent(failure.OtherError)});
    }
    return std::nullopt;
}

// Each fixed node whose bytes, chosen anew, would allow a plan.
void AddHelpNewBytes(std::vector<std::string>& lines, const NetworkRequest& request,
                     Language language) {
    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        if (!request.Nodes[n].FixedBytes) continue;
        NetworkRequest freed = request;
        freed.Nodes[n].FixedBytes.reset();
        if (const auto plan = PlanNetwork(freed)) {
            lines.push_back(Say(Msg::NetworkHelpNewBytes, language,
                                {request.Nodes[n].Name, TolerancePercent(plan->ToleranceFraction)}));
        }
    }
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
    return Say(Msg::NetworkHelpTolerance, language, {TolerancePercent(plan->ToleranceFraction)});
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
                       {Kbps(lower.Timing.TargetRate, language), TolerancePercent(plan->ToleranceFraction)});
        }
    }
    return Say(Msg::NetworkHelpNoRate, language, {Kbps(target, language)});
}

}  // namespace

std::vector<std::string> ExplainNoPlanLines(const NetworkRequest& request,
                                            const NetworkFailure& failure, Language language) {
    std::vector<std::string> lines;
    if (request.Nodes.empty()) return lines;
    if (auto why = WhyNoPlan(request, failure, language)) lines.push_back(std::move(*why));

    // What would help: new bytes for a fixed node, the -1%~1% tolerance, a
    // lower listed rate, a shorter bus.
    AddHelpNewBytes(lines, request, language);
    if (auto tolerance = HelpTolerance(request, language)) lines.push_back(std::move(*tolerance));
    lines.push_back(HelpRate(request, language));
    if (failure.Block == NetworkBlock::NoBusCover && request.Bus.LengthM > 0.0) {
        if (const auto longest = LongestPlannableBus(request)) {
            lines.push_back(Say(Msg::NetworkHelpBus, language, {FormatBusLength(*longest)}));
        }
    }
    return lines;
}

}  // namespace calc
