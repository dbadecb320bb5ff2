#include "networkapi.h"

#include "bus.h"
#include "export.h"
#include "jsonobject.h"
#include "language.h"
#include "network.h"
#include "networktexts.h"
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
    case calc::BusError::LengthOutOfRange: return "bus_length";
    case calc::BusError::LoopDelayOutOfRange: return "loop_delay";
    case calc::BusError::SamplePointOutOfRange: return "sample_point";
    }
    return "bus";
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
    // A refusal as the page shows it.
    const auto refused = [&](const calc::NetworkTextRefusal& refusal) -> std::expected<Json, std::string> {
        const std::string message = refusal.Lines.empty() ? std::string() : refusal.Lines.front();
        switch (refusal.Problem) {
        case calc::NetworkTextProblem::Rate: return Refused("rate", message);
        case calc::NetworkTextProblem::Bus: return Refused(BusCode(refusal.Bus), message);
        case calc::NetworkTextProblem::NodeCount: break;
        case calc::NetworkTextProblem::Node:
        case calc::NetworkTextProblem::NodeReading:
        case calc::NetworkTextProblem::NodeNames: {
            Json answer = Refused(refusal.Problem == calc::NetworkTextProblem::NodeNames ? "node_names" : "node",
                                  message);
            answer["node"] = refusal.Node;
            return answer;
        }
        }
        return std::unexpected("\"nodes\" must hold 1 ~ " + std::to_string(calc::MaxNetworkNodes) + " nodes");
    };
    for (const Json& n : *nodes) {
        const auto name = n.is_object() ? Text(n, "name", true) : std::nullopt;
        const auto oscillator = n.is_object() ? Text(n, "oscillator") : std::nullopt;
        const auto bytes = n.is_object() ? Text(n, "bytes", true) : std::nullopt;
        const auto loop = n.is_object() ? Text(n, "loop_delay", true) : std::nullopt;
        const auto clock = n.is_object() ? Text(n, "clock", true) : std::nullopt;
        const auto controller = n.is_object() ? Text(n, "controller", true) : std::nullopt;
        if (!name || !oscillator || !bytes || !loop || !clock || !controller) {
            // What comes before the malformed node is refused first, as the page reads in that order.
            const auto before = calc::ReadNetworkTexts(texts, language).Request;
            const auto problem = before ? calc::NetworkTextProblem::NodeCount : before.error().Problem;
            if (problem == calc::NetworkTextProblem::Rate || problem == calc::NetworkTextProblem::Bus) {
                return refused(before.error());
            }
            if (nodes->size() > calc::MaxNetworkNodes) return refused({.Problem = calc::NetworkTextProblem::NodeCount});
            if (problem == calc::NetworkTextProblem::Node) return refused(before.error());
            return std::unexpected(n.is_object() ? "a node's fields must be strings" : "a node must be an object");
        }
        texts.Nodes.push_back(calc::NodeTexts{.Whole = std::nullopt,
                                              .Name = *name,
                                              .Oscillator = *oscillator,
                                              .Bytes = *bytes,
                                              .LoopDelay = *loop,
                                              .Clock = *clock,
                                              .Controller = *controller});
    }
    const calc::NetworkTextAnswer answer = calc::PlanNetworkTexts(texts, language);
    if (!answer.Reading.Request) return refused(answer.Reading.Request.error());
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
        {"plan",
        Object({{"headers", calc::PlanHeaders(language, network)},
          {"rows", calc::PlanRows(network, *plan, language)},
          {"summary", calc::PlanSummaryLines(network, *plan, language)},
          {"exports", std::move(exports)},
          {"node_exports", std::move(perNode)}})},
    });
}

}  // namespace web
