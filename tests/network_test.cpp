// The network planner: its plan against every combination of the nodes'
// settings on small networks, the figures of plans worked out by hand, the
// reasons when no plan exists, and the node reader.
#include "network.h"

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


NetworkRequest Network(const char* rate, bool tolerance, const char* length,
                       const char* samplePoint, std::vector<const char*> nodes,
                       const char* loop = "") {
    auto request = calc::MakeNetworkRequest(rate, false, tolerance);
    EXPECT_TRUE(request.has_value()) << rate;
    NetworkRequest r = request.value_or(NetworkRequest{});
    auto bus = calc::MakeBusRequest(length, loop, samplePoint);
    EXPECT_TRUE(bus.has_value());
    r.Bus = bus.value_or(calc::BusRequest{});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto node = calc::ReadNode(nodes[i], i);
        EXPECT_TRUE(node.has_value()) << nodes[i];
        if (node) r.Nodes.push_back(*node);
    }
    return r;
}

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
    const auto loop = [&](std::size_t i) {
        return network.Nodes[i].LoopDelayNs.value_or(network.Bus.LoopDelayNs);
    };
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
        out.push_back({r, row, calc::DescribeSetting(r, row).ToleranceFraction, longest,
                       {row.Brp, row.PropSeg, row.PhaseSeg1, row.PhaseSeg2, r.Sjw},
                       1 + row.PropSeg + row.PhaseSeg1, row.Nbt});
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

struct Keys {
    double tolerance;
    long long spreadNum, spreadDen;  // exact max - min sample point
    long long distNum, distDen;      // exact largest distance from the network's point
    double longestBus;
    std::vector<std::tuple<int, int, int, int, int>> order;
};

// a better than b
bool Better(const Keys& a, const Keys& b) {
    if (a.tolerance != b.tolerance) return a.tolerance > b.tolerance;
    const long long sa = a.spreadNum * b.spreadDen, sb = b.spreadNum * a.spreadDen;
    if (sa != sb) return sa < sb;
    const long long da = a.distNum * b.distDen, db = b.distNum * a.distDen;
    if (da != db) return da < db;
    if (a.longestBus != b.longestBus) return a.longestBus > b.longestBus;
    return a.order < b.order;
}

Keys KeysOf(const std::vector<const Setting*>& pick, long long wantNum, long long wantDen) {
    Keys k{INFINITY, 0, 1, 0, 1, INFINITY, {}};
    if (pick.size() == 1) k.tolerance = pick[0]->tolerance;
    for (std::size_t b = 0; b < pick.size(); ++b) {
        for (std::size_t a = 0; a < pick.size(); ++a) {
            if (a == b) continue;
            k.tolerance = std::min(k.tolerance, pick[b]->tolerance -
                                                    std::fabs(pick[a]->result.RateError -
                                                              pick[b]->result.RateError) /
                                                        2.0);
        }
    }
    const Setting* lo = pick[0];
    const Setting* hi = pick[0];
    for (const Setting* s : pick) {
        if (s->before * lo->nbt < lo->before * s->nbt) lo = s;
        if (s->before * hi->nbt > hi->before * s->nbt) hi = s;
        const long long num = std::llabs(s->before * wantDen - wantNum * s->nbt);
        const long long den = s->nbt * wantDen;
        if (num * k.distDen > k.distNum * den) {
            k.distNum = num;
            k.distDen = den;
        }
        k.longestBus = std::min(k.longestBus, s->longestBus);
        k.order.push_back(s->order);
    }
    k.spreadNum = hi->before * lo->nbt - lo->before * hi->nbt;
    k.spreadDen = hi->nbt * lo->nbt;
    return k;
}

// The best combination, or none when no node can take part or T < 0.
std::optional<std::vector<const Setting*>> BruteForce(const NetworkRequest& network,
                                                     const std::vector<std::vector<Setting>>& all) {
    // The network's sample point: the percent (whole numbers here) or the
    // usual point of the rate.
    long long wantNum;
    long long wantDen;
    if (network.Bus.NetworkSamplePointPercent) {
        wantNum = static_cast<long long>(*network.Bus.NetworkSamplePointPercent);
        wantDen = 100;
    } else {
        const double usual = calc::RecommendedSamplePoint(network.Timing.TargetRate);
        wantDen = 40;
        wantNum = std::llround(usual * 40);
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
        Keys k = KeysOf(pick, wantNum, wantDen);
        if (!best || Better(k, *best)) {
            best = std::move(k);
            bestPick = pick;
        }
        std::size_t n = 0;
        while (n < all.size() && ++at[n] == all[n].size()) at[n++] = 0;
        if (n == all.size()) break;
    }
    if (best->tolerance < 0.0) return std::nullopt;
    return bestPick;
}

struct BruteCase {
    const char* rate;
    bool tolerance;
    const char* length;
    const char* samplePoint;
    std::vector<const char*> nodes;
    std::vector<const char*> loops = {};  // each node's own loop delay, "" for the bus's
};

class AgainstBruteForce : public ::testing::TestWithParam<BruteCase> {};

TEST_P(AgainstBruteForce, SamePlan) {
    const BruteCase& c = GetParam();
    NetworkRequest network = Network(c.rate, c.tolerance, c.length, c.samplePoint, c.nodes);
    for (std::size_t n = 0; n < c.loops.size(); ++n) {
        network.Nodes[n].LoopDelayNs = *calc::ReadNodeLoopDelay(c.loops[n]);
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
        EXPECT_EQ(std::make_tuple(got.Result.Brp, got.Result.PropSeg, got.Result.PhaseSeg1,
                                  got.Result.PhaseSeg2, got.Request.Sjw),
                  want.order);
        EXPECT_EQ(got.Result.Cnf1, want.result.Cnf1);
        EXPECT_EQ(got.Result.Cnf2, want.result.Cnf2);
        EXPECT_EQ(got.Result.Cnf3, want.result.Cnf3);
        EXPECT_EQ(got.ToleranceFraction, want.tolerance);
        EXPECT_EQ(got.LongestBusM, want.longestBus);
    }
    const Keys k = KeysOf(*expected, 0, 1);
    EXPECT_EQ(plan->ToleranceFraction, k.tolerance);
    EXPECT_DOUBLE_EQ(plan->SamplePointSpread, double(k.spreadNum) / double(k.spreadDen));
    EXPECT_EQ(plan->LongestBusM, k.longestBus);
}

INSTANTIATE_TEST_SUITE_P(
    SmallNetworks, AgainstBruteForce,
    ::testing::Values(
        // Two nodes: different crystals, the tolerance box, fixed bytes.
        BruteCase{"125", true, "0", "", {"16", "uart=11.0592"}},
        BruteCase{"250", false, "40", "", {"old=16:01 B5 01", "8"}},
        BruteCase{"250", true, "40", "80", {"old=16:01 B5 01", "uart=11.0592"}},
        BruteCase{"500", true, "10", "", {"16", "11.0592"}},
        BruteCase{"100", true, "100", "75", {"20", "12"}},
        BruteCase{"83.333", true, "0", "", {"16", "20"}},
        // Three nodes.
        BruteCase{"500", true, "0", "", {"16", "11.0592", "20"}},
        BruteCase{"1000", true, "0", "", {"16", "20", "24"}},
        BruteCase{"500", false, "20", "87", {"16", "8", "old=16:00 9A 03"}},
        BruteCase{"800", true, "5", "", {"16", "20", "18.432"}},
        // Nodes with loop delays of their own.
        BruteCase{"500", true, "20", "", {"16", "20", "8"}, {"250", "", "90"}},
        BruteCase{"1000", false, "0", "", {"16", "24"}, {"", "300"}},
        // One node alone: its own most tolerant setting.
        BruteCase{"125", false, "0", "", {"16"}}));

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
    const NetworkRequest network =
        Network("250", false, "40", "", {"old=16:01 B5 01", "new8=8", "new20=20"});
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
              (std::vector<std::string>{
                  "Network tolerance ±0.3125 % (receiver old, transmitter new8)",
                  "Sample point spread 2.50 % (85.00 % ~ 87.50 %)", "Longest bus 120 m"}));
}

TEST(Network, UartCrystalLimitsTheTolerance) {
    // 125 kbps within 1 %: 16 MHz exact with 16:3:6:6 SJW 4 (tol 4/320 =
    // 1.25 %); 11.0592 MHz best at Brp 4 x 11 TQ = 125672.7 bit/s
    // (e = +0.5382 %), 11:2:4:4 SJW 3 (tol 3/220 = 1.3636 %). T = 1.25 % -
    // 0.5382 % / 2 = 0.9809 %, limited at the 16 MHz receiver.
    const NetworkRequest network = Network("125", true, "0", "", {"16", "uart=11.0592"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    const double e = 11059200.0 / 88.0 / 125000.0 - 1.0;
    EXPECT_NEAR(plan->Nodes[1].Result.RateError, e, 1e-15);
    EXPECT_EQ(plan->ToleranceFraction, 4.0 / 320.0 - std::fabs(plan->Nodes[1].Result.RateError) / 2.0);
    EXPECT_EQ(plan->Receiver, 0u);
    EXPECT_EQ(plan->Transmitter, 1u);
    EXPECT_EQ(calc::PlanSummaryLines(network, *plan, Language::English).front(),
              "Network tolerance ±0.9809 % (receiver node1, transmitter uart)");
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
    ::testing::Values(
        NoPlanCase{"FixedAtAnotherRate", "250", false, "0", {"new=8", "old=16:03 BC 01"},
                   calc::NetworkBlock::FixedRateOutside, 1,
                   {"The fixed bytes 0x03 0xBC 0x01 of node old give 125 kbps (error -50.0000 %), "
                    "not exactly 250 kbps.",
                    "New bytes for node old would give a plan",
                    "The highest listed rate below the target with a plan is 125 kbps"}},
        NoPlanCase{"FixedBreaksSjw", "125", false, "0", {"16", "bad=16:C3 80 07"},
                   calc::NetworkBlock::FixedBreaksRule, 1,
                   {"The fixed bytes 0xC3 0x80 0x07 of node bad break a rule", "New bytes for node bad"}},
        NoPlanCase{"UartCannotMakeTheRate", "1000", true, "0", {"16", "uart=11.0592"},
                   calc::NetworkBlock::NoRate, 1,
                   {"Node uart (11.0592 MHz) reaches no rate the rate box allows",
                    "The highest listed rate below the target with a plan is 500 kbps"}},
        NoPlanCase{"BusTooLong", "1000", false, "100", {"16", "20"},
                   calc::NetworkBlock::NoBusCover, 0,
                   {"No setting of node node1", "it allows a bus of at most 20 m",
                    "A bus of at most 20 m allows a plan."}},
        // 100 kbps: the UART crystal's only rate in the box is +0.5382 %
        // off; old's 20:8:8:3 with SJW 1 absorbs 1/400 = 0.25 % < 0.2691 %.
        NoPlanCase{"ErrorsBeyondTheFixedNode", "100", true, "0",
                   {"old=16:03 BF 02", "uart=11.0592"}, calc::NetworkBlock::NegativeTolerance, 0,
                   {"Every choice leaves a network tolerance below 0", "New bytes for node old"}}),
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
    EXPECT_NE(calc::NodeTextErrorMessage(bad.error(), "a=16:03 BG 01", Language::English)
                  .find("character 5 (\"G\")"),
              std::string::npos);
}

// ---------------------------------------------------------------------------
// The formats.

TEST(NetworkFormats, CJsonAndIpLink) {
    const NetworkRequest network =
        Network("250", false, "40", "", {"old=16:01 B5 01", "new-8=8"});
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
