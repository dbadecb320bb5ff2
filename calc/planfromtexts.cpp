#include "planfromtexts.h"

#include <utility>

namespace calc {
namespace {

// The text a node refusal quotes: the node as quillon-calc --node would take it.
std::string NodeTextOf(const NodeTexts& texts) {
    if (texts.Whole) return *texts.Whole;
    std::string text =
        texts.Name + "=" + (texts.Controller.empty() ? std::string() : texts.Controller + "@") + texts.Oscillator;
    if (!texts.Bytes.empty()) text += ":" + texts.Bytes;
    return text;
}

NodeReading ReadNodeTexts(const NodeTexts& texts, std::size_t index, Language language) {
    if (texts.Whole) {
        auto node = ReadNode(*texts.Whole, index);
        std::string name = node ? node->Name : std::string();
        return NodeReading{.Node = std::move(node),
                           .Name = std::move(name),
                           .OscillatorNotes = NodeTextNotes(*texts.Whole, index, language),
                           .LoopDelayNotes = {}};
    }
    auto node =
        MakeNode(texts.Name, texts.Oscillator, texts.Bytes, index, texts.LoopDelay, texts.Clock, texts.Controller);
    std::string name = node ? node->Name : texts.Name;
    auto oscillatorNotes = NodeReadingNotes(name, texts.Oscillator, {}, language);
    auto loopNotes = NodeReadingNotes(name, {}, texts.LoopDelay, language);
    return NodeReading{.Node = std::move(node),
                       .Name = std::move(name),
                       .OscillatorNotes = std::move(oscillatorNotes),
                       .LoopDelayNotes = std::move(loopNotes)};
}

NetworkTextRefusal Refusal(NetworkTextProblem problem, std::vector<std::string> lines) {
    return NetworkTextRefusal{.Problem = problem, .Lines = std::move(lines)};
}

std::expected<NetworkRequest, NetworkTextRefusal> RequestOf(const NetworkTexts& texts,
                                                            const std::vector<NodeReading>& nodes, Language language) {
    auto request = MakeNetworkRequest(texts.Rate, texts.ThreeSamples, texts.Tolerance);
    if (!request) {
        NetworkTextRefusal refusal =
            Refusal(NetworkTextProblem::Rate, {std::string(RequestErrorMessage(request.error(), language))});
        refusal.Rate = request.error();
        return std::unexpected(std::move(refusal));
    }
    const auto bus = MakeBusRequest(texts.BusLength, texts.LoopDelay, texts.SamplePoint);
    if (!bus) {
        NetworkTextRefusal refusal =
            Refusal(NetworkTextProblem::Bus, {std::string(BusErrorMessage(bus.error(), language))});
        refusal.Bus = bus.error();
        return std::unexpected(std::move(refusal));
    }
    request->Bus = *bus;
    if (nodes.empty() || nodes.size() > MaxNetworkNodes) {
        return std::unexpected(Refusal(NetworkTextProblem::NodeCount, {}));
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeReading& reading = nodes[i];
        if (!reading.Node) {
            NetworkTextRefusal refusal =
                Refusal(NetworkTextProblem::Node,
                        {NodeTextErrorMessage(reading.Node.error(), NodeTextOf(texts.Nodes[i]), language)});
            refusal.Node = i;
            refusal.NodeError = reading.Node.error();
            return std::unexpected(std::move(refusal));
        }
        if (texts.RefusePartReadings && (!reading.OscillatorNotes.empty() || !reading.LoopDelayNotes.empty())) {
            std::vector<std::string> lines = reading.OscillatorNotes;
            lines.insert(lines.end(), reading.LoopDelayNotes.begin(), reading.LoopDelayNotes.end());
            NetworkTextRefusal refusal = Refusal(NetworkTextProblem::NodeReading, std::move(lines));
            refusal.Node = i;
            return std::unexpected(std::move(refusal));
        }
        request->Nodes.push_back(*reading.Node);
    }
    if (const auto collision = CollidingNodes(request->Nodes)) {
        NetworkTextRefusal refusal = Refusal(NetworkTextProblem::NodeNames,
                                             {CollidingNodesMessage(request->Nodes[collision->first].Name,
                                                                    request->Nodes[collision->second].Name, language)});
        refusal.Other = collision->first;
        refusal.Node = collision->second;
        return std::unexpected(std::move(refusal));
    }
    return *request;
}

}  // namespace

NetworkReading ReadNetworkTexts(const NetworkTexts& texts, Language language) {
    std::vector<NodeReading> nodes;
    nodes.reserve(texts.Nodes.size());
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < texts.Nodes.size(); ++i) {
        nodes.push_back(ReadNodeTexts(texts.Nodes[i], i, language));
        const NodeReading& reading = nodes.back();
        if (!reading.Node) continue;
        // A fixed node's rate is no oscillator to note.
        if (!reading.Node->Known)
            notes.insert(notes.end(), reading.OscillatorNotes.begin(), reading.OscillatorNotes.end());
        notes.insert(notes.end(), reading.LoopDelayNotes.begin(), reading.LoopDelayNotes.end());
    }
    auto request = RequestOf(texts, nodes, language);
    return NetworkReading{.Nodes = std::move(nodes), .Notes = std::move(notes), .Request = std::move(request)};
}

NetworkTextPlan PlanReadNetwork(const NetworkRequest& request, Language language) {
    auto plan = PlanNetwork(request);
    std::vector<std::string> why;
    if (!plan) why = ExplainNoPlanLines(request, plan.error(), language);
    return NetworkTextPlan{.Plan = std::move(plan), .Why = std::move(why)};
}

NetworkTextAnswer PlanNetworkTexts(const NetworkTexts& texts, Language language) {
    NetworkTextAnswer answer{.Reading = ReadNetworkTexts(texts, language), .Planned = std::nullopt};
    if (answer.Reading.Request) answer.Planned = PlanReadNetwork(*answer.Reading.Request, language);
    return answer;
}

}  // namespace calc
