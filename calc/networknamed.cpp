// The values quillon-calc names nodes by (--node-loop-delay, --node-clock),
// applied to a network read from texts. In a file of its own so that the
// page's module, which never names values so, does not carry it.

#include "planfromtexts.h"

#include "messages.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace calc {
namespace {

NetworkTextRefusal Refusal(NetworkTextProblem problem, std::vector<std::string> lines) {
    return NetworkTextRefusal{.Problem = problem, .Lines = std::move(lines)};
}

// Applies NAME=VALUE entries to the nodes they name; the first refusal, if any.
template <typename Apply>
std::optional<NetworkTextRefusal> ApplyNamed(std::string_view option, const std::vector<std::string>& entries,
                                             std::vector<NetworkNode>& nodes, Language language, Apply&& apply) {
    std::vector<std::string> seen;
    for (const std::string& entry : entries) {
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        const auto node =
            std::find_if(nodes.begin(), nodes.end(), [&](const NetworkNode& n) { return n.Name == name; });
        if (node == nodes.end()) {
            return Refusal(
                NetworkTextProblem::NamedValue,
                {option == "--node-loop-delay" ? Say(Msg::CliUnknownNode, language, {entry, name})
                                               : Say(Msg::CliUnknownNodeIn, language, {option, entry, name})});
        }
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            return Refusal(NetworkTextProblem::NamedValue,
                           {Say(Msg::CliRepeatedNode, language, {option, entry, name})});
        }
        seen.push_back(name);
        const std::string_view value =
            equals == std::string::npos ? std::string_view() : std::string_view(entry).substr(equals + 1);
        if (auto refusal = apply(*node, entry, value)) return refusal;
    }
    return std::nullopt;
}

std::optional<NetworkTextRefusal> ApplyNamedValues(const NamedNodeValues& named, std::vector<NetworkNode>& nodes,
                                                   Language language) {
    auto refusal = ApplyNamed(
        "--node-loop-delay", named.LoopDelays, nodes, language,
        [&](NetworkNode& node, const std::string& entry, std::string_view value) -> std::optional<NetworkTextRefusal> {
            const auto loop = ReadNodeLoopDelay(value);
            if (!loop || !*loop) {
                return Refusal(NetworkTextProblem::NamedValue,
                               {NodeTextErrorMessage(NodeTextError{NodeTextProblem::BadLoopDelay}, entry, language)});
            }
            if (auto notes = NodeReadingNotes(node.Name, {}, value, language); !notes.empty()) {
                return Refusal(NetworkTextProblem::NamedValueReading, std::move(notes));
            }
            node.LoopDelayNs = *loop;
            return std::nullopt;
        });
    if (refusal) return refusal;
    return ApplyNamed(
        "--node-clock", named.Clocks, nodes, language,
        [&](NetworkNode& node, const std::string& entry, std::string_view value) -> std::optional<NetworkTextRefusal> {
            const auto clock = ReadClockTolerance(value);
            if (!clock || !*clock) {
                return Refusal(NetworkTextProblem::NamedValue,
                               {NodeTextErrorMessage(NodeTextError{NodeTextProblem::BadClock}, entry, language)});
            }
            node.ClockTolerance = **clock;
            return std::nullopt;
        });
}

}  // namespace

NetworkTextAnswer PlanNetworkTexts(const NetworkTexts& texts, const NamedNodeValues& named, Language language) {
    NetworkTextAnswer answer{.Reading = ReadNetworkTexts(texts, language), .Planned = std::nullopt};
    auto& request = answer.Reading.Request;
    if (request) {
        if (auto refusal = ApplyNamedValues(named, request->Nodes, language))
            request = std::unexpected(std::move(*refusal));
    }
    if (request) answer.Planned = PlanReadNetwork(*request, language);
    return answer;
}

}  // namespace calc
