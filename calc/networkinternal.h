#pragma once
// What the network's files share and no front end uses: the figures the
// planner's search works out for the node texts and the explanations
// (network.cpp), and the way the plan's texts write a clock, a tolerance and
// a node's name.

#include "network.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace calc::network_internal {

// ---- From the search (network.cpp) ----

// Whether some bit of whole TQ holds a known node's sample point, so that
// the planner can take its worst case.
// Example: for 500 kbps at 80 % (4 / 5) true; at 80.01 % with 8 TQ false.
bool HasWorstCase(const KnownBit& known);

// Node n's own loop delay and the longest of the other nodes', ns, as the
// planner adds them to the bus's round trip (a node alone: its own twice).
// Example: two nodes at the bus's 150 ns give {150, 150}.
struct NodeLoops {
    double own;
    double other;
};
NodeLoops LoopDelaysOf(const NetworkRequest& request, std::size_t n);

// The longest bus, m, on which some plan exists for the request's nodes; none
// when a node blocks on its own even on a bus of no length, or no length
// gives a plan.
// Example: the worked example in network.h gives 120 (old's longest bus).
std::optional<double> LongestPlannableBus(const NetworkRequest& request);

// The room, a fraction, the least unsound choice leaves when every node's
// clock is perfect; none when a node blocks on its own.
// Example: the worked example in network.h gives about 0.00625 (2 x old's
// 0.3125 %).
std::optional<double> PerfectClocksRoom(const NetworkRequest& request);

// ---- How the plan's texts write figures (nodetext.cpp, networktexts.cpp) ----

// An oscillator in MHz, up to 6 decimals: 16e6 gives "16".
std::string Mhz(double hz);
// A tolerance fraction in percent, 4 decimals: 0.003125 gives "0.3125".
std::string TolerancePercent(double fraction);
// A node's name as its C defines begin: upper case, "-" as "_" ("x-1" gives "X_1").
std::string Upper(std::string_view name);

}  // namespace calc::network_internal
