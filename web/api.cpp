#include "api.h"

#include <algorithm>

#include "bitdrawing.h"
#include "bus.h"
#include "choices.h"
#include "columns.h"
#include "decode.h"
#include "linuxtext.h"
#include "explain.h"
#include "export.h"
#include "jsonobject.h"
#include "language.h"
#include "network.h"
#include "networkapi.h"
#include "reading.h"
#include "registerpaste.h"
#include "sortorder.h"
#include "table.h"
#include "timing.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <expected>
#include <numeric>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace web {
namespace {

using Json = nlohmann::ordered_json;
// The module is built without exceptions: a request is read only through
// these checks, never through conversions that would throw on a wrong type.
template <class T>
using Result = std::expected<T, std::string>;

std::unexpected<std::string> Fail(std::string what) { return std::unexpected(std::move(what)); }

Result<std::string> StringField(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) {
        return Fail(std::string("\"") + name + "\" must be a string");
    }
    return it->get<std::string>();
}

Result<bool> BoolField(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_boolean()) {
        return Fail(std::string("\"") + name + "\" must be true or false");
    }
    return it->get<bool>();
}

// An integer field; nullopt when it is absent.
Result<std::optional<long long>> OptionalIntField(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) return std::nullopt;
    if (!it->is_number_integer()) return Fail(std::string("\"") + name + "\" must be an integer");
    return it->get<long long>();
}

// The interface an ip link command names: "interface", optional.
Result<std::string> InterfaceField(const Json& request) {
    if (!request.contains("interface")) return std::string(calc::DefaultInterfaceName);
    return StringField(request, "interface");
}

Result<calc::Language> LanguageField(const Json& request) {
    const auto code = StringField(request, "language");
    if (!code) return Fail(code.error());
    if (*code == "en") return calc::Language::English;
    if (*code == "zh") return calc::Language::Chinese;
    return Fail("\"language\" must be \"en\" or \"zh\"");
}

std::string_view LanguageCode(calc::Language language) { return language == calc::Language::English ? "en" : "zh"; }

// Why parameters are refused: the timing boxes' or the bus boxes' texts, or
// (for a register check) the register text.
struct RegisterRefusal {
    calc::RegisterTextError error;
    std::string text;
};
using Refusal = std::variant<calc::RequestError, calc::BusError, RegisterRefusal>;

std::string_view RefusalCode(const Refusal& refusal) {
    if (const auto* error = std::get_if<calc::RequestError>(&refusal)) {
        switch (*error) {
            case calc::RequestError::SjwOutOfRange:
                return "sjw";
            case calc::RequestError::RateOutOfRange:
                return "rate";
            case calc::RequestError::RateBelowLowest:
                return "rate";
            case calc::RequestError::OscillatorOutOfRange:
                return "oscillator";
            case calc::RequestError::ZeroRateAndOscillator:
                return "zero_rate_and_oscillator";
        }
    } else if (const auto* error = std::get_if<calc::BusError>(&refusal)) {
        switch (*error) {
            case calc::BusError::LengthOutOfRange:
                return "bus_length";
            case calc::BusError::LoopDelayOutOfRange:
                return "loop_delay";
            case calc::BusError::SamplePointOutOfRange:
                return "sample_point";
        }
    } else {
        return "registers";
    }
    return "parameters";
}

std::string RefusalMessage(const Refusal& refusal, calc::Language language) {
    if (const auto* error = std::get_if<calc::RequestError>(&refusal)) {
        return std::string(calc::RequestErrorMessage(*error, language));
    }
    if (const auto* error = std::get_if<calc::BusError>(&refusal)) {
        return std::string(calc::BusErrorMessage(*error, language));
    }
    const auto& registers = std::get<RegisterRefusal>(refusal);
    return calc::RegisterTextErrorMessage(registers.error, registers.text, language);
}

// The boxes' texts and choices, as typed. An empty bus box means its default.
struct Parameters {
    std::string rate;
    std::string oscillator;
    std::string sjw;
    bool threeSamples = false;
    bool tolerance = false;
    bool oscillatorFixed = false;  // the module: the oscillator box cannot change
    std::string busLength;
    std::string loopDelay;
    std::string samplePoint;
};

Result<Parameters> ParametersField(const Json& request) {
    const auto it = request.find("parameters");
    if (it == request.end() || !it->is_object()) return Fail("\"parameters\" must be an object");
    const Json& p = *it;
    Parameters out;
    for (auto [name, field] :
         {std::pair{"rate", &out.rate}, std::pair{"oscillator", &out.oscillator}, std::pair{"sjw", &out.sjw}}) {
        auto text = StringField(p, name);
        if (!text) return Fail(text.error());
        *field = std::move(*text);
    }
    for (auto [name, field] : {std::pair{"three_samples", &out.threeSamples}, std::pair{"tolerance", &out.tolerance}}) {
        const auto value = BoolField(p, name);
        if (!value) return Fail(value.error());
        *field = *value;
    }
    if (p.contains("oscillator_fixed")) {
        const auto value = BoolField(p, "oscillator_fixed");
        if (!value) return Fail(value.error());
        out.oscillatorFixed = *value;
    }
    if (const auto bus = p.find("bus"); bus != p.end()) {
        if (!bus->is_object()) return Fail("\"bus\" must be an object");
        for (auto [name, field] : {std::pair{"length", &out.busLength}, std::pair{"loop_delay", &out.loopDelay},
                                   std::pair{"sample_point", &out.samplePoint}}) {
            if (!bus->contains(name)) continue;
            auto text = StringField(*bus, name);
            if (!text) return Fail(text.error());
            *field = std::move(*text);
        }
    }
    return out;
}

struct Press {
    int column;
    bool descending;
};

Result<std::vector<Press>> SortField(const Json& request) {
    std::vector<Press> presses;
    const auto it = request.find("sort");
    if (it == request.end()) return presses;
    if (!it->is_array()) return Fail("\"sort\" must be an array");
    for (const Json& entry : *it) {
        if (!entry.is_object()) return Fail("\"sort\" entries must be objects");
        const auto column = OptionalIntField(entry, "column");
        if (!column) return Fail(column.error());
        if (!*column || **column < 0 || **column >= calc::ColumnCount) {
            return Fail("\"column\" must be 0 ... " + std::to_string(calc::ColumnCount - 1));
        }
        const auto descending = BoolField(entry, "descending");
        if (!descending) return Fail(descending.error());
        presses.push_back({static_cast<int>(**column), *descending});
    }
    return presses;
}

// One calculation as the page shows it: calc's table, the rows in the order
// shown and the last header press.
struct Table {
    calc::Table rows;
    std::vector<std::size_t> order;  // search indexes in the order shown
    std::optional<Press> lastPress;
};

// A table, or the refusal of its parameters.
using Calculation = std::expected<Table, calc::TableRefusal>;

Calculation Calculate(calc::TableCalculation calculation, const std::vector<Press>& presses) {
    if (!calculation.Result) return std::unexpected(std::move(calculation.Result.error()));
    Table table{.rows = std::move(*calculation.Result), .order = {}, .lastPress = std::nullopt};
    table.order.resize(table.rows.Size());
    std::iota(table.order.begin(), table.order.end(), std::size_t{0});
    for (const Press& press : presses) {
        std::vector<std::string_view> cells;
        cells.reserve(table.order.size());
        for (std::size_t index : table.order) {
            cells.emplace_back(table.rows.Texts(index)[static_cast<std::size_t>(press.column)]);
        }
        const std::vector<int> sorted =
            calc::SortedOrder(cells, calc::ResultColumnReading(press.column), press.descending);
        std::vector<std::size_t> next;
        next.reserve(sorted.size());
        for (int position : sorted) next.push_back(table.order[static_cast<std::size_t>(position)]);
        table.order = std::move(next);
        table.lastPress = press;
    }
    return table;
}

Json Headers(const std::optional<Press>& lastPress, calc::Language language) {
    Json headers = Json::array();
    for (int column = 0; column < calc::ColumnCount; ++column) {
        std::string_view mark;
        if (lastPress && lastPress->column == column) {
            mark = lastPress->descending ? calc::DescendingMark : calc::AscendingMark;
        }
        headers.push_back(Object({
            {"text", calc::ResultHeadersIn(language)[static_cast<std::size_t>(column)]},
            {"description", calc::ColumnDescription(column, language)},
            {"mark", mark},
        }));
    }
    return headers;
}

Json RefusalAnswer(const Refusal& refusal, calc::Language language) {
    return Object({{"ok", false}, {"refusal", RefusalCode(refusal)}, {"message", RefusalMessage(refusal, language)}});
}

// The refusal of a table's boxes, in the words calc gives it.
Json RefusalAnswer(const calc::TableRefusal& refusal) {
    const Refusal error = std::holds_alternative<calc::BusError>(refusal.Error)
                              ? Refusal(std::get<calc::BusError>(refusal.Error))
                              : Refusal(std::get<calc::RequestError>(refusal.Error));
    return Object({{"ok", false}, {"refusal", RefusalCode(error)}, {"message", refusal.Message}});
}

// The table's index of a row number as shown in the first column.
Result<std::size_t> RowIndex(const Table& table, long long row) {
    if (row < 1 || static_cast<unsigned long long>(row) > table.rows.Size()) {
        return Fail("no row " + std::to_string(row) + " in the table");
    }
    return static_cast<std::size_t>(row - 1);
}

// The common start of the actions on a table: the language, the parameters,
// the presses and the calculation.
struct Context {
    calc::Language language;
    // How each box's text was read, by calc::Box.
    std::array<std::optional<std::string>, 6> notes;
    Calculation calculation;
};

Result<Context> ReadContext(const Json& request) {
    const auto language = LanguageField(request);
    if (!language) return Fail(language.error());
    const auto parameters = ParametersField(request);
    if (!parameters) return Fail(parameters.error());
    const auto presses = SortField(request);
    if (!presses) return Fail(presses.error());
    const Parameters& p = *parameters;
    calc::TableCalculation calculation = calc::CalculateTable({.Rate = p.rate,
                                                               .Oscillator = p.oscillator,
                                                               .Sjw = p.sjw,
                                                               .ThreeSamples = p.threeSamples,
                                                               .Tolerance = p.tolerance,
                                                               .OscillatorFixed = p.oscillatorFixed,
                                                               .BusLength = p.busLength,
                                                               .LoopDelay = p.loopDelay,
                                                               .SamplePoint = p.samplePoint},
                                                              calc::RefusalWording::Short, *language);
    auto notes = std::move(calculation.BoxNotes);
    return Context{*language, std::move(notes), Calculate(std::move(calculation), *presses)};
}

// The table's columns by the page's names for them, each with its index in
// a row's cells and the headers: {"number": 0, ..., "segments": 4, ...}.
Json ColumnIndexes() {
    constexpr std::pair<const char*, calc::Column> kNames[] = {
        {"number", calc::Column::Number},
        {"cnf1", calc::Column::Cnf1},
        {"cnf2", calc::Column::Cnf2},
        {"cnf3", calc::Column::Cnf3},
        {"segments", calc::Column::Segments},
        {"sample_point", calc::Column::SamplePoint},
        {"actual_rate", calc::Column::ActualRate},
        {"error", calc::Column::Error},
    };
    static_assert(std::size(kNames) == calc::ColumnCount, "a name for every column");
    Json columns = Json::object();
    for (const auto& [name, column] : kNames) columns[name] = calc::ColumnIndex(column);
    return columns;
}

Result<Json> Start(const Json& request) {
    std::vector<std::string> languages;
    const auto it = request.find("languages");
    if (it == request.end() || !it->is_array()) return Fail("\"languages\" must be an array");
    for (const Json& entry : *it) {
        if (!entry.is_string()) return Fail("\"languages\" entries must be strings");
        languages.push_back(entry.get<std::string>());
    }
    return Object({
        {"ok", true},
        {"language", LanguageCode(calc::LanguageFor(languages))},
        {"rate_choices", calc::RateChoices},
        {"oscillator_choices", calc::OscillatorChoices},
        {"sjw_choices", calc::SjwChoices},
        {"defaults", Object({{"rate", calc::DefaultRateText},
                             {"oscillator", calc::DefaultOscillatorText},
                             {"module_oscillator", calc::ModuleOscillatorText},
                             {"sjw", calc::DefaultSjwText}})},
        {"bus_length_choices", calc::BusLengthChoices},
        {"loop_delay_choices", calc::LoopDelayChoices},
        {"sample_point_choices", calc::SamplePointChoices},
        {"bus_defaults",
         Object({{"length", calc::DefaultBusLengthText},
                 {"loop_delay", calc::DefaultLoopDelayText},
                 {"sample_point", Object({{"en", calc::AutoSamplePointText(calc::Language::English)},
                                          {"zh", calc::AutoSamplePointText(calc::Language::Chinese)}})}})},
        {"marks", Object({{"ascending", calc::AscendingMark}, {"descending", calc::DescendingMark}})},
        {"limits", Object({{"nodes", calc::MaxNetworkNodes}})},
        {"columns", ColumnIndexes()},
    });
}

// What the page shows that the window shows too, by the page's names for
// them: the form's labels, the actions and the dialogs' titles.
constexpr std::pair<const char*, calc::Msg> kSharedTexts[] = {
    {"slogan", calc::Msg::LabelSlogan},
    {"product", calc::Msg::LabelProduct},
    {"module", calc::Msg::LabelModule},
    {"chip", calc::Msg::LabelChip},
    {"parameters", calc::Msg::LabelParameters},
    {"rate", calc::Msg::LabelRate},
    {"kbps", calc::Msg::LabelKbps},
    {"oscillator", calc::Msg::LabelOscillator},
    {"sjw", calc::Msg::LabelSjw},
    {"samples", calc::Msg::LabelSamples},
    {"tolerance", calc::Msg::LabelTolerance},
    {"toleranceHint", calc::Msg::LabelToleranceHint},
    {"results", calc::Msg::LabelResults},
    {"bus", calc::Msg::LabelBus},
    {"busLength", calc::Msg::LabelBusLength},
    {"loopDelay", calc::Msg::LabelLoopDelay},
    {"samplePoint", calc::Msg::LabelNetworkSamplePoint},
    {"copy", calc::Msg::ActionCopy},
    {"copyC", calc::Msg::ActionCopyC},
    {"copyBytes", calc::Msg::ActionCopyBytes},
    {"copyIpLink", calc::Msg::ActionCopyIpLink},
    {"copyNetworkd", calc::Msg::ActionCopyNetworkd},
    {"copyInterfaces", calc::Msg::ActionCopyInterfaces},
    {"copyOverlay", calc::Msg::ActionCopyOverlay},
    {"copySvg", calc::Msg::ActionCopySvg},
    {"exportCsv", calc::Msg::ActionExportCsv},
    {"exportSvg", calc::Msg::ActionExportSvg},
    {"decodeTitle", calc::Msg::ActionCheckRegisters},
    {"showInTable", calc::Msg::ActionShowInTable},
    {"networkTitle", calc::Msg::ActionPlanNetwork},
    {"nodeName", calc::Msg::PlannerName},
    {"nodeOscillator", calc::Msg::PlannerOscillator},
    {"nodeLoopDelay", calc::Msg::PlannerLoopDelay},
    {"nodeClock", calc::Msg::PlanHeaderClock},
    {"allNodes", calc::Msg::PlannerAllNodes},
};

Json TextsAction() {
    Json texts;
    for (const calc::Language language : {calc::Language::Chinese, calc::Language::English}) {
        Json& in = texts[LanguageCode(language)];
        for (const auto& [name, id] : kSharedTexts) in[name] = calc::Pattern(id, language);
    }
    // The limits the page's own controls and texts name, from the constants
    // the plan checks them with.
    Json limits = Object({
        {"maxNodes", calc::MaxNetworkNodes},
        {"defaultClockPpm", calc::FormatTrimmed(calc::DefaultClockTolerance * 1e6, 6)},
    });
    return Object({{"ok", true}, {"texts", std::move(texts)}, {"limits", std::move(limits)}});
}

// The table of a "calculate" request, or its refusal.
Json TableAnswer(const Context& context) {
    const calc::Language language = context.language;
    if (!context.calculation) {
        Json answer = RefusalAnswer(context.calculation.error());
        answer["headers"] = Headers(std::nullopt, language);
        return answer;
    }
    const Table& table = *context.calculation;
    // Every row's texts first, side by side, before the answer's objects.
    for (std::size_t i = 0; i < table.rows.Size(); ++i) table.rows.Texts(i);
    // Built member by member into objects with room, as the whole answer
    // below: the rows are most of the answer.
    Json rows = Json::array();
    rows.get_ref<Json::array_t&>().reserve(table.order.size());
    for (std::size_t index : table.order) {
        Json cells = Json::array();
        for (const std::string& cell : table.rows.Texts(index)) cells.emplace_back(cell);
        Json& row = rows.emplace_back(ObjectFor(3));
        row["row"] = index + 1;
        row["cells"] = std::move(cells);
        row["fits_bus"] = table.rows.FitsBus(index);
    }
    Json recommended = nullptr;
    if (const auto index = table.rows.RecommendedIndex()) {
        recommended = Object({
            {"row", *index + 1},
            {"reason", table.rows.Reason(language)},
        });
    }
    Json answer = ObjectFor(6);  // with room for "notes"
    answer["ok"] = true;
    answer["headers"] = Headers(table.lastPress, language);
    answer["rows"] = std::move(rows);
    answer["recommended"] = std::move(recommended);
    answer["empty_reason"] = calc::Join(table.rows.WhyNothingFits(language), calc::Msg::SentenceBreak, language);
    return answer;
}

// A setting's drawing for the page: the SVG it shows inline, at the page's
// drawing width with ids of its own; the SVG file, as the window exports it;
// and the name that file is saved under.
Json DrawingField(const calc::BitDrawing& drawing, const calc::TimingResult& result, const std::string& idPrefix) {
    return Object(
        {{"svg", calc::BitDrawingSvg(calc::LayOutBitDrawing(drawing, calc::PageDrawingWidth, false), idPrefix)},
         {"document", calc::BitDrawingDocument(drawing)},
         {"file_name", calc::BitDrawingFileName(result)}});
}

// How each box's text was read, by the box's name in "parameters" (the bus
// boxes' too): the note, or "" for a text read cleanly.
Json Notes(const std::array<std::optional<std::string>, 6>& notes) {
    // In calc::Box's order.
    constexpr const char* kNames[] = {"rate", "oscillator", "sjw", "length", "loop_delay", "sample_point"};
    static_assert(std::size(kNames) == std::tuple_size_v<std::remove_cvref_t<decltype(notes)>>);
    Json out = ObjectFor(std::size(kNames));
    for (std::size_t i = 0; i < std::size(kNames); ++i) out[kNames[i]] = notes[i].value_or("");
    return out;
}

Result<Json> CalculateAction(const Json& request) {
    const auto context = ReadContext(request);
    if (!context) return Fail(context.error());
    Json answer = TableAnswer(*context);
    answer["notes"] = Notes(context->notes);
    return answer;
}

// The JSON name of a part of a row's explanation.
std::string_view PartName(calc::ExplanationPart part) {
    switch (part) {
        case calc::ExplanationPart::Fault:
            return "fault";
        case calc::ExplanationPart::Hint:
            return "hint";
        case calc::ExplanationPart::Stale:
            return "stale";
        case calc::ExplanationPart::Reason:
            return "reason";
        case calc::ExplanationPart::Setting:
            return "setting";
        case calc::ExplanationPart::Bus:
            return "bus";
    }
    return "setting";
}

Result<Json> DetailsAction(const Json& request) {
    const auto context = ReadContext(request);
    if (!context) return Fail(context.error());
    if (!context->calculation) return RefusalAnswer(context->calculation.error());
    const Table& table = *context->calculation;
    const auto row = OptionalIntField(request, "row");
    if (!row) return Fail(row.error());
    if (!*row) return Fail("\"row\" must be given");
    const auto index = RowIndex(table, **row);
    if (!index) return Fail(index.error());
    const calc::Language language = context->language;
    const calc::TimingResult& result = table.rows.Results()[*index];
    // The page's tooltip has no hint lines and is never out of date.
    std::vector<std::string> faults;
    std::vector<std::string> reason;
    std::vector<std::string> lines;
    Json explanation = Json::array();
    for (calc::ExplanationLine& line : table.rows.Explanation(*index, {}, false, language)) {
        std::vector<std::string>& part = line.Part == calc::ExplanationPart::Fault    ? faults
                                         : line.Part == calc::ExplanationPart::Reason ? reason
                                                                                      : lines;
        explanation.push_back(Object({{"part", PartName(line.Part)}, {"text", line.Text}}));
        part.push_back(std::move(line.Text));
    }
    const calc::BitDrawing drawing = calc::DescribeBitDrawing(table.rows.Request(), table.rows.Bus(), result, language);
    return Object({{"ok", true},
                   {"faults", std::move(faults)},
                   {"reason", std::move(reason)},
                   {"lines", std::move(lines)},
                   {"explanation", std::move(explanation)},
                   {"drawing", DrawingField(drawing, result, "row-bit")}});
}

// The rows a copy or an export holds: those listed in "rows", in that order,
// or else every row in the order shown.
Result<std::vector<calc::RowTexts>> ListedRows(const Json& request, const Table& table) {
    std::vector<calc::RowTexts> rows;
    const auto it = request.find("rows");
    if (it == request.end()) {
        for (std::size_t index : table.order) rows.push_back(table.rows.Texts(index));
        return rows;
    }
    if (!it->is_array()) return Fail("\"rows\" must be an array");
    for (const Json& entry : *it) {
        if (!entry.is_number_integer()) return Fail("\"rows\" entries must be integers");
        const auto index = RowIndex(table, entry.get<long long>());
        if (!index) return Fail(index.error());
        rows.push_back(table.rows.Texts(*index));
    }
    return rows;
}

// The one row a single-row format shows: "row", or else the recommended one.
Result<std::size_t> ChosenRow(const Json& request, const Table& table) {
    const auto row = OptionalIntField(request, "row");
    if (!row) return Fail(row.error());
    if (*row) return RowIndex(table, **row);
    if (!table.rows.RecommendedIndex()) return Fail("no row in the table");
    return *table.rows.RecommendedIndex();
}

// Register sets read back at the oscillator and target rate of the timing
// boxes, on the bus of the bus boxes, as quillon-calc --decode reads them: a
// positive oscillator, and a rate of at least 1 bit/s or none (an empty rate
// box). The boxes always hold an oscillator, so for a single set it wins over
// what the set's name claims, as --osc does.
struct Decoded {
    calc::CheckedRegisterText text;
    calc::BusRequest bus;
};

std::expected<Decoded, Refusal> DecodeRegisters(const std::string& registers, const Parameters& p,
                                                calc::Language language) {
    const auto at = calc::ReadDecodeAt(p.oscillator, p.rate);
    if (!at) return std::unexpected(at.error());
    const auto bus = calc::MakeBusRequest(p.busLength, p.loopDelay, p.samplePoint);
    if (!bus) return std::unexpected(bus.error());
    // A text of several sets is judged as the window's list and quillon-calc
    // --decode-file judge it: each set against the rate it claims, not the box's.
    const calc::RegisterTextOptions options{.Check = {.OscillatorHz = at->OscillatorHz,
                                                      .OscillatorGiven = true,
                                                      .TargetRate = at->TargetRate,
                                                      .Tolerance = p.tolerance},
                                            .RateForOneSettingOnly = true};
    auto read = calc::CheckRegisterText(registers, options, *bus, language);
    if (!read) return std::unexpected(RegisterRefusal{read.error(), registers});
    return Decoded{std::move(*read), *bus};
}

// Show in table: the boxes that make the table list the bytes' timing, as
// the window types them, or why no boxes do.
Json TableEntryJson(const calc::DecodedSetting& setting, const Parameters& p, calc::Language language) {
    const auto entry = calc::TableEntryFor(setting, p.oscillator, p.tolerance);
    if (!entry) {
        return Object({{"ok", false},
                       {"problem", entry.error() == calc::TableEntryProblem::BreaksSearchRule ? "breaks_search_rule"
                                                                                              : "not_listed"},
                       {"status", calc::TableEntryProblemText(entry.error(), calc::Msg::UnchangedTable, language)}});
    }
    // Why the row's bytes can differ from these, with the same timing.
    std::vector<std::string> differs;
    if (setting.Phase2FromPhase1) differs.push_back("btlmode");
    if (setting.Fields.sof != 0 || setting.Fields.wakfil != 0) differs.push_back("sof_wakfil");
    if (setting.Fields.cnf3Unimplemented != 0) differs.push_back("cnf3_unused");
    return Object({{"ok", true},
                   {"rate", entry->RateText},
                   {"sjw", entry->SjwText},
                   {"three_samples", entry->ThreeSamples},
                   {"tolerance", entry->Tolerance},
                   {"tolerance_added", entry->ToleranceAdded},
                   {"row", entry->Row + 1},
                   {"achieved_rate", calc::FormatTrimmed(setting.Result.ActualRate / calc::RateScale, 6)},
                   {"differs", std::move(differs)},
                   {"status", calc::ShownInTableText(setting, *entry, entry->Row + 1, language)}});
}

// Linux's own text in the register box: each CAN interface as one of the
// text's sets, named by the interface, its lines saying what the kernel
// runs, the registers it means at the kernel's clock (else the oscillator
// box), its row and what differs from the recommended one.
Result<Json> DecodeLinuxAction(const Json& request, const std::string& text, const Parameters& p,
                               calc::Language language) {
    const auto at = calc::ReadDecodeAt(p.oscillator, p.rate);
    if (!at) return RefusalAnswer(at.error(), language);
    const auto bus = calc::MakeBusRequest(p.busLength, p.loopDelay, p.samplePoint);
    if (!bus) return RefusalAnswer(bus.error(), language);
    const calc::LinuxCheckOptions options{.OscillatorHz = at->OscillatorHz,
                                          .OscillatorText = p.oscillator,
                                          .RateText = p.rate.empty() ? std::nullopt : std::optional(p.rate),
                                          .Tolerance = p.tolerance};
    const auto checked = calc::CheckLinuxText(text, options, *bus, language);
    if (!checked) {
        return Object({{"ok", false},
                       {"refusal", "linux_text"},
                       {"message", calc::LinuxTextErrorMessage(checked.error(), language)},
                       {"headers", Headers(std::nullopt, language)}});
    }
    std::size_t chosen = 0;
    while (chosen < checked->size() && !(*checked)[chosen].Decoded) ++chosen;
    const auto asked = OptionalIntField(request, "set");
    if (!asked) return Fail(asked.error());
    if (*asked) {
        const long long index = **asked;
        if (index < 0 || static_cast<unsigned long long>(index) >= checked->size() ||
            !(*checked)[static_cast<std::size_t>(index)].Decoded) {
            return Fail("\"set\" is not an interface with a timing in the text");
        }
        chosen = static_cast<std::size_t>(index);
    }
    if (chosen >= checked->size()) {
        // No interface says which registers it runs: say why for each.
        std::string message;
        for (const calc::CheckedInterface& c : *checked) {
            for (const std::string& line : calc::InterfaceLines(c, *bus, language)) message += line + "\n";
        }
        return Object({{"ok", false},
                       {"refusal", "linux_text"},
                       {"message", message},
                       {"headers", Headers(std::nullopt, language)}});
    }
    const calc::CheckedInterface& shown = (*checked)[chosen];
    const calc::DecodedSetting& setting = *shown.Decoded;
    const auto interfaceName = InterfaceField(request);
    if (!interfaceName) return Fail(interfaceName.error());
    const std::string name = shown.Timing.Interface.empty() ? *interfaceName : shown.Timing.Interface;
    Json exports = Json::object();
    for (const calc::Format format : {calc::Format::C, calc::Format::Bytes, calc::Format::IpLink,
                                      calc::Format::Networkd, calc::Format::Interfaces, calc::Format::Overlay}) {
        exports[std::string(calc::FormatName(format))] = *calc::DecodedAs(format, setting, language, name);
    }
    exports[std::string(calc::FormatName(calc::Format::Json))] = calc::InterfacesAsJson(*checked, *bus, language);
    Json list = Json::array();
    if (checked->size() > 1) {
        for (const calc::CheckedInterface& c : *checked) {
            list.push_back(Object({{"name", c.Timing.Interface},
                                   {"verdict", calc::InterfaceLines(c, *bus, language).front()},
                                   {"addresses", !c.Decoded.has_value()},
                                   {"fails", c.Fails()}}));
        }
    }
    std::vector<std::string> broken;
    for (calc::BrokenRule rule : setting.Broken) broken.push_back(calc::BrokenRuleText(setting, rule, language));
    const bool sameOscillator = shown.OscillatorHz == at->OscillatorHz;
    return Object({
        {"ok", true},
        {"linux", true},
        {"headers", Headers(std::nullopt, language)},
        {"cells", calc::FormatResultRow(1, setting.Result)},
        {"fits_bus", setting.Bus.FitsBus()},
        {"broken", std::move(broken)},
        {"rate_missed", ""},
        {"lines", calc::InterfaceLines(shown, *bus, language)},
        {"sets", std::move(list)},
        {"set", chosen},
        {"notes", Json::array()},
        {"warnings", 0},
        {"drawing", DrawingField(calc::DescribeBitDrawing(setting, *bus, language), setting.Result, "check-bit")},
        {"table", sameOscillator ? TableEntryJson(setting, p, language)
                                 : Object({{"ok", false},
                                           {"problem", "other_oscillator"},
                                           {"status", calc::Pattern(calc::Msg::ShownOtherOscillator, language)}})},
        {"exports", std::move(exports)},
    });
}

Result<Json> DecodeAction(const Json& request) {
    const auto language = LanguageField(request);
    if (!language) return Fail(language.error());
    const auto parameters = ParametersField(request);
    if (!parameters) return Fail(parameters.error());
    const auto registers = StringField(request, "registers");
    if (!registers) return Fail(registers.error());
    // Does the text look like Linux's own output or configuration? Then it
    // is read as that, before any reading of register text.
    if (calc::LooksLikeLinuxText(*registers)) return DecodeLinuxAction(request, *registers, *parameters, *language);
    const auto decoded = DecodeRegisters(*registers, *parameters, *language);
    if (!decoded) {
        Json answer = RefusalAnswer(decoded.error(), *language);
        answer["headers"] = Headers(std::nullopt, *language);
        return answer;
    }
    const auto& [text, bus] = *decoded;
    const std::vector<calc::CheckedSet>& sets = text.Checked;
    // The set shown: the one asked for, else the first that is not addresses.
    std::size_t chosen = text.FirstSetting();
    const auto asked = OptionalIntField(request, "set");
    if (!asked) return Fail(asked.error());
    if (*asked) {
        const long long index = **asked;
        if (index < 0 || static_cast<unsigned long long>(index) >= sets.size() ||
            !sets[static_cast<std::size_t>(index)].Set.HoldsSetting()) {
            return Fail("\"set\" is not a set of values in the text");
        }
        chosen = static_cast<std::size_t>(index);
    }
    const calc::CheckedSet& shown = sets[chosen];
    const calc::DecodedSetting& setting = shown.Decoded;
    const calc::RowTexts cells = calc::FormatResultRow(1, setting.Result);
    std::vector<std::string> broken;
    for (calc::BrokenRule rule : setting.Broken) broken.push_back(calc::BrokenRuleText(setting, rule, *language));
    const auto interfaceName = InterfaceField(request);
    if (!interfaceName) return Fail(interfaceName.error());
    Json exports = Json::object();
    for (const calc::Format format : {calc::Format::C, calc::Format::Bytes, calc::Format::IpLink,
                                      calc::Format::Networkd, calc::Format::Interfaces, calc::Format::Overlay}) {
        exports[std::string(calc::FormatName(format))] = *calc::DecodedAs(format, setting, *language, *interfaceName);
    }
    // Several sets: each with its verdict, for the page to choose among.
    Json list = Json::array();
    // A set beside one that could not be read is listed too, as the window lists it.
    if (text.Settings > 1 || text.AnyUnread) {
        for (const calc::CheckedSet& set : sets) {
            list.push_back(Object({{"name", set.Name},
                                   {"verdict", calc::VerdictText(set, *language)},
                                   // Addresses and unread sets are listed but hold no setting to show.
                                   {"addresses", !set.Set.HoldsSetting()},
                                   {"fails", set.Fails()}}));
        }
    }
    std::vector<std::string> notes;
    for (const calc::CheckedSet& set : sets) {
        if (!set.Set.HoldsSetting()) {
            for (std::string& line : calc::SetProblemLines(set, *language)) notes.push_back(std::move(line));
        }
        for (std::string& line : calc::SetNoteLines(set, *language)) notes.push_back(std::move(line));
    }
    // Where the set shown has its oscillator, when the text claims it away from its name.
    if (shown.OscillatorOrigin == calc::CheckedSet::OscillatorFrom::Claim &&
        shown.Set.OscillatorSource != calc::ClaimSource::Name) {
        notes.push_back(calc::OscillatorSourceText(shown, *language));
    }
    // quillon-calc's schema: the set with its figures.
    exports[std::string(calc::FormatName(calc::Format::Json))] = calc::SetsAsJson({shown}, bus, *language);
    return Object({
        {"ok", true},
        {"headers", Headers(std::nullopt, *language)},
        {"cells", cells},
        {"fits_bus", setting.Bus.FitsBus()},
        {"broken", std::move(broken)},
        {"rate_missed", calc::RateMissedText(shown, *language)},
        {"lines", calc::DecodedLines(setting, bus, *language)},
        {"sets", std::move(list)},
        {"set", chosen},
        {"notes", std::move(notes)},
        {"warnings", calc::DecodedWarningCount(setting)},
        {"drawing", DrawingField(calc::DescribeBitDrawing(setting, bus, *language), setting.Result, "check-bit")},
        {"table", shown.OscillatorHz == calc::ReadDecodeAt(parameters->oscillator, {})->OscillatorHz
                      ? TableEntryJson(setting, *parameters, *language)
                      : Object({{"ok", false},
                                {"problem", "other_oscillator"},
                                {"status", calc::Pattern(calc::Msg::ShownOtherOscillator, *language)}})},
        {"exports", std::move(exports)},
    });
}

Result<Json> ExportAction(const Json& request) {
    const auto context = ReadContext(request);
    if (!context) return Fail(context.error());
    const calc::Language language = context->language;
    if (!context->calculation) return RefusalAnswer(context->calculation.error());
    const Table& table = *context->calculation;
    const calc::TimingRequest& timing = table.rows.Request();
    const auto formatName = StringField(request, "format");
    if (!formatName) return Fail(formatName.error());
    // The page offers every format but the terminal's table.
    const std::optional<calc::Format> format = calc::FormatNamed(*formatName);
    if (!format || *format == calc::Format::Table) {
        return Fail("unknown \"format\" \"" + *formatName + "\"");
    }

    if (*format == calc::Format::Tsv || *format == calc::Format::Csv) {
        const auto rows = ListedRows(request, table);
        if (!rows) return Fail(rows.error());
        if (*format == calc::Format::Tsv) {
            return Object({{"ok", true}, {"text", calc::RowsAsTsv(*rows, language)}});
        }
        return Object(
            {{"ok", true},
             {"text", calc::RowsAsCsv(*rows, language)},
             {"file_name", "quillon-" + calc::RateText(timing) + "kbps-" + calc::OscillatorText(timing) + "MHz.csv"}});
    }
    if (*format == calc::Format::Json) {
        return Object({{"ok", true}, {"text", calc::ResultsAsJson(timing, table.rows.Bus(), table.rows.Results())}});
    }
    const auto index = ChosenRow(request, table);
    if (!index) return Fail(index.error());
    const auto interfaceName = InterfaceField(request);
    if (!interfaceName) return Fail(interfaceName.error());
    const calc::TimingResult& result = table.rows.Results()[*index];
    std::string text =
        *format == calc::Format::Svg
            ? calc::BitDrawingDocument(calc::DescribeBitDrawing(timing, table.rows.Bus(), result, language))
            : *calc::SettingAs(*format, timing, result, table.rows.Texts(*index), language, *interfaceName);
    return Object({{"ok", true}, {"row", *index + 1}, {"text", std::move(text)}});
}

}  // namespace

std::string Answer(std::string_view requestJson) {
    const Json request = Json::parse(requestJson, nullptr, /*allow_exceptions=*/false);
    Result<Json> answer = Fail("the request is not a JSON object");
    if (request.is_object()) {
        const auto action = StringField(request, "action");
        if (!action) {
            answer = Fail(action.error());
        } else if (*action == "texts") {
            answer = TextsAction();
        } else if (*action == "start") {
            answer = Start(request);
        } else if (*action == "calculate") {
            answer = CalculateAction(request);
        } else if (*action == "details") {
            answer = DetailsAction(request);
        } else if (*action == "export") {
            answer = ExportAction(request);
        } else if (*action == "decode") {
            answer = DecodeAction(request);
        } else if (*action == "plan") {
            answer = PlanAction(request);
        } else {
            answer = Fail("unknown \"action\" \"" + *action + "\"");
        }
    }
    if (!answer) answer = Object({{"ok", false}, {"error", answer.error()}});
    // Texts quote what the user typed; a broken sequence is replaced rather
    // than ending the module.
    return answer->dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace web
