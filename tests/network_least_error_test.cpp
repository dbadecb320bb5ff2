// The planner when no plan has the least error the free nodes reach: a node
// that cannot change its setting (fixed bytes, or known by rate and sample
// point) runs off the target with little tolerance, so only free settings of
// about its error hold its clock. The planner must still find that plan, the
// one every combination gives (each case's plan was checked against every
// combination of the nodes' settings).
#include "network.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"

#include "bus.h"
#include "export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

calc::NetworkRequest Network(const char* rate, const std::vector<const char*>& nodes) {
    auto request = calc::MakeNetworkRequest(rate, false, true);
    EXPECT_TRUE(request.has_value()) << rate;
    calc::NetworkRequest r = request.value_or(calc::NetworkRequest{});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto node = calc::ReadNode(nodes[i], i);
        EXPECT_TRUE(node.has_value()) << nodes[i];
        if (node) r.Nodes.push_back(*node);
    }
    return r;
}

struct LeastErrorCase {
    const char* name;
    const char* rate;  // kbps, the -1%~1% tolerance ticked
    std::vector<const char*> nodes;
    const char* bytes;  // the plan as PlanAs(Format::Bytes) gives it
    std::size_t free;   // a free node whose error is not its least
};

void PrintTo(const LeastErrorCase& c, std::ostream* os) { *os << c.name; }

class LeastErrorNotSound : public ::testing::TestWithParam<LeastErrorCase> {};

TEST_P(LeastErrorNotSound, TakesTheSettingsOfALargerError) {
    const LeastErrorCase& c = GetParam();
    const calc::NetworkRequest network = Network(c.rate, c.nodes);
    const auto plan = calc::PlanNetwork(network);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(calc::PlanAs(calc::Format::Bytes, network, *plan, calc::Language::English), c.bytes);
    EXPECT_GE(plan->MarginFraction, 0.0);

    // The free node alone reaches a smaller error than the one the plan
    // gives it: the plan needed a setting beyond the least error.
    calc::NetworkRequest alone = network;
    alone.Nodes = {network.Nodes[c.free]};
    const auto own = calc::PlanNetwork(alone);
    ASSERT_TRUE(own.has_value());
    EXPECT_LT(std::fabs(own->Nodes[0].Result.RateError), std::fabs(plan->Nodes[c.free].Result.RateError));
}

INSTANTIATE_TEST_SUITE_P(
    FixedNodeOffTarget, LeastErrorNotSound,
    ::testing::Values(
        // Old bytes at -0.6211 % (Brp 7, 23 TQ, SJW 1: tol 0.2174 %): a new
        // 16 MHz node's exact 50 kbps leaves |e_a - e_b| + 200 ppm = 0.6411 %
        // beyond 2 x 0.2174 %; Brp 7 x 23 TQ is the other rate it has.
        LeastErrorCase{
            "mcp2515", "50", {"old=16:06 BF 05", "new=16"}, "old: 0x06, 0xBF, 0x05\nnew: 0x06, 0xBF, 0x05\n", 1},
        // A vehicle's node at 49.69 kbps (-0.62 %, tolerance at worst 0.1634 %)
        // and an MCP2518FD that makes 50 kbps exactly at 40 MHz.
        LeastErrorCase{"mcp251xfd",
                       "50",
                       {"car=fixed@49.69:75%", "fd=mcp251xfd@40"},
                       "# Node car, fixed at 49.69 kbps, sample point 75%: no registers to write\n"
                       "fd: 0x0A3D0901\n",
                       1},
        LeastErrorCase{"four_kinds",
                       "50",
                       {"car=fixed@49.69:75%", "fd=mcp251xfd@40", "pc=sja1000@16", "stm=bxcan@36"},
                       "# Node car, fixed at 49.69 kbps, sample point 75%: no registers to write\n"
                       "fd: 0x064D2303\npc: 0x066E\nstm: 0x007F001C\n",
                       3}),
    [](const ::testing::TestParamInfo<LeastErrorCase>& info) { return std::string(info.param.name); });

}  // namespace

// Nodes of many settings with a resonator's clock: the windows of clock
// values to compare run to billions (minutes of work), so the planner stops
// at its limit and says so, naming the node with the most settings, instead
// of claiming there is no plan. The same nodes on crystals plan as usual.
TEST(PlanWorkLimit, ResonatorsOnNodesOfThousandsOfSettingsAreRefusedAsTooMany) {
    calc::NetworkRequest r = Network("2", {"a=3.0510", "b=mcp251xfd@40"});
    r.Nodes[0].ClockTolerance = 0.003;
    r.Nodes[1].ClockTolerance = 0.005;
    const auto plan = calc::PlanNetwork(r);
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().Block, calc::NetworkBlock::TooManyChoices);
    EXPECT_EQ(plan.error().Node, 1u);
    EXPECT_GT(plan.error().NodeSettings, 100000u);
    EXPECT_GT(plan.error().Settings, plan.error().NodeSettings);
    const auto lines = calc::ExplainNoPlanLines(r, plan.error(), calc::Language::English);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "These nodes have too many settings for the planner to compare within its limit (" +
                            std::to_string(plan.error().Settings) + " settings in all, " +
                            std::to_string(plan.error().NodeSettings) +
                            " of them node b's). Clocks of a smaller tolerance (a crystal's ±100 ppm, say), a "
                            "higher rate or fixed registers for a node leave fewer to compare.");

    r.Nodes[0].ClockTolerance = calc::DefaultClockTolerance;
    r.Nodes[1].ClockTolerance = calc::DefaultClockTolerance;
    EXPECT_TRUE(calc::PlanNetwork(r).has_value());
}
