#include "controllerexport.h"

#include "bitdrawing.h"
#include "explain.h"
#include "messages.h"
#include "text.h"
#include "timing.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

namespace calc::controllers {
namespace {

constexpr long long kNsPerSecond = 1000000000;
constexpr long long kU32Max = std::numeric_limits<std::uint32_t>::max();

std::string Kbps(double bps) { return FormatFixed(bps / 1000.0, 2); }
std::string PercentText(double fraction) { return FormatFixed(fraction * 100.0, 2) + "%"; }
std::string ErrorText(double fraction) { return FormatFixed(fraction * 100.0, 4) + "%"; }
std::string ToleranceText(double fraction) { return FormatFixed(fraction * 100.0, 4) + "%"; }

std::string SegmentsText(const Description& d, const Timing& t) {
    std::string text = t.Nbt() < 10 ? "0" : "";
    text += FormatInt(t.Nbt());
    if (!d.joinedTseg1)
        text += ":" + FormatInt(t.propSeg) + ":" + FormatInt(t.phaseSeg1);
    else
        text += ":" + FormatInt(t.tseg1);
    return text + ":" + FormatInt(t.phaseSeg2);
}

int RowPropTq(const Row& row, const BusRequest& bus) { return PropTq(calc::RoundTripNs(bus), row.tqNs); }

// The whole-Hz clock the kernel holds, as the mcp251x check does it for the
// MCP2515: a text such as "14.7456" scales to a double a few units in the
// last place from the whole number it names.
std::optional<long long> WholeHz(double hz) {
    if (!std::isfinite(hz) || hz < 0.0 || hz > 0x1p62) return std::nullopt;
    const double whole = std::round(hz);
    if (std::abs(hz - whole) > whole * 0x1p-48) return std::nullopt;
    return static_cast<long long>(whole);
}

struct KernelCheck {
    std::string reason;  // empty: the kernel takes the command
    std::optional<long long> clockHz;
    long long tqNs = 0;
    bool tqExact = false;  // the kernel reads tqNs back as the row's prescaler
};

// What the driver makes of prop-seg, phase-seg1, phase-seg2 and sjw with tq:
// the prescaler it reads tq back as must be the row's, and the segments
// within its limits.
KernelCheck CheckKernel(const DriverLimits& limits, double clockHz, const Timing& t, SegmentSplit split,
                        Language language) {
    KernelCheck check;
    const std::optional<long long> hz = WholeHz(clockHz);
    if (!hz) {
        check.reason = Pattern(Msg::LinuxOscillatorNotWholeHz, language);
        return check;
    }
    const long long clock = *hz / limits.clockDivisor;
    if (clock < 1 || clock > kU32Max) {
        check.reason = KernelClockRangeText(language);
        return check;
    }
    check.clockHz = clock;
    // tq = divisor x brp x 10^9 / hz, nearest, an exact half up.
    const long long numerator = static_cast<long long>(limits.clockDivisor) * t.brp * kNsPerSecond;
    const long long tq = (2 * numerator + *hz) / (2 * *hz);
    check.tqNs = tq;
    if (tq > kU32Max) {
        check.reason = Say(Msg::LinuxTqOutOfRange, language, {FormatInt(tq)});
        return check;
    }
    const auto product = static_cast<std::uint64_t>(tq) * static_cast<std::uint64_t>(clock);
    const auto back = static_cast<long long>((product + (kNsPerSecond / 2 - 1)) / kNsPerSecond);
    if (back != t.brp) {
        check.reason = Say(Msg::LinuxOtherBrp, language, {FormatInt(tq), FormatInt(back), FormatInt(t.brp)});
        return check;
    }
    check.tqExact = true;
    const int tseg1 = split.propSeg + split.phaseSeg1;
    if (!limits.tseg1.Contains(tseg1)) {
        check.reason = Say(Msg::LinuxTseg1Range, language,
                           {FormatInt(tseg1), FormatInt(limits.tseg1.min), FormatInt(limits.tseg1.max)});
    } else if (!limits.tseg2.Contains(t.phaseSeg2)) {
        check.reason = Say(Msg::LinuxTseg2Range, language,
                           {FormatInt(t.phaseSeg2), FormatInt(limits.tseg2.min), FormatInt(limits.tseg2.max)});
    } else if (t.sjw > limits.sjwMax) {
        check.reason = Say(Msg::LinuxSjwMax, language, {FormatInt(t.sjw), FormatInt(limits.sjwMax)});
    } else if (t.sjw > split.phaseSeg1) {
        check.reason = Say(Msg::LinuxSjwAbovePhase1, language, {FormatInt(t.sjw), FormatInt(split.phaseSeg1)});
    } else if (t.sjw > t.phaseSeg2) {
        check.reason = Say(Msg::LinuxSjwAbovePhase2, language, {FormatInt(t.sjw), FormatInt(t.phaseSeg2)});
    } else if (!limits.brp.Contains(t.brp)) {
        check.reason =
            Say(Msg::LinuxBrpRange, language, {FormatInt(t.brp), FormatInt(limits.brp.min), FormatInt(limits.brp.max)});
    }
    return check;
}

std::string Summary(const Description& d, const Request& request, const Row& row, Language language) {
    const CtlMsg clock = d.clock == PrescalerClock::Apb ? CtlMsg::ClockApb : CtlMsg::ClockOscillator;
    return Say(
        CtlMsg::Summary, language,
        {FormatTrimmed(request.targetRate / 1000.0, 6), FormatTrimmed(request.clockHz / 1e6, 6),
         Pattern(clock, language), FormatInt(row.timing.sjw),
         Pattern(row.timing.threeSamples ? Msg::ExportSamplesThree : Msg::ExportSamplesOne, language),
         SegmentsText(d, row.timing), PercentText(row.samplePoint), Kbps(row.actualRate), ErrorText(row.rateError)});
}

bool NeedsShellQuotes(std::string_view name) {
    if (name.empty()) return true;
    for (const char c : name) {
        const bool plain = text::IsAlnum(c) || c == '.' || c == '_' || c == '-' || c == '@' || c == ':';
        if (!plain) return true;
    }
    return false;
}

std::string ShellWord(std::string_view word) {
    if (!NeedsShellQuotes(word)) return std::string(word);
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted.push_back(c);
    }
    return quoted + "'";
}

// The table's headers and one row's cells.
std::vector<std::string> Headers(const Description& d, Language language) {
    return {std::string(Pattern(Msg::HeaderNumber, language)),
            std::string(Pattern(CtlMsg::HeaderRegisters, language)),
            std::string(Pattern(CtlMsg::HeaderBrp, language)),
            std::string(Pattern(CtlMsg::HeaderTq, language)),
            std::string(d.joinedTseg1 ? Pattern(CtlMsg::HeaderSegmentsJoined, language)
                                      : Pattern(Msg::HeaderSegments, language)),
            std::string(Pattern(CtlMsg::HeaderSjw, language)),
            std::string(Pattern(Msg::HeaderSamplePoint, language)),
            std::string(Pattern(Msg::HeaderActualRate, language)),
            std::string(Pattern(Msg::HeaderError, language)),
            std::string(Pattern(CtlMsg::HeaderTolerance, language))};
}

std::vector<std::string> Cells(const Description& d, const Row& row, std::size_t number) {
    return {FormatInt(static_cast<long long>(number)),
            WordText(d, row.registers),
            FormatInt(row.timing.brp),
            FormatTrimmed(row.tqNs, 3),
            SegmentsText(d, row.timing),
            FormatInt(row.timing.sjw),
            PercentText(row.samplePoint),
            Kbps(row.actualRate),
            ErrorText(row.rateError),
            "±" + ToleranceText(row.oscillatorTolerance)};
}

// Right-aligned columns, two blanks apart; a row's mark after its last
// column stands as it is.
std::string AlignedTable(const std::vector<std::vector<std::string>>& lines, std::size_t columns) {
    std::vector<std::size_t> widths(columns, 0);
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size() && i < columns; ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(line[i]));
        }
    }
    std::string out;
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0) text += "  ";
            if (i < columns) text.append(widths[i] - DisplayWidth(line[i]), ' ');
            text += line[i];
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    }
    return out;
}

std::string CsvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += "\"\"";
        else
            quoted.push_back(c);
    }
    return quoted + "\"";
}

std::string Csv(const std::vector<std::vector<std::string>>& lines) {
    std::string out;
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0) out += ",";
            out += CsvField(line[i]);
        }
        out += "\r\n";
    }
    return out;
}

std::string Mark(const Description& d, const Row& row, const BusRequest& bus, bool recommended, Language language) {
    if (recommended) return "* " + std::string(Pattern(Msg::MarkRecommended, language));
    const SegmentSplit split = SplitOf(row.timing, RowPropTq(row, bus));
    std::vector<std::string> faults;
    if (split.propSeg * row.tqNs < calc::RoundTripNs(bus))
        faults.emplace_back(Pattern(Msg::MarkBusNotCovered, language));
    if (row.timing.sjw > split.phaseSeg1) faults.emplace_back(Pattern(Msg::MarkSjwAbovePhase1, language));
    (void)d;
    if (faults.empty()) return {};
    return "! " + Join(faults, Msg::ClauseBreak, language);
}

nlohmann::ordered_json RowJson(const Description& d, const Request& request, const BusRequest& bus, const Row& row,
                               std::size_t index, std::optional<bool> recommended) {
    const Timing& t = row.timing;
    nlohmann::ordered_json o;
    o["row"] = index + 1;
    o["controller"] = d.name;
    o["brp"] = t.brp;
    o["tq_ns"] = row.tqNs;
    std::optional<long long> linuxTq;
    if (d.linuxDriver) {
        const KernelCheck check =
            CheckKernel(*d.linuxDriver, request.clockHz, t, SplitOf(t, RowPropTq(row, bus)), Language::English);
        // The tq the kernel reads back as this prescaler, whatever else it refuses.
        if (check.tqExact) linuxTq = check.tqNs;
    }
    o["linux_tq_ns"] = linuxTq ? nlohmann::ordered_json(*linuxTq) : nullptr;
    o["nbt"] = t.Nbt();
    if (!d.joinedTseg1) {
        o["prop_seg"] = t.propSeg;
        o["phase_seg1"] = t.phaseSeg1;
    }
    o["tseg1"] = t.tseg1;
    o["phase_seg2"] = t.phaseSeg2;
    o["segments_text"] = SegmentsText(d, t);
    o["sjw"] = t.sjw;
    o["three_samples"] = t.threeSamples;
    o["sample_point"] = row.samplePoint;
    o["sample_point_text"] = PercentText(row.samplePoint);
    o["actual_rate_bps"] = row.actualRate;
    o["actual_rate_text"] = Kbps(row.actualRate);
    o["rate_error"] = row.rateError;
    o["rate_error_text"] = ErrorText(row.rateError);
    o["oscillator_tolerance"] = row.oscillatorTolerance;
    nlohmann::ordered_json registers = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < d.registers.size(); ++i) registers[std::string(d.registers[i].name)] = row.registers[i];
    o["registers"] = registers;
    o["registers_text"] = WordText(d, row.registers);
    // As the MCP2515's rows: the propagation segment covers the round trip;
    // fit for the bus when SJW also stays within PS1.
    const SegmentSplit split = SplitOf(t, RowPropTq(row, bus));
    o["covers_bus"] = split.propSeg * row.tqNs >= calc::RoundTripNs(bus);
    o["fit_for_bus"] = FitsBus(d, row, bus);
    if (recommended) o["recommended"] = *recommended;
    return o;
}

std::string BrokenId(Broken rule) {
    switch (rule) {
        case Broken::Phase2NotLongerThanSjw:
            return "phase_seg2_not_longer_than_sjw";
        case Broken::Phase2BeyondFirstPart:
            return "phase_seg2_beyond_first_part";
        case Broken::SjwAbovePhase2:
            return "sjw_above_phase_seg2";
        case Broken::BitTimeTooShort:
            return "bit_time_too_short";
        case Broken::BitTimeTooLong:
            return "bit_time_too_long";
        case Broken::ConstantField:
            return "not_timing_field_set";
        case Broken::ReservedBits:
            return "reserved_bits_set";
    }
    return {};
}

// A register's value with as many digits as its width: "0x1C", "0x003C0003".
std::string HexText(std::uint64_t value, int bits) {
    std::string digits = FormatHex(static_cast<long long>(value));
    const std::size_t width = static_cast<std::size_t>(bits / 4);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return "0x" + digits;
}

// The lines a decoded setting is described in: broken rules first.
std::vector<std::string> DecodedLines(const Description& d, const Decoded& decoded, const BusRequest& bus,
                                      Language language) {
    std::vector<std::string> lines;
    for (Broken rule : decoded.broken) lines.push_back(BrokenText(d, decoded, rule, language));
    const Row& row = decoded.row;
    const Timing& t = row.timing;
    lines.push_back(Say(Msg::LineTimeQuantum, language, {FormatFixed(row.tqNs, 2), FormatInt(t.brp)}));
    lines.push_back(Say(Msg::LineBitTime, language, {FormatFixed(row.tqNs * t.Nbt() / 1000.0, 3), FormatInt(t.Nbt())}));
    if (d.joinedTseg1) {
        lines.push_back(Say(CtlMsg::LineSegmentsJoined, language,
                            {FormatInt(t.tseg1), FormatInt(t.phaseSeg2), FormatInt(t.Nbt()), FormatInt(t.sjw)}));
    } else {
        lines.push_back(Say(Msg::LineSegments, language,
                            {"1", FormatInt(t.propSeg), FormatInt(t.phaseSeg1), FormatInt(t.phaseSeg2),
                             FormatInt(t.Nbt()), FormatInt(t.sjw)}));
    }
    lines.push_back(Say(Msg::LineSamplePoint, language,
                        {FormatFixed(row.samplePoint * 100.0, 2),
                         Pattern(t.threeSamples ? Msg::SamplesThree : Msg::SamplesOne, language)}));
    lines.push_back(Say(CtlMsg::LineRate, language, {Kbps(row.actualRate), FormatSignedPercent(row.rateError)}));
    lines.push_back(Say(CtlMsg::LineTolerance, language,
                        {FormatFixed(row.oscillatorTolerance * 100.0, 4), FormatInt(RowPropTq(row, bus))}));
    // Each register with its fields, in the data sheet's names.
    for (std::size_t i = 0; i < d.registers.size(); ++i) {
        std::string line = std::string(d.registers[i].name) + " " +
                           HexText(row.registers[i], d.kind == Kind::Twai ? 8 : d.registers[i].bits) + ":";
        bool first = true;
        for (const Field& f : d.fields) {
            if (f.reg != static_cast<int>(i)) continue;
            line += first ? " " : ", ";
            first = false;
            line += std::string(f.name) + " " + FormatInt((row.registers[i] >> f.shift) & f.Max());
        }
        lines.push_back(line);
    }
    return lines;
}

nlohmann::ordered_json DecodedJson(const Description& d, const Request& request, const Decoded& decoded,
                                   const BusRequest& bus, bool targetGiven, Language language) {
    nlohmann::ordered_json o = RowJson(d, request, bus, decoded.row, 0, std::nullopt);
    o["target_given"] = targetGiven;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const Field& f : d.fields) {
        fields[std::string(f.name)] = (decoded.row.registers[static_cast<std::size_t>(f.reg)] >> f.shift) & f.Max();
    }
    o["fields"] = fields;
    nlohmann::ordered_json broken = nlohmann::ordered_json::array();
    for (Broken rule : decoded.broken) {
        broken.push_back({{"rule", BrokenId(rule)}, {"text", BrokenText(d, decoded, rule, language)}});
    }
    o["broken_rules"] = broken;
    o["lines"] = DecodedLines(d, decoded, bus, language);
    return o;
}

// The MCP2515-form request and result of a row, for the bit drawing: the
// drawing takes TQ as 2 x Brp oscillator periods, so a clock whose prescaler
// counts single periods is given as twice its frequency.
std::pair<TimingRequest, TimingResult> AsMcp2515Form(const Description& d, const Request& request, const Row& row,
                                                     const BusRequest& bus) {
    const SegmentSplit split = SplitOf(row.timing, RowPropTq(row, bus));
    const double oscillator = request.clockHz * 2.0 / ClocksPerStep(d.clock);
    const TimingRequest timingRequest{
        .TargetRate = request.targetRate,
        .OscillatorHz = oscillator,
        .Sjw = row.timing.sjw,
        .ThreeSamples = row.timing.threeSamples,
        .Tolerance = 0.0f,
        .LowFactor = request.lowFactor,
        .HighFactor = request.highFactor,
    };
    const TimingResult result = MakeTimingResult(row.timing.brp, {split.propSeg, split.phaseSeg1, row.timing.phaseSeg2},
                                                 row.actualRate, request.targetRate, {0, 0, 0});
    return {timingRequest, result};
}

// A clock so small that the longest time quantum in ns is not finite cannot
// be calculated with (the MCP2515's own request refuses the same for its 64).
bool ClockUsable(const Description& d, double clockHz) {
    return clockHz == 0.0 || std::isfinite(1e9 * static_cast<double>(d.brp.max * ClocksPerStep(d.clock)) / clockHz);
}

std::string OneRow(const Description& d, Format format, const Request& request, const Row& row, const BusRequest& bus,
                   std::string_view interfaceName, Language language) {
    switch (format) {
        case Format::C:
            return RowAsC(d, request, row, language);
        case Format::Bytes:
            return WordText(d, row.registers) + "\n";
        case Format::IpLink:
            return RowAsIpLink(d, request, row, bus, language, interfaceName);
        case Format::Svg:
            return RowAsSvg(d, request, row, bus, language);
        default:
            return {};
    }
}

}  // namespace

SegmentSplit SplitOf(const Timing& t, int propTq) {
    if (t.propSeg > 0) return {t.propSeg, t.phaseSeg1};
    const int phaseSeg1Least = std::min(t.tseg1, std::max(1, t.sjw));
    const int prop = std::max(0, std::min(propTq, t.tseg1 - phaseSeg1Least));
    return {prop, t.tseg1 - prop};
}

bool FitsBus(const Description& d, const Row& row, const BusRequest& bus) {
    (void)d;
    const SegmentSplit split = SplitOf(row.timing, RowPropTq(row, bus));
    return split.propSeg * row.tqNs >= calc::RoundTripNs(bus) && row.timing.sjw <= split.phaseSeg1;
}

std::optional<std::size_t> Recommended(const Request& request, const BusRequest& bus, const Description& d,
                                       const std::vector<Row>& rows) {
    const double usual = bus.NetworkSamplePointPercent ? *bus.NetworkSamplePointPercent / 100.0
                                                       : RecommendedSamplePoint(request.targetRate);
    const bool networkGiven = bus.NetworkSamplePointPercent.has_value();
    bool anyAtOrBelow = false;
    for (const Row& row : rows) anyAtOrBelow = anyAtOrBelow || (FitsBus(d, row, bus) && row.samplePoint <= usual);
    std::optional<std::size_t> best;
    const auto key = [&](const Row& row) {
        const double error = std::round(std::abs(row.rateError) * 1e6);
        const bool above = !networkGiven && anyAtOrBelow && row.samplePoint > usual;
        // A phase segment 2 of 1 TQ leaves the controller less than the 2 TQ
        // of information processing time CAN allows for: listed, not picked
        // while another row will do.
        const bool shortPhase2 = row.timing.phaseSeg2 < 2;
        return std::tuple(shortPhase2, error, above, std::abs(row.samplePoint - usual), -row.oscillatorTolerance);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!FitsBus(d, rows[i], bus)) continue;
        if (!best || key(rows[i]) < key(rows[*best])) best = i;
    }
    return best;
}

std::string RowsAsJson(const Description& d, const Request& request, const BusRequest& bus,
                       const std::vector<Row>& rows, std::optional<std::size_t> only,
                       std::optional<std::size_t> recommended) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (only && *only != i) continue;
        array.push_back(RowJson(d, request, bus, rows[i], i, recommended == i));
    }
    return array.dump(2) + "\n";
}

std::string RowAsC(const Description& d, const Request& request, const Row& row, Language language) {
    std::string out = Say(CtlMsg::Comment, language, {d.title, Summary(d, request, row, language)}) + "\n";
    std::string prefix(d.title);
    for (char& c : prefix) c = c == ' ' ? '_' : c;
    // The SDK's own names (TWAI_BUS_TIMING_0_REG, CAN_BTR) are addresses there:
    // the values carry the part's name first so they never clash.
    if (d.kind == Kind::Twai) prefix = "ESP32";
    if (d.kind == Kind::Bxcan) prefix = "STM32";
    for (std::size_t i = 0; i < d.registers.size(); ++i) {
        const std::uint32_t v = row.registers[i];
        out += "#define " + prefix + "_" + std::string(d.registers[i].name) + " " +
               (d.registers[i].bits == 32 && d.kind != Kind::Twai ? WordText(d, std::span(&row.registers[i], 1))
                                                                  : FormatHexByte(v)) +
               "\n";
    }
    if (d.writing == Writing::Word16) {
        out += Say(CtlMsg::WordComment, language, {d.title}) + "\n";
        std::string word;
        for (std::size_t i = 0; i < d.registers.size(); ++i) word += d.registers[i].name;
        out += "#define " + prefix + "_" + word + " " + WordText(d, row.registers) + "\n";
    }
    if (d.kind == Kind::Twai) {
        const Timing& t = row.timing;
        out += Pattern(CtlMsg::IdfComment, language);
        out += "\n#define ESP32_TWAI_TIMING_CONFIG {.brp = " + FormatInt(t.brp) + ", .tseg_1 = " + FormatInt(t.tseg1) +
               ", .tseg_2 = " + FormatInt(t.phaseSeg2) + ", .sjw = " + FormatInt(t.sjw) +
               ", .triple_sampling = " + (t.threeSamples ? "true" : "false") + "}\n";
    }
    return out;
}

std::string RowAsIpLink(const Description& d, const Request& request, const Row& row, const BusRequest& bus,
                        Language language, std::string_view interfaceName) {
    if (!d.linuxDriver) return Say(CtlMsg::NoLinuxDriver, language, {d.title}) + "\n";
    const SegmentSplit split = SplitOf(row.timing, RowPropTq(row, bus));
    const KernelCheck check = CheckKernel(*d.linuxDriver, request.clockHz, row.timing, split, language);
    const std::string clock =
        check.clockHz ? Say(Msg::KernelClock, language, {FormatInt(*check.clockHz)}) : std::string();
    std::string out = Say(CtlMsg::ShellComment, language, {d.title, Summary(d, request, row, language), clock}) + "\n";
    if (!check.reason.empty()) return out + Say(Msg::LinuxNoCommand, language, {check.reason}) + "\n";
    const std::string name = ShellWord(interfaceName);
    out += Say(Msg::LinuxWhileDown, language, {name}) + "\n";
    out += "ip link set dev " + name + " type can tq " + FormatInt(check.tqNs) + " prop-seg " +
           FormatInt(split.propSeg) + " phase-seg1 " + FormatInt(split.phaseSeg1) + " phase-seg2 " +
           FormatInt(row.timing.phaseSeg2) + " sjw " + FormatInt(row.timing.sjw);
    if (row.timing.threeSamples) out += " triple-sampling on";
    return out + "\n";
}

std::string RowAsSvg(const Description& d, const Request& request, const Row& row, const BusRequest& bus,
                     Language language) {
    const auto [timingRequest, result] = AsMcp2515Form(d, request, row, bus);
    BitDrawing drawing = DescribeBitDrawing(timingRequest, bus, result, language);
    // The outline marks a bit the controller cannot hold: the MCP2515's
    // 25 TQ are no limit here.
    drawing.BitTooShort = !d.nbt.Contains(row.timing.Nbt());
    return BitDrawingDocument(drawing);
}

std::string BrokenText(const Description& d, const Decoded& decoded, Broken rule, Language language) {
    const Timing& t = decoded.row.timing;
    switch (rule) {
        case Broken::Phase2NotLongerThanSjw:
            return Say(CtlMsg::BrokenPhase2NotLongerThanSjw, language, {FormatInt(t.phaseSeg2), FormatInt(t.sjw)});
        case Broken::Phase2BeyondFirstPart:
            return Say(CtlMsg::BrokenPhase2BeyondFirstPart, language, {FormatInt(t.tseg1), FormatInt(t.phaseSeg2)});
        case Broken::SjwAbovePhase2:
            return Say(CtlMsg::BrokenSjwAbovePhase2, language, {FormatInt(t.sjw), FormatInt(t.phaseSeg2)});
        case Broken::BitTimeTooShort:
            return Say(CtlMsg::BrokenBitTooShort, language, {FormatInt(t.Nbt()), FormatInt(d.nbt.min)});
        case Broken::BitTimeTooLong:
            return Say(CtlMsg::BrokenBitTooLong, language, {FormatInt(t.Nbt()), FormatInt(d.nbt.max)});
        case Broken::ConstantField: {
            std::vector<std::string> texts;
            for (const Field* f : decoded.otherConstants) {
                const std::uint32_t v =
                    (decoded.row.registers[static_cast<std::size_t>(f->reg)] >> f->shift) & f->Max();
                texts.push_back(Say(CtlMsg::BrokenConstant, language, {f->name, FormatInt(v), FormatInt(f->constant)}));
            }
            return Join(texts, Msg::ClauseBreak, language);
        }
        case Broken::ReservedBits:
            return Say(CtlMsg::BrokenReserved, language, {HexText(decoded.reservedBits, 8)});
    }
    return {};
}

std::expected<Request, RunResult> ReadRequest(const Description& d, const RunTexts& texts, const BusRequest& bus,
                                              Language language) {
    RunResult run;
    run.outcome = Outcome::Refused;
    const auto parsed = MakeTimingRequest(texts.rate, texts.clock, "1", false, texts.tolerance);
    if (!parsed) {
        run.err = std::string(RequestErrorMessage(parsed.error(), language)) + "\n";
        return std::unexpected(run);
    }
    if (!ClockUsable(d, parsed->OscillatorHz)) {
        run.err = std::string(RequestErrorMessage(RequestError::OscillatorOutOfRange, language)) + "\n";
        return std::unexpected(run);
    }
    const double sjwRead = RoundHalfEven(ReadNumber(texts.sjw));
    if (!(sjwRead >= d.sjw.min && sjwRead <= d.sjw.max)) {
        run.err = Say(CtlMsg::SjwOutOfRange, language, {d.title, FormatInt(d.sjw.min), FormatInt(d.sjw.max)}) + "\n";
        return std::unexpected(run);
    }
    if (texts.threeSamples && !d.threeSamples) {
        run.err = Say(CtlMsg::NoThreeSamples, language, {d.title}) + "\n";
        return std::unexpected(run);
    }
    return Request{.targetRate = parsed->TargetRate,
                   .clockHz = parsed->OscillatorHz,
                   .sjw = static_cast<int>(sjwRead),
                   .threeSamples = texts.threeSamples,
                   .lowFactor = parsed->LowFactor,
                   .highFactor = parsed->HighFactor,
                   .roundTripNs = calc::RoundTripNs(bus)};
}

std::vector<std::string> TableHeaders(const Description& d, Language language) { return Headers(d, language); }

std::vector<std::string> TableCells(const Description& d, const Row& row, std::size_t number) {
    return Cells(d, row, number);
}

RunResult RunSearch(const Description& d, const RunTexts& texts, const BusRequest& bus, Language language) {
    const auto read = ReadRequest(d, texts, bus, language);
    if (!read) return read.error();
    const Request& request = *read;
    RunResult run;
    if (d.kind == Kind::Mcp251xfd) run.err += std::string(Pattern(CtlMsg::NominalOnly, language)) + "\n";
    std::vector<Row> rows;
    if (request.targetRate > 0.0 && request.clockHz > 0.0) rows = Search(d, request);
    if (rows.empty()) {
        run.err +=
            Say(CtlMsg::NothingFound, language,
                {d.title, FormatTrimmed(request.targetRate / 1000.0, 6), FormatTrimmed(request.clockHz / 1e6, 6),
                 texts.tolerance ? std::string() : Say(CtlMsg::TryTolerance, language, {TolerancePercentText()})}) +
            "\n";
        if (texts.format == Format::Json) run.out = "[]\n";
        run.outcome = Outcome::NoResults;
        return run;
    }
    const std::optional<std::size_t> best = Recommended(request, bus, d, rows);
    std::optional<std::size_t> only;
    if (texts.row > 0) {
        if (static_cast<unsigned long long>(texts.row) > rows.size()) {
            run.err += Say(rows.size() == 1 ? Msg::CliRowBeyondOne : Msg::CliRowBeyondMany, language,
                           {FormatInt(texts.row), FormatInt(static_cast<long long>(rows.size()))}) +
                       "\n";
            run.outcome = Outcome::Usage;
            return run;
        }
        only = static_cast<std::size_t>(texts.row - 1);
    } else if (texts.recommended || IsOneRowFormat(texts.format)) {
        only = best;
        if (!only) {
            run.err += Say(CtlMsg::NoRowFitsBus, language, {FormatTrimmed(request.roundTripNs, 3)}) + "\n";
            run.outcome = Outcome::NoResults;
            return run;
        }
    }
    if (texts.format == Format::Table || texts.format == Format::Csv) {
        std::vector<std::vector<std::string>> lines{Headers(d, language)};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (only && *only != i) continue;
            lines.push_back(Cells(d, rows[i], i + 1));
            if (texts.format == Format::Table) {
                const std::string mark = Mark(d, rows[i], bus, best == i, language);
                if (!mark.empty()) lines.back().push_back(mark);
            }
        }
        run.out = texts.format == Format::Table ? AlignedTable(lines, lines.front().size()) : Csv(lines);
        if (!best) run.err += Say(CtlMsg::NoRowFitsBus, language, {FormatTrimmed(request.roundTripNs, 3)}) + "\n";
    } else if (texts.format == Format::Json) {
        run.out = RowsAsJson(d, request, bus, rows, only, best);
    } else {
        run.out = OneRow(d, texts.format, request, rows[*only], bus, texts.interfaceName, language);
    }
    return run;
}

RunResult RunDecode(const Description& d, std::string_view values, const RunTexts& texts, const BusRequest& bus,
                    Language language) {
    RunResult run;
    const auto at = ReadDecodeAt(texts.clock, texts.rate);
    if (!at) {
        run.err = std::string(RequestErrorMessage(at.error(), language)) + "\n";
        run.outcome = Outcome::Usage;
        return run;
    }
    if (!ClockUsable(d, at->OscillatorHz)) {
        run.err = std::string(RequestErrorMessage(RequestError::OscillatorOutOfRange, language)) + "\n";
        run.outcome = Outcome::Usage;
        return run;
    }
    const auto read = ReadValues(d, values);
    std::optional<Decoded> decoded;
    if (read) decoded = Decode(d, *read, at->OscillatorHz, at->TargetRate, calc::RoundTripNs(bus));
    if (!decoded) {
        std::string names;
        for (const Register& r : d.registers) names += (names.empty() ? "" : " ") + std::string(r.name);
        const CtlMsg form = d.writing == Writing::Word16   ? CtlMsg::FormWord16
                            : d.writing == Writing::Word32 ? CtlMsg::FormWord32
                                                           : CtlMsg::FormBytes;
        run.err = Say(CtlMsg::BadValues, language, {values, d.title, Say(form, language, {names})}) + "\n";
        run.outcome = Outcome::Usage;
        return run;
    }
    if (d.kind == Kind::Mcp251xfd) run.err += std::string(Pattern(CtlMsg::NominalOnly, language)) + "\n";
    const Row& row = decoded->row;
    const Request request{.targetRate = at->TargetRate.value_or(row.actualRate),
                          .clockHz = at->OscillatorHz,
                          .sjw = row.timing.sjw,
                          .threeSamples = row.timing.threeSamples,
                          .lowFactor = texts.tolerance ? 1.0f - ToleranceFraction : 1.0f,
                          .highFactor = texts.tolerance ? 1.0f + ToleranceFraction : 1.0f,
                          .roundTripNs = calc::RoundTripNs(bus)};
    switch (texts.format) {
        case Format::Table: {
            std::vector<std::vector<std::string>> lines{Headers(d, language), Cells(d, row, 1)};
            run.out = AlignedTable(lines, lines.front().size()) + "\n";
            for (const std::string& line : DecodedLines(d, *decoded, bus, language)) run.out += line + "\n";
            break;
        }
        case Format::Csv:
            run.out = Csv({Headers(d, language), Cells(d, row, 1)});
            break;
        case Format::Json:
            run.out = nlohmann::ordered_json::array(
                          {DecodedJson(d, request, *decoded, bus, at->TargetRate.has_value(), language)})
                          .dump(2) +
                      "\n";
            break;
        default:
            run.out = OneRow(d, texts.format, request, row, bus, texts.interfaceName, language);
            break;
    }
    bool fails = !decoded->broken.empty();
    for (Broken rule : decoded->broken) run.err += BrokenText(d, *decoded, rule, language) + "\n";
    if (at->TargetRate) {
        const RateBand band = RateBand::Around(*at->TargetRate, request.lowFactor, request.highFactor);
        if (!band.Contains(row.actualRate)) {
            fails = true;
            run.err += Say(Msg::SetRateMissedTarget, language,
                           {Kbps(row.actualRate), FormatTrimmed(*at->TargetRate / 1000.0, 6),
                            FormatSignedPercent(row.rateError)}) +
                       "\n";
        }
    }
    if (fails) run.outcome = Outcome::NoResults;
    return run;
}

}  // namespace calc::controllers
