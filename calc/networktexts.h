#pragma once
// The texts that explain a network's plan: its figures, and why there is
// none and what would help. Standard library only; texts are UTF-8.

#include "language.h"
#include "network.h"

#include <string>
#include <vector>

namespace calc {

// Why no plan exists and what would help, one sentence a line: the node and
// the rule that block it, then, where they give a plan, new bytes for a fixed
// node, ticking the -1%~1% tolerance, the highest rate of the rate box's list
// below the target, a bus as long as the longest that allows a plan.
// Example: a fixed node at 125 kbps on a 250 kbps bus: its rate is outside
// the rate box, and it would need new bytes.
std::vector<std::string> ExplainNoPlanLines(const NetworkRequest& request, const NetworkFailure& failure,
                                            Language language);

// The figures of a plan, one line each: the clock margin with the pair that
// leaves it, the network tolerance with the pair that limits it, the spread
// of sample points, the longest bus.
// Example (English): "Clock margin 0.6050 % (receiver old, transmitter new8)",
// then "Network tolerance ±0.3125 % (receiver old, transmitter new8)".
std::vector<std::string> PlanSummaryLines(const NetworkRequest& request, const NetworkPlan& plan, Language language);

}  // namespace calc
