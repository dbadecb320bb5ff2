#include "nodetext.h"

#include "bus.h"
#include "controller.h"
#include "controllers.h"
#include "decode.h"
#include "echo.h"
#include "messages.h"
#include "networkinternal.h"
#include "reading.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace calc {

namespace network_internal {

// A node's name as its C defines begin: upper case, "-" as "_".
std::string Upper(std::string_view name) {
    std::string out;
    for (char c : name) {
        out.push_back(c == '-' ? '_' : text::ToUpper(c));
    }
    return out;
}

}  // namespace network_internal

namespace {

using network_internal::Mhz;
using network_internal::Upper;

}  // namespace

bool IsNodeName(std::string_view name) {
    if (name.empty() || name.size() > MaxNodeNameLength) return false;
    const auto letter = [](char c) { return text::IsLetter(c) || c == '_'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || text::IsDigit(c) || c == '-'; });
}

std::string DefaultNodeName(std::size_t index) { return "node" + std::to_string(index + 1); }

namespace {

bool IsBlank(std::string_view text) { return text::IsLineBlankText(text); }

// Lower case without blanks, as controller names and units are compared.
std::string Lower(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' || c == '\t') continue;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return out;
}

// A node text's name (with its "=", if any) and the rest.
std::pair<std::string_view, std::string_view> NamePart(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos && equals < text.find(':')) {
        return {text.substr(0, equals + 1), text.substr(equals + 1)};
    }
    return {{}, text};
}

std::string_view BytesPart(std::string_view text) {
    const std::string_view rest = NamePart(text).second;
    const std::size_t colon = rest.find(':');
    return colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
}

}  // namespace

std::expected<std::optional<double>, NodeTextError> ReadClockTolerance(std::string_view text) {
    if (text::IsLineBlankText(text)) return std::optional<double>();
    const auto bad = std::unexpected(NodeTextError{NodeTextProblem::BadClock});
    if (!BeginsWithNumber(text)) return bad;
    const double value = ReadNumber(text);
    // What follows the number: blanks and one unit, nothing else.
    std::string unit;
    for (const char c : text.substr(ReadNumberLength(text))) {
        if (c == ' ' || c == '\t') continue;
        unit.push_back(text::ToLower(c));
    }
    double fraction = 0.0;
    if (unit.empty() || unit == "ppm") {
        fraction = value / 1e6;
    } else if (unit == "%") {
        fraction = value / 100.0;
    } else {
        return bad;
    }
    if (!std::isfinite(value) || !(fraction >= 0.0) || fraction > MaxClockTolerance) return bad;
    return std::optional<double>(fraction);
}

std::vector<std::string> NodeReadingNotes(std::string_view name, std::string_view oscillatorText,
                                          std::string_view loopDelayText, Language language) {
    std::vector<std::string> notes;
    const std::size_t at = oscillatorText.find('@');
    if (at != std::string_view::npos) {
        // a fixed node's rate is no oscillator; another controller's clock is
        const bool known = Lower(oscillatorText.substr(0, at)) == "fixed";
        oscillatorText = known ? std::string_view{} : oscillatorText.substr(at + 1);
    }
    const std::pair<Box, std::string_view> texts[] = {{Box::Oscillator, oscillatorText},
                                                      {Box::LoopDelay, loopDelayText}};
    for (const auto& [box, text] : texts) {
        if (auto note = ReadingNote(box, text, language)) {
            notes.push_back(Say(Msg::NodeReadAs, language, {name, *note}));
        }
    }
    return notes;
}

std::vector<std::string> NodeTextNotes(std::string_view text, std::size_t index, Language language) {
    const auto [named, rest] = NamePart(text);
    const std::string name = named.size() > 1 ? std::string(named.substr(0, named.size() - 1)) : DefaultNodeName(index);
    return NodeReadingNotes(name, rest.substr(0, rest.find(':')), {}, language);
}

std::optional<std::pair<std::size_t, std::size_t>> CollidingNodes(const std::vector<NetworkNode>& nodes) {
    for (std::size_t b = 1; b < nodes.size(); ++b) {
        for (std::size_t a = 0; a < b; ++a) {
            if (Upper(nodes[a].Name) == Upper(nodes[b].Name)) return std::pair{a, b};
        }
    }
    return std::nullopt;
}

std::string CollidingNodesMessage(std::string_view one, std::string_view other, Language language) {
    return Say(Msg::NodeNamesCollide, language, {one, other, Upper(other)});
}

std::expected<std::optional<double>, NodeTextError> ReadNodeLoopDelay(std::string_view text) {
    if (text::IsLineBlankText(text)) return std::optional<double>();
    // The loop delay box's rules, with the bus's other boxes at their defaults.
    const auto bus = MakeBusRequest("", text, "");
    if (!bus) return std::unexpected(NodeTextError{NodeTextProblem::BadLoopDelay});
    return std::optional<double>(bus->LoopDelayNs);
}

namespace {

// The controller named before "@" in an oscillator text, and the clock after
// it; an MCP2515 and the whole text without "@". "fixed" is Known.
struct ControllerPart {
    std::optional<controllers::Kind> kind;
    bool known = false;
    std::string_view clock;
};

std::optional<ControllerPart> ReadControllerPart(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) return ControllerPart{controllers::Kind::Mcp2515, false, text};
    const std::string name = Lower(text.substr(0, at));
    if (name == "fixed") return ControllerPart{std::nullopt, true, text.substr(at + 1)};
    const controllers::Description* d = controllers::Named(name);
    if (!d) return std::nullopt;
    return ControllerPart{d->kind, false, text.substr(at + 1)};
}

// A percent with up to 4 decimals as a ratio in lowest terms, 0 < p < 100.
std::optional<std::pair<long long, long long>> ReadPointRatio(std::string_view text) {
    std::string t = Lower(text);
    if (!t.empty() && t.back() == '%') t.pop_back();
    long long num = 0;
    long long den = 100;
    bool digits = false;
    bool point = false;
    int decimals = 0;
    for (const char c : t) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point && ++decimals > 4) return std::nullopt;
            if (num > 1000000) return std::nullopt;
            num = num * 10 + (c - '0');
            if (point) den *= 10;
            digits = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits || num <= 0 || num >= den) return std::nullopt;
    const long long g = std::gcd(num, den);
    return std::pair{num / g, den / g};
}

// "RATE" (kbps) and "POINT%[:NNtq][:sjwN]" of a fixed node.
std::optional<KnownBit> ReadKnown(std::string_view rateText, std::string_view rest) {
    if (!BeginsWithNumber(rateText) || !IsBlank(rateText.substr(ReadNumberLength(rateText)))) return std::nullopt;
    const double kbps = ReadNumber(rateText);
    if (!std::isfinite(kbps) || !(kbps > 0.0)) return std::nullopt;
    KnownBit k{.RateBps = kbps * RateScale, .PointNum = 0, .PointDen = 1, .Nbt = {}, .Sjw = {}};
    std::size_t at = 0;
    bool first = true;
    while (at <= rest.size()) {
        const std::size_t colon = rest.find(':', at);
        const std::string_view part = rest.substr(at, colon == std::string_view::npos ? rest.npos : colon - at);
        at = colon == std::string_view::npos ? rest.size() + 1 : colon + 1;
        if (first) {
            const auto point = ReadPointRatio(part);
            if (!point) return std::nullopt;
            k.PointNum = point->first;
            k.PointDen = point->second;
            first = false;
            continue;
        }
        const std::string p = Lower(part);
        const auto whole = [](std::string_view digits) -> std::optional<int> {
            if (digits.empty() || digits.size() > 3) return std::nullopt;
            int v = 0;
            for (const char c : digits) {
                if (c < '0' || c > '9') return std::nullopt;
                v = v * 10 + (c - '0');
            }
            return v;
        };
        if (p.size() > 2 && p.ends_with("tq") && !k.Nbt) {
            const auto v = whole(std::string_view(p).substr(0, p.size() - 2));
            if (!v || *v < MinKnownNbt || *v > MaxKnownNbt) return std::nullopt;
            k.Nbt = *v;
        } else if (p.size() > 3 && p.starts_with("sjw") && !k.Sjw) {
            const auto v = whole(std::string_view(p).substr(3));
            if (!v || !mcp2515::Sjw.Contains(*v)) return std::nullopt;
            k.Sjw = *v;
        } else {
            return std::nullopt;
        }
    }
    if (!network_internal::HasWorstCase(k)) return std::nullopt;  // no bit of whole TQ holds the point
    return k;
}

std::string ControllerNames() {
    std::string out;
    for (const controllers::Description& d : controllers::All()) {
        if (!out.empty()) out += ", ";
        out += d.name;
    }
    return out;
}

}  // namespace

std::string_view ControllerNameOf(const NetworkNode& node) {
    if (node.Known) return "fixed";
    return controllers::Of(node.Controller).name;
}

std::expected<NetworkNode, NodeTextError> MakeNode(std::string_view name, std::string_view oscillatorText,
                                                   std::string_view bytesText, std::size_t index,
                                                   std::string_view loopDelayText, std::string_view clockText,
                                                   std::string_view controllerText) {
    if (!IsBlank(controllerText)) {
        const std::string joined = std::string(controllerText) + "@" + std::string(oscillatorText);
        return MakeNode(name, joined, bytesText, index, loopDelayText, clockText, {});
    }
    NetworkNode node{.Name = DefaultNodeName(index), .OscillatorHz = 0.0, .FixedBytes = {}, .LoopDelayNs = {}};
    if (!text::IsLineBlankText(name)) {
        if (!IsNodeName(name)) return std::unexpected(NodeTextError{NodeTextProblem::BadName});
        node.Name = std::string(name);
    }
    const auto part = ReadControllerPart(oscillatorText);
    if (!part) return std::unexpected(NodeTextError{NodeTextProblem::BadController});
    if (part->known) {
        const auto known = ReadKnown(part->clock, bytesText);
        if (!known) return std::unexpected(NodeTextError{NodeTextProblem::BadKnown});
        node.Known = *known;
    } else {
        node.Controller = *part->kind;
        oscillatorText = part->clock;
        const auto oscillator = ReadOscillatorHz(oscillatorText);
        if (!oscillator || !(*oscillator > 0.0) || !BeginsWithNumber(oscillatorText)) {
            return std::unexpected(NodeTextError{NodeTextProblem::BadOscillator});
        }
        // No part of these kinds counts a prescaler clock anywhere near
        // MaxControllerClockHz; above it the wide controllers' searches only
        // grow (seconds for a plan at a few GHz) and find nothing a board runs.
        if (node.Controller != controllers::Kind::Mcp2515 && *oscillator > MaxControllerClockHz) {
            return std::unexpected(NodeTextError{NodeTextProblem::BadOscillator});
        }
        node.OscillatorHz = *oscillator;
    }
    if (node.Known) {
        // its rate and sample point are all it has
    } else if (node.Controller != controllers::Kind::Mcp2515) {
        if (!IsBlank(bytesText)) {
            const auto values = controllers::ReadValues(controllers::Of(node.Controller), bytesText);
            if (!values) return std::unexpected(NodeTextError{NodeTextProblem::BadValues});
            node.FixedValues = *values;
        }
    } else if (!IsBlank(bytesText)) {
        const auto bytes = ReadRegisterText(bytesText);
        if (!bytes) return std::unexpected(NodeTextError{NodeTextProblem::BadBytes, bytes.error()});
        node.FixedBytes = *bytes;
    }
    const auto loop = ReadNodeLoopDelay(loopDelayText);
    if (!loop) return std::unexpected(loop.error());
    node.LoopDelayNs = *loop;
    const auto clock = ReadClockTolerance(clockText);
    if (!clock) return std::unexpected(clock.error());
    node.ClockTolerance = clock->value_or(DefaultClockTolerance);
    return node;
}

std::expected<NetworkNode, NodeTextError> ReadNode(std::string_view text, std::size_t index) {
    const auto [named, rest] = NamePart(text);
    // "=" with nothing before it is a name left out by mistake, not no name.
    if (!named.empty() && named.size() == 1) {
        return std::unexpected(NodeTextError{NodeTextProblem::BadName});
    }
    const std::string_view name = named.empty() ? named : named.substr(0, named.size() - 1);
    if (!name.empty() && text::IsLineBlankText(name)) return std::unexpected(NodeTextError{NodeTextProblem::BadName});
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return MakeNode(name, rest, {}, index);
    // "16:" names bytes and gives none: that is refused, not read as free.
    const std::string_view bytes = rest.substr(colon + 1);
    if (text::IsLineBlankText(bytes)) {
        return std::unexpected(
            NodeTextError{NodeTextProblem::BadBytes, RegisterTextError{.Problem = RegisterTextProblem::Empty}});
    }
    return MakeNode(name, rest.substr(0, colon), bytes, index);
}

std::string NodeTextErrorMessage(const NodeTextError& error, std::string_view text, Language language) {
    // The node text as typed, with nothing in it that could reorder the sentence.
    const std::string shown = ShownInput(text);
    switch (error.Problem) {
        case NodeTextProblem::BadName:
            return Say(Msg::NodeBadName, language, {shown, FormatInt(static_cast<long long>(MaxNodeNameLength))});
        case NodeTextProblem::BadOscillator: {
            // Another controller's clock may be a number but too high for any board.
            const auto rest = NamePart(text).second;
            const auto part = ReadControllerPart(rest.substr(0, rest.find(':')));
            if (part && part->kind && *part->kind != controllers::Kind::Mcp2515) {
                const auto clock = ReadOscillatorHz(part->clock);
                if (clock && *clock > MaxControllerClockHz) {
                    return Say(CtlMsg::NodeClockTooHigh, language,
                               {shown, std::string(controllers::Of(*part->kind).title), Mhz(MaxControllerClockHz)});
                }
            }
            return Say(Msg::NodeBadOscillator, language, {shown});
        }
        case NodeTextProblem::BadLoopDelay:
            return Say(Msg::NodeBadLoopDelay, language, {shown});
        case NodeTextProblem::BadClock:
            return Say(Msg::NodeBadClock, language,
                       {shown, FormatTrimmed(MaxClockTolerance * 1e6, 6), FormatTrimmed(MaxClockTolerance * 100.0, 6)});
        case NodeTextProblem::BadController:
            return Say(CtlMsg::NodeBadController, language, {shown, ControllerNames()});
        case NodeTextProblem::BadKnown:
            return Say(CtlMsg::NodeBadKnown, language,
                       {shown, FormatInt(MinKnownNbt), FormatInt(MaxKnownNbt), FormatInt(mcp2515::Sjw.min),
                        FormatInt(mcp2515::Sjw.max)});
        case NodeTextProblem::BadValues: {
            const auto part = ReadControllerPart(NamePart(text).second.substr(0, NamePart(text).second.find(':')));
            const controllers::Description& d =
                controllers::Of(part && part->kind ? *part->kind : controllers::Kind::Mcp2515);
            std::string regs;
            for (const controllers::Register& r : d.registers) {
                if (!regs.empty()) regs += ", ";
                regs += r.name;
            }
            return Say(CtlMsg::NodeBadValues, language, {shown, d.title, regs});
        }
        case NodeTextProblem::BadBytes:
            return Say(Msg::NodeBadBytes, language,
                       {shown, RegisterTextErrorMessage(error.Bytes, BytesPart(text), language)});
    }
    return {};
}

std::expected<NetworkRequest, RequestError> MakeNetworkRequest(std::string_view rateText, bool threeSamples,
                                                               bool toleranceChecked) {
    // The target as the register check reads one (at least 1 bit/s, so every
    // node's error is finite); the oscillator here only completes the call.
    const auto at = ReadDecodeAt("1", rateText.empty() ? std::string_view("0") : rateText);
    if (!at) return std::unexpected(at.error());
    auto timing = MakeTimingRequest(rateText, "1", "1", threeSamples, toleranceChecked);
    if (!timing) return std::unexpected(timing.error());
    return NetworkRequest{.Timing = *timing, .Bus = {}, .Nodes = {}};
}

}  // namespace calc
