// The JSON exports: every result, or decoded bytes, as objects with numbers
// and the table's texts. Field names are published: scripts read them.
#include "export.h"

#include "controller.h"
#include "explain.h"

#include <nlohmann/json.hpp>

namespace calc {
namespace {

// The published JSON name of each broken rule, in the order of BrokenRule.
struct RuleIdEntry {
    BrokenRule rule;
    std::string_view id;
};
constexpr RuleIdEntry kRuleIds[] = {
    {BrokenRule::Phase2TooShort, "phase_seg2_too_short"},
    {BrokenRule::Phase2NotLongerThanSjw, "phase_seg2_not_longer_than_sjw"},
    {BrokenRule::Phase2BeyondFirstPart, "phase_seg2_beyond_first_part"},
    {BrokenRule::BitTimeTooShort, "bit_time_too_short"},
    {BrokenRule::SjwAbovePhase1, "sjw_above_phase_seg1"},
    {BrokenRule::UnimplementedBitsSet, "unimplemented_bits_set"},
};

constexpr bool RuleIdsInOrder() {
    if (std::size(kRuleIds) != static_cast<std::size_t>(BrokenRule::UnimplementedBitsSet) + 1) {
        return false;
    }
    for (std::size_t i = 0; i < std::size(kRuleIds); ++i) {
        if (kRuleIds[i].rule != static_cast<BrokenRule>(i)) return false;
    }
    return true;
}
static_assert(RuleIdsInOrder(), "one JSON name per broken rule, in the order of BrokenRule");

std::string_view RuleId(BrokenRule rule) { return kRuleIds[static_cast<std::size_t>(rule)].id; }

// One row as ResultsAsJson writes it.
nlohmann::ordered_json RowJson(const TimingRequest& request, const BusRequest& bus, const TimingResult& r,
                               std::size_t index, bool recommended) {
    const RowTexts row = FormatResultRow(static_cast<int>(index + 1), r);
    const std::optional<long long> linuxTq = LinuxTimeQuantumNs(request.OscillatorHz, r.Brp);
    const SettingDetails details = DescribeSetting(request, r);
    nlohmann::ordered_json o;
    o["row"] = index + 1;
    o["brp"] = r.Brp;
    // The same values the tooltip shows.
    o["tq_ns"] = details.TimeQuantumNs;
    o["linux_tq_ns"] = linuxTq ? nlohmann::ordered_json(*linuxTq) : nullptr;
    o["nbt"] = r.Nbt;
    o["prop_seg"] = r.PropSeg;
    o["phase_seg1"] = r.PhaseSeg1;
    o["phase_seg2"] = r.PhaseSeg2;
    o["segments_text"] = CellText(row, Column::Segments);
    o["sjw"] = request.Sjw;
    o["three_samples"] = request.ThreeSamples;
    o["sample_point"] = r.SamplePoint;
    o["sample_point_text"] = CellText(row, Column::SamplePoint);
    o["actual_rate_bps"] = r.ActualRate;
    o["actual_rate_text"] = CellText(row, Column::ActualRate);
    o["rate_error"] = r.RateError;
    o["rate_error_text"] = CellText(row, Column::Error);
    o["cnf1"] = r.Cnf1;
    o["cnf2"] = r.Cnf2;
    o["cnf3"] = r.Cnf3;
    o["cnf1_text"] = CellText(row, Column::Cnf1);
    o["cnf2_text"] = CellText(row, Column::Cnf2);
    o["cnf3_text"] = CellText(row, Column::Cnf3);
    o["oscillator_tolerance"] = details.ToleranceFraction;
    o["tolerance_limited_by"] = details.LimitedBy == ToleranceLimit::Sjw ? "sjw" : "phase_segments";
    const BusFigures figures = DescribeBus(request, bus, r);
    o["prop_ns"] = figures.PropagationNs;
    o["longest_bus_m"] = figures.LongestBusM ? nlohmann::ordered_json(*figures.LongestBusM) : nullptr;
    o["covers_bus"] = figures.CoversBus;
    o["sjw_within_phase_seg1"] = figures.SjwWithinPhase1;
    o["fit_for_bus"] = figures.FitsBus();  // published name, kept
    o["recommended"] = recommended;
    // The registers by name, as every controller's rows give them.
    o["registers"] = {{"CNF1", r.Cnf1}, {"CNF2", r.Cnf2}, {"CNF3", r.Cnf3}};
    return o;
}

}  // namespace

std::string ResultsAsJson(const TimingRequest& request, const BusRequest& bus, const std::vector<TimingResult>& results,
                          std::optional<std::size_t> onlyIndex) {
    const std::optional<std::size_t> recommended = RecommendedIndex(request, bus, results);
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (onlyIndex && *onlyIndex != i) continue;
        array.push_back(RowJson(request, bus, results[i], i, recommended == i));
    }
    return array.dump(2) + "\n";
}

namespace {

nlohmann::ordered_json DecodedJson(const DecodedSetting& setting, const BusRequest& bus, Language language) {
    nlohmann::ordered_json o = RowJson(setting.Request, bus, setting.Result, 0, false);
    o.erase("recommended");
    o["target_given"] = setting.HasTarget;
    const mcp2515::RegisterFields& f = setting.Fields;
    o["fields"] = {
        {"sjw", f.sjw},         {"brp", f.brp},
        {"btlmode", f.btlMode}, {"sam", f.sam},
        {"phseg1", f.phseg1},   {"prseg", f.prseg},
        {"sof", f.sof},         {"wakfil", f.wakfil},
        {"phseg2", f.phseg2},   {"cnf3_unimplemented", f.cnf3Unimplemented},
    };
    o["phase_seg2_from_phase_seg1"] = setting.Phase2FromPhase1;
    nlohmann::ordered_json broken = nlohmann::ordered_json::array();
    for (BrokenRule rule : setting.Broken) {
        broken.push_back({{"rule", RuleId(rule)}, {"text", BrokenRuleText(setting, rule, language)}});
    }
    o["broken_rules"] = std::move(broken);
    o["lines"] = DecodedLines(setting, bus, language);
    return o;
}

// A set's verdict by a published name.
std::string_view VerdictId(const CheckedSet& set) {
    if (set.Set.Addresses) return "register_addresses";
    if (set.Set.Unread) return "unread";
    const bool broken = !set.Decoded.Broken.empty();
    if (set.RateMissed) return broken ? "rate_missed_and_breaks_rules" : "rate_missed";
    if (broken) return "breaks_rules";
    return set.BusMissed ? "bus_not_covered" : "ok";
}

// Where a claim stands, by a published name, with its line (0: the set's name).
nlohmann::ordered_json SourceJson(ClaimSource source, std::size_t line) {
    static constexpr std::string_view kNames[] = {"none",       "name",      "comment",  "key",
                                                  "case_label", "condition", "function", "row"};
    if (source == ClaimSource::None) return nullptr;
    return nlohmann::ordered_json{{"kind", kNames[static_cast<std::size_t>(source)]}, {"line", line}};
}

}  // namespace

std::string DecodedAsJson(const DecodedSetting& setting, const BusRequest& bus, Language language) {
    return nlohmann::ordered_json::array({DecodedJson(setting, bus, language)}).dump(2) + "\n";
}

std::string SetsAsJson(const std::vector<CheckedSet>& sets, const BusRequest& bus, Language language) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const CheckedSet& set : sets) {
        nlohmann::ordered_json o;
        o["set"] = set.Name;
        o["line"] = set.Set.Line;
        if (set.Set.Addresses) {
            o["cnf1"] = set.Set.Bytes.cnf1;
            o["cnf2"] = set.Set.Bytes.cnf2;
            o["cnf3"] = set.Set.Bytes.cnf3;
        } else {
            const auto claim = [](const std::optional<double>& value, double scale) {
                return value ? nlohmann::ordered_json(*value / scale) : nlohmann::ordered_json(nullptr);
            };
            o["claimed_oscillator_mhz"] = claim(set.Set.ClaimedOscillatorHz, OscillatorScale);
            o["claimed_oscillator_source"] = SourceJson(set.Set.OscillatorSource, set.Set.OscillatorSourceLine);
            o["claimed_rate_kbps"] = claim(set.Set.ClaimedRate, RateScale);
            o["claimed_rate_source"] = SourceJson(set.Set.RateSource, set.Set.RateSourceLine);
            if (!set.Set.Unread) {
                o["oscillator_mhz"] = set.OscillatorHz / OscillatorScale;
                o["oscillator_source_text"] = OscillatorSourceText(set, language);
                o.update(DecodedJson(set.Decoded, bus, language));
            }
        }
        o["notes"] = SetNoteLines(set, language);
        if (set.Set.Unread) o["problems"] = SetProblemLines(set, language);
        o["verdict"] = VerdictId(set);
        o["verdict_text"] = VerdictText(set, language);
        array.push_back(std::move(o));
    }
    return array.dump(2) + "\n";
}

}  // namespace calc
