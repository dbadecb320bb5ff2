#pragma once
// Several nodes on one bus: one setting per node, chosen together so that
// every node's real clock is held. Standard library only. Reading the nodes
// from their texts is nodetext.h's, the plan's figures and why there is none
// networktexts.h's, its table and formats networkexport.h's.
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
#include "timing.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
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
    double RateBps;      // bit/s, > 0
    long long PointNum;  // the sample point as a ratio: 80 % is 4 / 5
    long long PointDen;
    std::optional<int> Nbt;  // TQ per bit, MinKnownNbt ... MaxKnownNbt
    std::optional<int> Sjw;  // 1 ... 4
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

// The network to plan.
struct NetworkRequest {
    // The target rate, samples and tolerance factors, as MakeTimingRequest
    // reads them; its OscillatorHz and Sjw are not used (each node has its
    // own oscillator, and the planner chooses each free node's SJW 1 ... 4).
    TimingRequest Timing;
    BusRequest Bus;
    std::vector<NetworkNode> Nodes;  // 1 ... MaxNetworkNodes
};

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
    // the choices are too many to compare within PlanWorkLimit: Node has the
    // most settings, Settings counts them all
    TooManyChoices,
};

// How much comparing one plan may take: windows of clock values looked at
// and the settings in them, counted together (about a tenth of a second of
// work). The networks of the tests and benchmarks take at most 35,000; nodes
// of thousands of settings each (an MCP2518FD at a few kbps) with clocks of
// a resonator's tolerance can need more than anyone waits for, minutes, and
// are refused with TooManyChoices.
inline constexpr std::uint64_t PlanWorkLimit = 20'000'000;

// One node that blocks every plan on its own.
struct NodeBlocker {
    NetworkBlock Block;  // NoRate, FixedBreaksRule, FixedRateOutside or NoBusCover
    std::size_t Node = 0;
    BrokenRule Rule = BrokenRule::Phase2TooShort;  // FixedBreaksRule: the first
    std::vector<BrokenRule> Rules{};               // and every rule broken
    double Best = 0.0;                             // NoBusCover: the node's longest bus, m (or -1: none)
    // FixedBreaksRule of another controller's values: every rule they break.
    std::vector<controllers::Broken> OtherRules{};
};

struct NetworkFailure {
    NetworkBlock Block;
    std::size_t Node = 0;
    std::size_t Other = 0;
    BrokenRule Rule = BrokenRule::Phase2TooShort;
    double Best = 0.0;           // NegativeTolerance: the largest T; NoBusCover: Node's longest bus, m (or -1: none)
    double NodeError = 0.0;      // NegativeTolerance: the receiver's rate error
    double OtherError = 0.0;     // and the transmitter's
    double NodeTolerance = 0.0;  // NegativeTolerance: the receiver's tol_b
    // Every node that blocks on its own, those no bus length can help first
    // (Block, Node, Rule and Best are the first's); empty for NegativeTolerance.
    std::vector<NodeBlocker> Blockers{};
    std::size_t Settings = 0;      // TooManyChoices: the settings of every node
    std::size_t NodeSettings = 0;  // TooManyChoices: Node's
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

}  // namespace calc
