// A network read from the texts the front ends have: which refusal comes
// first, what a refusal quotes, the notes the page and the window show, and
// a plan made only from a request.
#include "planfromtexts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using calc::Language;
using calc::NetworkTextProblem;
using calc::NodeTexts;

NodeTexts Node(std::string name, std::string oscillator, std::string bytes = {}, std::string controller = {}) {
    return NodeTexts{.Name = std::move(name),
                     .Oscillator = std::move(oscillator),
                     .Bytes = std::move(bytes),
                     .Controller = std::move(controller)};
}

NodeTexts Whole(std::string text) { return NodeTexts{.Whole = std::move(text)}; }

TEST(ReadNetworkTexts, RefusesTheFirstFaultInTheBoxesOrder) {
    struct Case {
        const char* what;
        calc::NetworkTexts texts;
        std::optional<NetworkTextProblem> refused;
        std::size_t node = 0;
    };
    const std::vector<Case> cases = {
        {"rate before bus and nodes",
         {.Rate = "0", .BusLength = "-1", .Nodes = {Node("a b", "16")}},
         NetworkTextProblem::Rate},
        {"bus before nodes", {.Rate = "250", .BusLength = "-1", .Nodes = {Node("a b", "16")}}, NetworkTextProblem::Bus},
        {"no node", {.Rate = "250"}, NetworkTextProblem::NodeCount},
        {"seventeen nodes",
         {.Rate = "250", .Nodes = std::vector<NodeTexts>(17, Node("", "16"))},
         NetworkTextProblem::NodeCount},
        {"a node before names",
         {.Rate = "250", .Nodes = {Node("a", "16"), Node("A", "8"), Node("c", "x")}},
         NetworkTextProblem::Node,
         2},
        {"names that collide",
         {.Rate = "250", .Nodes = {Node("a", "16"), Node("b", "8"), Node("A", "8")}},
         NetworkTextProblem::NodeNames,
         2},
        {"read in part, noted", {.Rate = "250", .Nodes = {Whole("a=16"), Whole("b=11,0592")}}, std::nullopt},
        {"read in part, refused",
         {.Rate = "250", .Nodes = {Whole("a=16"), Whole("b=11,0592")}, .RefusePartReadings = true},
         NetworkTextProblem::NodeReading,
         1},
        {"a whole text", {.Rate = "250", .Nodes = {Whole("a b=16")}}, NetworkTextProblem::Node, 0},
        {"fine", {.Rate = "250", .Nodes = {Node("", "16"), Whole("8")}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const calc::NetworkReading read = calc::ReadNetworkTexts(c.texts, Language::English);
        // Every node is read, whatever is refused: the window marks each cell.
        EXPECT_EQ(read.Nodes.size(), c.texts.Nodes.size());
        if (!c.refused) {
            ASSERT_TRUE(read.Request.has_value()) << read.Request.error().Lines.front();
            EXPECT_EQ(read.Request->Nodes.size(), c.texts.Nodes.size());
            continue;
        }
        ASSERT_FALSE(read.Request.has_value());
        EXPECT_EQ(read.Request.error().Problem, *c.refused);
        if (*c.refused != NetworkTextProblem::NodeCount) {
            EXPECT_FALSE(read.Request.error().Lines.empty());
            EXPECT_EQ(read.Request.error().Node, c.node);
        }
    }
}

// A node's parts are quoted as the node's one text would be.
TEST(ReadNetworkTexts, QuotesANodeAsItsOneText) {
    const calc::NetworkTexts texts{.Rate = "250", .Nodes = {Node("pc", "16", "zz", "sja1000")}};
    const auto read = calc::ReadNetworkTexts(texts, Language::English);
    ASSERT_FALSE(read.Request.has_value());
    ASSERT_EQ(read.Request.error().Problem, NetworkTextProblem::Node);
    EXPECT_EQ(read.Request.error().Lines.front(),
              calc::NodeTextErrorMessage(read.Request.error().NodeError, "pc=sja1000@16:zz", Language::English));
    const auto whole = calc::ReadNetworkTexts({.Rate = "250", .Nodes = {Whole("pc=sja1000@16:zz")}}, Language::English);
    ASSERT_FALSE(whole.Request.has_value());
    EXPECT_EQ(whole.Request.error().Lines, read.Request.error().Lines);
}

// Each cell's notes, for the window's tooltips, and all of them in order, for the page.
TEST(ReadNetworkTexts, NotesTheNodesReadInPart) {
    NodeTexts slow = Node("slow", "11,0592");
    slow.LoopDelay = "150x";
    const calc::NetworkTexts texts{.Rate = "250", .Nodes = {slow, Node("car", "500", "80%", "fixed"), Node("m", "16")}};
    const auto read = calc::ReadNetworkTexts(texts, Language::English);
    ASSERT_TRUE(read.Request.has_value()) << read.Request.error().Lines.front();
    ASSERT_EQ(read.Nodes.size(), 3u);
    EXPECT_EQ(read.Nodes[0].OscillatorNotes.size(), 1u);
    EXPECT_EQ(read.Nodes[0].LoopDelayNotes.size(), 1u);
    EXPECT_TRUE(read.Nodes[1].OscillatorNotes.empty());
    EXPECT_TRUE(read.Nodes[2].OscillatorNotes.empty());
    const std::vector<std::string> notes = {read.Nodes[0].OscillatorNotes.front(),
                                            read.Nodes[0].LoopDelayNotes.front()};
    EXPECT_EQ(read.Notes, notes);
}

// Values named NAME=VALUE override the named node's, loop delays before clocks.
TEST(PlanNetworkTexts, AppliesNamedValues) {
    struct Case {
        const char* what;
        std::vector<std::string> loops;
        std::vector<std::string> clocks;
        std::optional<NetworkTextProblem> refused;
        std::string says = {};  // a word of the refusal
    };
    const std::vector<Case> cases = {
        {"applied", {"b=210"}, {"a=1.6%"}, std::nullopt},
        {"no such node", {"c=210"}, {}, NetworkTextProblem::NamedValue, "--node-loop-delay c=210"},
        {"a node twice", {}, {"a=30", "a=40"}, NetworkTextProblem::NamedValue, "--node-clock a=40"},
        {"not a loop delay", {"a=-1"}, {}, NetworkTextProblem::NamedValue, "a=-1"},
        {"read in part", {"a=150x"}, {}, NetworkTextProblem::NamedValueReading, "150x"},
        {"loop delays first", {"a=150x"}, {"zz=1"}, NetworkTextProblem::NamedValueReading, "150x"},
        {"then clocks", {"a=150"}, {"a=fast"}, NetworkTextProblem::NamedValue, "a=fast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const calc::NetworkTexts texts{.Rate = "500", .Tolerance = true, .Nodes = {Whole("a=16"), Whole("b=20")}};
        const auto read =
            calc::PlanNetworkTexts(texts, {.LoopDelays = c.loops, .Clocks = c.clocks}, Language::English).Reading;
        if (!c.refused) {
            ASSERT_TRUE(read.Request.has_value()) << read.Request.error().Lines.front();
            EXPECT_EQ(read.Request->Nodes[1].LoopDelayNs, 210.0);
            EXPECT_EQ(read.Request->Nodes[0].ClockTolerance, 0.016);
            continue;
        }
        ASSERT_FALSE(read.Request.has_value());
        EXPECT_EQ(read.Request.error().Problem, *c.refused);
        ASSERT_FALSE(read.Request.error().Lines.empty());
        EXPECT_NE(read.Request.error().Lines.front().find(c.says), std::string::npos)
            << read.Request.error().Lines.front();
    }
}

TEST(PlanNetworkTexts, PlansOnlyARequest) {
    const auto refused = calc::PlanNetworkTexts({.Rate = "0", .Nodes = {Node("", "16")}}, Language::English);
    EXPECT_FALSE(refused.Planned.has_value());

    const auto planned =
        calc::PlanNetworkTexts({.Rate = "250", .Nodes = {Node("", "16"), Whole("8")}}, Language::English);
    ASSERT_TRUE(planned.Planned.has_value());
    ASSERT_TRUE(planned.Planned->Plan.has_value());
    EXPECT_EQ(planned.Planned->Plan->Nodes.size(), 2u);
    EXPECT_TRUE(planned.Planned->Why.empty());

    // Bytes that keep a node at another rate: no plan, and why.
    const auto none =
        calc::PlanNetworkTexts({.Rate = "250", .Nodes = {Whole("new=8"), Whole("old=16:03 BC 01")}}, Language::English);
    ASSERT_TRUE(none.Planned.has_value());
    EXPECT_FALSE(none.Planned->Plan.has_value());
    EXPECT_FALSE(none.Planned->Why.empty());
}

}  // namespace
