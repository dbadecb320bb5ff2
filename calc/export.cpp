#include "export.h"

#include "controller.h"
#include "explain.h"
#include "linuxcan.h"
#include "messages.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {
namespace {

namespace chip = mcp2515;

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
// rateText is the request's rate as the boxes would read it back, or for
// decoded bytes without a target the achieved rate as the table writes it.
std::string Summary(const TimingRequest& request, const RowTexts& row, std::string_view rateText,
                    Language language) {
    return Say(Msg::ExportSummary, language,
               {rateText, OscillatorText(request), FormatInt(request.Sjw),
                SamplesText(request, language), row[4], row[5], row[6], row[7]});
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
    for (const RowTexts& row : rows) appendLine(Views(row));
    return out;
}

std::string RateText(const TimingRequest& request) {
    return ShortestReadingBack(request.TargetRate, RateScale);
}

std::string OscillatorText(const TimingRequest& request) {
    return ShortestReadingBack(request.OscillatorHz, OscillatorScale);
}

namespace {

std::string CText(const TimingRequest& request, const TimingResult& result, const RowTexts& row,
                  std::string_view rateText, Language language) {
    std::string out = Say(Msg::CComment, language, {Summary(request, row, rateText, language)}) + "\n";
    out += "#define MCP2515_CNF1 " + FormatHexByte(result.Cnf1) + "\n";
    out += "#define MCP2515_CNF2 " + FormatHexByte(result.Cnf2) + "\n";
    out += "#define MCP2515_CNF3 " + FormatHexByte(result.Cnf3) + "\n";
    return out;
}

std::string IpLinkText(const TimingRequest& request, const TimingResult& result,
                       std::string_view rateText, Language language, std::string_view interfaceName) {
    const RowTexts row = FormatResultRow(1, result);
    const KernelTiming timing{.OscillatorHz = request.OscillatorHz,
                              .Brp = result.Brp,
                              .PropSeg = result.PropSeg,
                              .PhaseSeg1 = result.PhaseSeg1,
                              .PhaseSeg2 = result.PhaseSeg2,
                              .Sjw = request.Sjw};
    const KernelVerdict kernel = CheckForKernel(timing);
    std::string out = Say(Msg::ShellComment, language,
                          {Summary(request, row, rateText, language),
                           kernel.ClockHz ? Say(Msg::KernelClock, language, {FormatInt(*kernel.ClockHz)})
                                          : std::string()}) +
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
           FormatInt(result.PropSeg) + " phase-seg1 " + FormatInt(result.PhaseSeg1) +
           " phase-seg2 " + FormatInt(result.PhaseSeg2) + " sjw " + FormatInt(request.Sjw);
    if (request.ThreeSamples) out += " triple-sampling on";
    out += "\n";
    return out;
}

}  // namespace

std::string SettingAsC(const TimingRequest& request, const TimingResult& result,
                       const RowTexts& row, Language language) {
    return CText(request, result, row, RateText(request), language);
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

std::string SettingAsIpLink(const TimingRequest& request, const TimingResult& result,
                            Language language, std::string_view interfaceName) {
    return IpLinkText(request, result, RateText(request), language, interfaceName);
}

namespace {

// One row as ResultsAsJson writes it.
nlohmann::ordered_json RowJson(const TimingRequest& request, const BusRequest& bus,
                               const TimingResult& r, std::size_t index, bool recommended) {
    const RowTexts row = FormatResultRow(static_cast<int>(index + 1), r);
    const std::optional<long long> linuxTq = LinuxTimeQuantumNs(request.OscillatorHz, r.Brp);
    nlohmann::ordered_json o;
    o["row"] = index + 1;
    o["brp"] = r.Brp;
    // The same value the tooltip shows.
    o["tq_ns"] = DescribeSetting(request, r).TimeQuantumNs;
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

namespace {

nlohmann::ordered_json DecodedJson(const DecodedSetting& setting, const BusRequest& bus, Language language) {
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
    return o;
}

// The rate decoded bytes' comments name: the target, or the achieved rate
// as the table writes it.
std::string DecodedRateText(const DecodedSetting& setting, const RowTexts& row) {
    return setting.HasTarget ? RateText(setting.Request) : row[6];
}

std::string_view VerdictId(const CheckedSet& set) {
    if (set.Set.Addresses) return "register_addresses";
    const bool broken = !set.Decoded.Broken.empty();
    if (set.RateMissed) return broken ? "rate_missed_and_breaks_rules" : "rate_missed";
    return broken ? "breaks_rules" : "ok";
}

// The cells of a set's line, for the table and CSV: name, oscillator, judged
// rate, CNF1 ... CNF3, split, sample point, rate, error, verdict.
std::array<std::string, 11> SetCells(const CheckedSet& set, Language language) {
    const RowTexts row = FormatResultRow(1, set.Decoded.Result);
    std::array<std::string, 11> cells;
    cells[0] = set.Name;
    cells[3] = row[1];
    cells[4] = row[2];
    cells[5] = row[3];
    cells[10] = VerdictText(set, language);
    if (set.Set.Addresses) return cells;
    cells[1] = FormatTrimmed(set.OscillatorHz / OscillatorScale, 6);
    cells[2] = set.JudgedRate ? FormatTrimmed(*set.JudgedRate / RateScale, 6) : std::string();
    cells[6] = row[4];
    cells[7] = row[5];
    cells[8] = row[6];
    cells[9] = set.JudgedRate ? row[7] : std::string();
    return cells;
}

}  // namespace

std::string DecodedAsJson(const DecodedSetting& setting, const BusRequest& bus, Language language) {
    return nlohmann::ordered_json::array({DecodedJson(setting, bus, language)}).dump(2) + "\n";
}

std::optional<std::string> DecodedAs(std::string_view format, const DecodedSetting& setting,
                                     Language language, std::string_view interfaceName) {
    const RowTexts row = FormatResultRow(1, setting.Result);
    if (format == "c") return CText(setting.Request, setting.Result, row, DecodedRateText(setting, row), language);
    if (format == "bytes") return SettingAsBytes(setting.Result) + "\n";
    if (format == "iplink") {
        return IpLinkText(setting.Request, setting.Result, DecodedRateText(setting, row), language,
                          interfaceName);
    }
    return std::nullopt;
}

std::string SetsAsTable(const std::vector<CheckedSet>& sets, Language language) {
    // Bytes as one column, as a header has them.
    const std::array<std::string, 8> headers = {
        std::string(Pattern(Msg::SetHeaderName, language)),     std::string(Pattern(Msg::SetHeaderOscillator, language)),
        std::string(Pattern(Msg::SetHeaderClaimedRate, language)), std::string(Pattern(Msg::SetHeaderBytes, language)),
        std::string(Pattern(Msg::SetHeaderRate, language)),     std::string(Pattern(Msg::SetHeaderError, language)),
        std::string(Pattern(Msg::SetHeaderSamplePoint, language)), std::string(Pattern(Msg::SetHeaderVerdict, language)),
    };
    std::vector<std::array<std::string, 8>> lines;
    for (const CheckedSet& set : sets) {
        const auto c = SetCells(set, language);
        const std::string bytes = SettingAsBytes(set.Decoded.Result);
        lines.push_back({c[0], c[1], c[2], bytes, c[8].empty() || set.Set.Addresses ? std::string() : c[8], c[9],
                         c[7], c[10]});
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
    std::vector<std::string> problems;
    for (const CheckedSet& set : sets) {
        if (!set.Fails()) continue;
        for (std::string& line : SetProblemLines(set, language)) problems.push_back(std::move(line));
    }
    if (!problems.empty()) {
        out += "\n";
        for (const std::string& line : problems) out += line + "\n";
    }
    return out;
}

std::string SetsAsCsv(const std::vector<CheckedSet>& sets, Language language) {
    const auto& row = ResultHeadersIn(language);
    const std::array<std::string, 11> headers = {
        std::string(Pattern(Msg::SetHeaderName, language)), std::string(Pattern(Msg::SetHeaderOscillator, language)),
        std::string(Pattern(Msg::SetHeaderClaimedRate, language)),
        std::string(row[1]), std::string(row[2]), std::string(row[3]), std::string(row[4]),
        std::string(row[5]), std::string(row[6]), std::string(row[7]),
        std::string(Pattern(Msg::SetHeaderVerdict, language)),
    };
    std::string out;
    const auto append = [&](const std::array<std::string, 11>& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k > 0) out.push_back(',');
            AppendCsvField(out, cells[k]);
        }
        out += "\r\n";
    };
    append(headers);
    for (const CheckedSet& set : sets) append(SetCells(set, language));
    return out;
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
            o["claimed_rate_kbps"] = claim(set.Set.ClaimedRate, RateScale);
            o["oscillator_mhz"] = set.OscillatorHz / OscillatorScale;
            o.update(DecodedJson(set.Decoded, bus, language));
        }
        o["verdict"] = VerdictId(set);
        o["verdict_text"] = VerdictText(set, language);
        array.push_back(std::move(o));
    }
    return array.dump(2) + "\n";
}

std::optional<std::string> SetsAs(std::string_view format, const std::vector<CheckedSet>& sets,
                                  Language language, std::string_view interfaceName) {
    if (format != "c" && format != "bytes" && format != "iplink") return std::nullopt;
    // A name holds no line break, but a C comment's end would close the title.
    const auto title = [&](const std::string& text) {
        std::string safe = text;
        for (std::size_t at; (at = safe.find("*/")) != std::string::npos;) safe.replace(at, 2, "* /");
        return format == "c" ? "/* " + safe + " */\n" : "# " + safe + "\n";
    };
    std::string out;
    for (const CheckedSet& set : sets) {
        if (!out.empty()) out += "\n";
        out += title(set.Name);
        if (set.Set.Addresses) {
            out += title(VerdictText(set, language));
            continue;
        }
        out += *DecodedAs(format, set.Decoded, language, interfaceName);
    }
    return out;
}

}  // namespace calc
