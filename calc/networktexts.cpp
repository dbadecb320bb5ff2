#include "networktexts.h"

#include "bus.h"
#include "choices.h"
#include "controllerexport.h"
#include "decode.h"
#include "explain.h"
#include "messages.h"
#include "networkinternal.h"
#include "text.h"

#include <algorithm>
#include <cmath>

namespace calc {

namespace network_internal {

std::string Mhz(double hz) { return FormatTrimmed(hz / OscillatorScale, 6); }
std::string TolerancePercent(double fraction) { return FormatFixed(fraction * 100.0, 4); }

}  // namespace network_internal

namespace {

using network_internal::LongestPlannableBus;
using network_internal::LoopDelaysOf;
using network_internal::Mhz;
using network_internal::PerfectClocksRoom;
using network_internal::TolerancePercent;

std::string Kbps(double bps, Language language) {
    return FormatTrimmed(bps / RateScale, 6) + std::string(Pattern(Msg::UnitKbps, language));
}
// A margin, rounded down to 0.0001 %: never shown larger than it is.
std::string MarginPercent(double fraction) { return FormatFixed(std::floor(fraction * 1e6) / 1e4, 4); }

std::string NodeList(const NetworkRequest& request, const std::vector<std::size_t>& nodes, Language language);

}  // namespace

std::vector<std::string> PlanSummaryLines(const NetworkRequest& request, const NetworkPlan& plan, Language language) {
    std::vector<std::string> lines;
    const auto name = [&](std::size_t n) { return request.Nodes[n].Name; };
    if (plan.MarginReceiver == plan.MarginTransmitter) {
        lines.push_back(
            Say(Msg::NetworkMarginSelf, language, {MarginPercent(plan.MarginFraction), name(plan.MarginReceiver)}));
    } else {
        lines.push_back(
            Say(Msg::NetworkMargin, language,
                {MarginPercent(plan.MarginFraction), name(plan.MarginReceiver), name(plan.MarginTransmitter)}));
    }
    if (plan.Nodes.size() == 1) {
        lines.push_back(Say(Msg::NetworkToleranceAlone, language, {TolerancePercent(plan.ToleranceFraction), name(0)}));
    } else {
        lines.push_back(Say(Msg::NetworkTolerance, language,
                            {TolerancePercent(plan.ToleranceFraction), name(plan.Receiver), name(plan.Transmitter)}));
    }
    double lo = 1.0;
    double hi = 0.0;
    for (const PlannedNode& n : plan.Nodes) {
        lo = std::min(lo, n.Result.SamplePoint);
        hi = std::max(hi, n.Result.SamplePoint);
    }
    lines.push_back(
        Say(Msg::NetworkSpread, language,
            {FormatFixed(plan.SamplePointSpread * 100.0, 2), FormatFixed(lo * 100.0, 2), FormatFixed(hi * 100.0, 2)}));
    // Only known nodes: no bus length is known to be covered (their notes say so).
    if (std::isfinite(plan.LongestBusM)) {
        lines.push_back(Say(Msg::NetworkLongestBus, language, {FormatBusLength(plan.LongestBusM)}));
    }
    // What a known node's unknown figures leave open.
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const PlannedNode& p = plan.Nodes[n];
        if (!p.Known) continue;
        const KnownBit& k = *request.Nodes[n].Known;
        std::vector<std::string> unknown;
        if (!k.Nbt) unknown.emplace_back(Pattern(CtlMsg::NetworkKnownNbt, language));
        unknown.emplace_back(Pattern(CtlMsg::NetworkKnownSplit, language));
        if (!k.Sjw) unknown.emplace_back(Pattern(CtlMsg::NetworkKnownSjw, language));
        lines.push_back(
            Say(CtlMsg::NetworkKnownNote, language,
                {name(n), TolerancePercent(p.ToleranceFraction), FormatInt(p.WorstNbt), FormatInt(p.WorstPhaseSeg1),
                 FormatInt(p.WorstSjw), Join(unknown, Msg::NetworkListSeparator, language)}));
    }
    // An MCP251xFD among classic nodes sends classic frames only.
    std::vector<std::size_t> fd;
    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        if (!request.Nodes[n].Known && request.Nodes[n].Controller == controllers::Kind::Mcp251xfd) fd.push_back(n);
    }
    if (!fd.empty() && fd.size() < request.Nodes.size()) {
        lines.push_back(Say(CtlMsg::NetworkNoFd, language, {NodeList(request, fd, language)}));
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Why no plan exists.

namespace {

std::string BytesText(const NetworkNode& n) {
    if (n.FixedValues) return controllers::WordText(controllers::Of(n.Controller), *n.FixedValues);
    if (n.Known) {
        return FormatTrimmed(n.Known->RateBps / RateScale, 6) + " kbps, " +
               FormatTrimmed(static_cast<double>(n.Known->PointNum) * 100.0 / static_cast<double>(n.Known->PointDen),
                             4) +
               " %";
    }
    return n.FixedBytes ? FormatHexByte(n.FixedBytes->cnf1) + " " + FormatHexByte(n.FixedBytes->cnf2) + " " +
                              FormatHexByte(n.FixedBytes->cnf3)
                        : std::string();
}

std::string NoBusCoverLine(const NetworkRequest& request, const NodeBlocker& blocker, const NetworkNode& node,
                           Language language) {
    const network_internal::NodeLoops loops = LoopDelaysOf(request, blocker.Node);
    const double roundTrip = RoundTripNs(request.Bus.LengthM, loops.own, loops.other);
    const std::string longest = blocker.Best >= 0.0
                                    ? Say(Msg::NetworkLongestOfNode, language, {FormatBusLength(blocker.Best)})
                                    : std::string(Pattern(Msg::NetworkNoBusAtAll, language));
    if (node.FixedValues) {
        const controllers::Description& desc = controllers::Of(node.Controller);
        const auto d =
            controllers::Decode(desc, *node.FixedValues, node.OscillatorHz, request.Timing.TargetRate, roundTrip);
        const double prop = d ? std::max(0, d->row.timing.tseg1 - d->row.timing.sjw) * d->row.tqNs : 0.0;
        return Say(Msg::NetworkFixedNoBusCover, language,
                   {node.Name, BytesText(node), FormatTrimmed(prop, 2), FormatTrimmed(roundTrip, 2),
                    FormatTrimmed(request.Bus.LengthM, 6), FormatTrimmed(loops.own, 6), FormatTrimmed(loops.other, 6),
                    longest});
    }
    if (node.FixedBytes) {
        // A fixed node has one setting, not a choice of them.
        const DecodedSetting d = Decode(*node.FixedBytes, node.OscillatorHz, request.Timing.TargetRate, request.Bus);
        return Say(Msg::NetworkFixedNoBusCover, language,
                   {node.Name, BytesText(node), FormatTrimmed(PropagationNs(d.Request, d.Result), 2),
                    FormatTrimmed(roundTrip, 2), FormatTrimmed(request.Bus.LengthM, 6), FormatTrimmed(loops.own, 6),
                    FormatTrimmed(loops.other, 6), longest, LineDelayText()});
    }
    return Say(Msg::NetworkNoBusCover, language,
               {node.Name, FormatTrimmed(roundTrip, 2), FormatTrimmed(request.Bus.LengthM, 6),
                FormatTrimmed(loops.own, 6), FormatTrimmed(loops.other, 6), longest, LineDelayText()});
}

// A fraction as a percent, rounded up to 0.0001 %: a shortfall is never
// shown smaller than it is, nor as 0.
std::string PercentUp(double fraction) { return FormatFixed(std::ceil(fraction * 1e6) / 1e4, 4); }

std::string Ppm(double fraction) { return FormatTrimmed(fraction * 1e6, 2); }

// What one node that blocks on its own does wrong.
std::string BlockerLine(const NetworkRequest& request, const NodeBlocker& blocker, Language language) {
    const NetworkNode& node = request.Nodes[blocker.Node];
    const double target = request.Timing.TargetRate;
    switch (blocker.Block) {
        case NetworkBlock::NoRate: {
            if (node.Controller != controllers::Kind::Mcp2515) {
                // The rate nearest the target over every prescaler and bit length
                // the controller has, and the span they reach, at the node's clock.
                const controllers::Description& desc = controllers::Of(node.Controller);
                const double clock = node.OscillatorHz / controllers::ClocksPerStep(desc.clock);
                double nearest = 0.0;
                for (int brp = desc.brp.min; brp <= desc.brp.max; brp += desc.brpStep) {
                    for (int nbt = desc.nbt.min; nbt <= desc.nbt.max; ++nbt) {
                        const double rate = clock / (static_cast<double>(brp) * nbt);
                        if (std::abs(rate - target) < std::abs(nearest - target)) nearest = rate;
                    }
                }
                const int lastBrp = desc.brp.min + (desc.brp.max - desc.brp.min) / desc.brpStep * desc.brpStep;
                const double lowest = clock / (static_cast<double>(lastBrp) * desc.nbt.max);
                const double highest = clock / (static_cast<double>(desc.brp.min) * desc.nbt.min);
                return Say(Msg::NetworkNoRate, language,
                           {node.Name, Mhz(node.OscillatorHz),
                            Say(CtlMsg::NetworkOtherNoRate, language,
                                {std::string(desc.title), Kbps(nearest, language),
                                 FormatSignedPercent((nearest - target) / target), Kbps(lowest, language),
                                 Kbps(highest, language)})});
            }
            TimingRequest r = request.Timing;
            r.OscillatorHz = node.OscillatorHz;
            return Say(Msg::NetworkNoRate, language,
                       {node.Name, Mhz(node.OscillatorHz),
                        ExplainNoResults(r, FormatTrimmed(target / RateScale, 6), Mhz(node.OscillatorHz), language)});
        }
        case NetworkBlock::FixedBreaksRule: {
            if (node.FixedValues) {
                const controllers::Description& desc = controllers::Of(node.Controller);
                const auto d =
                    controllers::Decode(desc, *node.FixedValues, node.OscillatorHz, target,
                                        RoundTripNs(request.Bus.LengthM, LoopDelaysOf(request, blocker.Node).own,
                                                    LoopDelaysOf(request, blocker.Node).other));
                std::vector<std::string> rules;
                if (d) {
                    for (const controllers::Broken b : blocker.OtherRules)
                        rules.push_back(controllers::BrokenText(desc, *d, b, language));
                }
                return Say(CtlMsg::NetworkOtherBreaks, language,
                           {node.Name, desc.title, BytesText(node), Join(rules, Msg::NetworkListSeparator, language)});
            }
            const DecodedSetting d = Decode(*node.FixedBytes, node.OscillatorHz, target, request.Bus);
            std::string rules;
            const std::vector<BrokenRule>& broken =
                blocker.Rules.empty() ? std::vector<BrokenRule>{blocker.Rule} : blocker.Rules;
            for (const BrokenRule rule : broken) {
                if (!rules.empty()) rules += Pattern(Msg::NetworkListSeparator, language);
                rules += BrokenRuleText(d, rule, language);
            }
            return Say(broken.size() > 1 ? Msg::NetworkFixedBreaksMany : Msg::NetworkFixedBreaks, language,
                       {node.Name, BytesText(node), rules});
        }
        case NetworkBlock::FixedRateOutside: {
            const Msg box = request.Timing.Tolerance > 0.0f ? Msg::NetworkRateBoxTolerance : Msg::NetworkRateBoxExact;
            double actual = 0.0;
            if (node.Known) {
                actual = node.Known->RateBps;
            } else if (node.FixedValues) {
                const auto d = controllers::Decode(controllers::Of(node.Controller), *node.FixedValues,
                                                   node.OscillatorHz, target, 0.0);
                actual = d ? d->row.actualRate : 0.0;
            } else {
                actual = Decode(*node.FixedBytes, node.OscillatorHz, target, request.Bus).Result.ActualRate;
            }
            const std::string error = FormatSignedPercent((actual - target) / target);
            const std::string boxText = Say(box, language, {Kbps(target, language), TolerancePercentText()});
            if (node.Known)
                return Say(CtlMsg::NetworkKnownRate, language, {node.Name, Kbps(actual, language), error, boxText});
            if (node.FixedValues) {
                return Say(CtlMsg::NetworkOtherRate, language,
                           {node.Name, controllers::Of(node.Controller).title, BytesText(node), Kbps(actual, language),
                            error, boxText});
            }
            return Say(Msg::NetworkFixedRate, language,
                       {node.Name, BytesText(node), Kbps(actual, language), error, boxText});
        }
        case NetworkBlock::NoBusCover:
            return NoBusCoverLine(request, blocker, node, language);
        case NetworkBlock::NegativeTolerance:
        case NetworkBlock::TooManyChoices:
            break;
    }
    return {};
}

// What blocks the plan: every node that blocks on its own, or the pair of
// nodes whose clocks the least unsound choice cannot hold.
std::vector<std::string> WhyNoPlan(const NetworkRequest& request, const NetworkFailure& failure, Language language) {
    std::vector<std::string> lines;
    if (failure.Block == NetworkBlock::TooManyChoices) {
        const std::string name = failure.Node < request.Nodes.size() ? request.Nodes[failure.Node].Name : std::string();
        lines.push_back(
            Say(Msg::NetworkTooManyChoices, language,
                {FormatInt(static_cast<long long>(failure.Settings)),
                 FormatInt(static_cast<long long>(failure.NodeSettings)), name, Ppm(DefaultClockTolerance)}));
        return lines;
    }
    if (failure.Block != NetworkBlock::NegativeTolerance) {
        std::vector<NodeBlocker> blockers = failure.Blockers;
        if (blockers.empty()) {
            blockers.push_back(NodeBlocker{
                .Block = failure.Block, .Node = failure.Node, .Rule = failure.Rule, .Rules = {}, .Best = failure.Best});
        }
        for (const NodeBlocker& b : blockers) {
            if (b.Node < request.Nodes.size()) lines.push_back(BlockerLine(request, b, language));
        }
        return lines;
    }
    const NetworkNode& receiver = request.Nodes[failure.Node];
    const NetworkNode& transmitter = request.Nodes[failure.Other];
    const double needed =
        std::fabs(failure.OtherError - failure.NodeError) + transmitter.ClockTolerance + receiver.ClockTolerance;
    lines.push_back(
        Say(Msg::NetworkUnsound, language,
            {receiver.Name,
             failure.Other == failure.Node ? std::string(Pattern(Msg::NetworkLikeIt, language)) : transmitter.Name,
             FormatSignedPercent(failure.NodeError), FormatSignedPercent(failure.OtherError),
             Ppm(receiver.ClockTolerance), Ppm(transmitter.ClockTolerance), FormatFixed(needed * 100.0, 4),
             FormatFixed(2.0 * failure.NodeTolerance * 100.0, 4), PercentUp(-failure.Best)}));
    return lines;
}

std::string NodeList(const NetworkRequest& request, const std::vector<std::size_t>& nodes, Language language) {
    std::string out;
    for (const std::size_t n : nodes) {
        if (!out.empty()) out += Pattern(Msg::NetworkListSeparator, language);
        out += request.Nodes[n].Name;
    }
    return out;
}

// Each fixed node whose bytes, chosen anew, would allow a plan; when no one
// node's would, the fixed nodes that block together, then every fixed node.
void AddHelpNewBytes(std::vector<std::string>& lines, const NetworkRequest& request, const NetworkFailure& failure,
                     Language language) {
    bool helped = false;
    std::vector<std::size_t> fixed;
    for (std::size_t n = 0; n < request.Nodes.size(); ++n) {
        if (!request.Nodes[n].FixedBytes && !request.Nodes[n].FixedValues) continue;
        fixed.push_back(n);
        NetworkRequest freed = request;
        freed.Nodes[n].FixedBytes.reset();
        freed.Nodes[n].FixedValues.reset();
        if (const auto plan = PlanNetwork(freed)) {
            helped = true;
            lines.push_back(
                Say(Msg::NetworkHelpNewBytes, language, {request.Nodes[n].Name, MarginPercent(plan->MarginFraction)}));
        }
    }
    if (helped || fixed.size() < 2) return;
    std::vector<std::size_t> blocking;
    for (const NodeBlocker& b : failure.Blockers) {
        if (request.Nodes[b.Node].FixedBytes || request.Nodes[b.Node].FixedValues) blocking.push_back(b.Node);
    }
    for (const std::vector<std::size_t>* group : {&blocking, &fixed}) {
        if (group->size() < 2) continue;
        NetworkRequest freed = request;
        for (const std::size_t n : *group) {
            freed.Nodes[n].FixedBytes.reset();
            freed.Nodes[n].FixedValues.reset();
        }
        if (const auto plan = PlanNetwork(freed)) {
            lines.push_back(Say(Msg::NetworkHelpNewBytesMany, language,
                                {NodeList(request, *group, language), MarginPercent(plan->MarginFraction)}));
            return;
        }
    }
}

// Better clocks, when the clocks are what fails: the tolerance every node's
// clock would need. With one df on every node the room left is the room of
// perfect clocks less 2 x df, so the best choice for perfect clocks gives it.
std::optional<std::string> HelpClocks(const NetworkRequest& request, Language language) {
    const std::optional<double> perfect = PerfectClocksRoom(request);
    if (!perfect) return std::nullopt;
    const double room = *perfect;
    // Whole ppm, rounded down so that the figure given is enough.
    const double ppm = std::floor(room / 2.0 * 1e6);
    if (!(ppm >= 1.0)) return std::nullopt;
    return Say(Msg::NetworkHelpClocks, language, {FormatTrimmed(ppm, 0)});
}

// The -1%~1% tolerance, when it is not ticked and would allow a plan.
std::optional<std::string> HelpTolerance(const NetworkRequest& request, Language language) {
    if (request.Timing.Tolerance > 0.0f) return std::nullopt;
    NetworkRequest widened = request;
    const auto timing = MakeTimingRequest("1", "1", "1", request.Timing.ThreeSamples, true);
    if (!timing) return std::nullopt;
    widened.Timing.Tolerance = timing->Tolerance;
    widened.Timing.LowFactor = timing->LowFactor;
    widened.Timing.HighFactor = timing->HighFactor;
    const auto plan = PlanNetwork(widened);
    if (!plan) return std::nullopt;
    return Say(Msg::NetworkHelpTolerance, language, {MarginPercent(plan->MarginFraction)});
}

// The highest listed rate below the target that allows a plan, or that none
// does; nothing when a rate's choices are too many to compare.
std::optional<std::string> HelpRate(const NetworkRequest& request, Language language) {
    const double target = request.Timing.TargetRate;
    for (auto it = RateChoices.rbegin(); it != RateChoices.rend(); ++it) {
        NetworkRequest lower = request;
        lower.Timing.TargetRate = ReadNumber(*it) * RateScale;
        if (!(lower.Timing.TargetRate < target)) continue;
        const auto plan = PlanNetwork(lower);
        if (plan) {
            return Say(Msg::NetworkHelpRate, language,
                       {Kbps(lower.Timing.TargetRate, language), MarginPercent(plan->MarginFraction)});
        }
        if (plan.error().Block == NetworkBlock::TooManyChoices) return std::nullopt;
    }
    return Say(Msg::NetworkHelpNoRate, language, {Kbps(target, language)});
}

}  // namespace

std::vector<std::string> ExplainNoPlanLines(const NetworkRequest& request, const NetworkFailure& failure,
                                            Language language) {
    std::vector<std::string> lines;
    if (request.Nodes.empty()) return lines;
    lines = WhyNoPlan(request, failure, language);
    // What would help is found by planning again, which would take as long:
    // the refusal says it in general terms.
    if (failure.Block == NetworkBlock::TooManyChoices) return lines;

    // What would help: new bytes for a fixed node, better clocks, the
    // -1%~1% tolerance, a lower listed rate, a shorter bus.
    AddHelpNewBytes(lines, request, failure, language);
    if (failure.Block == NetworkBlock::NegativeTolerance) {
        if (auto clocks = HelpClocks(request, language)) lines.push_back(std::move(*clocks));
    }
    if (auto tolerance = HelpTolerance(request, language)) lines.push_back(std::move(*tolerance));
    if (auto rate = HelpRate(request, language)) lines.push_back(std::move(*rate));
    const bool busBlocks = std::any_of(failure.Blockers.begin(), failure.Blockers.end(),
                                       [](const NodeBlocker& b) { return b.Block == NetworkBlock::NoBusCover; });
    if ((busBlocks || failure.Block == NetworkBlock::NoBusCover) && request.Bus.LengthM > 0.0) {
        if (const auto longest = LongestPlannableBus(request)) {
            lines.push_back(Say(Msg::NetworkHelpBus, language, {FormatBusLength(*longest)}));
        }
    }
    return lines;
}

}  // namespace calc
