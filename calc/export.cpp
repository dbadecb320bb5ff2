#include "export.h"

#include "controller.h"
#include "explain.h"
#include "messages.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {
namespace {

namespace chip = mcp2515;

constexpr long long kNsPerSecond = 1000000000;
constexpr long long kKernelU32Max = std::numeric_limits<std::uint32_t>::max();

// Decodes one UTF-8 sequence at text[pos]; a byte that does not start a
// valid sequence decodes as itself with length 1 and no code point.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

Decoded DecodeUtf8At(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return {0, 1, false};
    }
    if (pos + length > text.size()) return {0, 1, false};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return {0, 1, false};
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 1, false};
    return {cp, length, true};
}

bool InRanges(char32_t cp, std::span<const std::pair<char32_t, char32_t>> ranges) {
    for (const auto& [first, last] : ranges) {
        if (cp >= first && cp <= last) return true;
    }
    return false;
}

constexpr std::pair<char32_t, char32_t> kWide[] = {
    {0x1100, 0x115F},   // Hangul Jamo initials
    {0x2E80, 0x303E},   // CJK radicals, symbols and punctuation
    {0x3041, 0x33FF},   // kana, bopomofo, CJK compatibility
    {0x3400, 0x4DBF},   // CJK extension A
    {0x4E00, 0x9FFF},   // CJK unified ideographs
    {0xA000, 0xA4CF},   // Yi
    {0xAC00, 0xD7A3},   // Hangul syllables
    {0xF900, 0xFAFF},   // CJK compatibility ideographs
    {0xFE10, 0xFE19},   // vertical forms
    {0xFE30, 0xFE6F},   // CJK compatibility and small forms
    {0xFF00, 0xFF60},   // full-width forms
    {0xFFE0, 0xFFE6},   // full-width signs
    {0x1F300, 0x1F64F}, // pictographs and emoticons
    {0x1F900, 0x1F9FF},
    {0x20000, 0x2FFFD}, // CJK extensions B and later
    {0x30000, 0x3FFFD},
};

constexpr std::pair<char32_t, char32_t> kZeroWidth[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

// The line ends of the formats and the separators between fields.
void AppendJoined(std::string& out, const std::array<std::string_view, 8>& fields, char separator,
                  std::string_view lineEnd, auto&& appendField) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(separator);
        appendField(out, fields[i]);
    }
    out += lineEnd;
}

std::array<std::string_view, 8> Views(const RowTexts& row) {
    std::array<std::string_view, 8> views;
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
                SamplesText(request, language), row[4], row[5], row[6], row[7]});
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

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = DecodeUtf8At(text, pos);
        pos += d.length;
        if (!d.valid) {
            ++width;
        } else if (InRanges(d.codePoint, kZeroWidth)) {
            // combining marks sit on the previous character
        } else {
            width += InRanges(d.codePoint, kWide) ? 2 : 1;
        }
    }
    return width;
}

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
    std::array<std::size_t, 8> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = DisplayWidth(headers[c]);
    for (const RowTexts& row : rows) {
        for (std::size_t c = 0; c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    }
    std::string out;
    const auto appendLine = [&](const std::array<std::string_view, 8>& fields) {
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

std::optional<std::string> SettingAs(std::string_view format, const TimingRequest& request,
                                     const TimingResult& result, const RowTexts& row,
                                     Language language, std::string_view interfaceName) {
    if (format == "c") return SettingAsC(request, result, row, language);
    if (format == "bytes") return SettingAsBytes(result) + "\n";
    if (format == "iplink") return SettingAsIpLink(request, result, language, interfaceName);
    return std::nullopt;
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

namespace {

// One row as ResultsAsJson writes it.
nlohmann::ordered_json RowJson(const TimingRequest& request, const BusRequest& bus,
                               const TimingResult& r, std::size_t index, bool recommended) {
    const RowTexts row = FormatResultRow(static_cast<int>(index + 1), r);
    const std::optional<long long> linuxTq = LinuxTimeQuantumNs(request.OscillatorHz, r.Brp);
    const SettingDetails details = DescribeSetting(request, r);
    nlohmann::ordered_json o;
    o["row"] = index + 1;
    o["brp"] = r.Brp;
    // The same value the tooltip shows.
    o["tq_ns"] = details.TimeQuantumNs;
    o["linux_tq_ns"] = linuxTq ? nlohmann::ordered_json(*linuxTq) : nullptr;
    o["nbt"] = r.Nbt;
    o["prop_seg"] = r.PropSeg;
    o["phase_seg1"] = r.PhaseSeg1;
    o["phase_seg2"] = r.PhaseSeg2;
    o["segments_text"] = row[4];
    o["sjw"] = request.Sjw;
    o["three_samples"] = request.ThreeSamples;
    o["sample_point"] = r.SamplePoint;
    o["sample_point_text"] = row[5];
    o["actual_rate_bps"] = r.ActualRate;
    o["actual_rate_text"] = row[6];
    o["rate_error"] = r.RateError;
    o["rate_error_text"] = row[7];
    o["cnf1"] = r.Cnf1;
    o["cnf2"] = r.Cnf2;
    o["cnf3"] = r.Cnf3;
    o["cnf1_text"] = row[1];
    o["cnf2_text"] = row[2];
    o["cnf3_text"] = row[3];
    o["oscillator_tolerance"] = details.ToleranceFraction;
    o["tolerance_limited_by"] = details.LimitedBy == ToleranceLimit::Sjw ? "sjw" : "phase_segments";
    const BusFigures figures = DescribeBus(request, bus, r);
    o["prop_ns"] = figures.PropagationNs;
    o["longest_bus_m"] = figures.LongestBusM ? nlohmann::ordered_json(*figures.LongestBusM) : nullptr;
    o["covers_bus"] = figures.CoversBus;
    o["sjw_within_phase_seg1"] = figures.SjwWithinPhase1;
    o["fit_for_bus"] = figures.Qualifies();
    o["recommended"] = recommended;
    return o;
}

}  // namespace

std::string ResultsAsJson(const TimingRequest& request, const BusRequest& bus,
                          const std::vector<TimingResult>& results,
                          std::optional<std::size_t> onlyIndex) {
    const std::optional<std::size_t> recommended = RecommendedIndex(request, bus, results);
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (onlyIndex && *onlyIndex != i) continue;
        array.push_back(RowJson(request, bus, results[i], i, recommended == i));
    }
    return array.dump(2) + "\n";
}

std::string DecodedAsJson(const DecodedSetting& setting, const BusRequest& bus, Language language) {
    static constexpr std::string_view kRuleIds[] = {
        "phase_seg2_too_short",          "phase_seg2_not_longer_than_sjw",
        "phase_seg2_beyond_first_part",  "bit_time_too_short",
        "sjw_above_phase_seg1",          "unimplemented_bits_set",
    };
    nlohmann::ordered_json o = RowJson(setting.Request, bus, setting.Result, 0, false);
    o.erase("recommended");
    o["target_given"] = setting.HasTarget;
    const mcp2515::RegisterFields& f = setting.Fields;
    o["fields"] = {
        {"sjw", f.sjw},       {"brp", f.brp},       {"btlmode", f.btlMode},
        {"sam", f.sam},       {"phseg1", f.phseg1}, {"prseg", f.prseg},
        {"sof", f.sof},       {"wakfil", f.wakfil}, {"phseg2", f.phseg2},
        {"cnf3_unimplemented", f.cnf3Unimplemented},
    };
    o["phase_seg2_from_phase_seg1"] = setting.Phase2FromPhase1;
    nlohmann::ordered_json broken = nlohmann::ordered_json::array();
    for (BrokenRule rule : setting.Broken) {
        broken.push_back({{"rule", kRuleIds[static_cast<std::size_t>(rule)]},
                          {"text", BrokenRuleText(setting, rule, language)}});
    }
    o["broken_rules"] = std::move(broken);
    o["lines"] = DecodedLines(setting, bus, language);
    return nlohmann::ordered_json::array({o}).dump(2) + "\n";
}

}  // namespace calc
