#pragma once
// Reading a network's nodes from their texts, as the window's node list, the
// page and quillon-calc's --node give them, and the messages for texts that
// cannot be read. Standard library only; texts are UTF-8.

#include "language.h"
#include "network.h"
#include "registertext.h"
#include "timing.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calc {

// The node's controller as its text names it: "mcp2515", "sja1000", ...,
// or "fixed" for a node known by its rate and sample point.
// Example: ControllerNameOf(ReadNode("pc=sja1000@16", 0).value()) == "sja1000".
std::string_view ControllerNameOf(const NetworkNode& node);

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
std::expected<NetworkNode, NodeTextError> MakeNode(std::string_view name, std::string_view oscillatorText,
                                                   std::string_view bytesText, std::size_t index,
                                                   std::string_view loopDelayText = {}, std::string_view clockText = {},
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
std::string NodeTextErrorMessage(const NodeTextError& error, std::string_view text, Language language);

// The request for a network at the rate box's text (kbps, at least 0.001, as
// the register check's target is read), the samples and the tolerance. Nodes
// and bus are filled in by the caller.
// Example: MakeNetworkRequest("250", false, false)->Timing.TargetRate == 250000;
// MakeNetworkRequest("0", false, false).error() == RequestError::RateOutOfRange.
std::expected<NetworkRequest, RequestError> MakeNetworkRequest(std::string_view rateText, bool threeSamples,
                                                               bool toleranceChecked);

}  // namespace calc
