#pragma once
// Several nodes on one bus: one setting per node, chosen together so that
// every node's real clock is held. Standard library only; texts are UTF-8.
//
// The clock rule. Node n's clock may be off by df_n (NetworkNode::
// ClockTolerance, +/-100 ppm unless given). A plan is sound when for every
// receiver b and every other transmitter a
//     |e_a - e_b| + df_a + df_b <= 2 x tol_b,
// the two clocks' worst difference within what b's setting absorbs; the
// least 2 x tol_b - (|e_a - e_b| + df_a + df_b) is the plan's margin. One
// node alone is planned against a node like itself (2 tol - 2 df). The
// network tolerance T below is kept as a figure: the df every clock could
// have if all were alike.
//
// The model. For node n with a setting, e_n is its rate error (achieved /
// target - 1, TimingResult::RateError) and tol_n its oscillator tolerance
// (SettingDetails::ToleranceFraction: the smaller of min(PS1, PS2) /
// (2 x (13 x Nbt - PS2)) and SJW / (20 x Nbt)). tol_n is the drift each of two
// nodes with this very setting may have, so the bit-time mismatch node n
// absorbs is 2 x tol_n. A transmitter a and a receiver b differ by
// |e_a - e_b| + 2 df when every oscillator lies within +/-df, so the network
// works for every df up to
//     T = min over receivers b, transmitters a != b of (tol_b - |e_a - e_b| / 2),
// the network's oscillator tolerance (one node alone: T = tol_n). Below 0 it
// fails even with perfect crystals, and is no plan.
// Node b's propagation segment must cover 2 x (5 ns/m x L) + loop_b +
// max over a != b of loop_a (each node's own loop delay, or the bus's), its
// SJW must be <= PS1, its split obey the chip's rules and its rate lie within
// the rate box (+/-1 % with the tolerance, exact without).
//
// Worked example: 250 kbps, no tolerance, a 40 m bus, loop delay 150 ns.
// "old" at 16 MHz keeps 01 B5 01: Brp 2 (TQ 250 ns), 16:6:7:2, SJW 1, so
// e_old = 0 and tol_old = min(min(7, 2) / (2 x (13 x 16 - 2)), 1 / (20 x 16))
// = min(0.485 %, 0.3125 %) = 0.3125 %. "new8" at 8 MHz and "new20" at
// 20 MHz are free; both make 250 kbps exactly (8e6 / (2 x 1 x 16),
// 20e6 / (2 x 2 x 20)), so every |e_a - e_b| is 0 and T = min tol_n =
// 0.3125 %, old limiting it as receiver. new8 takes old's split
// (00 B5 01, 87.5 %); 20 MHz has no 87.5 % point (Brp x Nbt = 40 gives 20,
// 10 or 8 TQ) and takes 20:8:8:3 at 85 % with SJW 2 (SJW 1 would allow only
// 1 / 400 = 0.25 %): 41 BF 02, tol 0.5 %. Spread 2.5 %; the longest bus is
// old's (6 x 250 ns / 2 - 150 ns) / 5 ns/m = 120 m. With every clock at
// +/-100 ppm the margin is 2 x 0.3125 % - (0 + 100 ppm + 100 ppm) = 0.6050 %,
// left by receiver old and transmitter new8.

#include "bus.h"
#include "controller.h"
#include "controllers.h"
#include "decode.h"
#include "export.h"
#include "language.h"
#include "timing.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calc {

// The most nodes one plan takes.
inline constexpr std::size_t MaxNetworkNodes = 16;
// The highest clock, Hz, a node of another controller than the MCP2515 is
// planned at (its prescaler's clock: the SJA1000's oscillator, the TWAI's or
// bxCAN's APB, the MCP2518FD's SYSCLK all stay well below it).
// Example: "fd=mcp251xfd@4000" is refused; "fd=mcp251xfd@40" is planned.
inline constexpr double MaxControllerClockHz = 200e6;
// A node's clock tolerance when none is given: +/-100 ppm, a plain quartz
// crystal's whole budget (about +/-30 ppm at 25 degrees C, +/-50 ppm over
// -40 ... 85 degrees C and a few ppm a year of ageing, rounded up).
inline constexpr double DefaultClockTolerance = 100e-6;
// The largest clock tolerance a node takes: +/-5 %, far beyond any crystal
// or resonator (no CAN setting allows more than +/-1.58 %).
inline constexpr double MaxClockTolerance = 0.05;
// The longest node name, in characters.
inline constexpr std::size_t MaxNodeNameLength = 32;

// A node nobody can change, known only by its rate and sample point (a
// vehicle's bus "500 kbps, 80 %"), and where known its bit's TQ and SJW.
// What is not known is taken at its worst for the node's tolerance: every
// bit of MinKnownNbt ... MaxKnownNbt TQ that holds the sample point, PS1
// from SJW (or 1) up, SJW 1 ... min(4, PS1, PS2).
struct KnownBit {
    double RateBps;            // bit/s, > 0
    long long PointNum;        // the sample point as a ratio: 80 % is 4 / 5
    long long PointDen;
    std::optional<int> Nbt;    // TQ per bit, MinKnownNbt ... MaxKnownNbt
    std::optional<int> Sjw;    // 1 ... 4
};
inline constexpr int MinKnownNbt = 8;
inline constexpr int MaxKnownNbt = 25;

// One node of the network.
struct NetworkNode {
    // 1 ... MaxNodeNameLength characters: ASCII letters, digits, "_" and "-",
    // beginning with a letter or "_" (it prefixes C defines).
    std::string Name;
    double OscillatorHz;  // Hz, positive and finite
    // The bytes a node keeps (its firmware cannot change), decoded as the
    // register check decodes them; none: the planner chooses them.
    std::optional<mcp2515::Registers> FixedBytes;
    // The node's own loop delay through transceiver and controller, ns;
    // none: the bus's LoopDelayNs.
    std::optional<double> LoopDelayNs;
    // How far the node's clock may be off its nominal frequency, a fraction
    // (0 ... MaxClockTolerance; 1e-4 is +/-100 ppm, 0.005 a +/-0.5 %
    // resonator).
    double ClockTolerance = DefaultClockTolerance;
    // The node's controller (an MCP2515 unless named); OscillatorHz is the
    // clock its description names (the APB for the TWAI and the bxCAN).
    controllers::Kind Controller = controllers::Kind::Mcp2515;
    // Another controller's register values it keeps, one per register.
    std::optional<std::vector<std::uint32_t>> FixedValues{};
    // A node known by its rate and sample point only (no controller, no clock).
    std::optional<KnownBit> Known{};
};

// The node's controller as its text names it: "mcp2515", "sja1000", ...,
// or "fixed" for a node known by its rate and sample point.
// Example: ControllerNameOf(ReadNode("pc=sja1000@16", 0).value()) == "sja1000".
std::string_view ControllerNameOf(const NetworkNode& node);

// The network to plan.
struct NetworkRequest {
    // The target rate, samples and tolerance factors, as MakeTimingRequest
    // reads them; its OscillatorHz and Sjw are not used (each node has its
    // own oscillator, and the planner chooses each free node's SJW 1 ... 4).
    TimingRequest Timing;
    BusRequest Bus;
    std::vector<NetworkNode> Nodes;  // 1 ... MaxNetworkNodes
};

// Whether a name is a node name as NetworkNode::Name describes.
// Example: IsNodeName("gateway") == true, IsNodeName("2nd") == false.
bool IsNodeName(std::string_view name);

// The name of the n-th node (0-based) when none is given: "node1", "node2" ...
// Example: DefaultNodeName(0) == "node1".
std::string DefaultNodeName(std::size_t index);

// Why a node's text could not be read.
enum class NodeTextProblem {
    BadName,        // the text before "=" is no node name
    BadOscillator,  // the oscillator is not a positive number of MHz
    BadBytes,       // the text after ":" is not three register bytes (Bytes says why)
    BadLoopDelay,   // the node's own loop delay is not a number of ns, 0 or more
    BadClock,       // the clock tolerance is not 0 ... 50000 ppm or 0 ... 5 %
    BadController,  // the text before "@" names no controller
    BadValues,      // another controller's register values that cannot be read
    BadKnown,       // a fixed node's rate, sample point, TQ or SJW that cannot be read
};

struct NodeTextError {
    NodeTextProblem Problem;
    RegisterTextError Bytes{};  // for BadBytes
};

// Reads one node from "[NAME=][CONTROLLER@]OSC[:REGISTERS]" or
// "[NAME=]fixed@RATE:POINT%[:NNtq][:sjwN]". CONTROLLER is one of
// controllers::All()'s names (mcp2515 unless given) and OSC the clock it
// names in MHz; another controller's REGISTERS are read as
// controllers::ReadValues reads them ("pc=sja1000@16:001C"). A fixed node
// gives its rate in kbps, its sample point in percent and optionally its
// TQ per bit and its SJW ("car=fixed@500:80%", "car=fixed@500:80%:20tq:sjw2").
// Otherwise, an MCP2515 node from "[NAME=]OSC[:BYTES]": an optional name and "=", the
// oscillator in MHz as the oscillator box reads it (ReadOscillatorHz, and
// positive), and optionally ":" and the bytes it keeps in any form
// ReadRegisterText reads (the rest of the text, so a define's comment may hold
// ":"). A node without a name is named DefaultNodeName(index).
// Example: ReadNode("old=16:03 BC 01", 2) gives Name "old", OscillatorHz 16e6,
// FixedBytes {0x03, 0xBC, 0x01}; ReadNode("8", 1) gives "node2" at 8 MHz.
std::expected<NetworkNode, NodeTextError> ReadNode(std::string_view text, std::size_t index);

// The same from its parts, as the window's node list holds them: the name
// (blank: DefaultNodeName(index)), the oscillator box text, the bytes' text
// (blank: none, the planner chooses them) and the node's own loop delay in
// ns, read as the loop delay box reads it (blank: the bus's).
// Example: MakeNode("old", "16", "03 BC 01", 0) is ReadNode("old=16:03 BC 01", 0);
// MakeNode("slow", "8", "", 1, "250")->LoopDelayNs == 250.
// clockText: the clock tolerance as ReadClockTolerance reads it (blank:
// DefaultClockTolerance). controllerText: the node's controller as ReadNode
// reads it before "@" (blank: an MCP2515, or what oscillatorText names);
// for "fixed" the oscillator text is the rate in kbps and the bytes' text
// the sample point and what else is known ("80%:20tq").
// Example: MakeNode("pc", "16", "001C", 0, "", "", "sja1000") is ReadNode("pc=sja1000@16:001C", 0).
std::expected<NetworkNode, NodeTextError> MakeNode(std::string_view name,
                                                   std::string_view oscillatorText,
                                                   std::string_view bytesText, std::size_t index,
                                                   std::string_view loopDelayText = {},
                                                   std::string_view clockText = {},
                                                   std::string_view controllerText = {});

// Reads a node's clock tolerance: a number of ppm, with or without "ppm",
// or a percent with "%" (blanks anywhere, units in any case), 0 ... 50000 ppm
// (5 %); none for a blank text; BadClock otherwise, and for any other text
// after the number.
// Example: ReadClockTolerance("100") == 100e-6, ReadClockTolerance("30 ppm")
// == 30e-6, ReadClockTolerance("0.5%") == 0.005, ReadClockTolerance("")
// has no value, ReadClockTolerance("5x").error().Problem == BadClock.
std::expected<std::optional<double>, NodeTextError> ReadClockTolerance(std::string_view text);

// The reading notes of a node's texts (the oscillator and the loop delay
// read as their boxes read them, ReadingNote), each prefixed by the node's
// name; none for clean texts.
// Example: NodeReadingNotes("b", "11,0592", "", Language::English) holds
// one note, "Node b: 11,0592 was read as 11 MHz: ...".
std::vector<std::string> NodeReadingNotes(std::string_view name, std::string_view oscillatorText,
                                          std::string_view loopDelayText, Language language);

// The same for a node's text as ReadNode reads it (its oscillator).
// Example: NodeTextNotes("b=11,0592", 1, Language::English) holds one note;
// NodeTextNotes("b=11.0592", 1, ...) none.
std::vector<std::string> NodeTextNotes(std::string_view text, std::size_t index, Language language);

// The first two nodes whose names collide: equal once upper-cased with "-"
// as "_", as the C defines name them (NodeAsC), so that "a" and "A", "x-1"
// and "x_1" would define the same macros; none when every name stands apart.
// Example: for nodes named "node1", "x-1" and "X_1" gives {1, 2}.
std::optional<std::pair<std::size_t, std::size_t>> CollidingNodes(const std::vector<NetworkNode>& nodes);

// The message for two colliding node names.
// Example (English): for "x-1" and "X_1": "The node names x-1 and X_1 define
// the same macros (X_1_MCP2515_CNF1): give each node a name of its own."
std::string CollidingNodesMessage(std::string_view one, std::string_view other, Language language);

// Reads a node's own loop delay as the loop delay box reads it: ns, 0 or
// more and finite; none for a blank text; BadLoopDelay otherwise.
// Example: ReadNodeLoopDelay("210 ns") == 210.0, ReadNodeLoopDelay("")
// has no value, ReadNodeLoopDelay("-1").error().Problem == BadLoopDelay.
std::expected<std::optional<double>, NodeTextError> ReadNodeLoopDelay(std::string_view text);

// The message for a node text that could not be read, naming the text.
// Example: for "gate way=16" in English, says that a node name is made of
// letters, digits, "_" and "-".
std::string NodeTextErrorMessage(const NodeTextError& error, std::string_view text,
                                 Language language);

// The request for a network at the rate box's text (kbps, at least 0.001, as
// the register check's target is read), the samples and the tolerance. Nodes
// and bus are filled in by the caller.
// Example: MakeNetworkRequest("250", false, false)->Timing.TargetRate == 250000;
// MakeNetworkRequest("0", false, false).error() == RequestError::RateOutOfRange.
std::expected<NetworkRequest, RequestError> MakeNetworkRequest(std::string_view rateText,
                                                               bool threeSamples,
                                                               bool toleranceChecked);

// One node's part of a plan.
struct PlannedNode {
    // The node's own request (its oscillator, its SJW, the samples; for a
    // fixed node what its bytes say) and its setting, so that every row text
    // and export applies.
    TimingRequest Request;
    TimingResult Result;
    bool Fixed;
    // The node's controller and, for another than the MCP2515, its timing
    // and register values (Request and Result then hold its clock, SJW,
    // rate, error and sample point only).
    controllers::Kind Controller = controllers::Kind::Mcp2515;
    std::optional<controllers::Row> Other;
    // A node known by rate and sample point: its setting's worst case (the
    // bit of WorstNbt TQ, PS1 WorstPhaseSeg1, SJW WorstSjw gives
    // ToleranceFraction); its bus cover is not known (LongestBusM infinite).
    bool Known = false;
    int WorstNbt = 0;
    int WorstPhaseSeg1 = 0;
    int WorstSjw = 0;
    // The row's number in FindTimings(Request), 1-based; none for a fixed node.
    std::optional<std::size_t> Row;
    double ToleranceFraction;  // tol_n
    double PropagationNs;      // PropSeg x TQ
    double RoundTripNs;        // what it must cover: 2 x 5 ns/m x L + loop_n + max other loop
    double LongestBusM;        // the longest bus it covers, m (>= the bus's length)
};

// The best plan.
struct NetworkPlan {
    std::vector<PlannedNode> Nodes;  // in the request's order
    double ToleranceFraction;        // T, >= 0
    // The pair that limits T: the first receiver, then the first transmitter,
    // in node order, with the smallest tol_b - |e_a - e_b| / 2 (one node
    // alone: both 0).
    std::size_t Receiver;
    std::size_t Transmitter;
    double SamplePointSpread;  // max - min sample point over the nodes, fraction
    double LongestBusM;        // the smallest LongestBusM over the nodes, m
    // The room the clocks leave: the least over receivers b and transmitters
    // a of 2 x tol_b - (|e_a - e_b| + df_a + df_b), >= 0, and that pair (a
    // node like b itself counts too: MarginTransmitter == MarginReceiver).
    double MarginFraction = 0.0;
    std::size_t MarginReceiver = 0;
    std::size_t MarginTransmitter = 0;
};

// What blocks every plan.
enum class NetworkBlock {
    NoRate,            // Node (free) reaches no rate within the rate box
    FixedBreaksRule,   // Node's bytes break Rule
    FixedRateOutside,  // Node's bytes give a rate outside the rate box
    NoBusCover,        // no setting of Node covers its round trip (with SJW <= PS1)
    // no choice is sound: Best is the largest margin (< 0), left by receiver
    // Node and transmitter Other
    NegativeTolerance,
};

// One node that blocks every plan on its own.
struct NodeBlocker {
    NetworkBlock Block;  // NoRate, FixedBreaksRule, FixedRateOutside or NoBusCover
    std::size_t Node = 0;
    BrokenRule Rule = BrokenRule::Phase2TooShort;  // FixedBreaksRule: the first
    std::vector<BrokenRule> Rules{};               // and every rule broken
    double Best = 0.0;  // NoBusCover: the node's longest bus, m (or -1: none)
    // FixedBreaksRule of another controller's values: every rule they break.
    std::vector<controllers::Broken> OtherRules{};
};

struct NetworkFailure {
    NetworkBlock Block;
    std::size_t Node = 0;
    std::size_t Other = 0;
    BrokenRule Rule = BrokenRule::Phase2TooShort;
    double Best = 0.0;  // NegativeTolerance: the largest T; NoBusCover: Node's longest bus, m (or -1: none)
    double NodeError = 0.0;   // NegativeTolerance: the receiver's rate error
    double OtherError = 0.0;  // and the transmitter's
    double NodeTolerance = 0.0;  // NegativeTolerance: the receiver's tol_b
    // Every node that blocks on its own, those no bus length can help first
    // (Block, Node, Rule and Best are the first's); empty for NegativeTolerance.
    std::vector<NodeBlocker> Blockers{};
};

// The best sound plan (margin >= 0, NetworkPlan::MarginFraction) by these
// keys in turn:
// 1. the rate nearest the target: the smallest largest |RateError| of the
//    free nodes as the error column shows it (0.0001 %), exact first;
// 2. the sample points nearest the network's, as the single-row
//    recommendation takes them: the farthest node's distance from the bus's
//    NetworkSamplePoint, or, without one, from RecommendedSamplePoint of the
//    rate with every point at or below it before any above;
// 3. the longest bus (the smallest LongestBusM over the nodes);
// 4. the largest margin;
// 5. each node's first setting in search order, node by node (Brp, PropSeg,
//    PhaseSeg1, PhaseSeg2, then the smaller SJW).
// Exact: the same plan as trying every combination of the nodes' settings.
// Example: the worked example above gives old 01 B5 01, new8 00 B5 01 and
// new20 41 BF 02, margin 0.6050 % (receiver old, transmitter new8).
std::expected<NetworkPlan, NetworkFailure> PlanNetwork(const NetworkRequest& request);

// Why no plan exists and what would help, one sentence a line: the node and
// the rule that block it, then, where they give a plan, new bytes for a fixed
// node, ticking the -1%~1% tolerance, the highest rate of the rate box's list
// below the target, a bus as long as the longest that allows a plan.
// Example: a fixed node at 125 kbps on a 250 kbps bus: its rate is outside
// the rate box, and it would need new bytes.
std::vector<std::string> ExplainNoPlanLines(const NetworkRequest& request,
                                            const NetworkFailure& failure, Language language);

// The figures of a plan, one line each: the clock margin with the pair that
// leaves it, the network tolerance with the pair that limits it, the spread
// of sample points, the longest bus.
// Example (English): "Clock margin 0.6050 % (receiver old, transmitter new8)",
// then "Network tolerance ±0.3125 % (receiver old, transmitter new8)".
std::vector<std::string> PlanSummaryLines(const NetworkRequest& request, const NetworkPlan& plan,
                                          Language language);

// The plan table's columns, in order.
enum class PlanColumn {
    Node,         // the name, with the fixed mark
    Oscillator,   // MHz
    Clock,        // the clock tolerance, "±100 ppm" or "±0.5 %"
    Cnf1,         // "0x03"
    Cnf2,
    Cnf3,
    Segments,     // NBT:PS:PS1:PS2, as the results table's column
    Sjw,
    SamplePoint,  // as the results table's column
    Error,        // as the results table's column
    Tolerance,    // "±0.3125%"
    LongestBus,   // m
};
inline constexpr std::size_t PlanColumns = static_cast<std::size_t>(PlanColumn::LongestBus) + 1;

// A plan column's position in PlanHeaders and in each of PlanRows.
// Example: PlanIndex(PlanColumn::Segments) == 6.
constexpr std::size_t PlanIndex(PlanColumn column) { return static_cast<std::size_t>(column); }

// The headers and cell texts of the plan's table, one row per node, in
// PlanColumn's order.
// Example: PlanHeaders(Language::English)[PlanIndex(PlanColumn::Segments)] == "NBT:PS:PS1:PS2".
std::vector<std::string> PlanHeaders(Language language);
// The same for a request: where a node has another controller than the
// MCP2515, the three register columns are "Register 1" ... and each such
// node's cells hold "NAME 0xVALUE" (a word's register at its width).
std::vector<std::string> PlanHeaders(Language language, const NetworkRequest& request);
std::vector<std::vector<std::string>> PlanRows(const NetworkRequest& request,
                                               const NetworkPlan& plan, Language language);

// The plan in quillon-calc's formats: Table (aligned rows, then the summary
// lines), Json, C (one block of defines per node, each name prefixed by the
// node's name in upper case, "-" as "_": "#define OLD_MCP2515_CNF1 0x01"),
// Bytes (one "name: 0x01, 0xB5, 0x01" line per node), IpLink (per node a "#"
// line with its name, then SettingAsIpLink). nullopt for Tsv, Csv and Svg.
// onlyNode: that node alone (for C, Bytes and IpLink; an index beyond the
// nodes gives "").
// Example: PlanAs(Format::Bytes, ...) for the example above begins
// "old: 0x01, 0xB5, 0x01\n".
std::optional<std::string> PlanAs(Format format, const NetworkRequest& request,
                                  const NetworkPlan& plan, Language language,
                                  std::string_view interfaceName = DefaultInterfaceName,
                                  std::optional<std::size_t> onlyNode = std::nullopt);

// What Json gives when there is no plan, so that a script still reads a
// document: every figure null and no nodes, ending in "\n".
// Example: NoPlanAsJson() begins "{\n  \"network_tolerance\": null".
std::string NoPlanAsJson();

}  // namespace calc
