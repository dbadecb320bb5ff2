#include "export.h"

#include "controller.h"
#include "linuxcan.h"
#include "messages.h"
#include "text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {
namespace {

namespace chip = mcp2515;

constexpr long long kNsPerSecond = 1000000000;

// The line ends of the formats and the separators between fields.
void AppendJoined(std::string& out, const std::array<std::string_view, ColumnCount>& fields, char separator,
                  std::string_view lineEnd, auto&& appendField) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(separator);
        appendField(out, fields[i]);
    }
    out += lineEnd;
}

std::array<std::string_view, ColumnCount> Views(const RowTexts& row) {
    std::array<std::string_view, ColumnCount> views;
    for (std::size_t i = 0; i < row.size(); ++i) views[i] = row[i];
    return views;
}

void AppendTsvField(std::string& out, std::string_view field) {
    for (char c : field) out.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
}

void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out.push_back('"');
    for (char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// The shortest FormatFixed text of value / scale that ReadNumber and the
// scale turn back into value, as MakeTimingRequest does with a box's text.
std::string ShortestReadingBack(double value, double scale) {
    std::string text;
    for (int decimals = 0; decimals <= 19; ++decimals) {
        text = FormatFixed(value / scale, decimals);
        if (ReadNumber(text) * scale == value) break;
    }
    return text;
}

std::string_view SamplesText(const TimingRequest& request, Language language) {
    return Pattern(request.ThreeSamples ? Msg::ExportSamplesThree : Msg::ExportSamplesOne, language);
}

// "125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:1:7:7, sample point
// 56.25%, 125.00 kbps, error 0.0000%": what the C and shell comments say.
// rateText is the request's rate as the boxes would read it back, or for
// decoded bytes without a target the achieved rate as the table writes it.
std::string Summary(const TimingRequest& request, const RowTexts& row, std::string_view rateText, Language language) {
    return Say(Msg::ExportSummary, language,
               {rateText, OscillatorText(request), FormatInt(request.Sjw), SamplesText(request, language),
                CellText(row, Column::Segments), CellText(row, Column::SamplePoint), CellText(row, Column::ActualRate),
                CellText(row, Column::Error)});
}

bool NeedsShellQuotes(std::string_view name) {
    if (name.empty()) return true;
    for (char c : name) {
        const bool plain = text::IsAlnum(c) || c == '-' || c == '_' || c == '.' || c == '@' || c == ':' || c == '+' ||
                           c == '/' || c == '%';
        if (!plain) return true;
    }
    return false;
}

std::string ShellWord(std::string_view word) {
    if (!NeedsShellQuotes(word)) return std::string(word);
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    return quoted + "'";
}

}  // namespace

std::string RowsAsTsv(std::span<const RowTexts> rows, Language language) {
    std::string out;
    AppendJoined(out, ResultHeadersIn(language), '\t', "\n", AppendTsvField);
    for (const RowTexts& row : rows) AppendJoined(out, Views(row), '\t', "\n", AppendTsvField);
    return out;
}

std::string RowsAsCsv(std::span<const RowTexts> rows, Language language) {
    std::string out;
    AppendJoined(out, ResultHeadersIn(language), ',', "\r\n", AppendCsvField);
    for (const RowTexts& row : rows) AppendJoined(out, Views(row), ',', "\r\n", AppendCsvField);
    return out;
}

std::string RowsAsTable(std::span<const RowTexts> rows, Language language) { return RowsAsTable(rows, {}, language); }

std::string RowsAsTable(std::span<const RowTexts> rows, std::span<const std::string> marks, Language language) {
    const auto& headers = ResultHeadersIn(language);
    std::array<std::size_t, ColumnCount> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = DisplayWidth(headers[c]);
    for (const RowTexts& row : rows) {
        for (std::size_t c = 0; c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    }
    std::string out;
    const auto appendLine = [&](const std::array<std::string_view, ColumnCount>& fields) {
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (c > 0) out += "  ";
            out.append(widths[c] - DisplayWidth(fields[c]), ' ');
            out += fields[c];
        }
        out.push_back('\n');
    };
    appendLine(headers);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        appendLine(Views(rows[i]));
        if (i < marks.size() && !marks[i].empty()) {
            out.pop_back();
            out += "  " + marks[i] + "\n";
        }
    }
    return out;
}

std::string RowMark(const TimingRequest& request, const BusRequest& bus, const TimingResult& result, bool recommended,
                    Language language) {
    if (recommended) return "* " + std::string(Pattern(Msg::MarkRecommended, language));
    const BusFigures figures = DescribeBus(request, bus, result);
    std::vector<std::string> faults;
    if (!figures.CoversBus) faults.emplace_back(Pattern(Msg::MarkBusNotCovered, language));
    if (!figures.SjwWithinPhase1) faults.emplace_back(Pattern(Msg::MarkSjwAbovePhase1, language));
    if (faults.empty()) return {};
    return "! " + Join(faults, Msg::ClauseBreak, language);
}

std::string RateText(const TimingRequest& request) { return ShortestReadingBack(request.TargetRate, RateScale); }

std::string OscillatorText(const TimingRequest& request) {
    return ShortestReadingBack(request.OscillatorHz, OscillatorScale);
}

namespace {

std::string CText(const TimingRequest& request, const TimingResult& result, const RowTexts& row,
                  std::string_view rateText, Language language, std::string_view prefix = "MCP2515_") {
    std::string out = Say(Msg::CComment, language, {Summary(request, row, rateText, language)}) + "\n";
    out += "#define " + std::string(prefix) + "CNF1 " + FormatHexByte(result.Cnf1) + "\n";
    out += "#define " + std::string(prefix) + "CNF2 " + FormatHexByte(result.Cnf2) + "\n";
    out += "#define " + std::string(prefix) + "CNF3 " + FormatHexByte(result.Cnf3) + "\n";
    return out;
}

// A C name's part for a set: its name's letters and digits in upper case,
// "_" between words; "SET_<line>" where its name has none.
std::string CPrefixWord(const CheckedSet& set) {
    std::string word;
    for (char c : set.Name) {
        if (text::IsAlnum(c)) {
            word.push_back(text::ToUpper(c));
        } else if (!word.empty() && word.back() != '_') {
            word.push_back('_');
        }
    }
    while (!word.empty() && word.back() == '_') word.pop_back();
    if (word.empty()) word = "SET_" + std::to_string(set.Set.Line);
    return word;
}

std::string IpLinkText(const TimingRequest& request, const TimingResult& result, std::string_view rateText,
                       Language language, std::string_view interfaceName) {
    const RowTexts row = FormatResultRow(1, result);
    const KernelTiming timing{.OscillatorHz = request.OscillatorHz,
                              .Brp = result.Brp,
                              .PropSeg = result.PropSeg,
                              .PhaseSeg1 = result.PhaseSeg1,
                              .PhaseSeg2 = result.PhaseSeg2,
                              .Sjw = request.Sjw};
    const KernelVerdict kernel = CheckForKernel(timing);
    std::string out =
        Say(Msg::ShellComment, language,
            {Summary(request, row, rateText, language),
             kernel.ClockHz ? Say(Msg::KernelClock, language, {FormatInt(*kernel.ClockHz)}) : std::string()}) +
        "\n";
    // Only a command the kernel takes and that sets this very timing.
    if (kernel.Refusal != KernelRefusal::None) {
        return out + KernelRefusalText(kernel, timing, OscillatorText(request), language);
    }

    const std::string name = ShellWord(interfaceName);
    // A line break in the name would end the comment line and leave the rest
    // for the shell to run.
    std::string commentName = name;
    for (char& c : commentName) c = c == '\n' || c == '\r' ? ' ' : c;
    out += Say(Msg::LinuxWhileDown, language, {commentName}) + "\n";
    out += "ip link set dev " + name + " type can tq " + FormatInt(kernel.TqNs) + " prop-seg " +
           FormatInt(result.PropSeg) + " phase-seg1 " + FormatInt(result.PhaseSeg1) + " phase-seg2 " +
           FormatInt(result.PhaseSeg2) + " sjw " + FormatInt(request.Sjw);
    if (request.ThreeSamples) out += " triple-sampling on";
    out += "\n";
    return out;
}

}  // namespace

std::string SettingAsC(const TimingRequest& request, const TimingResult& result, const RowTexts& row,
                       Language language) {
    return CText(request, result, row, RateText(request), language);
}

std::string SettingAsBytes(const TimingResult& result) {
    return FormatHexByte(result.Cnf1) + ", " + FormatHexByte(result.Cnf2) + ", " + FormatHexByte(result.Cnf3);
}

namespace {

struct FormatNameEntry {
    Format format;
    std::string_view name;
};
constexpr FormatNameEntry kFormatNames[] = {
    {Format::Table, "table"},
    {Format::Tsv, "tsv"},
    {Format::Csv, "csv"},
    {Format::Json, "json"},
    {Format::C, "c"},
    {Format::Bytes, "bytes"},
    {Format::IpLink, "iplink"},
    {Format::Svg, "svg"},
    {Format::Networkd, "networkd"},
    {Format::Interfaces, "interfaces"},
    {Format::Overlay, "overlay"},
};

constexpr bool FormatNamesInOrder() {
    if (std::size(kFormatNames) != static_cast<std::size_t>(Format::Overlay) + 1) return false;
    for (std::size_t i = 0; i < std::size(kFormatNames); ++i) {
        if (kFormatNames[i].format != static_cast<Format>(i)) return false;
    }
    return true;
}
static_assert(FormatNamesInOrder(), "one name per format, in the order of Format");

}  // namespace

std::string_view FormatName(Format format) { return kFormatNames[static_cast<std::size_t>(format)].name; }

std::optional<Format> FormatNamed(std::string_view name) {
    for (const FormatNameEntry& e : kFormatNames) {
        if (e.name == name) return e.format;
    }
    return std::nullopt;
}

std::optional<std::string> SettingAs(Format format, const TimingRequest& request, const TimingResult& result,
                                     const RowTexts& row, Language language, std::string_view interfaceName) {
    switch (format) {
        case Format::C:
            return SettingAsC(request, result, row, language);
        case Format::Bytes:
            return SettingAsBytes(result) + "\n";
        case Format::IpLink:
            return SettingAsIpLink(request, result, language, interfaceName);
        case Format::Networkd:
        case Format::Interfaces:
        case Format::Overlay:
            return SettingAsLinuxFile(*LinuxFileOf(format), request, result, language, {.Interface = interfaceName});
        case Format::Table:
        case Format::Tsv:
        case Format::Csv:
        case Format::Json:
        case Format::Svg:
            break;
    }
    return std::nullopt;
}

std::string SettingAsIpLink(const TimingRequest& request, const TimingResult& result, Language language,
                            std::string_view interfaceName) {
    return IpLinkText(request, result, RateText(request), language, interfaceName);
}

std::optional<LinuxFile> LinuxFileOf(Format format) {
    switch (format) {
        case Format::Networkd:
            return LinuxFile::Networkd;
        case Format::Interfaces:
            return LinuxFile::Interfaces;
        case Format::Overlay:
            return LinuxFile::Overlay;
        default:
            return std::nullopt;
    }
}

std::string ShellSummaryLine(const TimingRequest& request, const TimingResult& result, std::string_view rateText,
                             Language language) {
    const std::optional<long long> clock = LinuxClockHz(request.OscillatorHz);
    return Say(Msg::ShellComment, language,
               {Summary(request, FormatResultRow(1, result), rateText, language),
                clock ? Say(Msg::KernelClock, language, {FormatInt(*clock)}) : std::string()}) +
           "\n";
}

namespace {

// The rate decoded bytes' comments name: the target, or the achieved rate
// as the table writes it.
std::string DecodedRateText(const DecodedSetting& setting, const RowTexts& row) {
    return setting.HasTarget ? RateText(setting.Request) : CellText(row, Column::ActualRate);
}

// A set's texts for its line in the table and CSV: its name, oscillator,
// judged rate and verdict, and its result's cells. A set of register
// addresses shows only its bytes; the error only beside a rate judged.
struct SetLine {
    std::string name, oscillator, judgedRate, verdict;
    RowTexts row;
    bool figures;
    bool judged;

    bool unread = false;

    std::string Cell(Column column) const {
        const bool registers = column == Column::Cnf1 || column == Column::Cnf2 || column == Column::Cnf3;
        const bool shown = (registers && !unread) || (figures && (column != Column::Error || judged));
        return shown ? CellText(row, column) : std::string();
    }
};

SetLine LineOf(const CheckedSet& set, Language language) {
    const bool figures = set.Set.HoldsSetting();
    const bool judged = set.JudgedRate.has_value();
    return SetLine{
        .name = set.Name,
        .oscillator = figures ? FormatTrimmed(set.OscillatorHz / OscillatorScale, 6) : std::string(),
        .judgedRate = figures && judged ? FormatTrimmed(*set.JudgedRate / RateScale, 6) : std::string(),
        .verdict = VerdictText(set, language),
        .row = FormatResultRow(1, set.Decoded.Result),
        .figures = figures,
        .judged = judged,
        .unread = set.Set.Unread,
    };
}

// The result's columns a set's CSV line has: all but the row number.
constexpr bool InSetCsv(const ColumnEntry& entry) { return entry.column != Column::Number; }

}  // namespace

std::optional<std::string> DecodedAs(Format format, const DecodedSetting& setting, Language language,
                                     std::string_view interfaceName) {
    const RowTexts row = FormatResultRow(1, setting.Result);
    switch (format) {
        case Format::C:
            return CText(setting.Request, setting.Result, row, DecodedRateText(setting, row), language);
        case Format::Bytes:
            return SettingAsBytes(setting.Result) + "\n";
        case Format::IpLink:
            return IpLinkText(setting.Request, setting.Result, DecodedRateText(setting, row), language, interfaceName);
        case Format::Networkd:
        case Format::Interfaces:
        case Format::Overlay:
            return DecodedAsLinuxFile(*LinuxFileOf(format), setting, language, {.Interface = interfaceName});
        case Format::Table:
        case Format::Tsv:
        case Format::Csv:
        case Format::Json:
        case Format::Svg:
            break;
    }
    return std::nullopt;
}

std::string SetsAsTable(const std::vector<CheckedSet>& sets, Language language) {
    // Bytes as one column, as a header has them: name, oscillator, judged
    // rate, bytes, rate, error, sample point, verdict.
    const std::array<std::string, 8> headers = {
        std::string(Pattern(Msg::SetHeaderName, language)),
        std::string(Pattern(Msg::SetHeaderOscillator, language)),
        std::string(Pattern(Msg::SetHeaderClaimedRate, language)),
        std::string(Pattern(Msg::SetHeaderBytes, language)),
        std::string(Pattern(Msg::SetHeaderRate, language)),
        std::string(Pattern(Msg::SetHeaderError, language)),
        std::string(Pattern(Msg::SetHeaderSamplePoint, language)),
        std::string(Pattern(Msg::SetHeaderVerdict, language)),
    };
    std::vector<std::array<std::string, 8>> lines;
    for (const CheckedSet& set : sets) {
        const SetLine l = LineOf(set, language);
        lines.push_back({l.name, l.oscillator, l.judgedRate, SettingAsBytes(set.Decoded.Result),
                         l.Cell(Column::ActualRate), l.Cell(Column::Error), l.Cell(Column::SamplePoint), l.verdict});
    }
    std::array<std::size_t, 8> widths{};
    for (std::size_t k = 0; k < 8; ++k) widths[k] = DisplayWidth(headers[k]);
    for (const auto& line : lines) {
        for (std::size_t k = 0; k < 8; ++k) widths[k] = std::max(widths[k], DisplayWidth(line[k]));
    }
    std::string out;
    const auto append = [&](const std::array<std::string, 8>& cells) {
        std::string line;
        for (std::size_t k = 0; k < 8; ++k) {
            if (k > 0) line += "  ";
            const std::size_t pad = widths[k] - DisplayWidth(cells[k]);
            // Names and verdicts read from the left, figures line up on the right.
            const bool left = k == 0 || k == 3 || k == 7;
            if (!left) line.append(pad, ' ');
            line += cells[k];
            if (left) line.append(pad, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    };
    append(headers);
    for (const auto& line : lines) append(line);
    return out;
}

std::string SetsAsCsv(const std::vector<CheckedSet>& sets, Language language) {
    std::vector<std::string> headers = {std::string(Pattern(Msg::SetHeaderName, language)),
                                        std::string(Pattern(Msg::SetHeaderOscillator, language)),
                                        std::string(Pattern(Msg::SetHeaderClaimedRate, language))};
    for (const ColumnEntry& entry : Columns) {
        if (InSetCsv(entry)) headers.emplace_back(Pattern(entry.header, language));
    }
    headers.emplace_back(Pattern(Msg::SetHeaderVerdict, language));
    std::string out;
    const auto append = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k > 0) out.push_back(',');
            AppendCsvField(out, cells[k]);
        }
        out += "\r\n";
    };
    append(headers);
    for (const CheckedSet& set : sets) {
        const SetLine l = LineOf(set, language);
        std::vector<std::string> cells = {l.name, l.oscillator, l.judgedRate};
        for (const ColumnEntry& entry : Columns) {
            if (InSetCsv(entry)) cells.push_back(l.Cell(entry.column));
        }
        cells.push_back(l.verdict);
        append(cells);
    }
    return out;
}

std::optional<std::string> SetsAs(Format format, const std::vector<CheckedSet>& sets, Language language,
                                  std::string_view interfaceName) {
    if (format != Format::C && format != Format::Bytes && format != Format::IpLink && !LinuxFileOf(format)) {
        return std::nullopt;
    }
    // A name holds no line break, but a C comment's end would close the title.
    const auto title = [&](const std::string& text) {
        std::string safe = text;
        for (std::size_t at; (at = safe.find("*/")) != std::string::npos;) safe.replace(at, 2, "* /");
        return format == Format::C ? "/* " + safe + " */\n" : "# " + safe + "\n";
    };
    std::string out;
    std::vector<std::string> prefixes;
    for (const CheckedSet& set : sets) {
        if (!out.empty()) out += "\n";
        out += title(set.Name);
        if (!set.Set.HoldsSetting()) {
            out += title(VerdictText(set, language));
            continue;
        }
        if (format != Format::C) {
            out += *DecodedAs(format, set.Decoded, language, interfaceName);
            continue;
        }
        // Each set under its own names, so that the text compiles as it stands.
        std::string prefix = "MCP2515_" + CPrefixWord(set) + "_";
        for (int n = 2; std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end(); ++n) {
            prefix = "MCP2515_" + CPrefixWord(set) + "_" + std::to_string(n) + "_";
        }
        prefixes.push_back(prefix);
        const RowTexts row = FormatResultRow(1, set.Decoded.Result);
        out += CText(set.Decoded.Request, set.Decoded.Result, row, DecodedRateText(set.Decoded, row), language, prefix);
    }
    return out;
}

}  // namespace calc
