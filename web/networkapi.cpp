#include "networkapi.h"

#include "bus.h"
#include "export.h"
#include "jsonobject.h"
#include "language.h"
#include "network.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"
#include "planfromtexts.h"
#include "timing.h"

#include <optional>
#include <string>
#include <vector>

namespace web {
namespace {

using Json = nlohmann::ordered_json;

// Fields are read only through these checks: the module is built without
// exceptions.
std::optional<std::string> Text(const Json& object, const char* name, bool optional = false) {
    const auto it = object.find(name);
    if (it == object.end()) return optional ? std::optional<std::string>("") : std::nullopt;
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> Flag(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

Json Refused(std::string_view code, const std::string& message) {
    return Object({{"ok", false}, {"refusal", code}, {"message", message}});
}

std::string_view BusCode(calc::BusError error) {
    switch (error) {
        case calc::BusError::LengthOutOfRange:
            return "bus_length";
        case calc::BusError::LoopDelayOutOfRange:
            return "loop_delay";
        case calc::BusError::SamplePointOutOfRange:
            return "sample_point";
    }
    return "bus";
}

// A node's texts; none where a field is not a string.
std::optional<calc::NodeTexts> NodeTextsOf(const Json& n) {
    if (!n.is_object()) return std::nullopt;
    const auto name = Text(n, "name", true);
    const auto oscillator = Text(n, "oscillator");
    const auto bytes = Text(n, "bytes", true);
    const auto loop = Text(n, "loop_delay", true);
    const auto clock = Text(n, "clock", true);
    const auto controller = Text(n, "controller", true);
    if (!name || !oscillator || !bytes || !loop || !clock || !controller) return std::nullopt;
    return calc::NodeTexts{.Whole = std::nullopt,
                           .Name = *name,
                           .Oscillator = *oscillator,
                           .Bytes = *bytes,
                           .LoopDelay = *loop,
                           .Clock = *clock,
                           .Controller = *controller};
}

// A refusal as the page shows it; a count of nodes the page never sends is an error.
std::expected<Json, std::string> RefusalAnswer(const calc::NetworkTextRefusal& refusal) {
    const std::string message = refusal.Lines.empty() ? std::string() : refusal.Lines.front();
    switch (refusal.Problem) {
        case calc::NetworkTextProblem::Rate:
            return Refused("rate", message);
        case calc::NetworkTextProblem::Bus:
            return Refused(BusCode(refusal.Bus), message);
        case calc::NetworkTextProblem::NodeCount:
            break;
        case calc::NetworkTextProblem::Node:
        case calc::NetworkTextProblem::NodeReading:
        case calc::NetworkTextProblem::NodeNames:
        case calc::NetworkTextProblem::NamedValue:
        case calc::NetworkTextProblem::NamedValueReading: {
            Json answer =
                Refused(refusal.Problem == calc::NetworkTextProblem::NodeNames ? "node_names" : "node", message);
            answer["node"] = refusal.Node;
            return answer;
        }
    }
    return std::unexpected("\"nodes\" must hold 1 ~ " + std::to_string(calc::MaxNetworkNodes) + " nodes");
}

// A node that is no object of strings: what the page reads before it is
// refused first (the rate, the bus, the count, an earlier node), as it is read
// in that order.
std::expected<Json, std::string> MalformedNode(const Json& node, const calc::NetworkTexts& before, std::size_t count,
                                               calc::Language language) {
    const auto read = calc::ReadNetworkTexts(before, language).Request;
    const auto problem = read ? calc::NetworkTextProblem::NodeCount : read.error().Problem;
    if (problem == calc::NetworkTextProblem::Rate || problem == calc::NetworkTextProblem::Bus) {
        return RefusalAnswer(read.error());
    }
    if (count > calc::MaxNetworkNodes) return RefusalAnswer({.Problem = calc::NetworkTextProblem::NodeCount});
    if (problem == calc::NetworkTextProblem::Node) return RefusalAnswer(read.error());
    return std::unexpected(node.is_object() ? "a node's fields must be strings" : "a node must be an object");
}

}  // namespace

std::expected<Json, std::string> PlanAction(const Json& request) {
    const auto code = Text(request, "language");
    if (!code || (*code != "en" && *code != "zh")) {
        return std::unexpected("\"language\" must be \"en\" or \"zh\"");
    }
    const calc::Language language = *code == "en" ? calc::Language::English : calc::Language::Chinese;
    const auto p = request.find("parameters");
    if (p == request.end() || !p->is_object()) return std::unexpected("\"parameters\" must be an object");
    const auto rate = Text(*p, "rate");
    const auto threeSamples = Flag(*p, "three_samples");
    const auto tolerance = Flag(*p, "tolerance");
    if (!rate || !threeSamples || !tolerance) {
        return std::unexpected("\"parameters\" needs \"rate\", \"three_samples\" and \"tolerance\"");
    }
    Json busTexts = Json::object();
    if (const auto b = p->find("bus"); b != p->end()) {
        if (!b->is_object()) return std::unexpected("\"bus\" must be an object");
        busTexts = *b;
    }
    const auto length = Text(busTexts, "length", true);
    const auto loop = Text(busTexts, "loop_delay", true);
    const auto samplePoint = Text(busTexts, "sample_point", true);
    if (!length || !loop || !samplePoint) return std::unexpected("the bus fields must be strings");
    const auto nodes = request.find("nodes");
    if (nodes == request.end() || !nodes->is_array()) return std::unexpected("\"nodes\" must be an array");

    calc::NetworkTexts texts{.Rate = *rate,
                             .ThreeSamples = *threeSamples,
                             .Tolerance = *tolerance,
                             .BusLength = *length,
                             .LoopDelay = *loop,
                             .SamplePoint = *samplePoint,
                             .Nodes = {},
                             .RefusePartReadings = false};
    for (const Json& n : *nodes) {
        auto node = NodeTextsOf(n);
        if (!node) return MalformedNode(n, texts, nodes->size(), language);
        texts.Nodes.push_back(std::move(*node));
    }
    const calc::NetworkTextAnswer answer = calc::PlanNetworkTexts(texts, language);
    if (!answer.Reading.Request) return RefusalAnswer(answer.Reading.Request.error());
    const calc::NetworkRequest& network = *answer.Reading.Request;
    // How the cells read only in part were read, a note each.
    const std::vector<std::string>& notes = answer.Reading.Notes;
    const auto& plan = answer.Planned->Plan;
    if (!plan) {
        return Object({{"ok", true}, {"plan", nullptr}, {"notes", notes}, {"why", answer.Planned->Why}});
    }
    // Each export under its format's name: the one-row formats for each node,
    // and those for the whole plan.
    constexpr calc::Format kNodeFormats[] = {calc::Format::C, calc::Format::Bytes, calc::Format::IpLink};
    constexpr calc::Format kPlanFormats[] = {calc::Format::C, calc::Format::Bytes, calc::Format::IpLink,
                                             calc::Format::Json, calc::Format::Table};
    Json perNode = Json::array();
    for (std::size_t i = 0; i < plan->Nodes.size(); ++i) {
        Json node = Json::object();
        for (const calc::Format format : kNodeFormats) {
            node[std::string(calc::FormatName(format))] =
                *calc::PlanAs(format, network, *plan, language, calc::DefaultInterfaceName, i);
        }
        perNode.push_back(std::move(node));
    }
    Json exports = Json::object();
    for (const calc::Format format : kPlanFormats) {
        exports[std::string(calc::FormatName(format))] = *calc::PlanAs(format, network, *plan, language);
    }
    return Object({
        {"ok", true},
        {"notes", notes},
        {"plan", Object({{"headers", calc::PlanHeaders(language, network)},
                         {"rows", calc::PlanRows(network, *plan, language)},
                         {"summary", calc::PlanSummaryLines(network, *plan, language)},
                         {"exports", std::move(exports)},
                         {"node_exports", std::move(perNode)}})},
    });
}

}  // namespace web
