#include "networkapi.h"

#include "bus.h"
#include "export.h"
#include "jsonobject.h"
#include "language.h"
#include "network.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"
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

    auto network = calc::MakeNetworkRequest(*rate, *threeSamples, *tolerance);
    if (!network) {
        return Refused("rate", std::string(calc::RequestErrorMessage(network.error(), language)));
    }
    const auto bus = calc::MakeBusRequest(*length, *loop, *samplePoint);
    if (!bus) return Refused(BusCode(bus.error()), std::string(calc::BusErrorMessage(bus.error(), language)));
    network->Bus = *bus;
    if (nodes->empty() || nodes->size() > calc::MaxNetworkNodes) {
        return std::unexpected("\"nodes\" must hold 1 ~ " + std::to_string(calc::MaxNetworkNodes) + " nodes");
    }
    // How the cells read only in part were read, a note each.
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < nodes->size(); ++i) {
        const Json& n = (*nodes)[i];
        if (!n.is_object()) return std::unexpected("a node must be an object");
        const auto name = Text(n, "name", true);
        const auto oscillator = Text(n, "oscillator");
        const auto bytes = Text(n, "bytes", true);
        const auto loop = Text(n, "loop_delay", true);
        const auto clock = Text(n, "clock", true);
        const auto controller = Text(n, "controller", true);
        if (!name || !oscillator || !bytes || !loop || !clock || !controller) {
            return std::unexpected("a node's fields must be strings");
        }
        const auto node = calc::MakeNode(*name, *oscillator, *bytes, i, *loop, *clock, *controller);
        if (!node) {
            std::string text = *name + "=" + (controller->empty() ? std::string() : *controller + "@") + *oscillator;
            if (!bytes->empty()) text += ":" + *bytes;
            Json answer = Refused("node", calc::NodeTextErrorMessage(node.error(), text, language));
            answer["node"] = i;
            return answer;
        }
        network->Nodes.push_back(*node);
        // a fixed node's rate is no oscillator to note
        const std::string_view read = node->Known ? std::string_view{} : std::string_view(*oscillator);
        for (std::string& note : calc::NodeReadingNotes(node->Name, read, *loop, language)) {
            notes.push_back(std::move(note));
        }
    }
    if (const auto collision = calc::CollidingNodes(network->Nodes)) {
        Json answer = Refused("node_names", calc::CollidingNodesMessage(network->Nodes[collision->first].Name,
                                                                        network->Nodes[collision->second].Name,
                                                                        language));
        answer["node"] = collision->second;
        return answer;
    }

    const auto plan = calc::PlanNetwork(*network);
    if (!plan) {
        return Object({{"ok", true}, {"plan", nullptr}, {"notes", notes},
                       {"why", calc::ExplainNoPlanLines(*network, plan.error(), language)}});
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
                *calc::PlanAs(format, *network, *plan, language, calc::DefaultInterfaceName, i);
        }
        perNode.push_back(std::move(node));
    }
    Json exports = Json::object();
    for (const calc::Format format : kPlanFormats) {
        exports[std::string(calc::FormatName(format))] = *calc::PlanAs(format, *network, *plan, language);
    }
    return Object({
        {"ok", true},
        {"notes", notes},
        {"plan",
        Object({{"headers", calc::PlanHeaders(language, *network)},
          {"rows", calc::PlanRows(*network, *plan, language)},
          {"summary", calc::PlanSummaryLines(*network, *plan, language)},
          {"exports", std::move(exports)},
          {"node_exports", std::move(perNode)}})},
    });
}

}  // namespace web
