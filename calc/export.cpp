#include "export.h"

#include "controller.h"
#include "messages.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {
namespace {

namespace chip = mcp2515;

constexpr long long kNsPerSecond = 1000000000;
constexpr long long kKernelU32Max = std::numeric_limits<std::uint32_t>::max();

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
std::string Summary(const TimingRequest& request, const RowTexts& row, Language language) {
    return Say(Msg::ExportSummary, language,
               {RateText(request), OscillatorText(request), FormatInt(request.Sjw),
                SamplesText(request, language), CellText(row, Column::Segments),
                CellText(row, Column::SamplePoint), CellText(row, Column::ActualRate),
                CellText(row, Column::Error)});
}

// Why a Linux tq cannot be given, or the tq itself.
enum class LinuxTqProblem { None, OscillatorNotWholeHz, ClockOutOfRange, TqOutOfRange, OtherBrp };

struct LinuxTq {
    LinuxTqProblem problem;
    long long clockHz;  // kernel clock, where known
    long long tqNs;     // where computed
    long long brpBack;  // the kernel's brp for tqNs, where computed
};

std::optional<long long> WholeHz(double oscillatorHz) {
    if (!std::isfinite(oscillatorHz) || oscillatorHz < 0.0 || oscillatorHz > 0x1p62) {
        return std::nullopt;
    }
    const double whole = std::round(oscillatorHz);
    // A text such as "14.7456" MHz scales to a double a few units in the last
    // place from the whole number it names; a real fraction of a Hz is far
    // beyond that.
    if (std::abs(oscillatorHz - whole) > whole * 0x1p-48) return std::nullopt;
    return static_cast<long long>(whole);
}

LinuxTq ComputeLinuxTq(double oscillatorHz, int brp) {
    const std::optional<long long> hz = WholeHz(oscillatorHz);
    if (!hz) return {LinuxTqProblem::OscillatorNotWholeHz, 0, 0, 0};
    // The driver divides the oscillator by the clocks per TQ step, in integers.
    const long long clock = *hz / chip::ClocksPerTqPerBrp;
    if (clock < 1 || clock > kKernelU32Max) return {LinuxTqProblem::ClockOutOfRange, clock, 0, 0};
    // 2 x brp x 10^9 / hz, nearest, an exact half up: at most 1.28e11 / 2.
    const long long numerator = static_cast<long long>(chip::ClocksPerTqPerBrp) * brp * kNsPerSecond;
    const long long tq = (2 * numerator + *hz) / (2 * *hz);
    if (tq > kKernelU32Max) return {LinuxTqProblem::TqOutOfRange, clock, tq, 0};
    // The kernel's own reading, in 64 bits as it does it.
    const auto product = static_cast<std::uint64_t>(tq) * static_cast<std::uint64_t>(clock);
    const auto back = static_cast<long long>((product + (kNsPerSecond / 2 - 1)) / kNsPerSecond);
    if (back != brp) return {LinuxTqProblem::OtherBrp, clock, tq, back};
    return {LinuxTqProblem::None, clock, tq, back};
}

bool NeedsShellQuotes(std::string_view name) {
    if (name.empty()) return true;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                           c == '@' || c == ':' || c == '+' || c == '/' || c == '%';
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

std::string LinuxProblemText(const LinuxTq& tq, int brp, Language language) {
    std::string reason;
    switch (tq.problem) {
    case LinuxTqProblem::OscillatorNotWholeHz:
        reason = Pattern(Msg::LinuxOscillatorNotWholeHz, language);
        break;
    case LinuxTqProblem::ClockOutOfRange:
        reason = Pattern(Msg::LinuxClockOutOfRange, language);
        break;
    case LinuxTqProblem::TqOutOfRange:
        reason = Say(Msg::LinuxTqOutOfRange, language, {FormatInt(tq.tqNs)});
        break;
    case LinuxTqProblem::OtherBrp:
        reason = Say(Msg::LinuxOtherBrp, language,
                     {FormatInt(tq.tqNs), FormatInt(tq.brpBack), FormatInt(brp)});
        break;
    case LinuxTqProblem::None:
        return {};
    }
    return Say(Msg::LinuxNoCommand, language, {reason}) + "\n";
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

std::string RowsAsTable(std::span<const RowTexts> rows, Language language) {
    return RowsAsTable(rows, {}, language);
}

std::string RowsAsTable(std::span<const RowTexts> rows, std::span<const std::string> marks,
                        Language language) {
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

std::string RowMark(const TimingRequest& request, const BusRequest& bus, const TimingResult& result,
                    bool recommended, Language language) {
    if (recommended) return "* " + std::string(Pattern(Msg::MarkRecommended, language));
    const BusFigures figures = DescribeBus(request, bus, result);
    std::vector<std::string> faults;
    if (!figures.CoversBus) faults.emplace_back(Pattern(Msg::MarkBusNotCovered, language));
    if (!figures.SjwWithinPhase1) faults.emplace_back(Pattern(Msg::MarkSjwAbovePhase1, language));
    if (faults.empty()) return {};
    return "! " + Join(faults, Msg::ClauseBreak, language);
}

std::string RateText(const TimingRequest& request) {
    return ShortestReadingBack(request.TargetRate, RateScale);
}

std::string OscillatorText(const TimingRequest& request) {
    return ShortestReadingBack(request.OscillatorHz, OscillatorScale);
}

std::string SettingAsC(const TimingRequest& request, const TimingResult& result,
                       const RowTexts& row, Language language) {
    std::string out = Say(Msg::CComment, language, {Summary(request, row, language)}) + "\n";
    out += "#define MCP2515_CNF1 " + FormatHexByte(result.Cnf1) + "\n";
    out += "#define MCP2515_CNF2 " + FormatHexByte(result.Cnf2) + "\n";
    out += "#define MCP2515_CNF3 " + FormatHexByte(result.Cnf3) + "\n";
    return out;
}

std::string SettingAsBytes(const TimingResult& result) {
    return FormatHexByte(result.Cnf1) + ", " + FormatHexByte(result.Cnf2) + ", " +
           FormatHexByte(result.Cnf3);
}

namespace {

struct FormatNameEntry {
    Format format;
    std::string_view name;
};
constexpr FormatNameEntry kFormatNames[] = {
    {Format::Table, "table"}, {Format::Tsv, "tsv"},     {Format::Csv, "csv"},
    {Format::Json, "json"},   {Format::C, "c"},         {Format::Bytes, "bytes"},
    {Format::IpLink, "iplink"},
};

constexpr bool FormatNamesInOrder() {
    if (std::size(kFormatNames) != static_cast<std::size_t>(Format::IpLink) + 1) return false;
    for (std::size_t i = 0; i < std::size(kFormatNames); ++i) {
        if (kFormatNames[i].format != static_cast<Format>(i)) return false;
    }
    return true;
}
static_assert(FormatNamesInOrder(), "one name per format, in the order of Format");

}  // namespace

std::string_view FormatName(Format format) {
    return kFormatNames[static_cast<std::size_t>(format)].name;
}

std::optional<Format> FormatNamed(std::string_view name) {
    for (const FormatNameEntry& e : kFormatNames) {
        if (e.name == name) return e.format;
    }
    return std::nullopt;
}

std::optional<std::string> SettingAs(Format format, const TimingRequest& request,
                                     const TimingResult& result, const RowTexts& row,
                                     Language language, std::string_view interfaceName) {
    switch (format) {
    case Format::C: return SettingAsC(request, result, row, language);
    case Format::Bytes: return SettingAsBytes(result) + "\n";
    case Format::IpLink: return SettingAsIpLink(request, result, language, interfaceName);
    case Format::Table:
    case Format::Tsv:
    case Format::Csv:
    case Format::Json: break;
    }
    return std::nullopt;
}

std::optional<std::string> SettingAs(std::string_view format, const TimingRequest& request,
                                     const TimingResult& result, const RowTexts& row,
                                     Language language, std::string_view interfaceName) {
    const std::optional<Format> named = FormatNamed(format);
    if (!named) return std::nullopt;
    return SettingAs(*named, request, result, row, language, interfaceName);
}

std::optional<long long> LinuxClockHz(double oscillatorHz) {
    const std::optional<long long> hz = WholeHz(oscillatorHz);
    if (!hz) return std::nullopt;
    const LinuxTq tq = ComputeLinuxTq(oscillatorHz, chip::Brp.min);
    if (tq.problem == LinuxTqProblem::OscillatorNotWholeHz ||
        tq.problem == LinuxTqProblem::ClockOutOfRange) {
        return std::nullopt;
    }
    return tq.clockHz;
}

std::optional<long long> LinuxTimeQuantumNs(double oscillatorHz, int brp) {
    if (!chip::Brp.Contains(brp)) return std::nullopt;
    const LinuxTq tq = ComputeLinuxTq(oscillatorHz, brp);
    if (tq.problem != LinuxTqProblem::None) return std::nullopt;
    return tq.tqNs;
}

std::string SettingAsIpLink(const TimingRequest& request, const TimingResult& result,
                            Language language, std::string_view interfaceName) {
    const RowTexts row = FormatResultRow(1, result);
    const LinuxTq tq = ComputeLinuxTq(request.OscillatorHz, result.Brp);

    const bool clockKnown = tq.problem == LinuxTqProblem::None ||
                            tq.problem == LinuxTqProblem::OtherBrp ||
                            tq.problem == LinuxTqProblem::TqOutOfRange;
    std::string out = Say(Msg::ShellComment, language,
                          {Summary(request, row, language),
                           clockKnown ? Say(Msg::KernelClock, language, {FormatInt(tq.clockHz)})
                                      : std::string()}) +
                      "\n";
    if (tq.problem != LinuxTqProblem::None) return out + LinuxProblemText(tq, result.Brp, language);
    // The driver does not bind to the chip with another oscillator: there is
    // no interface to set.
    if (!(request.OscillatorHz >= LinuxMinOscillatorHz &&
          request.OscillatorHz <= LinuxMaxOscillatorHz)) {
        return out + Say(Msg::LinuxNoCommand, language,
                         {Say(Msg::LinuxOscillatorRange, language, {OscillatorText(request)})}) +
               "\n";
    }
    if (!chip::SjwWithinPhase1({result.PropSeg, result.PhaseSeg1, result.PhaseSeg2}, request.Sjw)) {
        return out + Say(Msg::LinuxNoCommand, language,
                         {Say(Msg::LinuxSjwAbovePhase1, language,
                              {FormatInt(request.Sjw), FormatInt(result.PhaseSeg1)})}) +
               "\n";
    }

    const std::string name = ShellWord(interfaceName);
    // A line break in the name would end the comment line and leave the rest
    // for the shell to run.
    std::string commentName = name;
    for (char& c : commentName) c = c == '\n' || c == '\r' ? ' ' : c;
    out += Say(Msg::LinuxWhileDown, language, {commentName}) + "\n";
    out += "ip link set dev " + name + " type can tq " + FormatInt(tq.tqNs) + " prop-seg " +
           FormatInt(result.PropSeg) + " phase-seg1 " + FormatInt(result.PhaseSeg1) +
           " phase-seg2 " + FormatInt(result.PhaseSeg2) + " sjw " + FormatInt(request.Sjw);
    if (request.ThreeSamples) out += " triple-sampling on";
    out += "\n";
    return out;
}

}  // namespace calc
