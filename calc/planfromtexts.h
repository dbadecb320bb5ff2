#pragma once
// A network planned from texts as a front end has them: the rate and bus
// boxes and, per node, its name, oscillator, controller, clock tolerance,
// loop delay and fixed bytes, or its one text as quillon-calc --node takes
// it. The window's network planner, quillon-calc's --node and the page's
// plan all read their nodes and plan through here. Standard library only.

#include "bus.h"
#include "language.h"
#include "network.h"
#include "networktexts.h"
#include "nodetext.h"
#include "timing.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace calc {

// One node's texts.
struct NodeTexts {
    // The node's one text, "[NAME=][CONTROLLER@]OSC[:REGISTERS]" as ReadNode
    // reads it ("old=16:03 BC 01"); where given, the parts below are not read.
    std::optional<std::string> Whole = {};
    // Its parts as MakeNode reads them: the name (blank: DefaultNodeName),
    // the oscillator in MHz (for "fixed", the rate in kbps), the bytes it
    // keeps (blank: planned), its own loop delay in ns (blank: the bus's),
    // its clock tolerance in ppm or % (blank: DefaultClockTolerance) and its
    // controller (blank: an MCP2515).
    std::string Name = {};
    std::string Oscillator = {};
    std::string Bytes = {};
    std::string LoopDelay = {};
    std::string Clock = {};
    std::string Controller = {};
};

// Everything a plan is made from, as typed.
struct NetworkTexts {
    std::string Rate = {};  // kbps, as the rate box reads it (MakeNetworkRequest)
    bool ThreeSamples = false;
    bool Tolerance = false;  // the +/-1 % box
    // The bus boxes: length (m), loop delay (ns), the other nodes' sample
    // point (%); blank for their defaults (MakeBusRequest).
    std::string BusLength = {};
    std::string LoopDelay = {};
    std::string SamplePoint = {};
    std::vector<NodeTexts> Nodes = {};  // in the order listed; 1 ... MaxNetworkNodes for a plan
    // A node's text read only in part (an oscillator of "11,0592") is
    // refused, not only noted: a script cannot see a note (quillon-calc).
    bool RefusePartReadings = false;
};

// Why the texts make no request.
enum class NetworkTextProblem {
    Rate,               // the rate box (Rate)
    Bus,                // a bus box (Bus)
    NodeCount,          // no node, or more than MaxNetworkNodes
    Node,               // node Node cannot be read (NodeError)
    NodeReading,        // node Node was read only in part, where that is refused
    NodeNames,          // nodes Other and Node have names that define the same macros
    NamedValue,         // a named value names no node, names one twice, or cannot be read
    NamedValueReading,  // a named loop delay was read only in part (always refused)
};

struct NetworkTextRefusal {
    NetworkTextProblem Problem;
    std::size_t Node = 0;   // Node, NodeReading: the node; NodeNames: the later of the two
    std::size_t Other = 0;  // NodeNames: the earlier of the two
    RequestError Rate{};
    BusError Bus{};
    NodeTextError NodeError{NodeTextProblem::BadName};
    // The message, one line per element (a NodeReading refusal has a line per note).
    std::vector<std::string> Lines = {};
};

// How one node's texts were read.
struct NodeReading {
    std::expected<NetworkNode, NodeTextError> Node;
    // The node's name as its notes give it: the node's, or the name text where
    // the node is not read.
    std::string Name;
    // The notes on its oscillator and on its loop delay texts read only in
    // part (NodeReadingNotes; for Whole, NodeTextNotes on the oscillator).
    std::vector<std::string> OscillatorNotes;
    std::vector<std::string> LoopDelayNotes;
};

// The texts read.
struct NetworkReading {
    std::vector<NodeReading> Nodes;  // one per node text, whatever is refused
    // The notes of the nodes read, in order: the oscillator's (not for a node
    // known by its rate), then the loop delay's.
    std::vector<std::string> Notes;
    // The request, or the first refusal in the order rate, bus, count,
    // nodes (each node's reading before its notes), names (and, with
    // NamedNodeValues, the loop delays, then the clocks).
    std::expected<NetworkRequest, NetworkTextRefusal> Request;
};

// Reads the texts into a request.
// Example: ReadNetworkTexts({.Rate = "250", .Nodes = {{.Name = "old", .Oscillator = "16",
// .Bytes = "03 BC 01"}}}, Language::English).Request->Nodes.front().FixedBytes
// == Registers{0x03, 0xBC, 0x01}; with .Rate = "0" the refusal is Rate.
NetworkReading ReadNetworkTexts(const NetworkTexts& texts, Language language);

// A request planned: the plan, or why there is none and what would help.
struct NetworkTextPlan {
    std::expected<NetworkPlan, NetworkFailure> Plan;
    std::vector<std::string> Why;  // ExplainNoPlanLines where there is no plan
};

// Plans a request read from texts (PlanNetwork).
// Example: for ReadNetworkTexts of "250" kbps and nodes at 16 and 8 MHz,
// PlanReadNetwork(...).Plan->Nodes.size() == 2.
NetworkTextPlan PlanReadNetwork(const NetworkRequest& request, Language language);

// Reads the texts and plans them: a front end's one call.
struct NetworkTextAnswer {
    NetworkReading Reading;
    std::optional<NetworkTextPlan> Planned;  // where Reading.Request holds a request
};

// Example: PlanNetworkTexts({.Rate = "250", .Nodes = {{.Oscillator = "16"},
// {.Oscillator = "8"}}}, Language::English).Planned->Plan has a setting for
// node1 at 16 MHz and node2 at 8 MHz.
NetworkTextAnswer PlanNetworkTexts(const NetworkTexts& texts, Language language);

// Values for the nodes they name, "NAME=VALUE", each node at most once per
// list, as quillon-calc's --node-loop-delay (ns, as the loop delay box reads
// it) and --node-clock (ppm or %, ReadClockTolerance) give them; they
// override the nodes' own. Their refusals name those options.
struct NamedNodeValues {
    std::vector<std::string> LoopDelays = {};
    std::vector<std::string> Clocks = {};
};

// The same, with the named values applied to the nodes read before planning.
// Example: PlanNetworkTexts({.Rate = "250", .Nodes = {{.Whole = "a=16"}}},
// {.LoopDelays = {"a=210"}}, Language::English).Reading.Request->Nodes[0].LoopDelayNs == 210.
NetworkTextAnswer PlanNetworkTexts(const NetworkTexts& texts, const NamedNodeValues& named, Language language);

}  // namespace calc
