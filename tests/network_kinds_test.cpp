// The planner with nodes of other controllers and fixed nodes known by rate
// and sample point: its plan against every combination of the nodes' legal
// settings on small mixed networks, a mixed plan worked out by hand in every
// format, and the node texts that name a controller.
#include "network.h"
#include "networkrequest.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"

#include "bus.h"
#include "controllers.h"
#include "decode.h"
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
namespace ctl = calc::controllers;

// ---------------------------------------------------------------------------
// The brute force, written from the rules alone: each node's every legal
// setting (the MCP2515's FindTimings rows, another controller's register
// settings, a known node's one), every combination, the keys in turn.

struct Setting {
    double rateError;
    double tolerance;
    double longestBus;  // infinite for a known node
    std::tuple<int, int, int, int, int> order;
    long long before;
    long long nbt;
    std::vector<std::uint32_t> registers;  // CNF1..3, or the controller's
};

std::vector<Setting> SettingsOf(const NetworkRequest& network, std::size_t n) {
    const calc::NetworkNode& node = network.Nodes[n];
    const double own = node.LoopDelayNs.value_or(network.Bus.LoopDelayNs);
    double other = network.Nodes.size() == 1 ? own : 0.0;
    for (std::size_t a = 0; a < network.Nodes.size(); ++a) {
        if (a != n) other = std::max(other, network.Nodes[a].LoopDelayNs.value_or(network.Bus.LoopDelayNs));
    }
    const double roundTrip = 2.0 * calc::LineDelayNsPerM * network.Bus.LengthM + own + other;
    const double target = network.Timing.TargetRate;
    const double low = target * double(network.Timing.LowFactor);
    const double high = target * double(network.Timing.HighFactor);
    std::vector<Setting> out;
    if (node.Known) {
        // Its worst tolerance over every bit of 8 ... 25 TQ with its point.
        const calc::KnownBit& k = *node.Known;
        double worst = INFINITY;
        for (int nbt = k.Nbt.value_or(8); nbt <= k.Nbt.value_or(25); ++nbt) {
            if (nbt * k.PointNum % k.PointDen) continue;
            const int before = int(nbt * k.PointNum / k.PointDen);
            const int ps2 = nbt - before;
            for (int ps1 = 1; ps1 < before - 1; ++ps1) {
                for (int sjw = k.Sjw.value_or(1); sjw <= k.Sjw.value_or(4); ++sjw) {
                    if (sjw > ps1 || sjw > ps2 || ps2 < 1) continue;
                    worst = std::min({worst, double(std::min(ps1, ps2)) / double(2 * (13 * nbt - ps2)),
                                      double(sjw) / double(20 * nbt)});
                }
            }
        }
        if (k.RateBps >= low && k.RateBps <= high) {
            out.push_back({(k.RateBps - target) / target, worst, INFINITY, {}, k.PointNum, k.PointDen, {}});
        }
        return out;
    }
    if (node.Controller == ctl::Kind::Mcp2515) {
        const auto add = [&](const calc::TimingRequest& r, const calc::TimingResult& row) {
            const int sjw = r.Sjw;
            {
                const double prop = 2e9 * (row.PropSeg * row.Brp) / r.OscillatorHz;
                const double longest = (prop - (own + other)) / 2.0 / calc::LineDelayNsPerM;
                if (!(longest >= 0.0 && longest >= network.Bus.LengthM) || sjw > row.PhaseSeg1) return;
                out.push_back({row.RateError,
                               calc::DescribeSetting(r, row).ToleranceFraction,
                               longest,
                               {row.Brp, row.PropSeg, row.PhaseSeg1, row.PhaseSeg2, sjw},
                               1 + row.PropSeg + row.PhaseSeg1,
                               row.Nbt,
                               {std::uint32_t(row.Cnf1), std::uint32_t(row.Cnf2), std::uint32_t(row.Cnf3)}});
            }
        };
        if (node.FixedBytes) {
            const calc::DecodedSetting d = calc::Decode(*node.FixedBytes, node.OscillatorHz, target, network.Bus);
            if (d.Broken.empty() && d.Result.ActualRate >= low && d.Result.ActualRate <= high) add(d.Request, d.Result);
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
    // Another controller: every prescaler, TSEG1, TSEG2 and SJW 1 ... 4 its
    // fields hold, kept by its rules, PropSeg taking all of TSEG1 but SJW.
    const ctl::Description& d = ctl::Of(node.Controller);
    const int step = ctl::ClocksPerStep(d.clock);
    for (int brp = d.brp.min; brp <= d.brp.max; brp += d.brpStep) {
        for (int tseg1 = d.tseg1.min; tseg1 <= d.tseg1.max; ++tseg1) {
            for (int ps2 = d.phaseSeg2.min; ps2 <= d.phaseSeg2.max; ++ps2) {
                const int nbt = 1 + tseg1 + ps2;
                if (nbt < 8 || nbt > d.nbt.max) continue;
                const double rate = node.OscillatorHz / double(nbt * (brp * step));
                if (!(rate >= low && rate <= high)) continue;
                for (int sjw = 1; sjw <= std::min(4, d.sjw.max); ++sjw) {
                    const ctl::Timing t{.brp = brp,
                                        .propSeg = 0,
                                        .phaseSeg1 = 0,
                                        .tseg1 = tseg1,
                                        .phaseSeg2 = ps2,
                                        .sjw = sjw,
                                        .threeSamples = false};
                    // A node that keeps its values has that one setting.
                    if (node.FixedValues && ctl::Encode(d, t) != *node.FixedValues) continue;
                    if (sjw > ps2 || (d.rules.phase2LongerThanSjw && ps2 <= sjw)) continue;
                    if (d.rules.phase2WithinFirstPart && tseg1 < ps2) continue;
                    const double tq = 1e9 * brp * step / node.OscillatorHz;
                    const double longest = ((tseg1 - sjw) * tq - (own + other)) / 2.0 / calc::LineDelayNsPerM;
                    if (tseg1 - sjw <= 0 || !(longest >= 0.0 && longest >= network.Bus.LengthM)) continue;
                    const double tol = ctl::OscillatorTolerance(t, ctl::PropTq(roundTrip, tq));
                    out.push_back({(rate - target) / target,
                                   tol,
                                   longest,
                                   {brp, 0, tseg1, ps2, sjw},
                                   1 + tseg1,
                                   nbt,
                                   ctl::Encode(d, t)});
                }
            }
        }
    }
    return out;
}

struct Distance {
    bool above = false;
    long long num = 0, den = 1;
    bool operator<(const Distance& o) const {
        if (above != o.above) return !above;
        return num * o.den < o.num * den;
    }
};

struct Keys {
    bool inexact = false;
    std::string error;
    Distance distance;
    double longestBus;
    double margin;
    std::vector<std::tuple<int, int, int, int, int>> order;
};

bool ErrorLess(const Keys& a, const Keys& b) {
    if (a.inexact != b.inexact) return !a.inexact;
    if (a.error.size() != b.error.size()) return a.error.size() < b.error.size();
    return a.error < b.error;
}

bool Better(const Keys& a, const Keys& b) {
    if (ErrorLess(a, b) || ErrorLess(b, a)) return ErrorLess(a, b);
    if (a.distance < b.distance || b.distance < a.distance) return a.distance < b.distance;
    if (a.longestBus != b.longestBus) return a.longestBus > b.longestBus;
    if (a.margin != b.margin) return a.margin > b.margin;
    return a.order < b.order;
}

double Room(const Setting& b, double dfB, const Setting& a, double dfA) {
    return (2.0 * b.tolerance - dfB) - std::max((a.rateError + dfA) - b.rateError, b.rateError - (a.rateError - dfA));
}

Keys KeysOf(const NetworkRequest& network, const std::vector<const Setting*>& pick) {
    std::optional<std::pair<long long, long long>> usual;
    if (!network.Bus.NetworkSamplePointPercent) {
        usual = std::pair<long long, long long>{
            std::llround(calc::RecommendedSamplePoint(network.Timing.TargetRate) * 40), 40};
    }
    Keys k{false, "", {}, INFINITY, INFINITY, {}};
    const auto df = [&](std::size_t n) { return network.Nodes[n].ClockTolerance; };
    for (std::size_t b = 0; b < pick.size(); ++b) {
        for (std::size_t a = 0; a < pick.size(); ++a) {
            if (a != b) k.margin = std::min(k.margin, Room(*pick[b], df(b), *pick[a], df(a)));
        }
    }
    for (std::size_t n = 0; n < pick.size(); ++n) {
        const Setting* s = pick[n];
        const calc::NetworkNode& node = network.Nodes[n];
        if (!node.Known && !node.FixedValues && !node.FixedBytes) {
            Keys e{s->rateError != 0.0, calc::FormatFixed(std::fabs(s->rateError) * 100.0, 4), {}, 0, 0, {}};
            if (ErrorLess(k, e)) {
                k.inexact = e.inexact;
                k.error = e.error;
            }
        }
        Distance d;
        if (usual) {
            const long long diff = s->before * usual->second - usual->first * s->nbt;
            d = {diff > 0, std::llabs(diff), s->nbt * usual->second};
        } else {
            const long long p = std::llround(*network.Bus.NetworkSamplePointPercent);
            d = {false, std::llabs(100 * s->before - p * s->nbt), 100 * s->nbt};
        }
        if (k.distance < d) k.distance = d;
        k.longestBus = std::min(k.longestBus, s->longestBus);
        k.order.push_back(s->order);
    }
    return k;
}

struct BruteCase {
    const char* rate;
    bool tolerance;
    const char* length;
    const char* samplePoint;
    std::vector<const char*> nodes;
};

class MixedAgainstBruteForce : public ::testing::TestWithParam<BruteCase> {};

TEST_P(MixedAgainstBruteForce, SamePlan) {
    const BruteCase& c = GetParam();
    const NetworkRequest network = Network(c.rate, c.tolerance, c.length, c.samplePoint, c.nodes);
    std::vector<std::vector<Setting>> all;
    bool none = false;
    for (std::size_t n = 0; n < network.Nodes.size(); ++n) {
        all.push_back(SettingsOf(network, n));
        none = none || all.back().empty();
    }
    std::optional<Keys> best;
    std::vector<const Setting*> bestPick;
    if (!none) {
        std::vector<std::size_t> at(all.size(), 0);
        while (true) {
            std::vector<const Setting*> pick;
            for (std::size_t n = 0; n < all.size(); ++n) pick.push_back(&all[n][at[n]]);
            Keys k = KeysOf(network, pick);
            if (k.margin >= 0.0 && (!best || Better(k, *best))) {
                best = std::move(k);
                bestPick = pick;
            }
            std::size_t n = 0;
            while (n < all.size() && ++at[n] == all[n].size()) at[n++] = 0;
            if (n == all.size()) break;
        }
    }
    const auto plan = calc::PlanNetwork(network);
    ASSERT_EQ(plan.has_value(), best.has_value());
    if (!plan) return;
    for (std::size_t n = 0; n < bestPick.size(); ++n) {
        SCOPED_TRACE(network.Nodes[n].Name);
        const calc::PlannedNode& got = plan->Nodes[n];
        const Setting& want = *bestPick[n];
        if (got.Other) {
            EXPECT_EQ(got.Other->registers, want.registers);
        } else if (!got.Known) {
            EXPECT_EQ(std::vector<std::uint32_t>({std::uint32_t(got.Result.Cnf1), std::uint32_t(got.Result.Cnf2),
                                                  std::uint32_t(got.Result.Cnf3)}),
                      want.registers);
        }
        EXPECT_EQ(got.ToleranceFraction, want.tolerance);
        EXPECT_EQ(got.LongestBusM, want.longestBus);
    }
    EXPECT_EQ(plan->MarginFraction, best->margin);
}

INSTANTIATE_TEST_SUITE_P(
    SmallMixedNetworks, MixedAgainstBruteForce,
    ::testing::Values(
        BruteCase{"500", false, "0", "", {"mcp=8", "pc=sja1000@16"}},
        BruteCase{"500", false, "20", "", {"pc=sja1000@16", "stm=bxcan@36"}},
        BruteCase{"250", true, "40", "80", {"esp=twai@80", "mcp=16"}},
        BruteCase{"125", true, "0", "", {"uart=11.0592", "stm=bxcan@42"}},
        BruteCase{"500", false, "0", "", {"fd=mcp251xfd@40", "mcp=16"}},
        BruteCase{"1000", true, "0", "", {"fd=mcp251xfd@20", "pc=sja1000@16"}},
        BruteCase{"500", false, "10", "", {"mcp=8", "esp=twai@80", "car=fixed@500:80%"}},
        BruteCase{"500", true, "0", "75", {"pc=sja1000@16:001C", "stm=bxcan@36", "car=fixed@502:87.5%:16tq"}},
        BruteCase{"250", false, "0", "", {"stm=bxcan@36", "car=fixed@250:75%:sjw2"}},
        BruteCase{"500", false, "0", "", {"car=fixed@500:80%", "mcp=16:00 B5 01"}},
        BruteCase{"500", false, "0", "", {"car=fixed@500:80%", "mcp=16:00 9A 03"}},  // 666.7 kbps: none
        BruteCase{"800", false, "0", "", {"pc=sja1000@16", "esp=twai@80"}},          // no 800 kbps at 80 MHz/2n
        BruteCase{"500", false, "0", "", {"car=fixed@490:80%", "mcp=16"}}));         // the fixed rate lies outside

// ---------------------------------------------------------------------------
// An MCP2515 at 8 MHz, an SJA1000 adapter at 16 MHz, a bxCAN at 36 MHz, a
// TWAI at 80 MHz and a vehicle's node known as 500 kbps / 80 %.

const std::vector<const char*> kFiveKinds = {"mcp=8", "pc=sja1000@16", "stm=bxcan@36", "esp=twai@80",
                                             "car=fixed@500:80%"};

TEST(MixedNetwork, FiveKindsByHand) {
    const NetworkRequest network = Network("500", false, "0", "", kFiveKinds);
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    // 8 MHz: TQ 250 ns, 8 TQ (4:1:2): the only bit 500 kbps has there.
    EXPECT_EQ(plan->Nodes[0].Result.Cnf1, 0x00);
    EXPECT_EQ(plan->Nodes[0].Result.Cnf2, 0x83);
    EXPECT_EQ(plan->Nodes[0].Result.Cnf3, 0x01);
    // 16 MHz / 2: TQ 125 ns, TSEG1 11, TSEG2 4, the row the SJA1000's own
    // search lists at that SJW.
    EXPECT_EQ(plan->Nodes[1].Other->registers, (std::vector<std::uint32_t>{0x00, 0x3A}));
    for (const std::size_t n : {1u, 2u, 3u}) {
        const calc::PlannedNode& p = plan->Nodes[n];
        const ctl::Request own{.targetRate = 500000,
                               .clockHz = p.Request.OscillatorHz,
                               .sjw = p.Request.Sjw,
                               .threeSamples = false,
                               .lowFactor = 1.0f,
                               .highFactor = 1.0f,
                               .roundTripNs = p.RoundTripNs};
        const auto rows = ctl::Search(ctl::Of(p.Controller), own);
        ASSERT_TRUE(p.Row.has_value());
        ASSERT_LE(*p.Row, rows.size());
        EXPECT_EQ(rows[*p.Row - 1].registers, p.Other->registers) << network.Nodes[n].Name;
        EXPECT_EQ(rows[*p.Row - 1].oscillatorTolerance, p.ToleranceFraction) << network.Nodes[n].Name;
    }
    // 36 MHz / 4: TQ 111.1 ns, TS1 13, TS2 4.
    EXPECT_EQ(plan->Nodes[2].Other->registers, (std::vector<std::uint32_t>{0x003C0003}));
    // 80 MHz / 8: TQ 100 ns, TSEG1 14, TSEG2 5.
    EXPECT_EQ(plan->Nodes[3].Other->registers, (std::vector<std::uint32_t>{0x03, 0x4D}));
    // The known node at its worst: 25 TQ, PS1 1, PS2 5, SJW 1: 1 / 640.
    EXPECT_TRUE(plan->Nodes[4].Known);
    EXPECT_EQ(plan->Nodes[4].ToleranceFraction, 1.0 / 640.0);
    EXPECT_EQ(plan->Nodes[4].WorstNbt, 25);
    EXPECT_EQ(plan->ToleranceFraction, 1.0 / 640.0);
    EXPECT_EQ(plan->Receiver, 4u);
    EXPECT_NEAR(plan->MarginFraction, 2.0 / 640.0 - 200e-6, 1e-15);
    EXPECT_EQ(plan->LongestBusM, 70.0);
}

TEST(MixedNetwork, EveryFormatInTheControllersTerms) {
    const NetworkRequest network = Network("500", false, "0", "", kFiveKinds);
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    const Language en = Language::English;
    EXPECT_EQ(*calc::PlanAs(calc::Format::Bytes, network, *plan, en),
              "mcp: 0x00, 0x83, 0x01\npc: 0x003A\nstm: 0x003C0003\nesp: 0x03, 0x4D\n"
              "# Node car, fixed at 500 kbps, sample point 80%: no registers to write\n");
    const auto json = nlohmann::json::parse(*calc::PlanAs(calc::Format::Json, network, *plan, en));
    EXPECT_EQ(json["network_tolerance"].get<double>(), 1.0 / 640.0);
    EXPECT_EQ(json["nodes"][1]["controller"], "sja1000");
    EXPECT_EQ(json["nodes"][1]["registers"], (nlohmann::json{{"BTR0", 0}, {"BTR1", 0x3A}}));
    EXPECT_EQ(json["nodes"][2]["registers"], (nlohmann::json{{"CAN_BTR", 0x003C0003}}));
    EXPECT_EQ(json["nodes"][4]["controller"], "fixed");
    EXPECT_TRUE(json["nodes"][4]["registers"].is_null());
    EXPECT_EQ(json["nodes"][4]["unknown"], (nlohmann::json{"nbt", "phase_seg1", "sjw", "longest_bus_m"}));
    EXPECT_FALSE(json["nodes"][0].contains("controller"));  // the MCP2515's fields as they were
    const std::string c = *calc::PlanAs(calc::Format::C, network, *plan, en);
    EXPECT_NE(c.find("#define PC_SJA1000_BTR1 0x3A"), std::string::npos) << c;
    EXPECT_NE(c.find("#define STM_STM32_CAN_BTR 0x003C0003"), std::string::npos) << c;
    EXPECT_NE(c.find("#define MCP_MCP2515_CNF2 0x83"), std::string::npos) << c;
    const std::string table = *calc::PlanAs(calc::Format::Table, network, *plan, en);
    EXPECT_NE(table.find("Register 1"), std::string::npos) << table;
    EXPECT_NE(table.find("BTR1 0x3A"), std::string::npos) << table;
    EXPECT_NE(table.find("Network tolerance ±0.1563 % (receiver car, transmitter mcp)"), std::string::npos) << table;
    EXPECT_NE(table.find("Node car is known by its rate and sample point only"), std::string::npos) << table;
    const std::string ip = *calc::PlanAs(calc::Format::IpLink, network, *plan, en);
    EXPECT_NE(ip.find("# Node pc, 16 MHz oscillator"), std::string::npos) << ip;
    EXPECT_NE(ip.find("# Node car, fixed at 500 kbps, sample point 80%: no registers to write\n"), std::string::npos)
        << ip;
    EXPECT_EQ(ip.find("*/"), std::string::npos) << ip;
}

TEST(MixedNetwork, FdNodeAmongClassicNodesSendsNoFdFrames) {
    const Language en = Language::English;
    const NetworkRequest mixed = Network("500", false, "0", "", {"fd=mcp251xfd@40", "mcp=16"});
    const auto plan = calc::PlanNetwork(mixed);
    ASSERT_TRUE(plan.has_value());
    const auto lines = calc::PlanSummaryLines(mixed, *plan, en);
    EXPECT_NE(lines.back().find("fd may send and receive classic frames only"), std::string::npos) << lines.back();
    const NetworkRequest fdOnly = Network("500", false, "0", "", {"a=mcp251xfd@40", "b=mcp251xfd@20"});
    for (const std::string& l : calc::PlanSummaryLines(fdOnly, *calc::PlanNetwork(fdOnly), en)) {
        EXPECT_EQ(l.find("classic frames only"), std::string::npos) << l;
    }
}

TEST(MixedNetwork, FixedValuesKeptOrRefused) {
    const Language en = Language::English;
    // Kept: the adapter's 0x001C (87.5 %) and the others planned around it.
    const NetworkRequest kept = Network("500", false, "0", "", {"pc=sja1000@16:001C", "mcp=16"});
    const auto plan = calc::PlanNetwork(kept);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->Nodes[0].Fixed);
    EXPECT_EQ(plan->Nodes[0].Other->registers, (std::vector<std::uint32_t>{0x00, 0x1C}));
    // Refused: TSEG2 0 (PS2 1 TQ) with SJW 2 breaks SJW <= PS2.
    const NetworkRequest broken = Network("500", false, "0", "", {"pc=sja1000@16:400E", "mcp=16"});
    const auto none = calc::PlanNetwork(broken);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().Block, calc::NetworkBlock::FixedBreaksRule);
    const auto lines = calc::ExplainNoPlanLines(broken, none.error(), en);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Node pc's SJA1000 values 0x400E cannot be used"), std::string::npos) << lines[0];
}

// ---------------------------------------------------------------------------
// Node texts that name a controller.

struct TextCase {
    const char* text;
    std::optional<calc::NodeTextProblem> problem;
    const char* controller = "mcp2515";
};

class ControllerNodeText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ControllerNodeText, ReadsOrRefuses) {
    const TextCase& c = GetParam();
    const auto node = calc::ReadNode(c.text, 0);
    ASSERT_EQ(node.has_value(), !c.problem.has_value()) << c.text;
    if (!node) {
        EXPECT_EQ(node.error().Problem, *c.problem);
        EXPECT_FALSE(calc::NodeTextErrorMessage(node.error(), c.text, Language::English).empty());
        return;
    }
    EXPECT_EQ(calc::ControllerNameOf(*node), c.controller);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ControllerNodeText,
    ::testing::Values(TextCase{"pc=sja1000@16", {}, "sja1000"}, TextCase{"esp=TWAI @ 80", {}, "twai"},
                      TextCase{"stm=bxcan@36:0x003C0003", {}, "bxcan"}, TextCase{"fd=mcp251xfd@40", {}, "mcp251xfd"},
                      TextCase{"m=mcp2515@8:00 83 01", {}, "mcp2515"}, TextCase{"16", {}, "mcp2515"},
                      TextCase{"car=fixed@500:80%", {}, "fixed"}, TextCase{"car=fixed@500:80:20tq:sjw2", {}, "fixed"},
                      TextCase{"x=can9@16", calc::NodeTextProblem::BadController},
                      TextCase{"pc=sja1000@16:zz", calc::NodeTextProblem::BadValues},
                      TextCase{"pc=sja1000@0", calc::NodeTextProblem::BadOscillator},
                      // A clock of GHz is no board's; MCP2515 nodes keep any oscillator.
                      TextCase{"fd=mcp251xfd@4058", calc::NodeTextProblem::BadOscillator},
                      TextCase{"stm=bxcan@200", {}, "bxcan"},
                      TextCase{"stm=bxcan@200.5", calc::NodeTextProblem::BadOscillator},
                      TextCase{"m=mcp2515@4058", {}, "mcp2515"},
                      TextCase{"car=fixed@500", calc::NodeTextProblem::BadKnown},
                      TextCase{"car=fixed@500:83%", calc::NodeTextProblem::BadKnown},  // no bit of 8 ~ 25 TQ holds it
                      TextCase{"car=fixed@500:80%:7tq", calc::NodeTextProblem::BadKnown},
                      TextCase{"car=fixed@500:80%:sjw5", calc::NodeTextProblem::BadKnown},
                      TextCase{"car=fixed@500:80%:16tq", calc::NodeTextProblem::BadKnown},  // 12.8 TQ before
                      TextCase{"car=fixed@-5:80%", calc::NodeTextProblem::BadKnown}));

TEST(MixedNetwork, ClockAboveAnyBoardsIsRefusedWithItsLimit) {
    const auto node = calc::ReadNode("fd=mcp251xfd@4058", 0);
    ASSERT_FALSE(node.has_value());
    EXPECT_EQ(calc::NodeTextErrorMessage(node.error(), "fd=mcp251xfd@4058", Language::English),
              "Node \"fd=mcp251xfd@4058\": the MCP2518FD's clock is at most 200 MHz.");
    const auto zero = calc::ReadNode("pc=sja1000@0", 0);
    ASSERT_FALSE(zero.has_value());
    EXPECT_EQ(calc::NodeTextErrorMessage(zero.error(), "pc=sja1000@0", Language::English),
              "Node \"pc=sja1000@0\": the oscillator must be a positive number of MHz, for example 16.");
}

TEST(MixedNetwork, FixedRatesOutsideTheBoxAreSaidInTheirOwnTerms) {
    const Language en = Language::English;
    const NetworkRequest known = Network("500", false, "0", "", {"car=fixed@490:80%", "m=16"});
    const auto none = calc::PlanNetwork(known);
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(calc::ExplainNoPlanLines(known, none.error(), en)[0],
              "The fixed node car runs at 490 kbps (error -2.0000 %), not exactly 500 kbps.");
    // 0x001D: TSEG1 14, 17 TQ at 125 ns, 470.59 kbps.
    const NetworkRequest values = Network("500", false, "0", "", {"pc=sja1000@16:001D", "m=16"});
    const auto refused = calc::PlanNetwork(values);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(calc::ExplainNoPlanLines(values, refused.error(), en)[0].rfind(
                  "The fixed SJA1000 values 0x001D of node pc give 470.588", 0),
              0u)
        << calc::ExplainNoPlanLines(values, refused.error(), en)[0];
    // A controller whose clock cannot reach the rate says what it comes
    // nearest to and what it reaches: 80 MHz / (128 x 25) is 25 kbps at the
    // slowest, 80 MHz / (2 x 8) 5000 kbps at the fastest; at 36 MHz the
    // nearest to 1100 kbps is 36 MHz / (3 x 11 TQ) = 1090.91 kbps (32 TQ in
    // all give 1125), and 36 MHz / (1024 x 25) = 1.40625 kbps the slowest.
    const std::pair<NetworkRequest, const char*> noRate[] = {
        {Network("20", false, "0", "", {"esp=twai@80", "m=16"}),
         "Node esp (80 MHz) reaches no rate the rate box allows: its ESP32 TWAI comes nearest at 25 kbps "
         "(error +25.0000 %), and reaches 25 kbps ~ 5000 kbps."},
        {Network("1100", false, "0", "", {"stm=bxcan@36"}),
         "Node stm (36 MHz) reaches no rate the rate box allows: its STM32 bxCAN comes nearest at 1090.909091 kbps "
         "(error -0.8264 %), and reaches 1.40625 kbps ~ 4500 kbps."},
    };
    for (const auto& [network, said] : noRate) {
        SCOPED_TRACE(said);
        const auto plan = calc::PlanNetwork(network);
        ASSERT_FALSE(plan.has_value());
        EXPECT_EQ(calc::ExplainNoPlanLines(network, plan.error(), en)[0], said);
    }
    // Known nodes alone: no longest bus is claimed.
    const NetworkRequest alone = Network("500", false, "0", "", {"car=fixed@500:80%"});
    for (const std::string& l : calc::PlanSummaryLines(alone, *calc::PlanNetwork(alone), en)) {
        EXPECT_EQ(l.find("Longest bus"), std::string::npos) << l;
    }
}

TEST(MixedNetwork, KnownNodeWithItsFiguresIsLessPessimistic) {
    // Known as 20 TQ and SJW 2 (before 16, PS2 4): PS1 2 (no shorter than
    // SJW) is its worst, min(2 / (2 x (260 - 4)), 2 / 400) = 1 / 256, against
    // 1 / 640 with nothing known.
    const NetworkRequest network = Network("500", false, "0", "", {"car=fixed@500:80%:20tq:sjw2", "mcp=16"});
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->Nodes[0].ToleranceFraction, 1.0 / 256.0);
}

}  // namespace
