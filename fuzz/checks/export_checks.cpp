#include "support.h"

#include "explain.h"
#include "export.h"
#include "timing.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <span>

namespace fuzzcheck {
namespace {

using calc::Language;
using calc::RowTexts;

// An RFC 4180 reader: records end in CRLF (the last one too), fields are
// separated by ",", a field is either plain (no '"', CR or LF) or enclosed in
// double quotes with its quotes doubled. Nothing for any other text.
std::optional<std::vector<std::vector<std::string>>> ReadCsv(std::string_view text) {
    std::vector<std::vector<std::string>> records;
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> record;
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= text.size()) return std::nullopt;
                    if (text[i] == '"') {
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            field.push_back('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field.push_back(text[i++]);
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                    if (text[i] == '"' || text[i] == '\n') return std::nullopt;
                    field.push_back(text[i++]);
                }
            }
            record.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (text.substr(i, 2) != "\r\n") return std::nullopt;
            i += 2;
            break;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::string WithoutTsvBreaks(std::string_view field) {
    std::string text(field);
    for (char& c : text) {
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// The lines every row format begins with: the headers in the language.
RowTexts Headers(Language language) {
    RowTexts headers;
    for (std::size_t c = 0; c < headers.size(); ++c) {
        headers[c] = std::string(calc::ResultHeadersIn(language)[c]);
    }
    return headers;
}

void CheckTsv(Report& report, std::span<const RowTexts> rows, Language language) {
    const std::string tsv = calc::RowsAsTsv(rows, language);
    const auto lines = Lines(tsv, "\n");
    if (!lines || lines->size() != rows.size() + 1) {
        report.Add("TSV: not ", rows.size() + 1, " lines each ending in LF");
        return;
    }
    const RowTexts headers = Headers(language);
    for (std::size_t n = 0; n < lines->size(); ++n) {
        const RowTexts& expected = n == 0 ? headers : rows[n - 1];
        const auto fields = Split((*lines)[n], '\t');
        bool same = fields.size() == expected.size();
        for (std::size_t c = 0; same && c < fields.size(); ++c) {
            same = fields[c] == WithoutTsvBreaks(expected[c]);
        }
        if (!same) report.Add("TSV line ", n + 1, " \"", (*lines)[n], "\" does not read back");
    }
}

void CheckCsv(Report& report, std::span<const RowTexts> rows, Language language) {
    const std::string csv = calc::RowsAsCsv(rows, language);
    const auto records = ReadCsv(csv);
    if (!records) {
        report.Add("CSV: not RFC 4180: \"", csv.substr(0, 200), "\"");
        return;
    }
    if (records->size() != rows.size() + 1) {
        report.Add("CSV: ", records->size(), " records for ", rows.size(), " rows");
        return;
    }
    const RowTexts headers = Headers(language);
    for (std::size_t n = 0; n < records->size(); ++n) {
        const RowTexts& expected = n == 0 ? headers : rows[n - 1];
        const auto& record = (*records)[n];
        if (!std::equal(record.begin(), record.end(), expected.begin(), expected.end())) {
            report.Add("CSV record ", n + 1, " does not read back");
        }
    }
}

// The table: one line per row under the headers, each text right-aligned, so
// that every line is equally wide; with the program's texts (no blanks at
// either end, never two in a row) each text also reads back between runs of
// two or more blanks and ends in its column's display column.
void CheckTable(Report& report, std::span<const RowTexts> rows, Language language, bool programTexts) {
    const std::string table = calc::RowsAsTable(rows, language);
    for (const RowTexts& row : rows) {
        for (const std::string& text : row) {
            // A line break in a text breaks its line; nothing to read back.
            if (text.find('\n') != std::string::npos) return;
        }
    }
    const auto lines = Lines(table, "\n");
    if (!lines || lines->size() != rows.size() + 1) {
        report.Add("table: not ", rows.size() + 1, " lines each ending in LF");
        return;
    }
    if (!programTexts) {
        const std::size_t width = calc::DisplayWidth((*lines)[0]);
        for (std::size_t n = 1; n < lines->size(); ++n) {
            if (calc::DisplayWidth((*lines)[n]) != width) {
                report.Add("table line ", n + 1, " is ", calc::DisplayWidth((*lines)[n]), " columns wide, the header ",
                           width);
            }
        }
        return;
    }

    const RowTexts headers = Headers(language);
    std::array<std::size_t, 8> columnEnds{};
    for (std::size_t n = 0; n < lines->size(); ++n) {
        const RowTexts& expected = n == 0 ? headers : rows[n - 1];
        const std::string_view line = (*lines)[n];
        std::size_t at = 0;
        std::size_t end = 0;  // display columns up to `at`
        for (std::size_t c = 0; c < expected.size(); ++c) {
            const std::size_t start = line.find_first_not_of(' ', at);
            const std::size_t blanks = start == std::string_view::npos ? 0 : start - at;
            if (start == std::string_view::npos || line.substr(start, expected[c].size()) != expected[c] ||
                (c > 0 && blanks < 2)) {
                report.Add("table line ", n + 1, ": text ", c + 1, " \"", expected[c],
                           "\" is not where it belongs in \"", line, "\"");
                break;
            }
            end += blanks + calc::DisplayWidth(expected[c]);
            at = start + expected[c].size();
            if (n == 0) {
                columnEnds[c] = end;
            } else if (end != columnEnds[c]) {
                report.Add("table line ", n + 1, ": column ", c + 1, " ends at ", end, ", the header's at ",
                           columnEnds[c]);
            }
        }
        if (at != line.size()) report.Add("table line ", n + 1, ": more after the last text");
    }
}

// A word as a POSIX shell reads it, where the word holds only plain
// characters and single-quoted parts: its value, and the rest of the line.
std::optional<std::pair<std::string, std::string_view>> ReadShellWord(std::string_view line) {
    std::string word;
    std::size_t i = 0;
    bool any = false;
    while (i < line.size() && line[i] != ' ') {
        const char c = line[i];
        if (c == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            word.append(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '\'') {
            word.push_back('\'');
            i += 2;
        } else {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-' || c == '_' ||
                               c == '.' || c == '@' || c == ':' || c == '+' || c == '/' || c == '%' || c == ',';
            if (!plain) return std::nullopt;
            word.push_back(c);
            ++i;
        }
        any = true;
    }
    if (!any) return std::nullopt;
    return std::pair{word, line.substr(i)};
}

void CheckSummary(Report& report, std::string_view where, std::string_view line, const calc::TimingRequest& request,
                  const RowTexts& row) {
    for (const std::string& text : {calc::RateText(request), calc::OscillatorText(request),
                                    "SJW " + std::to_string(request.Sjw), row[4], row[5], row[6], row[7]}) {
        if (line.find(text) == std::string_view::npos) {
            report.Add(where, ": comment \"", line, "\" does not say \"", text, "\"");
        }
    }
}

// The request's rate and oscillator texts read back as the same values, or
// give all 19 decimals when no text does.
void CheckRequestTexts(Report& report, const calc::TimingRequest& request) {
    const struct {
        const char* name;
        std::string text;
        double value;
        double scale;
    } texts[] = {{"rate", calc::RateText(request), request.TargetRate, 1000.0},
                 {"oscillator", calc::OscillatorText(request), request.OscillatorHz, 1e6}};
    for (const auto& t : texts) {
        report.CheckText(std::string(t.name) + " text", t.text);
        const std::size_t point = t.text.find('.');
        const bool full = point != std::string::npos && t.text.size() - point - 1 == 19;
        if (calc::ReadNumber(t.text) * t.scale != t.value && !full) {
            report.Add(t.name, " text \"", t.text, "\" reads back as ", calc::ReadNumber(t.text) * t.scale, ", not ",
                       t.value);
        }
    }
}

void CheckC(Report& report, std::string_view where, const calc::TimingRequest& request, const calc::TimingResult& r,
            const RowTexts& row, Language language) {
    const std::string c = calc::SettingAsC(request, r, row, language);
    report.CheckText(where, c);
    const auto lines = Lines(c, "\n");
    if (!lines || lines->size() != 4 || !(*lines)[0].starts_with("/* MCP2515") || !(*lines)[0].ends_with(" */") ||
        (*lines)[0].find("*/") + 2 != (*lines)[0].size()) {
        report.Add(where, ": C text is not a comment and three lines: \"", c, "\"");
        return;
    }
    CheckSummary(report, where, (*lines)[0], request, row);
    const int registers[] = {r.Cnf1, r.Cnf2, r.Cnf3};
    for (int k = 0; k < 3; ++k) {
        const std::string define = "#define MCP2515_CNF" + std::to_string(k + 1) + " ";
        const auto value = After((*lines)[1 + k], define);
        if (!value || ParseByte(*value) != registers[k]) {
            report.Add(where, ": \"", (*lines)[1 + k], "\" does not define CNF", k + 1, " ", registers[k]);
        }
    }
}

void CheckBytes(Report& report, std::string_view where, const calc::TimingResult& r) {
    const std::string bytes = calc::SettingAsBytes(r);
    const auto parts = Split(bytes, ',');
    const int registers[] = {r.Cnf1, r.Cnf2, r.Cnf3};
    bool same = parts.size() == 3;
    for (std::size_t k = 0; same && k < 3; ++k) {
        std::string_view part = parts[k];
        if (k > 0) {
            const auto rest = After(part, " ");
            same = rest.has_value();
            part = rest.value_or("");
        }
        same = same && ParseByte(part) == registers[k];
    }
    if (!same) report.Add(where, ": bytes \"", bytes, "\"");
}

void CheckIpLink(Report& report, std::string_view where, const calc::TimingRequest& request,
                 const calc::TimingResult& r, const RowTexts& row, Language language, std::string_view interfaceName) {
    const std::string text = calc::SettingAsIpLink(request, r, language, interfaceName);
    const auto lines = Lines(text, "\n");
    if (!lines || lines->empty() || !(*lines)[0].starts_with("# MCP2515")) {
        report.Add(where, ": ip link text without its comment line: \"", text, "\"");
        return;
    }
    CheckSummary(report, where, (*lines)[0], request, row);
    const auto tq = calc::LinuxTimeQuantumNs(request.OscillatorHz, r.Brp);
    // The kernel takes the command only with an exact tq, an oscillator the
    // driver binds to (1 ~ 25 MHz) and an SJW no longer than phase segment 1.
    const bool command =
        tq && request.OscillatorHz >= 1e6 && request.OscillatorHz <= 25e6 && request.Sjw <= r.PhaseSeg1;
    // With a command, the comment lines are the request's and the one saying
    // the interface must be down; the command follows (a line break in the
    // interface name stays inside its quotes).
    const std::size_t comments = command ? 2 : lines->size();
    if (command && lines->size() < comments + 1) {
        report.Add(where, ": ", lines->size(), " lines, not ", comments, " and the command");
        return;
    }
    for (std::size_t n = 0; n < comments; ++n) {
        // The line about the interface being down names the interface, which
        // may be anything.
        if (!(command && n == 1)) report.CheckText(where, (*lines)[n]);
        if (!(*lines)[n].starts_with("# ")) {
            report.Add(where, ": line ", n + 1, " \"", (*lines)[n], "\" is not a comment");
        }
    }
    if (!command) {
        if (lines->size() < 2) report.Add(where, ": no line says why there is no command");
        return;
    }
    if ((*lines)[1].find(" down") == std::string_view::npos || (*lines)[1].find(" up") == std::string_view::npos) {
        report.Add(where, ": \"", (*lines)[1], "\" does not say to set the interface down");
    }

    // The kernel turns tq back into this Brp with its clock, and tq is the
    // nearest whole ns of the real time quantum.
    const auto clock = calc::LinuxClockHz(request.OscillatorHz);
    if (!clock || (*tq * *clock + 499999999) / 1000000000 != r.Brp) {
        report.Add(where, ": tq ", *tq, " ns does not give Brp ", r.Brp, " with a clock of ", clock.value_or(-1),
                   " Hz");
    }
    const double exactNs = 2.0 * r.Brp / request.OscillatorHz * 1e9;
    if (!(std::fabs(double(*tq) - exactNs) <= 0.5 + 1e-6 * exactNs)) {
        report.Add(where, ": tq ", *tq, " ns for a time quantum of ", exactNs, " ns");
    }

    std::string_view commandLine(text);
    for (std::size_t n = 0; n < comments; ++n) commandLine.remove_prefix((*lines)[n].size() + 1);
    commandLine.remove_suffix(1);
    const auto afterSet = After(commandLine, "ip link set dev ");
    const auto word = afterSet ? ReadShellWord(*afterSet) : std::nullopt;
    if (!word || word->first != interfaceName) {
        report.Add(where, ": \"", commandLine, "\" does not name the interface \"", interfaceName,
                   "\" as one shell word");
        return;
    }
    std::string expected = " type can tq " + std::to_string(*tq) + " prop-seg " + std::to_string(r.PropSeg) +
                           " phase-seg1 " + std::to_string(r.PhaseSeg1) + " phase-seg2 " + std::to_string(r.PhaseSeg2) +
                           " sjw " + std::to_string(request.Sjw);
    if (request.ThreeSamples) expected += " triple-sampling on";
    if (word->second != expected) {
        report.Add(where, ": \"", commandLine, "\" does not set ", expected);
    }
}

template <typename T>
bool Holds(const nlohmann::json& object, const char* key, const T& value) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null() && *it == value;
}

void CheckJsonRow(Report& report, const nlohmann::json& o, std::size_t index, const calc::TimingRequest& request,
                  const calc::TimingResult& r, bool recommended) {
    const std::string where = "JSON row " + std::to_string(index + 1);
    if (!o.is_object()) {
        report.Add(where, ": not an object");
        return;
    }
    const RowTexts row = calc::FormatResultRow(static_cast<int>(index + 1), r);
    const auto tq = calc::LinuxTimeQuantumNs(request.OscillatorHz, r.Brp);
    const bool same = Holds(o, "row", index + 1) && Holds(o, "brp", r.Brp) && Holds(o, "nbt", r.Nbt) &&
                      Holds(o, "prop_seg", r.PropSeg) && Holds(o, "phase_seg1", r.PhaseSeg1) &&
                      Holds(o, "phase_seg2", r.PhaseSeg2) && Holds(o, "segments_text", row[4]) &&
                      Holds(o, "sjw", request.Sjw) && Holds(o, "three_samples", request.ThreeSamples) &&
                      Holds(o, "sample_point", r.SamplePoint) && Holds(o, "sample_point_text", row[5]) &&
                      Holds(o, "actual_rate_bps", r.ActualRate) && Holds(o, "actual_rate_text", row[6]) &&
                      Holds(o, "rate_error", r.RateError) && Holds(o, "rate_error_text", row[7]) &&
                      Holds(o, "cnf1", r.Cnf1) && Holds(o, "cnf2", r.Cnf2) && Holds(o, "cnf3", r.Cnf3) &&
                      Holds(o, "cnf1_text", row[1]) && Holds(o, "cnf2_text", row[2]) && Holds(o, "cnf3_text", row[3]) &&
                      Holds(o, "recommended", recommended) && o.contains("linux_tq_ns") &&
                      (tq ? Holds(o, "linux_tq_ns", *tq) : o["linux_tq_ns"].is_null());
    if (!same) report.Add(where, ": does not hold the row's values: ", o.dump());
    // The default bus: 0 m, a loop delay of 150 ns.
    const double prop = double(r.PropSeg) * (2.0 * double(r.Brp) / request.OscillatorHz) * 1e9;
    const double longest = (prop / 2.0 - 150.0) / 5.0;
    const bool busFields =
        o.contains("prop_ns") && o["prop_ns"].is_number() &&
        std::fabs(o["prop_ns"].get<double>() - prop) <= 1e-12 * prop && o.contains("longest_bus_m") &&
        (o["longest_bus_m"].is_null() ? longest < 1e-9
                                      : o["longest_bus_m"].is_number() && std::fabs(o["longest_bus_m"].get<double>() -
                                                                                    longest) <= 1e-9 * (1 + prop)) &&
        Holds(o, "sjw_within_phase_seg1", request.Sjw <= r.PhaseSeg1) && o.contains("covers_bus") &&
        o["covers_bus"] == !o["longest_bus_m"].is_null() &&
        Holds(o, "fit_for_bus", o["covers_bus"].get<bool>() && request.Sjw <= r.PhaseSeg1);
    if (!busFields) report.Add(where, ": bus fields are not the row's: ", o.dump());
    const double exactNs = 2.0 * r.Brp / request.OscillatorHz * 1e9;
    if (!o.contains("tq_ns") || !o["tq_ns"].is_number() ||
        !(std::fabs(o["tq_ns"].get<double>() - exactNs) <= 1e-12 * exactNs)) {
        report.Add(where, ": tq_ns is not ", exactNs);
    }
}

void CheckJson(Report& report, const calc::TimingRequest& request, const std::vector<calc::TimingResult>& results,
               std::size_t pick) {
    const auto recommended = calc::RecommendedIndex(request, calc::BusRequest{}, results);
    const auto parse = [&](const std::string& text) -> std::optional<nlohmann::json> {
        if (!text.ends_with("\n")) report.Add("JSON: no line end at the end");
        report.CheckText("JSON", text);
        try {
            return nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            report.Add("JSON: does not parse: ", e.what());
            return std::nullopt;
        }
    };
    const auto all = parse(calc::ResultsAsJson(request, calc::BusRequest{}, results));
    if (all && (!all->is_array() || all->size() != results.size())) {
        report.Add("JSON: not an array of ", results.size(), " rows");
    } else if (all) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            CheckJsonRow(report, (*all)[i], i, request, results[i], recommended == i);
        }
    }
    const auto one = parse(calc::ResultsAsJson(request, calc::BusRequest{}, results, pick));
    const std::size_t count = pick < results.size() ? 1 : 0;
    if (one && (!one->is_array() || one->size() != count)) {
        report.Add("JSON of index ", pick, ": not an array of ", count);
    } else if (one && count == 1) {
        CheckJsonRow(report, (*one)[0], pick, request, results[pick], recommended == pick);
    }
}

void CheckRowFormats(Report& report, std::span<const RowTexts> rows, Language language, bool programTexts) {
    CheckTsv(report, rows, language);
    CheckCsv(report, rows, language);
    CheckTable(report, rows, language, programTexts);
}

// Rows of arbitrary texts: eight texts a row, taken from the NUL-separated
// parts.
Problems CheckRawRows(Bytes data, Language language) {
    Report report;
    const auto parts = SplitAtNul(data, data.size() + 1);
    std::vector<RowTexts> rows((parts.size() + 7) / 8);
    for (std::size_t i = 0; i < parts.size(); ++i) rows[i / 8][i % 8] = std::string(parts[i]);
    CheckRowFormats(report, rows, language, false);
    return report.Take();
}

}  // namespace

Problems CheckExport(Bytes data) {
    const auto [choices, texts] = SplitInput(data, 4);
    const Language language = choices & 4 ? Language::English : Language::Chinese;
    if (choices & 8) return CheckRawRows(data.empty() ? data : data.subspan(1), language);

    Report report;
    const auto request = calc::MakeTimingRequest(texts[0], texts[1], texts[2], choices & 1, choices & 2);
    if (!request) return report.Take();
    CheckRequestTexts(report, *request);
    const auto results = calc::FindTimings(*request);
    std::vector<RowTexts> rows;
    for (std::size_t i = 0; i < results.size(); ++i) {
        rows.push_back(calc::FormatResultRow(static_cast<int>(i + 1), results[i]));
    }
    CheckRowFormats(report, rows, language, true);

    // The interface name ends at the next NUL: a command line cannot hold one.
    const std::string_view interfaceName = texts[3].substr(0, texts[3].find('\0'));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const std::string where = "row " + std::to_string(i + 1);
        CheckC(report, where, *request, results[i], rows[i], language);
        CheckBytes(report, where, results[i]);
        CheckIpLink(report, where, *request, results[i], rows[i], language, interfaceName);
    }
    CheckJson(report, *request, results, results.empty() ? 0 : choices % (results.size() + 1));
    return report.Take();
}

}  // namespace fuzzcheck
