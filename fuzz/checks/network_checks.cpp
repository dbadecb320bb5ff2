#include "support.h"

#include "bus.h"
#include "decode.h"
#include "network.h"
#include "networkexport.h"
#include "networktexts.h"
#include "nodetext.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fuzzcheck {
namespace {

// The most nodes an input plans: enough for every pair and window, few
// enough for a fast run.
constexpr std::size_t kMostNodes = 4;

// A node name as the program takes it, from its definition: 1 ... 32 ASCII
// letters, digits, "_" and "-", starting with a letter or "_".
bool NameRule(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    const auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!start(name[0])) return false;
    for (char c : name) {
        if (!start(c) && !IsDigit(c) && c != '-') return false;
    }
    return true;
}

// One node's setting as the chip and CAN define it, from the lengths alone.
struct Setting {
    int brp, prop, ps1, ps2, sjw, nbt;
    bool sam;
    double oscillatorHz;
};

Setting SettingOf(const calc::PlannedNode& n) {
    const auto& r = n.Result;
    return {r.Brp,
            r.PropSeg,
            r.PhaseSeg1,
            r.PhaseSeg2,
            n.Request.Sjw,
            1 + r.PropSeg + r.PhaseSeg1 + r.PhaseSeg2,
            n.Request.ThreeSamples,
            n.Request.OscillatorHz};
}

// The classical CAN conditions, each a single division of whole numbers.
double Tolerance(const Setting& s) {
    const double phase = static_cast<double>(std::min(s.ps1, s.ps2)) / static_cast<double>(2 * (13 * s.nbt - s.ps2));
    const double sjw = static_cast<double>(s.sjw) / static_cast<double>(20 * s.nbt);
    return std::min(phase, sjw);
}

double Actual(const Setting& s) { return s.oscillatorHz / static_cast<double>(s.nbt * (s.brp * 2)); }

double Error(const Setting& s, double target) { return (Actual(s) - target) / target; }

// The network's tolerance from its definition: every receiver against every
// other transmitter; one node alone is two nodes of its own kind.
double NetworkTolerance(const std::vector<Setting>& s, double target) {
    if (s.size() == 1) return Tolerance(s[0]);
    double t = INFINITY;
    for (std::size_t b = 0; b < s.size(); ++b) {
        for (std::size_t a = 0; a < s.size(); ++a) {
            if (a != b) t = std::min(t, Tolerance(s[b]) - std::fabs(Error(s[a], target) - Error(s[b], target)) / 2.0);
        }
    }
    return t;
}

// The room the clocks leave, from its definition: for every receiver b and
// every other transmitter a, 2 tol_b - (|e_a - e_b| + df_a + df_b); one node
// alone against a node of its own kind.
double Margin(const std::vector<Setting>& s, const std::vector<double>& df, double target) {
    const auto room = [&](std::size_t b, std::size_t a) {
        return 2.0 * Tolerance(s[b]) - (std::fabs(Error(s[a], target) - Error(s[b], target)) + df[a] + df[b]);
    };
    if (s.size() == 1) return room(0, 0);
    double m = INFINITY;
    for (std::size_t b = 0; b < s.size(); ++b) {
        for (std::size_t a = 0; a < s.size(); ++a) {
            if (a != b) m = std::min(m, room(b, a));
        }
    }
    return m;
}

// The keys a plan is chosen by, before search order: the largest error the
// column shows among the free nodes (exact first), the farthest sample point
// from the network's (above the usual one after every point at or below it),
// the shortest of the nodes' longest buses, the margin.
struct PlanKeys {
    std::pair<bool, std::string> error{false, ""};
    std::pair<bool, double> distance{false, 0.0};
    double bus = INFINITY;
    double margin = 0.0;
};

bool ShownLess(const std::pair<bool, std::string>& a, const std::pair<bool, std::string>& b) {
    if (a.first != b.first) return !a.first;
    if (a.second.size() != b.second.size()) return a.second.size() < b.second.size();
    return a.second < b.second;
}

PlanKeys KeysOf(const calc::NetworkRequest& request, const std::vector<Setting>& s, const std::vector<double>& df,
                const std::vector<double>& longest) {
    const double target = request.Timing.TargetRate;
    const double usual = target > 800000.0 ? 0.75 : target > 500000.0 ? 0.80 : 0.875;
    PlanKeys k;
    for (std::size_t n = 0; n < s.size(); ++n) {
        if (!request.Nodes[n].FixedBytes) {
            char text[64];
            std::snprintf(text, sizeof text, "%.4f", std::fabs(Error(s[n], target)) * 100.0);
            const std::pair<bool, std::string> e{Error(s[n], target) != 0.0, text};
            if (ShownLess(k.error, e)) k.error = e;
        }
        const double sp = static_cast<double>(1 + s[n].prop + s[n].ps1) / s[n].nbt;
        const auto want = request.Bus.NetworkSamplePointPercent;
        const std::pair<bool, double> d{!want && sp > usual, std::fabs(sp - (want ? *want / 100.0 : usual))};
        if (d > k.distance) k.distance = d;
        k.bus = std::min(k.bus, longest[n]);
    }
    k.margin = Margin(s, df, target);
    return k;
}

// a beats b by more than rounding could account for.
bool ClearlyBetter(const PlanKeys& a, const PlanKeys& b) {
    if (ShownLess(a.error, b.error)) return true;
    if (ShownLess(b.error, a.error)) return false;
    if (a.distance.first != b.distance.first) return !a.distance.first;
    if (a.distance.second < b.distance.second - 1e-12) return true;
    if (a.distance.second > b.distance.second + 1e-12) return false;
    if (a.bus > b.bus + 1e-9) return true;
    if (a.bus < b.bus - 1e-9) return false;
    return a.margin > b.margin + 1e-12;
}

// The round trip is covered: PropSeg x TQ of 2 x Brp periods against
// 2 x (5 ns/m x L + loop), as a longest bus at least L.
bool Covers(const Setting& s, double lengthM, double loopNs) {
    const double prop = 2e9 * (s.prop * s.brp) / s.oscillatorHz;
    const double longest = (prop - 2.0 * loopNs) / 2.0 / 5.0;
    return longest >= 0.0 && longest >= lengthM;
}

bool Legal(const Setting& s) {
    return s.brp >= 1 && s.brp <= 64 && s.prop >= 1 && s.prop <= 8 && s.ps1 >= 1 && s.ps1 <= 8 && s.ps2 >= 2 &&
           s.ps2 <= 8 && s.sjw >= 1 && s.sjw <= 4 && s.nbt >= 8 && s.nbt <= 25 && s.ps2 > s.sjw &&
           s.prop + s.ps1 >= s.ps2 && s.sjw <= s.ps1;
}

// The node names as the texts show them, to leave out of the search for
// non-finite numbers: a node may be named "inf".
std::vector<std::string> NodeNames(const calc::NetworkRequest& request) {
    std::vector<std::string> names;
    for (const calc::NetworkNode& node : request.Nodes) {
        names.push_back(node.Name);
        std::string macro = node.Name;  // the C defines' prefix turns '-' into '_'
        std::replace(macro.begin(), macro.end(), '-', '_');
        names.push_back(macro);
    }
    return names;
}

void CheckPlan(Report& report, const calc::NetworkRequest& request, const calc::NetworkPlan& plan,
               calc::Language language) {
    const double target = request.Timing.TargetRate;
    const float low = 1.0f - (request.Timing.Tolerance > 0.0f ? 0.01f : 0.0f);
    const float high = 1.0f + (request.Timing.Tolerance > 0.0f ? 0.01f : 0.0f);
    if (plan.Nodes.size() != request.Nodes.size()) {
        report.Add("the plan has ", plan.Nodes.size(), " nodes for ", request.Nodes.size());
        return;
    }
    std::vector<Setting> settings;
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const calc::PlannedNode& p = plan.Nodes[n];
        const Setting s = SettingOf(p);
        settings.push_back(s);
        const auto& node = request.Nodes[n];
        if (s.oscillatorHz != node.OscillatorHz) report.Add("node ", n, " planned at another oscillator");
        if (!Legal(s))
            report.Add("node ", n, " has an illegal setting ", s.nbt, ":", s.prop, ":", s.ps1, ":", s.ps2, " SJW ",
                       s.sjw);
        const double actual = Actual(s);
        if (!(target * static_cast<double>(low) <= actual && target * static_cast<double>(high) >= actual)) {
            report.Add("node ", n, " runs at ", actual, " outside the rate box of ", target);
        }
        if (!Covers(s, request.Bus.LengthM, request.Bus.LoopDelayNs)) report.Add("node ", n, " does not cover the bus");
        if (Tolerance(s) != p.ToleranceFraction)
            report.Add("node ", n, " tolerance ", p.ToleranceFraction, " is not ", Tolerance(s));
        // Its bytes: the ones it keeps, or the register layout of its lengths.
        const auto& r = p.Result;
        if (node.FixedBytes) {
            if (r.Cnf1 != node.FixedBytes->cnf1 || r.Cnf2 != node.FixedBytes->cnf2 || r.Cnf3 != node.FixedBytes->cnf3 ||
                !p.Fixed) {
                report.Add("fixed node ", n, " does not keep its bytes");
            }
        } else if (r.Cnf1 != (s.sjw - 1) * 64 + (s.brp - 1) ||
                   r.Cnf2 != 128 + (s.sam ? 64 : 0) + 8 * (s.ps1 - 1) + (s.prop - 1) || r.Cnf3 != s.ps2 - 1 ||
                   p.Fixed) {
            report.Add("node ", n, " bytes are not the register layout of its setting");
        }
        if (!node.FixedBytes) {
            const auto rows = calc::FindTimings(p.Request);
            if (!p.Row || *p.Row < 1 || *p.Row > rows.size() || rows[*p.Row - 1].Cnf1 != r.Cnf1 ||
                rows[*p.Row - 1].Cnf2 != r.Cnf2 || rows[*p.Row - 1].Cnf3 != r.Cnf3) {
                report.Add("node ", n, " row number is not its row in the search");
            }
        }
    }
    const double t = NetworkTolerance(settings, target);
    if (t != plan.ToleranceFraction) report.Add("network tolerance ", plan.ToleranceFraction, " is not ", t);
    if (!(plan.ToleranceFraction >= 0.0)) report.Add("a plan with a network tolerance of ", plan.ToleranceFraction);
    double lo = 1.0, hi = 0.0;
    for (const Setting& s : settings) {
        const double sp = static_cast<double>(1 + s.prop + s.ps1) / s.nbt;
        lo = std::min(lo, sp);
        hi = std::max(hi, sp);
    }
    if (std::fabs((hi - lo) - plan.SamplePointSpread) > 1e-12)
        report.Add("sample point spread ", plan.SamplePointSpread, " is not ", hi - lo);

    // Sound, with the margin it says.
    std::vector<double> df;
    std::vector<double> longest;
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        df.push_back(request.Nodes[n].ClockTolerance);
        longest.push_back(plan.Nodes[n].LongestBusM);
    }
    const double margin = Margin(settings, df, target);
    if (!(margin >= -1e-15)) report.Add("an unsound plan: margin ", margin);
    if (std::fabs(margin - plan.MarginFraction) > 1e-12) report.Add("margin ", plan.MarginFraction, " is not ", margin);

    // No single free node's other setting gives a sound plan that is better
    // on the keys: the plan is the best, so no one change beats it.
    const PlanKeys keys = KeysOf(request, settings, df, longest);
    for (std::size_t n = 0; n < settings.size(); ++n) {
        if (request.Nodes[n].FixedBytes) continue;
        std::vector<Setting> other = settings;
        std::vector<double> otherLongest = longest;
        for (int sjw = 1; sjw <= 4; ++sjw) {
            calc::TimingRequest r = request.Timing;
            r.OscillatorHz = request.Nodes[n].OscillatorHz;
            r.Sjw = sjw;
            for (const calc::TimingResult& row : calc::FindTimings(r)) {
                other[n] = {row.Brp, row.PropSeg, row.PhaseSeg1,  row.PhaseSeg2,
                            sjw,     row.Nbt,     r.ThreeSamples, r.OscillatorHz};
                if (!Legal(other[n]) || !Covers(other[n], request.Bus.LengthM, request.Bus.LoopDelayNs)) continue;
                const double prop = 2e9 * (other[n].prop * other[n].brp) / other[n].oscillatorHz;
                otherLongest[n] = (prop - 2.0 * request.Bus.LoopDelayNs) / 2.0 / 5.0;
                const PlanKeys better = KeysOf(request, other, df, otherLongest);
                if (better.margin >= 1e-12 && ClearlyBetter(better, keys)) {
                    report.Add("node ", n, " at ", row.Nbt, ":", row.PropSeg, ":", row.PhaseSeg1, ":", row.PhaseSeg2,
                               " SJW ", sjw, " gives a better sound plan than the planner's");
                    return;
                }
            }
        }
    }

    // The texts: valid, and the C blocks read back to each node's bytes.
    const std::vector<std::string> names = NodeNames(request);
    for (const calc::Format format :
         {calc::Format::Table, calc::Format::C, calc::Format::Bytes, calc::Format::IpLink, calc::Format::Json}) {
        const auto text = calc::PlanAs(format, request, plan, language);
        if (!text) {
            report.Add("no ", calc::FormatName(format), " text");
            continue;
        }
        report.CheckText(calc::FormatName(format), *text, names);
    }
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const auto c = calc::PlanAs(calc::Format::C, request, plan, language, "can0", n);
        const auto back = calc::ReadRegisterText(c.value_or(""));
        const auto& r = plan.Nodes[n].Result;
        if (!back || back->cnf1 != r.Cnf1 || back->cnf2 != r.Cnf2 || back->cnf3 != r.Cnf3) {
            report.Add("node ", n, " C defines do not read back to its bytes");
        }
    }
    const auto json = nlohmann::json::parse(*calc::PlanAs(calc::Format::Json, request, plan, language), nullptr, false);
    if (json.is_discarded() || !json["nodes"].is_array() || json["nodes"].size() != plan.Nodes.size()) {
        report.Add("the plan's JSON does not parse to its nodes");
    }
}

// A plan with nodes of other controllers or known ones: each node in the
// rate box, another controller's registers decoding back to its figures, its
// fixed values kept, the network tolerance and margin those of the nodes'
// figures, and every text valid.
void CheckMixedPlan(Report& report, const calc::NetworkRequest& request, const calc::NetworkPlan& plan,
                    calc::Language language) {
    const double target = request.Timing.TargetRate;
    if (plan.Nodes.size() != request.Nodes.size()) {
        report.Add("the plan has ", plan.Nodes.size(), " nodes for ", request.Nodes.size());
        return;
    }
    const double low = target * static_cast<double>(request.Timing.LowFactor);
    const double high = target * static_cast<double>(request.Timing.HighFactor);
    for (std::size_t n = 0; n < plan.Nodes.size(); ++n) {
        const calc::PlannedNode& p = plan.Nodes[n];
        const calc::NetworkNode& node = request.Nodes[n];
        if (!(low <= p.Result.ActualRate && high >= p.Result.ActualRate))
            report.Add("node ", n, " outside the rate box");
        if (!(p.ToleranceFraction > 0.0)) report.Add("node ", n, " tolerance ", p.ToleranceFraction);
        if (p.Other) {
            const auto& d = calc::controllers::Of(p.Controller);
            const auto back =
                calc::controllers::Decode(d, p.Other->registers, node.OscillatorHz, target, p.RoundTripNs);
            if (!back || !back->broken.empty() || back->row.rateError != p.Result.RateError ||
                back->row.oscillatorTolerance != p.ToleranceFraction) {
                report.Add("node ", n, " registers do not decode to its figures");
            }
            if (node.FixedValues && *node.FixedValues != p.Other->registers)
                report.Add("fixed node ", n, " does not keep its values");
            if (p.LongestBusM < request.Bus.LengthM) report.Add("node ", n, " does not cover the bus");
        }
    }
    double t = plan.Nodes.size() == 1 ? plan.Nodes[0].ToleranceFraction : INFINITY;
    double margin = INFINITY;
    for (std::size_t b = 0; b < plan.Nodes.size(); ++b) {
        for (std::size_t a = 0; a < plan.Nodes.size(); ++a) {
            if (a == b && plan.Nodes.size() > 1) continue;
            const double eb = plan.Nodes[b].Result.RateError;
            const double ea = plan.Nodes[a].Result.RateError;
            if (a != b) t = std::min(t, plan.Nodes[b].ToleranceFraction - std::fabs(ea - eb) / 2.0);
            margin = std::min(
                margin, 2.0 * plan.Nodes[b].ToleranceFraction -
                            (std::fabs(ea - eb) + request.Nodes[a].ClockTolerance + request.Nodes[b].ClockTolerance));
        }
    }
    if (t != plan.ToleranceFraction) report.Add("network tolerance ", plan.ToleranceFraction, " is not ", t);
    if (!(margin >= -1e-15)) report.Add("an unsound plan: margin ", margin);
    if (std::fabs(margin - plan.MarginFraction) > 1e-12) report.Add("margin ", plan.MarginFraction, " is not ", margin);
    const std::vector<std::string> names = NodeNames(request);
    for (const calc::Format format :
         {calc::Format::Table, calc::Format::C, calc::Format::Bytes, calc::Format::IpLink, calc::Format::Json}) {
        const auto text = calc::PlanAs(format, request, plan, language);
        if (!text) {
            report.Add("no ", calc::FormatName(format), " text");
            continue;
        }
        report.CheckText(calc::FormatName(format), *text, names);
    }
    const auto json = nlohmann::json::parse(*calc::PlanAs(calc::Format::Json, request, plan, language), nullptr, false);
    if (json.is_discarded() || !json["nodes"].is_array() || json["nodes"].size() != plan.Nodes.size()) {
        report.Add("the plan's JSON does not parse to its nodes");
    }
}

}  // namespace

Problems CheckNetwork(Bytes data) {
    Report report;
    const auto [choices, texts] = SplitInput(data, 4 + kMostNodes);
    const calc::Language language = choices & 4 ? calc::Language::English : calc::Language::Chinese;

    std::vector<calc::NetworkNode> nodes;
    bool unreadable = false;
    for (std::size_t i = 4; i < texts.size(); ++i) {
        const std::string_view text = texts[i];
        if (text.empty()) continue;
        const auto node = calc::ReadNode(text, nodes.size());
        if (!node) {
            const std::string message = calc::NodeTextErrorMessage(node.error(), text, language);
            if (message.empty()) report.Add("a refused node has no message");
            if (IsValidUtf8(text) && !HoldsNonFiniteLetters(text)) report.CheckText("node refusal", message);
            unreadable = true;
            continue;
        }
        if (!NameRule(node->Name)) report.Add("node name \"", node->Name, "\" breaks the name rule");
        // A node known by its rate and sample point has no clock.
        if (!node->Known && (!(node->OscillatorHz > 0.0) || !std::isfinite(node->OscillatorHz))) {
            report.Add("node oscillator ", node->OscillatorHz);
        }
        if (node->Known && !(node->Known->RateBps > 0.0 && std::isfinite(node->Known->RateBps))) {
            report.Add("known node rate ", node->Known->RateBps);
        }
        // Choice bit 3: the nodes' clocks differ (perfect, crystals of 30 and
        // 100 ppm, resonators of 0.3 % and 0.5 %), from bits 4 ~ 7 on.
        calc::NetworkNode planned = *node;
        if (choices & 8) {
            constexpr double kClocks[] = {0.0, 30e-6, 100e-6, 0.003, 0.005};
            planned.ClockTolerance = kClocks[((choices >> 4) + nodes.size()) % std::size(kClocks)];
        }
        nodes.push_back(planned);
    }
    if (unreadable || nodes.empty()) return report.Take();

    auto request = calc::MakeNetworkRequest(texts[0], choices & 1, choices & 2);
    const auto bus = calc::MakeBusRequest(texts[1], texts[2], texts[3]);
    if (!request || !bus) return report.Take();
    request->Bus = *bus;
    request->Nodes = nodes;
    const auto plan = calc::PlanNetwork(*request);
    const bool mixed = std::any_of(nodes.begin(), nodes.end(), [](const calc::NetworkNode& n) {
        return n.Known || n.Controller != calc::controllers::Kind::Mcp2515;
    });
    if (plan && mixed) {
        CheckMixedPlan(report, *request, *plan, language);
    } else if (plan) {
        CheckPlan(report, *request, *plan, language);
    } else {
        const auto lines = calc::ExplainNoPlanLines(*request, plan.error(), language);
        if (lines.empty()) report.Add("no plan and no reason");
        const std::vector<std::string> names = NodeNames(*request);
        for (const std::string& line : lines) report.CheckText("reason", line, names);
    }
    return report.Take();
}

}  // namespace fuzzcheck
