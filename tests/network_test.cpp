// The network planner: its plan against every combination of the nodes'
// settings on small networks, the figures of plans worked out by hand, the
// reasons when no plan exists, and the node reader.
#include "network.h"
#include "networkrequest.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"

#include "bus.h"
#include "decode.h"
#include "explain.h"
#include "export.h"
#include "timing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using calc::Language;
using calc::NetworkRequest;

// ---------------------------------------------------------------------------
// The brute force: every setting of every node, every combination, keys
// compared as the planner promises, with exact ratios for the sample points.

struct Setting {
    calc::TimingRequest request;
    calc::TimingResult result;
    double tolerance;
    double longestBus;
    std::tuple<int, int, int, int, int> order;  // Brp, PropSeg, PS1, PS2, SJW
    long long before;
    long long nbt;
};

// Node n's loop delay and the largest of the others' (its own again alone).
std::pair<double, double> LoopsOf(const NetworkRequest& network, std::size_t n) {
    const auto loop = [&](std::size_t i) { return network.Nodes[i].LoopDelayNs.value_or(network.Bus.LoopDelayNs); };
    double other = network.Nodes.size() == 1 ? loop(n) : 0.0;
    for (std::size_t a = 0; a < network.Nodes.size(); ++a) {
        if (a != n) other = std::max(other, loop(a));
    }
    return {loop(n), other};
}

std::vector<Setting> SettingsOf(const NetworkRequest& network, std::size_t n) {
    const calc::NetworkNode& node = network.Nodes[n];
    const auto [own, other] = LoopsOf(network, n);
    std::vector<Setting> out;
    const auto add = [&](const calc::TimingRequest& r, const calc::TimingResult& row) {
        // The propagation segment against L, the node's own loop and the slowest other's.
        const double prop = 2e9 * (row.PropSeg * row.Brp) / r.OscillatorHz;
        const double longest = (prop - (own + other)) / 2.0 / calc::LineDelayNsPerM;
        if (!(longest >= 0.0 && longest >= network.Bus.LengthM) || r.Sjw > row.PhaseSeg1) return;
        out.push_back({r,
                       row,
                       calc::DescribeSetting(r, row).ToleranceFraction,
                       longest,
                       {row.Brp, row.PropSeg, row.PhaseSeg1, row.PhaseSeg2, r.Sjw},
                       1 + row.PropSeg + row.PhaseSeg1,
                       row.Nbt});
    };
    if (node.FixedBytes) {
        const calc::DecodedSetting d =
            calc::Decode(*node.FixedBytes, node.OscillatorHz, network.Timing.TargetRate, network.Bus);
        const double low = network.Timing.TargetRate * double(network.Timing.LowFactor);
        const double high = network.Timing.TargetRate * double(network.Timing.HighFactor);
        if (d.Broken.empty() && d.Result.ActualRate >= low && d.Result.ActualRate <= high) {
            add(d.Request, d.Result);
        }
        return out;
    }
    for (int sjw = 1; sjw <= 4; ++sjw) {
        calc::TimingRequest r = network.Timing;
        r.OscillatorHz = node.OscillatorHz;
        r.Sjw = sjw;
        for (const calc::TimingResult& row : calc::FindTimings(r)) add(r, row);
    }
    return out;
}

// The error as the column shows it, exact first, then by its text (equal
// texts equal; a longer text is a larger number).
struct ShownError {
    bool inexact = false;
    std::string text;
    bool operator<(const ShownError& o) const {
        if (inexact != o.inexact) return !inexact;
        if (text.size() != o.text.size()) return text.size() < o.text.size();
        return text < o.text;
    }
    bool operator==(const ShownError& o) const = default;
};

// A sample point's distance from the network's: above the usual point after
// every point at or below it (none above when a percent is given).
struct Distance {
    bool above = false;
    long long num = 0, den = 1;
    bool operator<(const Distance& o) const {
        if (above != o.above) return !above;
        return num * o.den < o.num * den;
    }
};

struct Keys {
    ShownError error;   // the farthest free node's
    Distance distance;  // the farthest node's
    double longestBus;
    double margin;
    std::vector<std::tuple<int, int, int, int, int>> order;
};

// a better than b
bool Better(const Keys& a, const Keys& b) {
    if (a.error < b.error || b.error < a.error) return a.error < b.error;
    if (a.distance < b.distance || b.distance < a.distance) return a.distance < b.distance;
    if (a.longestBus != b.longestBus) return a.longestBus > b.longestBus;
    if (a.margin != b.margin) return a.margin > b.margin;
    return a.order < b.order;
}

// Receiver b's room against transmitter a: 2 tol_b - (|e_a - e_b| + df_a +
// df_b), as (2 tol_b - df_b) - the larger of a's clock's two differences.
double Room(const Setting& b, double dfB, const Setting& a, double dfA) {
    const double e = b.result.RateError;
    const double ea = a.result.RateError;
    return (2.0 * b.tolerance - dfB) - std::max((ea + dfA) - e, e - (ea - dfA));
}

Keys KeysOf(const NetworkRequest& network, const std::vector<const Setting*>& pick,
            std::optional<std::pair<long long, long long>> usual) {
    Keys k{{}, {}, INFINITY, INFINITY, {}};
    const auto df = [&](std::size_t n) { return network.Nodes[n].ClockTolerance; };
    if (pick.size() == 1) k.margin = Room(*pick[0], df(0), *pick[0], df(0));
    for (std::size_t b = 0; b < pick.size(); ++b) {
        for (std::size_t a = 0; a < pick.size(); ++a) {
            if (a != b) k.margin = std::min(k.margin, Room(*pick[b], df(b), *pick[a], df(a)));
        }
    }
    for (std::size_t n = 0; n < pick.size(); ++n) {
        const Setting* s = pick[n];
        if (!network.Nodes[n].FixedBytes) {
            const ShownError e{s->result.RateError != 0.0,
                               calc::FormatFixed(std::fabs(s->result.RateError) * 100.0, 4)};
            if (k.error < e) k.error = e;
        }
        Distance d;
        if (usual) {
            const long long diff = s->before * usual->second - usual->first * s->nbt;
            d = {diff > 0, std::llabs(diff), s->nbt * usual->second};
        } else {
            // |100 x before - P x nbt| / (100 x nbt) for a whole percent P.
            const long long p = std::llround(*network.Bus.NetworkSamplePointPercent);
            d = {false, std::llabs(100 * s->before - p * s->nbt), 100 * s->nbt};
        }
        if (k.distance < d) k.distance = d;
        k.longestBus = std::min(k.longestBus, s->longestBus);
        k.order.push_back(s->order);
    }
    return k;
}

// The best sound combination, or none when no node can take part or no
// combination is sound.
std::optional<std::vector<const Setting*>> BruteForce(const NetworkRequest& network,
                                                      const std::vector<std::vector<Setting>>& all) {
    // The usual point of the rate as a ratio (7/8, 4/5, 3/4), when no percent is given.
    std::optional<std::pair<long long, long long>> usual;
    if (!network.Bus.NetworkSamplePointPercent) {
        const double point = calc::RecommendedSamplePoint(network.Timing.TargetRate);
        usual = std::pair<long long, long long>{std::llround(point * 40), 40};
    }
    for (const auto& s : all) {
        if (s.empty()) return std::nullopt;
    }
    std::vector<std::size_t> at(all.size(), 0);
    std::optional<Keys> best;
    std::vector<const Setting*> bestPick;
    while (true) {
        std::vector<const Setting*> pick;
        for (std::size_t n = 0; n < all.size(); ++n) pick.push_back(&all[n][at[n]]);
        Keys k = KeysOf(network, pick, usual);
        if (k.margin >= 0.0 && (!best || Better(k, *best))) {
            best = std::move(k);
            bestPick = pick;
        }
        std::size_t n = 0;
        while (n < all.size() && ++at[n] == all[n].size()) at[n++] = 0;
        if (n == all.size()) break;
    }
    if (!best) return std::nullopt;
    return bestPick;
}

struct BruteCase {
    const char* rate;
    bool tolerance;
    const char* length;
    const char* samplePoint;
    std::vector<const char*> nodes;
    std::vector<const char*> loops = {};   // each node's own loop delay, "" for the bus's
    std::vector<const char*> clocks = {};  // each node's clock tolerance, "" for the default
};

class AgainstBruteForce : public ::testing::TestWithParam<BruteCase> {};

TEST_P(AgainstBruteForce, SamePlan) {
    const BruteCase& c = GetParam();
    NetworkRequest network = Network(c.rate, c.tolerance, c.length, c.samplePoint, c.nodes);
    for (std::size_t n = 0; n < c.loops.size(); ++n) {
        network.Nodes[n].LoopDelayNs = *calc::ReadNodeLoopDelay(c.loops[n]);
    }
    for (std::size_t n = 0; n < c.clocks.size(); ++n) {
        network.Nodes[n].ClockTolerance = calc::ReadClockTolerance(c.clocks[n])->value_or(calc::DefaultClockTolerance);
    }
    std::vector<std::vector<Setting>> all;
    for (std::size_t n = 0; n < network.Nodes.size(); ++n) all.push_back(SettingsOf(network, n));
    const auto expected = BruteForce(network, all);
    const auto plan = calc::PlanNetwork(network);
    ASSERT_EQ(plan.has_value(), expected.has_value());
    if (!plan) return;
    ASSERT_EQ(plan->Nodes.size(), expected->size());
    for (std::size_t n = 0; n < expected->size(); ++n) {
        SCOPED_TRACE(network.Nodes[n].Name);
        const calc::PlannedNode& got = plan->Nodes[n];
        const Setting& want = *(*expected)[n];
        EXPECT_EQ(std::make_tuple(got.Result.Brp, got.Result.PropSeg, got.Result.PhaseSeg1, got.Result.PhaseSeg2,
                                  got.Request.Sjw),
                  want.order);
        EXPECT_EQ(got.Result.Cnf1, want.result.Cnf1);
        EXPECT_EQ(got.Result.Cnf2, want.result.Cnf2);
        EXPECT_EQ(got.Result.Cnf3, want.result.Cnf3);
        EXPECT_EQ(got.ToleranceFraction, want.tolerance);
        EXPECT_EQ(got.LongestBusM, want.longestBus);
    }
    const Keys k = KeysOf(network, *expected, std::pair<long long, long long>{1, 1});
    EXPECT_EQ(plan->MarginFraction, k.margin);
    EXPECT_GE(plan->MarginFraction, 0.0);
    EXPECT_EQ(plan->LongestBusM, k.longestBus);
}

INSTANTIATE_TEST_SUITE_P(
    SmallNetworks, AgainstBruteForce,
    ::testing::Values(
        // Two nodes: different crystals, the tolerance box, fixed bytes.
        BruteCase{"125", true, "0", "", {"16", "uart=11.0592"}},
        BruteCase{"250", false, "40", "", {"old=16:01 B5 01", "8"}},
        BruteCase{"250", true, "40", "80", {"old=16:01 B5 01", "uart=11.0592"}},
        BruteCase{"500", true, "10", "", {"16", "11.0592"}}, BruteCase{"100", true, "100", "75", {"20", "12"}},
        BruteCase{"83.333", true, "0", "", {"16", "20"}},
        // Three nodes.
        BruteCase{"500", true, "0", "", {"16", "11.0592", "20"}}, BruteCase{"1000", true, "0", "", {"16", "20", "24"}},
        BruteCase{"500", false, "20", "87", {"16", "8", "old=16:00 9A 03"}},
        BruteCase{"800", true, "5", "", {"16", "20", "18.432"}},
        // Nodes with loop delays of their own.
        BruteCase{"500", true, "20", "", {"16", "20", "8"}, {"250", "", "90"}},
        BruteCase{"1000", false, "0", "", {"16", "24"}, {"", "300"}},
        // One node alone: its own most tolerant setting.
        BruteCase{"125", false, "0", "", {"16"}},
        // Crystals of different tolerances, and ceramic resonators: the
        // clocks decide which sample points and rate errors stay sound.
        BruteCase{"125", true, "0", "", {"16", "8"}, {}, {"0.5%", "30"}},
        BruteCase{"250", true, "20", "", {"16", "uart=11.0592", "20"}, {}, {"0.3%", "100ppm", "0.5%"}},
        BruteCase{"500", true, "0", "", {"16", "11.0592"}, {}, {"50", "0.4%"}},
        BruteCase{"20", true, "0", "", {"16", "16"}, {}, {"1%", "20"}},
        BruteCase{"1000", true, "0", "", {"16", "20", "24"}, {}, {"0.2%", "0", "0.25%"}},
        BruteCase{"125", true, "0", "", {"16", "old=16:03 BC 01", "10"}, {}, {"0.5%", "0.5%", "200"}},
        BruteCase{"100", true, "30", "80", {"20", "12", "8"}, {}, {"1000", "0.6%", ""}},
        BruteCase{"500", true, "0", "", {"16", "20"}, {}, {"1.2%", "1.2%"}},  // too poor: no plan
        BruteCase{"125", false, "0", "", {"16"}, {}, {"0.5%"}}));

// ---------------------------------------------------------------------------
// Plans worked out by hand.

TEST(Network, OldNodeAndTwoNewBoards) {
    // 250 kbps, 40 m: "old" keeps 01 B5 01 (Brp 2 at 16 MHz: TQ 250 ns,
    // 16:6:7:2, SJW 1): e = 0, tol = min(1/320, 2/(2 x 206)) = 1/320.
    // 8 MHz and 20 MHz both make 250 kbps exactly, so T is old's 0.3125 %;
    // the 8 MHz board takes old's split (87.5 %, no spread), the 20 MHz one
    // has no 87.5 % (Brp x Nbt = 40: 20 TQ gives 85 % or 90 %) and needs
    // SJW 2 for a tolerance of at least 0.3125 % at 20:8:8:3 (SJW 1 gives
    // 1/400). Longest bus: old's (1500 ns / 2 - 150 ns) / 5 ns/m = 120 m.
    const NetworkRequest network = Network("250", false, "40", "", {"old=16:01 B5 01", "new8=8", "new20=20"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->ToleranceFraction, 1.0 / 320.0);
    EXPECT_EQ(plan->Receiver, 0u);
    EXPECT_EQ(plan->Transmitter, 1u);
    EXPECT_EQ(plan->LongestBusM, 120.0);
    EXPECT_DOUBLE_EQ(plan->SamplePointSpread, 0.025);
    EXPECT_TRUE(plan->Nodes[0].Fixed);
    EXPECT_EQ(calc::SettingAsBytes(plan->Nodes[1].Result), "0x00, 0xB5, 0x01");
    EXPECT_EQ(calc::SettingAsBytes(plan->Nodes[2].Result), "0x41, 0xBF, 0x02");
    EXPECT_EQ(plan->Nodes[2].Request.Sjw, 2);
    EXPECT_EQ(plan->Nodes[1].Row, 26u);
    EXPECT_EQ(calc::PlanSummaryLines(network, *plan, Language::English),
              (std::vector<std::string>{// 2 x 0.3125 % - (0 + 100 ppm + 100 ppm)
                                        "Clock margin 0.6050 % (receiver old, transmitter new8)",
                                        "Network tolerance ±0.3125 % (receiver old, transmitter new8)",
                                        "Sample point spread 2.50 % (85.00 % ~ 87.50 %)", "Longest bus 120 m"}));
}

TEST(Network, UartCrystalTakesTheUsualPointItCanReach) {
    // 125 kbps within 1 %: 16 MHz makes it exactly only (Brp x Nbt = 64);
    // 11.0592 MHz only at Brp x Nbt = 44, 125672.7 bit/s (e = +0.5382 %).
    // The usual point is 87.5 %: 16 MHz has it (16:8:5:2 at Brp 4, the
    // longest bus of that point, 8 x 500 ns: (4000 - 300) / 10 = 370 m);
    // the UART crystal's nearest at or below is 9/11 = 81.82 % (22 TQ can
    // hold no more than 17 TQ before the sample point), so 16 MHz may sample
    // anywhere from 81.82 % to 87.5 %: only 14/16 is there. The margin, with
    // SJW 1 (PS2 2 must exceed it): 2 x 1/320 - (0.5382 % + 100 ppm +
    // 100 ppm) = 0.0668 % at the 16 MHz receiver; the UART node's first
    // setting in search order that covers 370 m is 11:6:2:2 (404 m).
    const NetworkRequest network = Network("125", true, "0", "", {"16", "uart=11.0592"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    const double e = 11059200.0 / 88.0 / 125000.0 - 1.0;
    EXPECT_NEAR(plan->Nodes[1].Result.RateError, e, 1e-15);
    EXPECT_EQ(calc::SettingAsBytes(plan->Nodes[0].Result), "0x03, 0xA7, 0x01");
    EXPECT_EQ(calc::CellText(calc::FormatResultRow(1, plan->Nodes[1].Result), calc::Column::Segments), "11:6:2:2");
    EXPECT_EQ(plan->LongestBusM, 370.0);
    EXPECT_NEAR(plan->MarginFraction, 2.0 / 320.0 - e - 2e-4, 1e-15);
    EXPECT_EQ(plan->MarginReceiver, 0u);
    EXPECT_EQ(plan->MarginTransmitter, 1u);
    EXPECT_EQ(calc::PlanSummaryLines(network, *plan, Language::English).front(),
              "Clock margin 0.0668 % (receiver node1, transmitter uart)");
}

TEST(Network, TwentyKbpsIsExactAtTheUsualPoint) {
    // 20 kbps within 1 % at 16 MHz, both nodes alike: exact at Brp 25 x 16
    // TQ (16e6 / (2 x 25 x 16) = 20000), 87.5 % with the longest
    // propagation segment, 16:8:5:2 (8 x 3125 ns: (25000 - 300) / 10 =
    // 2470 m), SJW 1; tol = min(2 / 412, 1 / 320) = 0.3125 %, margin
    // 0.625 % - 200 ppm = 0.6050 %. Neither 13:1:5:6 at -0.7444 % (the most
    // tolerant) nor any other inexact rate is taken.
    const NetworkRequest network = Network("20", true, "0", "", {"a=16", "b=16"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    for (const calc::PlannedNode& n : plan->Nodes) {
        EXPECT_EQ(n.Result.RateError, 0.0);
        EXPECT_EQ(calc::SettingAsBytes(n.Result), "0x18, 0xA7, 0x01");
        EXPECT_EQ(n.Result.SamplePoint, 0.875);
        EXPECT_EQ(n.LongestBusM, 2470.0);
    }
    EXPECT_EQ(calc::PlanSummaryLines(network, *plan, Language::English).front(),
              "Clock margin 0.6050 % (receiver a, transmitter b)");
    // With --sample-point 75 the points follow it.
    const NetworkRequest at75 = Network("20", true, "0", "75", {"a=16", "b=16"});
    const auto plan75 = calc::PlanNetwork(at75);
    ASSERT_TRUE(plan75.has_value());
    EXPECT_EQ(plan75->Nodes[0].Result.SamplePoint, 0.75);
}

TEST(Network, OwnLoopDelayCountsTwiceOnlyForItsNode) {
    // 1000 kbps at 16 MHz: TQ 125 ns. One node with a 250 ns loop on a 0 m
    // bus: each node must cover its own loop + the largest other one:
    // 150 + 250 = 400 ns for the plain node (PropSeg 4), 250 + 150 for the
    // slow one as well; with both at 150 ns, 300 ns (PropSeg 3).
    NetworkRequest network = Network("1000", false, "0", "", {"a=16", "b=16"});
    network.Nodes[1].LoopDelayNs = 250.0;
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    for (const calc::PlannedNode& n : plan->Nodes) {
        EXPECT_EQ(n.RoundTripNs, 400.0);
        EXPECT_GE(n.Result.PropSeg, 4);
    }
    network.Nodes[1].LoopDelayNs.reset();
    const auto even = calc::PlanNetwork(network);
    ASSERT_TRUE(even.has_value());
    EXPECT_EQ(even->Nodes[0].RoundTripNs, 300.0);
}

// ---------------------------------------------------------------------------
// No plan: why, and what would help.

struct NoPlanCase {
    const char* name;
    const char* rate;
    bool tolerance;
    const char* length;
    std::vector<const char*> nodes;
    calc::NetworkBlock block;
    std::size_t node;
    std::vector<std::string> lines;  // each must appear in the English lines, in this order
};

class NoPlan : public ::testing::TestWithParam<NoPlanCase> {};

TEST_P(NoPlan, SaysWhyAndWhatHelps) {
    const NoPlanCase& c = GetParam();
    const NetworkRequest network = Network(c.rate, c.tolerance, c.length, "", c.nodes);
    const auto plan = calc::PlanNetwork(network);
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().Block, c.block);
    EXPECT_EQ(plan.error().Node, c.node);
    const auto lines = calc::ExplainNoPlanLines(network, plan.error(), Language::English);
    std::size_t at = 0;
    for (const std::string& want : c.lines) {
        const auto it = std::find_if(lines.begin() + static_cast<long>(at), lines.end(),
                                     [&](const std::string& l) { return l.find(want) != std::string::npos; });
        ASSERT_NE(it, lines.end()) << want << "\n" << ::testing::PrintToString(lines);
        at = static_cast<std::size_t>(it - lines.begin());
    }
    // Both languages say something for every line.
    EXPECT_EQ(calc::ExplainNoPlanLines(network, plan.error(), Language::Chinese).size(), lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, NoPlan,
    ::testing::Values(NoPlanCase{"FixedAtAnotherRate",
                                 "250",
                                 false,
                                 "0",
                                 {"new=8", "old=16:03 BC 01"},
                                 calc::NetworkBlock::FixedRateOutside,
                                 1,
                                 {"The fixed bytes 0x03 0xBC 0x01 of node old give 125 kbps (error -50.0000 %), "
                                  "not exactly 250 kbps.",
                                  "New bytes for node old would give a plan",
                                  "The highest listed rate below the target with a plan is 125 kbps"}},
                      NoPlanCase{"FixedBreaksSjw",
                                 "125",
                                 false,
                                 "0",
                                 {"16", "bad=16:C3 80 07"},
                                 calc::NetworkBlock::FixedBreaksRule,
                                 1,
                                 {"The fixed bytes 0xC3 0x80 0x07 of node bad break several rules: Propagation + phase "
                                  "segment 1 (2 TQ) is shorter than phase segment 2 (8 TQ)",
                                  "SJW 4 is longer than phase segment 1 (1 TQ)", "New bytes for node bad"}},
                      NoPlanCase{"UartCannotMakeTheRate",
                                 "1000",
                                 true,
                                 "0",
                                 {"16", "uart=11.0592"},
                                 calc::NetworkBlock::NoRate,
                                 1,
                                 {"Node uart (11.0592 MHz) reaches no rate the rate box allows",
                                  "The highest listed rate below the target with a plan is 500 kbps"}},
                      NoPlanCase{"BusTooLong",
                                 "1000",
                                 false,
                                 "100",
                                 {"16", "20"},
                                 calc::NetworkBlock::NoBusCover,
                                 0,
                                 {"No setting of node node1", "it allows a bus of at most 20 m",
                                  "A bus of at most 20 m allows a plan."}},
                      // 100 kbps: the UART crystal's only rate in the box is +0.5382 %
                      // off; old's 20:8:8:3 with SJW 1 absorbs 2 x 1/400 = 0.5 % <
                      // 0.5382 % + 100 ppm + 100 ppm = 0.5582 %, short by 0.0582 %.
                      NoPlanCase{
                          "ErrorsBeyondTheFixedNode",
                          "100",
                          true,
                          "0",
                          {"old=16:03 BF 02", "uart=11.0592"},
                          calc::NetworkBlock::NegativeTolerance,
                          0,
                          {"No choice holds the nodes' clocks: at best receiver old (error 0.0000 %, clock ±100 ppm) "
                           "and transmitter uart (error +0.5382 %, clock ±100 ppm) need |e_a − e_b| + df_a + df_b "
                           "= 0.5582 %, 0.0582 % more than 2 × tol_b = 0.5000 %.",
                           "New bytes for node old"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The node reader.

TEST(NetworkNode, Reads) {
    struct Case {
        const char* text;
        const char* name;
        double hz;
        std::optional<calc::mcp2515::Registers> bytes;
    };
    const Case cases[] = {
        {"16", "node3", 16e6, std::nullopt},
        {"gateway=16", "gateway", 16e6, std::nullopt},
        {"old=16:03 BC 01", "old", 16e6, calc::mcp2515::Registers{3, 0xBC, 1}},
        {"uart=11.0592", "uart", 11059200.0, std::nullopt},
        {"8:0x03, 0xBC, 0x01", "node3", 8e6, calc::mcp2515::Registers{3, 0xBC, 1}},
        {"fw=16:#define CNF1 3\n#define CNF2 0xBC // 16:5:8:2\n#define CNF3 1", "fw", 16e6,
         calc::mcp2515::Registers{3, 0xBC, 1}},
        {"a-b_2=20MHz", "a-b_2", 20e6, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto node = calc::ReadNode(c.text, 2);
        ASSERT_TRUE(node.has_value());
        EXPECT_EQ(node->Name, c.name);
        EXPECT_EQ(node->OscillatorHz, c.hz);
        ASSERT_EQ(node->FixedBytes.has_value(), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(node->FixedBytes->cnf1, c.bytes->cnf1);
            EXPECT_EQ(node->FixedBytes->cnf2, c.bytes->cnf2);
            EXPECT_EQ(node->FixedBytes->cnf3, c.bytes->cnf3);
        }
    }
}

TEST(NetworkNode, Refuses) {
    const std::pair<const char*, calc::NodeTextProblem> cases[] = {
        {"", calc::NodeTextProblem::BadOscillator},
        {"gate way=16", calc::NodeTextProblem::BadName},
        {"2nd=16", calc::NodeTextProblem::BadName},
        {"=16", calc::NodeTextProblem::BadName},
        {"a=", calc::NodeTextProblem::BadOscillator},
        {"a=0", calc::NodeTextProblem::BadOscillator},
        {"a=-16", calc::NodeTextProblem::BadOscillator},
        {"a=MHz", calc::NodeTextProblem::BadOscillator},
        {"a=16:", calc::NodeTextProblem::BadBytes},
        {"a=16:03 BG 01", calc::NodeTextProblem::BadBytes},
        {"a=16:03 BC", calc::NodeTextProblem::BadBytes},
        {"abcdefghijklmnopqrstuvwxyz0123456=16", calc::NodeTextProblem::BadName},
        {"$(reboot)=16", calc::NodeTextProblem::BadName},
    };
    for (const auto& [text, problem] : cases) {
        SCOPED_TRACE(text);
        const auto node = calc::ReadNode(text, 0);
        ASSERT_FALSE(node.has_value());
        EXPECT_EQ(node.error().Problem, problem);
        for (Language l : {Language::English, Language::Chinese}) {
            EXPECT_NE(calc::NodeTextErrorMessage(node.error(), text, l).find(text), std::string::npos);
        }
    }
    // A node's own loop delay, read as the loop delay box reads it.
    EXPECT_EQ(calc::MakeNode("slow", "8", "", 1, "250 ns")->LoopDelayNs, 250.0);
    EXPECT_FALSE(calc::MakeNode("", "8", " ", 1, "")->LoopDelayNs.has_value());
    EXPECT_EQ(calc::MakeNode("", "8", " ", 1, "")->Name, "node2");
    for (const char* loop : {"-1", "fast", "1e999"}) {
        SCOPED_TRACE(loop);
        const auto node = calc::MakeNode("a", "8", "", 0, loop);
        ASSERT_FALSE(node.has_value());
        EXPECT_EQ(node.error().Problem, calc::NodeTextProblem::BadLoopDelay);
    }
    const auto bad = calc::ReadNode("a=16:03 BG 01", 0);
    EXPECT_NE(calc::NodeTextErrorMessage(bad.error(), "a=16:03 BG 01", Language::English).find("character 5 (\"G\")"),
              std::string::npos);
    // A name that would turn the sentence around is quoted with the control named.
    for (const auto& [text, shown] :
         {std::pair{"ab\u202Ecd=16", "abU+202Ecd=16"}, std::pair{"\u2067x=16", "U+2067x=16"},
          std::pair{"a=16:03\u202EBC 01", "a=16:03U+202EBC 01"}}) {
        SCOPED_TRACE(shown);
        const auto node = calc::ReadNode(text, 0);
        ASSERT_FALSE(node.has_value());
        for (Language l : {Language::English, Language::Chinese}) {
            const std::string message = calc::NodeTextErrorMessage(node.error(), text, l);
            EXPECT_NE(message.find(shown), std::string::npos) << message;
            EXPECT_EQ(message.find("\u202E"), std::string::npos) << message;
            EXPECT_EQ(message.find("\u2067"), std::string::npos) << message;
        }
    }
}

// ---------------------------------------------------------------------------
// The formats.

TEST(NetworkFormats, CJsonAndIpLink) {
    const NetworkRequest network = Network("250", false, "40", "", {"old=16:01 B5 01", "new-8=8"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    const std::string c = *calc::PlanAs(calc::Format::C, network, *plan, Language::English);
    EXPECT_NE(c.find("#define OLD_MCP2515_CNF1 0x01\n"), std::string::npos);
    EXPECT_NE(c.find("#define NEW_8_MCP2515_CNF3 0x01\n"), std::string::npos);
    // Each node's block reads back as its bytes.
    const std::size_t second = c.find("/* Node new-8");
    ASSERT_NE(second, std::string::npos);
    const auto back = calc::ReadRegisterText(c.substr(second));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->cnf1, plan->Nodes[1].Result.Cnf1);

    const auto json = nlohmann::json::parse(*calc::PlanAs(calc::Format::Json, network, *plan, Language::Chinese));
    EXPECT_EQ(json["network_tolerance"].get<double>(), 1.0 / 320.0);
    EXPECT_EQ(json["limited_by"]["receiver"], "old");
    EXPECT_EQ(json["limited_by"]["transmitter"], "new-8");
    EXPECT_EQ(json["longest_bus_m"].get<double>(), 120.0);
    ASSERT_EQ(json["nodes"].size(), 2u);
    EXPECT_EQ(json["nodes"][0]["fixed"], true);
    EXPECT_TRUE(json["nodes"][0]["row"].is_null());
    EXPECT_EQ(json["nodes"][1]["oscillator_mhz"].get<double>(), 8.0);
    EXPECT_EQ(json["nodes"][1]["cnf2"].get<int>(), 0xB5);
    EXPECT_EQ(json["nodes"][1]["oscillator_tolerance"].get<double>(), 1.0 / 320.0);
    EXPECT_EQ(json["nodes"][1]["rate_error"].get<double>(), 0.0);
    EXPECT_EQ(json["nodes"][1]["sjw"].get<int>(), 1);

    const std::string ip = *calc::PlanAs(calc::Format::IpLink, network, *plan, Language::English, "can1", 1u);
    EXPECT_EQ(ip.find("# Node new-8, 8 MHz oscillator\n"), 0u);
    EXPECT_NE(ip.find("ip link set dev can1 type can tq 250 prop-seg 6 phase-seg1 7 phase-seg2 2 sjw 1\n"),
              std::string::npos);
    EXPECT_EQ(ip.find("old"), std::string::npos);
    EXPECT_EQ(*calc::PlanAs(calc::Format::Bytes, network, *plan, Language::English),
              "old: 0x01, 0xB5, 0x01\nnew-8: 0x00, 0xB5, 0x01\n");
    // A plan is no list of rows, and has no one bit to draw.
    for (const calc::Format format : {calc::Format::Tsv, calc::Format::Csv, calc::Format::Svg}) {
        SCOPED_TRACE(calc::FormatName(format));
        EXPECT_FALSE(calc::PlanAs(format, network, *plan, Language::English).has_value());
    }
    const std::string table = *calc::PlanAs(calc::Format::Table, network, *plan, Language::English);
    EXPECT_EQ(table.find(calc::PlanHeaders(Language::English).front()), 0u);
    EXPECT_NE(table.find("Network tolerance"), std::string::npos);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Clock tolerances as typed, the notes on node texts read in part, and names
// that would define the same macros.

TEST(NodeClock, ReadsPpmAndPercent) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"100", 100e-6}, {"30 ppm", 30e-6}, {"30PPM", 30e-6}, {"0.5%", 0.005},    {" 0.5 % ", 0.005},
        {"0", 0.0},      {"50000", 0.05},   {"5%", 0.05},     {"", std::nullopt}, {"  ", std::nullopt},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        const auto got = calc::ReadClockTolerance(text);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, want);
    }
    for (const char* bad : {"abc", "-1", "50001", "5.1%", "100x", "100 ns", "0.5%%", "1e999", "nan"}) {
        SCOPED_TRACE(bad);
        const auto got = calc::ReadClockTolerance(bad);
        ASSERT_FALSE(got.has_value());
        EXPECT_EQ(got.error().Problem, calc::NodeTextProblem::BadClock);
    }
    // A node made without a clock text has the typical crystal's.
    EXPECT_EQ(calc::MakeNode("a", "16", "", 0)->ClockTolerance, calc::DefaultClockTolerance);
    EXPECT_EQ(calc::MakeNode("a", "16", "", 0, "", "0.5%")->ClockTolerance, 0.005);
    EXPECT_EQ(calc::MakeNode("a", "16", "", 0, "", "x").error().Problem, calc::NodeTextProblem::BadClock);
}

TEST(NodeText, NotesWhatWasRead) {
    struct Case {
        const char* text;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"b=11,0592",
         {"Node b: 11,0592 was read as 11 MHz: the text from ',' on is not a number here; "
          "for 11.0592 type a point."}},
        {"a=16,5",
         {"Node a: 16,5 was read as 16 MHz: the text from ',' on is not a number here; for "
          "16.5 type a point."}},
        {"a=16x", {"Node a: 16x was read as 16 MHz: the text from 'x' on is not a number here."}},
        {"8,5",
         {"Node node3: 8,5 was read as 8 MHz: the text from ',' on is not a number here; for 8.5 "
          "type a point."}},
        {"a=16", {}},
        {"a=16 MHz", {}},
        {"b=11.0592:03 BC 01", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calc::NodeTextNotes(c.text, 2, Language::English), c.notes);
    }
    EXPECT_EQ(calc::NodeReadingNotes("a", "16", "150x", Language::English),
              std::vector<std::string>{"Node a: 150x was read as 150 ns: the text from 'x' on is not a number here."});
    EXPECT_EQ(calc::NodeReadingNotes("a", "16", "150 ns", Language::English), std::vector<std::string>{});
    EXPECT_EQ(calc::NodeReadingNotes("b", "11,0592", "", Language::Chinese).size(), 1u);
}

TEST(NodeNames, CollideAsTheirDefines) {
    struct Case {
        std::vector<const char*> nodes;
        std::optional<std::pair<std::size_t, std::size_t>> collision;
    };
    const Case cases[] = {
        {{"a=16", "a=8"}, std::pair<std::size_t, std::size_t>{0, 1}},
        {{"a=16", "A=8"}, std::pair<std::size_t, std::size_t>{0, 1}},
        {{"x-1=16", "x_1=8"}, std::pair<std::size_t, std::size_t>{0, 1}},
        {{"8", "node1=16"}, std::pair<std::size_t, std::size_t>{0, 1}},  // the unnamed one is node1
        {{"a=16", "b=8", "node2=20"}, std::nullopt},                     // node2 is not a default here
        {{"a=16", "b=8", "B-1=20", "b_1=12"}, std::pair<std::size_t, std::size_t>{2, 3}},
        {{"a=16", "ab=8", "a_b=20"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.nodes.begin(), c.nodes.end())));
        const NetworkRequest network = Network("125", false, "0", "", c.nodes);
        EXPECT_EQ(calc::CollidingNodes(network.Nodes), c.collision);
    }
    EXPECT_EQ(calc::CollidingNodesMessage("x-1", "X_1", Language::English),
              "The node names x-1 and X_1 define the same macros (X_1_MCP2515_CNF1): give each node a name of "
              "its own.");
}

TEST(NoPlanClocks, NamesThePairAndTheClocksThatWouldDo) {
    // 500 kbps within 1 % at 16 and 20 MHz, both exact; every setting's
    // tol is at most 1.5625 % (SJW 4 / (20 x 8 TQ)... capped by the phase
    // segments), so two clocks of +/-1.6 % cannot be held: 2 tol_b <
    // 3.2 %. Perfect clocks would leave the best choice's room, so the
    // advice names a ppm figure every node could have.
    NetworkRequest network = Network("500", true, "0", "", {"a=16", "b=20"});
    network.Nodes[0].ClockTolerance = 0.016;
    network.Nodes[1].ClockTolerance = 0.016;
    const auto plan = calc::PlanNetwork(network);
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().Block, calc::NetworkBlock::NegativeTolerance);
    const auto lines = calc::ExplainNoPlanLines(network, plan.error(), Language::English);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("No choice holds the nodes' clocks: at best receiver ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("clock ±16000 ppm"), std::string::npos) << lines[0];
    const auto clocks =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Clocks within ±"); });
    ASSERT_NE(clocks, lines.end()) << ::testing::PrintToString(lines);
    // The figure the advice gives does give a plan.
    const long ppm = std::stol(clocks->substr(std::string("Clocks within ±").size()));
    network.Nodes[0].ClockTolerance = network.Nodes[1].ClockTolerance = double(ppm) * 1e-6;
    EXPECT_TRUE(calc::PlanNetwork(network).has_value());
    network.Nodes[0].ClockTolerance = network.Nodes[1].ClockTolerance = double(ppm + 1) * 1e-6;
    EXPECT_FALSE(calc::PlanNetwork(network).has_value());
}

TEST(NoPlanBlockers, EveryNodeNamedTheOneNoBusHelpsFirst) {
    // 1000 kbps on 40 m: the free 16 MHz node covers at most 20 m, the
    // 8 MHz one reaches no 1000 kbps at any length, the fixed 16 MHz node's
    // bytes (PropSeg 1 TQ, 125 ns) cover not even 0 m. Those two come
    // first, in node order, then the one a shorter bus would help.
    const NetworkRequest network = Network("1000", false, "40", "", {"a=16", "b=8", "c=16:00 90 02"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_FALSE(plan.has_value());
    const auto& blockers = plan.error().Blockers;
    ASSERT_EQ(blockers.size(), 3u);
    EXPECT_EQ(blockers[0].Node, 1u);
    EXPECT_EQ(blockers[1].Node, 2u);
    EXPECT_EQ(blockers[2].Node, 0u);
    EXPECT_EQ(blockers[0].Block, calc::NetworkBlock::NoRate);
    EXPECT_EQ(plan.error().Node, 1u);
    const auto lines = calc::ExplainNoPlanLines(network, plan.error(), Language::English);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("Node b (8 MHz) reaches no rate")) << lines[0];
    EXPECT_TRUE(
        lines[1].starts_with("The fixed bytes 0x00 0x90 0x02 of node c give a propagation segment "
                             "of 125 ns, short of its round trip 700 ns"))
        << lines[1];
    EXPECT_TRUE(lines[2].starts_with("No setting of node a")) << lines[2];
    for (const std::string& l : lines) EXPECT_EQ(l.find("No setting of node c"), std::string::npos) << l;
}

TEST(NoPlanBlockers, TwoFixedNodesShortOfTheBusGetNewBytes) {
    // 500 kbps on 60 m: both fixed nodes keep 16:... bytes whose propagation
    // segment covers less; freeing one alone is not enough.
    const NetworkRequest network = Network("500", false, "60", "", {"a=16:00 92 02", "b=16:00 92 02"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_FALSE(plan.has_value());
    const auto lines = calc::ExplainNoPlanLines(network, plan.error(), Language::English);
    const auto many = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("New bytes for nodes a, b would give a plan");
    });
    EXPECT_NE(many, lines.end()) << ::testing::PrintToString(lines);
    for (const std::string& l : lines) EXPECT_EQ(l.find("No setting of node"), std::string::npos) << l;
}

}  // namespace
