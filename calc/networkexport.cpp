#include "networkexport.h"

#include "columns.h"
#include "controllerexport.h"
#include "messages.h"
#include "networkinternal.h"
#include "networktexts.h"
#include "nodetext.h"
#include "text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace calc {
namespace {

using network_internal::Mhz;
using network_internal::TolerancePercent;
using network_internal::Upper;

// A clock tolerance as typed most often: ppm below 0.1 %, else percent.
std::string ClockText(double fraction) {
    if (fraction < 1e-3) return "±" + FormatTrimmed(fraction * 1e6, 2) + " ppm";
    return "±" + FormatTrimmed(fraction * 100.0, 4) + " %";
}

// The request and bus another controller's node was planned at.
controllers::Request OtherRequestOf(const NetworkRequest& request, const PlannedNode& p) {
    return controllers::Request{.targetRate = request.Timing.TargetRate,
                                .clockHz = p.Request.OscillatorHz,
                                .sjw = p.Request.Sjw,
                                .threeSamples = p.Other ? p.Other->timing.threeSamples : false,
                                .lowFactor = request.Timing.LowFactor,
                                .highFactor = request.Timing.HighFactor,
                                .roundTripNs = p.RoundTripNs};
}

BusRequest NodeBus(const NetworkRequest& request, const PlannedNode& p) {
    BusRequest bus = request.Bus;
    bus.LoopDelayNs = (p.RoundTripNs - 2.0 * LineDelayNsPerM * bus.LengthM) / 2.0;
    return bus;
}

bool AllMcp2515(const NetworkRequest& request) {
    return std::all_of(request.Nodes.begin(), request.Nodes.end(),
                       [](const NetworkNode& n) { return !n.Known && n.Controller == controllers::Kind::Mcp2515; });
}

std::string HexOf(std::uint32_t value, int bits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (int shift = bits - 4; shift >= 0; shift -= 4) out.push_back(digits[(value >> shift) & 0xF]);
    return out;
}

// "BTR0 0x00": each register of another controller with its value.
std::vector<std::string> RegisterCells(const PlannedNode& p) {
    std::vector<std::string> cells;
    if (!p.Other) return cells;
    const controllers::Description& d = controllers::Of(p.Controller);
    for (std::size_t i = 0; i < d.registers.size() && i < p.Other->registers.size(); ++i) {
        // A wide register holding a byte's value shows it as a byte, as the word's text does.
        const std::uint32_t v = p.Other->registers[i];
        cells.push_back(std::string(d.registers[i].name) + " " + HexOf(v, v > 0xFF ? d.registers[i].bits : 8));
    }
    return cells;
}

}  // namespace

std::vector<std::string> PlanHeaders(Language language) {
    return {std::string(Pattern(Msg::PlanHeaderNode, language)),
            std::string(Pattern(Msg::PlanHeaderOscillator, language)),
            std::string(Pattern(Msg::PlanHeaderClock, language)),
            "CNF1",
            "CNF2",
            "CNF3",
            std::string(Pattern(Msg::HeaderSegments, language)),
            std::string(Pattern(Msg::PlanHeaderSjw, language)),
            std::string(Pattern(Msg::PlanHeaderSamplePoint, language)),
            std::string(Pattern(Msg::PlanHeaderError, language)),
            std::string(Pattern(Msg::PlanHeaderTolerance, language)),
            std::string(Pattern(Msg::PlanHeaderLongestBus, language))};
}

std::vector<std::string> PlanHeaders(Language language, const NetworkRequest& request) {
    std::vector<std::string> headers = PlanHeaders(language);
    if (AllMcp2515(request)) return headers;
    for (int i = 0; i < 3; ++i) {
        headers[PlanIndex(PlanColumn::Cnf1) + static_cast<std::size_t>(i)] =
            Say(CtlMsg::PlanRegisterHeader, language, {FormatInt(i + 1)});
    }
    return headers;
}

std::vector<std::vector<std::string>> PlanRows(const NetworkRequest& request, const NetworkPlan& plan,
                                               Language language) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const PlannedNode& p = plan.Nodes[n];
        if (p.Known || p.Other) {
            std::string name = request.Nodes[n].Name;
            if (p.Fixed) name += Pattern(Msg::NodeFixedMark, language);
            const RowTexts cells = FormatResultRow(1, p.Result);
            std::vector<std::string> regs = RegisterCells(p);
            if (p.Known) regs.push_back("—");
            regs.resize(3);
            std::string segments = "?";
            std::string sjw = request.Nodes[n].Known && request.Nodes[n].Known->Sjw
                                  ? FormatInt(*request.Nodes[n].Known->Sjw)
                                  : std::string("?");
            std::string point = CellText(cells, Column::SamplePoint);
            std::string error = CellText(cells, Column::Error);
            if (p.Other) {
                const controllers::Description& d = controllers::Of(p.Controller);
                const std::vector<std::string> c = controllers::TableCells(d, *p.Other, 1);
                segments = c[4];
                sjw = c[5];
            } else if (request.Nodes[n].Known->Nbt) {
                segments = FormatInt(*request.Nodes[n].Known->Nbt) + ":?:?:" +
                           FormatInt(*request.Nodes[n].Known->Nbt -
                                     static_cast<int>(*request.Nodes[n].Known->Nbt * request.Nodes[n].Known->PointNum /
                                                      request.Nodes[n].Known->PointDen));
            }
            rows.push_back({name, p.Known ? std::string("—") : Mhz(p.Request.OscillatorHz),
                            ClockText(request.Nodes[n].ClockTolerance), regs[0], regs[1], regs[2], segments, sjw, point,
                            error, "±" + TolerancePercent(p.ToleranceFraction) + "%",
                            p.Known ? std::string("—") : FormatBusLength(p.LongestBusM)});
            continue;
        }
        const RowTexts cells = FormatResultRow(1, p.Result);
        std::string name = request.Nodes[n].Name;
        if (p.Fixed) name += Pattern(Msg::NodeFixedMark, language);
        rows.push_back({name, Mhz(p.Request.OscillatorHz), ClockText(request.Nodes[n].ClockTolerance),
                        FormatHexByte(p.Result.Cnf1), FormatHexByte(p.Result.Cnf2), FormatHexByte(p.Result.Cnf3),
                        CellText(cells, Column::Segments), FormatInt(p.Request.Sjw),
                        CellText(cells, Column::SamplePoint), CellText(cells, Column::Error),
                        "±" + TolerancePercent(p.ToleranceFraction) + "%", FormatBusLength(p.LongestBusM)});
    }
    return rows;
}

namespace {

std::string AlignedTable(const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> width(headers.size(), 0);
    const auto measure = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) width[i] = std::max(width[i], DisplayWidth(cells[i]));
    };
    measure(headers);
    for (const auto& r : rows) measure(r);
    std::string out;
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::size_t pad = width[i] - DisplayWidth(cells[i]);
            if (i == 0) {
                text += cells[i] + std::string(pad, ' ');  // names read from the left
            } else {
                text += "  " + std::string(pad, ' ') + cells[i];
            }
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    };
    line(headers);
    for (const auto& r : rows) line(r);
    return out;
}

// The node and its clock: an oscillator, or the APB clock a TWAI or bxCAN counts.
std::string NodeComment(const NetworkRequest& request, const PlannedNode& p, std::size_t n, Language language) {
    const bool apb = p.Other && controllers::Of(p.Controller).clock == controllers::PrescalerClock::Apb;
    return Say(apb ? CtlMsg::NetworkNodeApbComment : CtlMsg::NetworkNodeOscillatorComment, language,
               {request.Nodes[n].Name, Mhz(p.Request.OscillatorHz)});
}

// What a known node has instead of registers.
std::string KnownComment(const NetworkRequest& request, const PlannedNode& p, std::size_t n, Language language) {
    return Say(CtlMsg::NetworkKnownComment, language,
               {request.Nodes[n].Name, FormatTrimmed(p.Result.ActualRate / RateScale, 6),
                FormatTrimmed(p.Result.SamplePoint * 100.0, 4)});
}

std::string NodeAsC(const NetworkRequest& request, const NetworkPlan& plan, std::size_t n, Language language) {
    const PlannedNode& p = plan.Nodes[n];
    if (p.Known) return "/* " + KnownComment(request, p, n, language) + " */\n";
    const std::string c =
        p.Other ? controllers::RowAsC(controllers::Of(p.Controller), OtherRequestOf(request, p), *p.Other, language)
                : SettingAsC(p.Request, p.Result, FormatResultRow(1, p.Result), language);
    const std::string prefix = "#define " + Upper(request.Nodes[n].Name) + "_";
    std::string out = "/* " + NodeComment(request, p, n, language) + " */\n";
    std::size_t at = 0;
    while (at < c.size()) {
        const std::size_t end = c.find('\n', at);
        std::string_view l(c.data() + at, (end == std::string::npos ? c.size() : end) - at);
        constexpr std::string_view kDefine = "#define ";
        if (l.starts_with(kDefine)) {
            out += prefix + std::string(l.substr(kDefine.size())) + "\n";
        } else {
            out += std::string(l) + "\n";
        }
        at = end == std::string::npos ? c.size() : end + 1;
    }
    return out;
}

// Another controller's node, or a known one: its generic timing and its
// registers by name (null for a known node, with what is not known).
nlohmann::ordered_json OtherNodeJson(const NetworkRequest& request, const PlannedNode& p, std::size_t n) {
    const NetworkNode& node = request.Nodes[n];
    nlohmann::ordered_json o;
    o["name"] = node.Name;
    o["controller"] = ControllerNameOf(node);
    o["oscillator_mhz"] = p.Known ? nullptr : nlohmann::ordered_json(p.Request.OscillatorHz / OscillatorScale);
    o["clock_tolerance"] = node.ClockTolerance;
    o["fixed"] = p.Fixed;
    if (p.Other) {
        const controllers::Description& d = controllers::Of(p.Controller);
        const auto row = nlohmann::ordered_json::parse(controllers::RowsAsJson(
            d, OtherRequestOf(request, p), NodeBus(request, p), {*p.Other}, 0, std::nullopt))[0];
        for (const auto& [key, value] : row.items()) {
            if (key == "row" || key == "controller") continue;
            o[key] = value;
        }
        o["row"] = p.Row ? nlohmann::ordered_json(*p.Row) : nullptr;
        o["round_trip_ns"] = p.RoundTripNs;
        o["longest_bus_m"] = p.LongestBusM;
    } else {
        const KnownBit& k = *node.Known;
        o["nbt"] = k.Nbt ? nlohmann::ordered_json(*k.Nbt) : nullptr;
        o["sjw"] = k.Sjw ? nlohmann::ordered_json(*k.Sjw) : nullptr;
        o["sample_point"] = p.Result.SamplePoint;
        o["actual_rate_bps"] = p.Result.ActualRate;
        o["rate_error"] = p.Result.RateError;
        o["oscillator_tolerance"] = p.ToleranceFraction;
        o["worst_case"] = {{"nbt", p.WorstNbt}, {"phase_seg1", p.WorstPhaseSeg1}, {"sjw", p.WorstSjw}};
        nlohmann::ordered_json unknown = nlohmann::ordered_json::array();
        if (!k.Nbt) unknown.push_back("nbt");
        unknown.push_back("phase_seg1");
        if (!k.Sjw) unknown.push_back("sjw");
        unknown.push_back("longest_bus_m");
        o["unknown"] = std::move(unknown);
        o["registers"] = nullptr;
        o["row"] = nullptr;
        o["longest_bus_m"] = nullptr;
    }
    return o;
}

std::string PlanAsJson(const NetworkRequest& request, const NetworkPlan& plan) {
    nlohmann::ordered_json top;
    top["network_tolerance"] = plan.ToleranceFraction;
    top["limited_by"] = {{"receiver", request.Nodes[plan.Receiver].Name},
                         {"transmitter", request.Nodes[plan.Transmitter].Name}};
    top["clock_margin"] = plan.MarginFraction;
    top["margin_left_by"] = {{"receiver", request.Nodes[plan.MarginReceiver].Name},
                             {"transmitter", request.Nodes[plan.MarginTransmitter].Name}};
    top["sample_point_spread"] = plan.SamplePointSpread;
    top["longest_bus_m"] = std::isfinite(plan.LongestBusM) ? nlohmann::ordered_json(plan.LongestBusM) : nullptr;
    nlohmann::ordered_json nodes = nlohmann::ordered_json::array();
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const PlannedNode& p = plan.Nodes[n];
        if (p.Known || p.Other) {
            nodes.push_back(OtherNodeJson(request, p, n));
            continue;
        }
        BusRequest bus = request.Bus;
        bus.LoopDelayNs = (p.RoundTripNs - 2.0 * LineDelayNsPerM * bus.LengthM) / 2.0;
        const auto row = nlohmann::ordered_json::parse(ResultsAsJson(p.Request, bus, {p.Result}))[0];
        nlohmann::ordered_json o;
        o["name"] = request.Nodes[n].Name;
        o["oscillator_mhz"] = p.Request.OscillatorHz / OscillatorScale;
        o["clock_tolerance"] = request.Nodes[n].ClockTolerance;
        o["fixed"] = p.Fixed;
        for (const auto& [key, value] : row.items()) {
            if (key == "recommended") continue;
            o[key] = value;
        }
        o["row"] = p.Row ? nlohmann::ordered_json(*p.Row) : nullptr;
        o["oscillator_tolerance"] = p.ToleranceFraction;
        o["round_trip_ns"] = p.RoundTripNs;
        o["longest_bus_m"] = p.LongestBusM;
        nodes.push_back(std::move(o));
    }
    top["nodes"] = std::move(nodes);
    return top.dump(2) + "\n";
}

}  // namespace

std::string NoPlanAsJson() {
    nlohmann::ordered_json top;
    top["network_tolerance"] = nullptr;
    top["limited_by"] = nullptr;
    top["clock_margin"] = nullptr;
    top["margin_left_by"] = nullptr;
    top["sample_point_spread"] = nullptr;
    top["longest_bus_m"] = nullptr;
    top["nodes"] = nlohmann::ordered_json::array();
    return top.dump(2) + "\n";
}

std::optional<std::string> PlanAs(Format format, const NetworkRequest& request, const NetworkPlan& plan,
                                  Language language, std::string_view interfaceName,
                                  std::optional<std::size_t> onlyNode) {
    const auto each = [&](auto&& one) {
        std::string out;
        for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
            if (onlyNode && *onlyNode != n) continue;
            out += one(n);
        }
        return out;
    };
    switch (format) {
        case Format::Table: {
            std::string out = AlignedTable(PlanHeaders(language, request), PlanRows(request, plan, language));
            for (const std::string& l : PlanSummaryLines(request, plan, language)) out += l + "\n";
            return out;
        }
        case Format::Json:
            return PlanAsJson(request, plan);
        case Format::C:
            return each([&](std::size_t n) { return NodeAsC(request, plan, n, language); });
        case Format::Bytes:
            return each([&](std::size_t n) {
                const PlannedNode& p = plan.Nodes[n];
                if (p.Known) return "# " + KnownComment(request, p, n, language) + "\n";
                if (p.Other) {
                    return request.Nodes[n].Name + ": " +
                           controllers::WordText(controllers::Of(p.Controller), p.Other->registers) + "\n";
                }
                return request.Nodes[n].Name + ": " + SettingAsBytes(p.Result) + "\n";
            });
        case Format::IpLink:
            return each([&](std::size_t n) {
                const PlannedNode& p = plan.Nodes[n];
                if (p.Known) return "# " + KnownComment(request, p, n, language) + "\n";
                const std::string head = "# " + NodeComment(request, p, n, language) + "\n";
                if (p.Other) {
                    return head + controllers::RowAsIpLink(controllers::Of(p.Controller), OtherRequestOf(request, p),
                                                           *p.Other, NodeBus(request, p), language, interfaceName);
                }
                return head + SettingAsIpLink(p.Request, p.Result, language, interfaceName);
            });
        case Format::Tsv:
        case Format::Csv:
        case Format::Svg:
        case Format::Networkd:
        case Format::Interfaces:
        case Format::Overlay:
            break;
    }
    return std::nullopt;
}

}  // namespace calc
