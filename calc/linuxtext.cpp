#include "linuxtext.h"

#include "controller.h"
#include "explain.h"
#include "export.h"
#include "linuxcan.h"
#include "messages.h"
#include "text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace calc {
namespace {

namespace chip = mcp2515;
using Json = nlohmann::ordered_json;

constexpr long long kU32Max = std::numeric_limits<std::uint32_t>::max();
constexpr long long kNsPerSecond = 1000000000;

struct Line {
    std::string_view text;
    std::size_t number;  // 1-based
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t number = 1;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({line, number++});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && text::IsFileBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !text::IsFileBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), text::IsDigit);
}

std::optional<long long> Decimal(std::string_view s) {
    if (!AllDigits(s)) return std::nullopt;
    long long v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// "0.875" as 875: a point and up to three decimals, as ip prints "%.3f".
std::optional<long long> Permille(std::string_view s) {
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if (!AllDigits(whole) || whole.size() > 6 || (point != std::string_view::npos && !AllDigits(fraction)) ||
        fraction.size() > 3) {
        return std::nullopt;
    }
    long long v = *Decimal(whole) * 1000;
    long long scale = 100;
    for (char c : fraction) {
        v += (c - '0') * scale;
        scale /= 10;
    }
    return v;
}

bool Contains(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

// --- ip -details link show, as text ----------------------------------------

// "3: can0: <NOARP,UP,...> mtu 16 ...": the interface's name, or nullopt.
std::optional<std::string> InterfaceHeader(std::string_view line) {
    const std::vector<std::string_view> w = Words(line);
    if (w.size() < 2 || w[0].size() < 2 || w[0].back() != ':' || !AllDigits(w[0].substr(0, w[0].size() - 1))) {
        return std::nullopt;
    }
    if (w[1].size() < 2 || w[1].back() != ':') return std::nullopt;
    std::string_view name = w[1].substr(0, w[1].size() - 1);
    // A link's peer follows its name: "vcan1@vcan0".
    if (const std::size_t at = name.find('@'); at != std::string_view::npos && at > 0) name = name.substr(0, at);
    return std::string(name);
}

std::vector<LinuxTiming> ReadIpDetails(const std::vector<Line>& lines) {
    struct Block {
        std::string name;
        std::size_t first;  // index into lines
        std::size_t end;
    };
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = InterfaceHeader(lines[i].text)) {
            if (!blocks.empty()) blocks.back().end = i;
            blocks.push_back({*name, i, lines.size()});
        }
    }
    // Only the CAN lines pasted: one interface without a name.
    if (blocks.empty()) blocks.push_back({"", 0, lines.size()});

    std::vector<LinuxTiming> found;
    for (const Block& b : blocks) {
        LinuxTiming t{
            .Interface = b.name, .Source = LinuxSource::IpDetails, .Line = lines.empty() ? 1 : lines[b.first].number};
        bool can = false;
        for (std::size_t i = b.first; i < b.end; ++i) {
            const std::vector<std::string_view> w = Words(lines[i].text);
            // ip prints no comments: a "#" line is a script's or a note's,
            // whose figures ("tq 2 ns", "clock ... Hz") are not a link's.
            if (w.empty() || w[0].front() == '#') continue;
            if (std::find(w.begin(), w.end(), "link/can") != w.end()) can = true;
            if (w[0] == "can") {
                can = true;
                t.ThreeSamples = false;
                for (std::size_t k = 1; k < w.size(); ++k) {
                    if (w[k].front() == '<' && Contains(w[k], "TRIPLE-SAMPLING")) t.ThreeSamples = true;
                    if (w[k] == "state" && k + 1 < w.size()) t.State = std::string(w[k + 1]);
                }
            }
            // The limits line ("mcp251x: tseg1 3..16 ... sjw 1..4 brp 1..64")
            // and the data phase ("dbitrate", "dtq") name no figure read here.
            if (w[0].back() == ':' && i != b.first) continue;
            for (std::size_t k = 0; k + 1 < w.size(); ++k) {
                const std::string_view key = w[k];
                const std::string_view value = w[k + 1];
                // ip prints 32-bit figures: a longer number is none of them.
                const auto take = [&](std::optional<long long>& field) {
                    const std::optional<long long> v = Decimal(value);
                    if (!field && v && *v <= kU32Max) field = v;
                };
                if (key == "bitrate")
                    take(t.Bitrate);
                else if (key == "sample-point" && !t.SamplePointPermille)
                    t.SamplePointPermille = Permille(value);
                else if (key == "tq")
                    take(t.TqNs);
                else if (key == "prop-seg")
                    take(t.PropSeg);
                else if (key == "phase-seg1")
                    take(t.PhaseSeg1);
                else if (key == "phase-seg2")
                    take(t.PhaseSeg2);
                else if (key == "sjw")
                    take(t.Sjw);
                else if (key == "brp")
                    take(t.Brp);
                else if (key == "clock")
                    take(t.ClockHz);
            }
        }
        // Lines pasted without the interface's own: its timing is enough.
        if (b.name.empty() && (t.Bitrate || t.TqNs)) can = true;
        if (!can) continue;
        if (!t.Bitrate && !t.TqNs) t.Notes.push_back({LinuxNoteKind::NoTiming, {}});
        found.push_back(std::move(t));
    }
    return found;
}

// --- ip -details -json link show --------------------------------------------

// A 32-bit figure of ip's JSON, or nullopt.
std::optional<long long> JsonInt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
    const auto v = it->get<unsigned long long>();
    if (v > static_cast<unsigned long long>(kU32Max)) return std::nullopt;
    return static_cast<long long>(v);
}

std::expected<std::vector<LinuxTiming>, LinuxTextError> ReadIpJson(std::string_view text) {
    // Read without exceptions (the page's build has none); where reading
    // stopped comes from a second pass that only looks.
    Json document = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        struct Stop : nlohmann::detail::json_sax_acceptor<Json> {
            std::size_t at = 0;
            bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
                at = position;
                return false;
            }
        } stop;
        Json::sax_parse(text, &stop, nlohmann::detail::input_format_t::json, false);
        const std::size_t at = std::min<std::size_t>(stop.at, text.size());
        const auto line = static_cast<std::size_t>(std::count(
                              text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at > 0 ? at - 1 : 0), '\n')) +
                          1;
        return std::unexpected(LinuxTextError{LinuxTextProblem::NotJson, line});
    }
    if (document.is_object()) document = Json::array({document});
    std::vector<LinuxTiming> found;
    if (!document.is_array()) return found;
    std::size_t searchFrom = 0;
    for (const Json& link : document) {
        if (!link.is_object()) continue;
        std::string name;
        if (const auto it = link.find("ifname"); it != link.end() && it->is_string()) name = it->get<std::string>();
        // The line where the interface's object names itself.
        std::size_t line = 1;
        const std::size_t at = text.find("\"ifname\"", searchFrom);
        if (at != std::string_view::npos) {
            line = static_cast<std::size_t>(
                       std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) +
                   1;
            searchFrom = at + 1;
        }
        const auto info = link.find("linkinfo");
        if (info == link.end() || !info->is_object()) continue;
        const auto kind = info->find("info_kind");
        if (kind == info->end() || !kind->is_string() || kind->get<std::string>() != "can") continue;
        LinuxTiming t{.Interface = name, .Source = LinuxSource::IpDetailsJson, .Line = line};
        const auto data = info->find("info_data");
        if (data != info->end() && data->is_object()) {
            t.ThreeSamples = false;
            if (const auto cm = data->find("ctrlmode"); cm != data->end() && cm->is_array()) {
                for (const Json& flag : *cm) {
                    if (flag.is_string() && flag.get<std::string>() == "TRIPLE-SAMPLING") t.ThreeSamples = true;
                }
            }
            if (const auto st = data->find("state"); st != data->end() && st->is_string())
                t.State = st->get<std::string>();
            t.ClockHz = JsonInt(*data, "clock");
            if (const auto bt = data->find("bittiming"); bt != data->end() && bt->is_object()) {
                t.Bitrate = JsonInt(*bt, "bitrate");
                t.TqNs = JsonInt(*bt, "tq");
                t.PropSeg = JsonInt(*bt, "prop_seg");
                t.PhaseSeg1 = JsonInt(*bt, "phase_seg1");
                t.PhaseSeg2 = JsonInt(*bt, "phase_seg2");
                t.Sjw = JsonInt(*bt, "sjw");
                t.Brp = JsonInt(*bt, "brp");
                // A string "0.875" in newer ip, a number in older.
                if (const auto sp = bt->find("sample_point"); sp != bt->end()) {
                    if (sp->is_string())
                        t.SamplePointPermille = Permille(sp->get<std::string>());
                    else if (sp->is_number() && sp->get<double>() >= 0.0 && sp->get<double>() <= 1.0) {
                        t.SamplePointPermille = std::llround(sp->get<double>() * 1000.0);
                    }
                }
            }
        }
        if (!t.Bitrate && !t.TqNs) t.Notes.push_back({LinuxNoteKind::NoTiming, {}});
        found.push_back(std::move(t));
    }
    return found;
}

// --- ip link set ... type can ... --------------------------------------------

std::string Unquoted(std::string_view word) {
    if (word.size() >= 2 && (word.front() == '\'' || word.front() == '"') && word.back() == word.front()) {
        return std::string(word.substr(1, word.size() - 2));
    }
    return std::string(word);
}

// ip's own reading of a number: strtoul with base 0, the whole word, 32 bits.
std::optional<long long> IpU32(std::string_view s) {
    if (s.empty() || s.front() == '-' || s.front() == '+') return std::nullopt;
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '0') {
        base = 8;
        s.remove_prefix(1);
    }
    if (s.empty() || s.size() > 16) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        const int d = text::HexValue(c);
        if (d < 0 || d >= base) return std::nullopt;
        v = v * base + d;
    }
    if (v > kU32Max) return std::nullopt;
    return v;
}

// ip's sample-point: strtof, then (u32)(sp * 1000) in single precision. The
// decimal is read as the boxes read numbers (to the nearest double, then to
// single precision: the same float for the short decimals a sample point has).
std::optional<long long> IpSamplePoint(std::string_view s) {
    if (s.empty() || ReadNumberLength(s) != s.size() || !BeginsWithNumber(s)) return std::nullopt;
    const double read = ReadNumber(s);
    if (!(read >= 0.0 && read <= 4294967.295)) return std::nullopt;
    const auto sp = static_cast<float>(read);
    const float scaled = sp * 1000;
    if (!(scaled >= 0.0f) || scaled > 4294967295.0f) return std::nullopt;
    return static_cast<long long>(static_cast<std::uint32_t>(scaled));
}

enum class IpArg { U32, Float, OnOff, None };
struct IpKeyword {
    std::string_view word;
    IpArg arg;
};
// In the order ip tries them: an abbreviation takes the first it begins.
constexpr IpKeyword kIpKeywords[] = {
    {"bitrate", IpArg::U32},
    {"sample-point", IpArg::Float},
    {"tq", IpArg::U32},
    {"prop-seg", IpArg::U32},
    {"phase-seg1", IpArg::U32},
    {"phase-seg2", IpArg::U32},
    {"sjw", IpArg::U32},
    {"dbitrate", IpArg::U32},
    {"dsample-point", IpArg::Float},
    {"dtq", IpArg::U32},
    {"dprop-seg", IpArg::U32},
    {"dphase-seg1", IpArg::U32},
    {"dphase-seg2", IpArg::U32},
    {"dsjw", IpArg::U32},
    {"loopback", IpArg::OnOff},
    {"listen-only", IpArg::OnOff},
    {"triple-sampling", IpArg::OnOff},
    {"one-shot", IpArg::OnOff},
    {"berr-reporting", IpArg::OnOff},
    {"fd", IpArg::OnOff},
    {"fd-non-iso", IpArg::OnOff},
    {"presume-ack", IpArg::OnOff},
    {"cc-len8-dlc", IpArg::OnOff},
    {"restart", IpArg::None},
    {"restart-ms", IpArg::U32},
    {"termination", IpArg::U32},
};

// The words of an "ip link set DEV ... type can ARGS" command in a line, or
// nullopt: "ip" may have a path, a shell's separators end the command.
std::optional<LinuxTiming> ReadIpCommand(const Line& line) {
    std::vector<std::string_view> w = Words(line.text);
    std::size_t k = 0;
    for (; k + 2 < w.size(); ++k) {
        const std::string_view ip = w[k];
        const bool isIp = ip == "ip" || (ip.size() > 3 && ip.ends_with("/ip"));
        if (isIp && w[k + 1] == "link" && w[k + 2] == "set") break;
    }
    if (k + 2 >= w.size()) return std::nullopt;
    // A comment line is a comment, whatever it says.
    if (!w.empty() && w[0].front() == '#') return std::nullopt;
    std::size_t i = k + 3;
    std::size_t end = i;
    while (end < w.size() && w[end] != ";" && w[end] != "&&" && w[end] != "||" && w[end] != "|" &&
           w[end].front() != '#')
        ++end;
    if (i < end && w[i] == "dev") ++i;
    if (i >= end) return std::nullopt;
    LinuxTiming t{.Interface = Unquoted(w[i]), .Source = LinuxSource::IpLinkCommand, .Line = line.number};
    ++i;
    while (i < end && w[i] != "type") ++i;
    if (i + 1 >= end || w[i + 1] != "can") return std::nullopt;
    i += 2;
    for (; i < end; ++i) {
        const std::string_view arg = w[i];
        const IpKeyword* keyword = nullptr;
        for (const IpKeyword& kw : kIpKeywords) {
            if (!arg.empty() && arg.size() <= kw.word.size() && kw.word.starts_with(arg)) {
                keyword = &kw;
                break;
            }
        }
        if (!keyword) {
            t.Notes.push_back({LinuxNoteKind::IpUnknownOption, {std::string(arg)}});
            break;
        }
        if (keyword->arg == IpArg::None) continue;
        if (i + 1 >= end) {
            t.Notes.push_back({LinuxNoteKind::IpBadValue, {std::string(keyword->word), ""}});
            break;
        }
        const std::string_view value = w[++i];
        const std::string_view kw = keyword->word;
        if (keyword->arg == IpArg::OnOff) {
            if (value != "on" && value != "off") {
                t.Notes.push_back({LinuxNoteKind::IpBadValue, {std::string(kw), std::string(value)}});
                break;
            }
            if (kw == "triple-sampling") t.ThreeSamples = value == "on";
            continue;
        }
        const std::optional<long long> number = keyword->arg == IpArg::Float ? IpSamplePoint(value) : IpU32(value);
        if (!number) {
            t.Notes.push_back({LinuxNoteKind::IpBadValue, {std::string(kw), std::string(value)}});
            break;
        }
        if (kw == "bitrate")
            t.Bitrate = *number;
        else if (kw == "sample-point")
            t.SamplePointPermille = *number;
        else if (kw == "tq")
            t.TqNs = *number;
        else if (kw == "prop-seg")
            t.PropSeg = *number;
        else if (kw == "phase-seg1")
            t.PhaseSeg1 = *number;
        else if (kw == "phase-seg2")
            t.PhaseSeg2 = *number;
        else if (kw == "sjw")
            t.Sjw = *number;
    }
    return t;
}

// --- systemd-networkd's .network file ----------------------------------------

// A decimal with an optional fraction times the scale of its unit, as
// networkd reads a rate or a time: the whole part at most 2^32 - 1, the
// fraction's digits below the scale dropped.
std::optional<long long> ScaledDecimal(std::string_view s, long long scale) {
    s = text::TrimFileBlanks(s);
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if (!AllDigits(whole) || (point != std::string_view::npos && !AllDigits(fraction))) return std::nullopt;
    long long v = *Decimal(whole);
    if (v > kU32Max) return std::nullopt;
    v *= scale;
    long long place = scale;
    for (char c : fraction) {
        place /= 10;
        v += (c - '0') * place;
    }
    return v;
}

// parse_size with base 1000: "125000", "125K", "1M", "12.5K".
std::optional<long long> NetworkdSize(std::string_view s) {
    long long scale = 1;
    if (!s.empty()) {
        const char unit = s.back();
        if (unit == 'K')
            scale = 1000;
        else if (unit == 'M')
            scale = 1000000;
        else if (unit == 'G')
            scale = 1000000000;
        if (scale != 1) s.remove_suffix(1);
    }
    return ScaledDecimal(s, scale);
}

// parse_permille: "87.5%" or "875‰".
std::optional<long long> NetworkdPermille(std::string_view s) {
    constexpr std::string_view permilleSign = "\xE2\x80\xB0";
    if (s.ends_with("%")) {
        s.remove_suffix(1);
        const std::size_t point = s.find('.');
        const std::string_view whole = s.substr(0, point);
        const std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
        if (!AllDigits(whole) || (point != std::string_view::npos && (fraction.size() != 1 || !AllDigits(fraction)))) {
            return std::nullopt;
        }
        const long long v = *Decimal(whole) * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
        return v <= 1000 ? std::optional(v) : std::nullopt;
    }
    if (s.ends_with(permilleSign)) {
        s.remove_suffix(permilleSign.size());
        const std::optional<long long> v = Decimal(s);
        return v && *v <= 1000 ? v : std::nullopt;
    }
    return std::nullopt;
}

// parse_nsec: a number of ns, or with a unit.
std::optional<long long> NetworkdNsec(std::string_view s) {
    struct Unit {
        std::string_view name;
        long long ns;
    };
    constexpr Unit units[] = {{"nsec", 1},       {"ns", 1},       {"usec", 1000},        {"us", 1000},
                              {"msec", 1000000}, {"ms", 1000000}, {"sec", kNsPerSecond}, {"s", kNsPerSecond}};
    long long scale = 1;
    for (const Unit& u : units) {
        if (s.ends_with(u.name)) {
            scale = u.ns;
            s.remove_suffix(u.name.size());
            break;
        }
    }
    return ScaledDecimal(s, scale);
}

std::optional<bool> NetworkdBoolean(std::string_view s) {
    for (std::string_view yes : {"1", "yes", "y", "true", "t", "on"}) {
        if (text::EqualsNoCase(s, yes)) return true;
    }
    for (std::string_view no : {"0", "no", "n", "false", "f", "off"}) {
        if (text::EqualsNoCase(s, no)) return false;
    }
    return std::nullopt;
}

// "[CAN]", "[Match]": a section's name is a word.
bool IsNetworkdSection(std::string_view line) {
    line = text::TrimFileBlanks(line);
    if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
    const std::string_view name = line.substr(1, line.size() - 2);
    return std::all_of(name.begin(), name.end(), text::IsAlnum);
}

// The [CAN] keys networkd knows and this reader passes over.
constexpr std::string_view kOtherCanKeys[] = {
    "DataBitRate",
    "DataSamplePoint",
    "DataTimeQuantaNSec",
    "DataPropagationSegment",
    "DataPhaseBufferSegment1",
    "DataPhaseBufferSegment2",
    "DataSyncJumpWidth",
    "RestartSec",
    "Termination",
    "BusErrorReporting",
    "ListenOnly",
    "Loopback",
    "OneShot",
    "PresumeAck",
    "ClassicDataLengthCode",
    "FDMode",
    "FDNonISO",
};

// The [CAN] values of one interface as its file sets them.
struct NetworkdGiven {
    std::optional<long long> bitrate, samplePoint, tq, prop, ps1, ps2, sjw;
    std::optional<bool> three;
};

// What networkd hands the kernel: the bitrate (with its sample point and
// SJW) when it is set, else the segments with a tq.
void SetWhatNetworkdHands(LinuxTiming& t, const NetworkdGiven& given) {
    const bool segments = given.tq || given.prop || given.ps1 || given.ps2;
    if (given.bitrate && *given.bitrate > 0) {
        t.Bitrate = given.bitrate;
        t.SamplePointPermille = given.samplePoint;
        t.Sjw = given.sjw;
        if (segments) t.Notes.push_back({LinuxNoteKind::NetworkdBitRateWins, {}});
    } else if (given.tq && *given.tq > 0) {
        t.TqNs = given.tq;
        t.PropSeg = given.prop.value_or(0);
        t.PhaseSeg1 = given.ps1.value_or(0);
        t.PhaseSeg2 = given.ps2.value_or(0);
        t.Sjw = given.sjw;
    } else if (segments) {
        t.Notes.push_back({LinuxNoteKind::NetworkdSegmentsWithoutTq, {}});
    } else {
        t.Notes.push_back({LinuxNoteKind::NoTiming, {}});
    }
    t.ThreeSamples = given.three;
}

// One key of a [CAN] section: its value into `given`, or a note on `t` for
// a value networkd would not take or a key it does not know.
void ReadNetworkdCanKey(std::string_view key, std::string_view value, NetworkdGiven& given, LinuxTiming& t) {
    const auto ignored = [&] {
        t.Notes.push_back({LinuxNoteKind::NetworkdIgnoredValue, {std::string(key), std::string(value)}});
    };
    const auto u32 = [&](std::optional<long long>& field) {
        const std::optional<long long> v = Decimal(value);
        if (!v || *v > kU32Max)
            ignored();
        else
            field = v;
    };
    if (key == "BitRate") {
        const std::optional<long long> v = NetworkdSize(value);
        if (!v || *v < 1 || *v > kU32Max)
            ignored();
        else
            given.bitrate = v;
    } else if (key == "SamplePoint") {
        const std::optional<long long> v = NetworkdPermille(value);
        if (!v)
            ignored();
        else
            given.samplePoint = v;
    } else if (key == "TimeQuantaNSec") {
        const std::optional<long long> v = NetworkdNsec(value);
        if (!v || *v < 1 || *v > kU32Max)
            ignored();
        else
            given.tq = v;
    } else if (key == "PropagationSegment") {
        u32(given.prop);
    } else if (key == "PhaseBufferSegment1") {
        u32(given.ps1);
    } else if (key == "PhaseBufferSegment2") {
        u32(given.ps2);
    } else if (key == "SyncJumpWidth") {
        u32(given.sjw);
    } else if (key == "TripleSampling") {
        if (value.empty()) {
            given.three.reset();
        } else if (const auto b = NetworkdBoolean(value)) {
            given.three = b;
        } else {
            ignored();
        }
    } else if (std::find(std::begin(kOtherCanKeys), std::end(kOtherCanKeys), key) == std::end(kOtherCanKeys)) {
        t.Notes.push_back({LinuxNoteKind::NetworkdUnknownKey, {std::string(key)}});
    }
}

std::vector<LinuxTiming> ReadNetworkd(const std::vector<Line>& lines) {
    std::vector<LinuxTiming> found;
    std::string section;
    std::string name;
    std::optional<LinuxTiming> current;
    NetworkdGiven given;
    const auto finish = [&] {
        if (!current) return;
        current->Interface = name;
        SetWhatNetworkdHands(*current, given);
        found.push_back(std::move(*current));
        current.reset();
        given = {};
    };
    for (const Line& line : lines) {
        const std::string_view text = text::TrimFileBlanks(line.text);
        if (text.empty() || text.front() == '#' || text.front() == ';') continue;
        if (IsNetworkdSection(text)) {
            section = std::string(text.substr(1, text.size() - 2));
            // A new file's [Match] after a [CAN]: the next interface.
            if (section == "Match" && current) {
                finish();
                name.clear();
            }
            if (section == "CAN" && !current) {
                current = LinuxTiming{.Interface = "", .Source = LinuxSource::Networkd, .Line = line.number};
            }
            continue;
        }
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = text::TrimFileBlanks(text.substr(0, equals));
        const std::string_view value = text::TrimFileBlanks(text.substr(equals + 1));
        if (section == "Match" && key == "Name") {
            const std::vector<std::string_view> names = Words(value);
            name = names.empty() ? std::string() : std::string(names.front());
            continue;
        }
        if (section == "CAN" && current) ReadNetworkdCanKey(key, value, given, *current);
    }
    finish();
    return found;
}

bool HasCanSection(const std::vector<Line>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const Line& l) { return text::TrimFileBlanks(l.text) == "[CAN]"; });
}

bool BeginsAsJson(std::string_view text) {
    text = text::TrimFileBlanks(text);
    return !text.empty() && (text.front() == '[' || text.front() == '{') &&
           !IsNetworkdSection(SplitLines(text).front().text);
}

// --- judging -----------------------------------------------------------------

std::string_view SourceName(LinuxSource source, Language language) {
    switch (source) {
        case LinuxSource::IpDetails:
            return "ip -details link show";
        case LinuxSource::IpDetailsJson:
            return "ip -details -json link show";
        case LinuxSource::IpLinkCommand:
            return "ip link set";
        case LinuxSource::Networkd:
            return Pattern(Msg::LinuxSourceNetworkd, language);
    }
    return {};
}

std::string_view SourceKey(LinuxSource source) {
    switch (source) {
        case LinuxSource::IpDetails:
            return "ip_details";
        case LinuxSource::IpDetailsJson:
            return "ip_details_json";
        case LinuxSource::IpLinkCommand:
            return "ip_link";
        case LinuxSource::Networkd:
            return "networkd";
    }
    return {};
}

bool ReportsWhatRuns(LinuxSource source) {
    return source == LinuxSource::IpDetails || source == LinuxSource::IpDetailsJson;
}

bool HasSplit(const LinuxTiming& t) { return t.TqNs && *t.TqNs > 0 && t.PropSeg && t.PhaseSeg1 && t.PhaseSeg2; }

std::string ChipFieldReason(std::string_view name, long long value, const chip::Range& range, Language language) {
    return Say(Msg::LinuxChipField, language, {name, FormatInt(value), FormatInt(range.min), FormatInt(range.max)});
}

// The prescaler of a reported split: as reported (0 too: the chip has none
// such, and it is judged), else the kernel's reading of tq at its clock.
long long PrescalerOf(const LinuxTiming& t, bool runs, std::optional<long long> clock) {
    if (t.Brp) return *t.Brp;
    if (!clock) return 0;
    // Both 32-bit figures: the product needs 64 bits unsigned, as the kernel's.
    const auto product = static_cast<unsigned long long>(*t.TqNs) * static_cast<unsigned long long>(*clock);
    const unsigned long long half = runs ? kNsPerSecond / 2 : kNsPerSecond / 2 - 1;
    return static_cast<long long>(std::min<unsigned long long>((product + half) / kNsPerSecond, kU32Max));
}

// Whether the kernel takes the split it is told (what it reports running it
// took); where not, the interface is marked refused with the reason.
bool KernelTakesSplit(CheckedInterface& c, long long brp, int sjw, bool runs, Language language) {
    const LinuxTiming& t = c.Timing;
    const struct {
        std::string_view name;
        long long value;
        chip::Range range;
    } fields[] = {{"brp", brp, chip::Brp},
                  {"prop-seg", *t.PropSeg, chip::PropSeg},
                  {"phase-seg1", *t.PhaseSeg1, chip::PhaseSeg1},
                  {"phase-seg2", *t.PhaseSeg2, {1, 8}},
                  {"sjw", sjw, chip::Sjw}};
    if (!runs) {
        const KernelTiming timing{.OscillatorHz = c.OscillatorHz,
                                  .Brp = static_cast<int>(std::clamp<long long>(brp, 0, 1000)),
                                  .PropSeg = static_cast<int>(std::min<long long>(*t.PropSeg, 1000)),
                                  .PhaseSeg1 = static_cast<int>(std::min<long long>(*t.PhaseSeg1, 1000)),
                                  .PhaseSeg2 = static_cast<int>(std::min<long long>(*t.PhaseSeg2, 1000)),
                                  .Sjw = sjw};
        KernelVerdict verdict = CheckForKernel(timing);
        // The kernel reads tq as given: only the rules on the prescaler it
        // makes of it, the oscillator and the segments apply.
        if (verdict.Refusal == KernelRefusal::OtherBrp) verdict.Refusal = KernelRefusal::None;
        if (verdict.Refusal != KernelRefusal::None) {
            c.KernelRefuses = true;
            c.KernelReason = KernelRefusalReason(verdict, timing, c.OscillatorText, language);
            return false;
        }
    }
    for (const auto& f : fields) {
        if (!f.range.Contains(static_cast<int>(std::clamp<long long>(f.value, -1, 1000)))) {
            c.KernelRefuses = true;
            c.KernelReason = ChipFieldReason(f.name, f.value, f.range, language);
            return false;
        }
    }
    return true;
}

// What the kernel reports beside the split must be the split's: a note for
// each figure that is not.
void NoteReportMismatches(CheckedInterface& c, long long brp, long long clock) {
    const LinuxTiming& t = c.Timing;
    std::vector<LinuxNote> notes;
    const long long nbt = 1 + *t.PropSeg + *t.PhaseSeg1 + *t.PhaseSeg2;
    if (t.Bitrate) {
        const long long bitrate = clock / (brp * nbt);
        if (std::llabs(bitrate - *t.Bitrate) > 1) {
            notes.push_back({LinuxNoteKind::ReportMismatch, {"bitrate", FormatInt(*t.Bitrate), FormatInt(bitrate)}});
        }
    }
    if (t.SamplePointPermille) {
        const long long sp = 1000 * (1 + *t.PropSeg + *t.PhaseSeg1) / nbt;
        if (std::llabs(sp - *t.SamplePointPermille) > 1) {
            notes.push_back(
                {LinuxNoteKind::ReportMismatch,
                 {"sample-point", FormatTrimmed(*t.SamplePointPermille / 1000.0, 3), FormatTrimmed(sp / 1000.0, 3)}});
        }
    }
    if (t.Brp && t.TqNs) {
        const long long tq = (*t.Brp * kNsPerSecond + clock / 2) / clock;
        if (std::llabs(tq - *t.TqNs) > 1) {
            notes.push_back({LinuxNoteKind::ReportMismatch, {"tq", FormatInt(*t.TqNs), FormatInt(tq)}});
        }
    }
    for (LinuxNote& note : notes) c.Timing.Notes.push_back(std::move(note));
}

// The interface's place in the table: the rate asked for, else the
// interface's own; its row there and the row recommended for the bus.
void PlaceInTable(CheckedInterface& c, const LinuxCheckOptions& options, const BusRequest& bus, int sjw, bool three) {
    const LinuxTiming& t = c.Timing;
    const std::string sjwText = FormatInt(sjw);
    if (c.Decoded && !options.RateText) {
        const auto entry = TableEntryFor(*c.Decoded, c.OscillatorText, options.Tolerance);
        if (entry) {
            c.TableRateText = entry->RateText;
            c.ToleranceAdded = entry->ToleranceAdded;
            c.Row = entry->Row;
            c.TableRequest =
                MakeTimingRequest(entry->RateText, c.OscillatorText, sjwText, three, entry->Tolerance).value();
        } else {
            TimingRequest exact = c.Decoded->Request;
            c.TableRateText = RateText(exact);
            if (auto r = MakeTimingRequest(c.TableRateText, c.OscillatorText, sjwText, three, options.Tolerance))
                c.TableRequest = *r;
        }
    } else if (options.RateText || (t.Bitrate && *t.Bitrate > 0)) {
        c.TableRateText =
            options.RateText ? *options.RateText : FormatTrimmed(static_cast<double>(*t.Bitrate) / RateScale, 6);
        if (auto r = MakeTimingRequest(c.TableRateText, c.OscillatorText, sjwText, three, options.Tolerance)) {
            c.TableRequest = *r;
        }
    }
    if (!c.TableRequest || sjw > chip::Sjw.max) return;
    const std::vector<TimingResult> results = FindTimings(*c.TableRequest);
    if (c.Decoded && !c.Row) {
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (SameTiming(results[i], c.Decoded->Result)) {
                c.Row = i;
                break;
            }
        }
    }
    c.Recommended = RecommendedIndex(*c.TableRequest, bus, results);
    if (c.Recommended) c.RecommendedResult = results[*c.Recommended];
}

void Judge(CheckedInterface& c, const LinuxCheckOptions& options, const BusRequest& bus, Language language) {
    const LinuxTiming& t = c.Timing;
    const bool runs = ReportsWhatRuns(t.Source);
    for (const LinuxNote& note : t.Notes) {
        if (note.Kind == LinuxNoteKind::IpUnknownOption || note.Kind == LinuxNoteKind::IpBadValue) {
            c.KernelRefuses = true;
            return;
        }
    }
    const bool hasSplit = HasSplit(t);
    if (!runs && t.Bitrate && *t.Bitrate > 0 && t.TqNs && *t.TqNs > 0) {
        c.Timing.Notes.push_back({LinuxNoteKind::KernelBitrateAndTq, {}});
        c.KernelRefuses = true;
        return;
    }
    if (!runs && !t.Bitrate && !t.TqNs && (t.PropSeg || t.PhaseSeg1 || t.PhaseSeg2)) {
        c.Timing.Notes.push_back({LinuxNoteKind::KernelSegmentsWithoutTq, {}});
        return;
    }
    const int sjw = t.Sjw && *t.Sjw > 0 ? static_cast<int>(std::min<long long>(*t.Sjw, 1000)) : 1;
    if (!(t.Sjw && *t.Sjw > 0) && (hasSplit || t.Bitrate)) c.Timing.Notes.push_back({LinuxNoteKind::SjwDefault, {}});
    const bool three = t.ThreeSamples.value_or(false);

    if (hasSplit) {
        const std::optional<long long> clock = t.ClockHz && *t.ClockHz > 0 ? t.ClockHz : LinuxClockHz(c.OscillatorHz);
        const long long brp = PrescalerOf(t, runs, clock);
        if (!KernelTakesSplit(c, brp, sjw, runs, language)) return;
        const chip::Registers bytes = chip::EncodeSetting(
            static_cast<int>(brp),
            {static_cast<int>(*t.PropSeg), static_cast<int>(*t.PhaseSeg1), static_cast<int>(*t.PhaseSeg2)}, sjw, three);
        const std::optional<double> target =
            t.Bitrate && *t.Bitrate > 0 ? std::optional<double>(static_cast<double>(*t.Bitrate)) : std::nullopt;
        c.Decoded = Decode(bytes, c.OscillatorHz, target, bus);
        if (runs && clock) NoteReportMismatches(c, brp, *clock);
    }
    PlaceInTable(c, options, bus, sjw, three);
}

std::string NoteText(const LinuxNote& note, Language language) {
    const auto arg = [&](std::size_t i) {
        return i < note.Args.size() ? std::string_view(note.Args[i]) : std::string_view();
    };
    switch (note.Kind) {
        case LinuxNoteKind::NetworkdIgnoredValue:
            return Say(Msg::LinuxNoteNetworkdIgnored, language, {arg(0), arg(1)});
        case LinuxNoteKind::NetworkdUnknownKey:
            return Say(Msg::LinuxNoteNetworkdUnknownKey, language, {arg(0)});
        case LinuxNoteKind::NetworkdBitRateWins:
            return Say(Msg::LinuxNoteNetworkdBitRateWins, language);
        case LinuxNoteKind::NetworkdSegmentsWithoutTq:
            return Say(Msg::LinuxNoteNetworkdNoTq, language);
        case LinuxNoteKind::IpUnknownOption:
            return Say(Msg::LinuxNoteIpUnknown, language, {arg(0)});
        case LinuxNoteKind::IpBadValue:
            return Say(Msg::LinuxNoteIpBadValue, language, {arg(0), arg(1)});
        case LinuxNoteKind::KernelBitrateAndTq:
            return Say(Msg::LinuxNoteBitrateAndTq, language);
        case LinuxNoteKind::KernelSegmentsWithoutTq:
            return Say(Msg::LinuxNoteSegmentsWithoutTq, language);
        case LinuxNoteKind::SjwDefault:
            return Say(Msg::LinuxNoteSjwDefault, language);
        case LinuxNoteKind::NoTiming:
            return Say(Msg::LinuxNoteNoTiming, language);
        case LinuxNoteKind::ReportMismatch:
            return Say(Msg::LinuxNoteMismatch, language, {arg(0), arg(1), arg(2)});
    }
    return {};
}

bool NoteFails(LinuxNoteKind kind) {
    return kind == LinuxNoteKind::IpUnknownOption || kind == LinuxNoteKind::IpBadValue ||
           kind == LinuxNoteKind::KernelBitrateAndTq || kind == LinuxNoteKind::ReportMismatch ||
           kind == LinuxNoteKind::NoTiming || kind == LinuxNoteKind::NetworkdSegmentsWithoutTq ||
           kind == LinuxNoteKind::KernelSegmentsWithoutTq;
}

// The figures as read, in ip's words.
std::string Figures(const LinuxTiming& t) {
    std::vector<std::string> parts;
    const auto add = [&](std::string_view name, const std::optional<long long>& v, std::string_view unit = "") {
        if (v) parts.push_back(std::string(name) + " " + FormatInt(*v) + std::string(unit));
    };
    add("bitrate", t.Bitrate);
    if (t.SamplePointPermille) parts.push_back("sample-point " + FormatFixed(*t.SamplePointPermille / 1000.0, 3));
    add("tq", t.TqNs, " ns");
    add("prop-seg", t.PropSeg);
    add("phase-seg1", t.PhaseSeg1);
    add("phase-seg2", t.PhaseSeg2);
    add("sjw", t.Sjw);
    add("brp", t.Brp);
    add("clock", t.ClockHz, " Hz");
    // A report names the mode only when it is on, as ip prints it.
    if (t.ThreeSamples && (*t.ThreeSamples || !ReportsWhatRuns(t.Source))) {
        parts.push_back(std::string("triple-sampling ") + (*t.ThreeSamples ? "on" : "off"));
    }
    if (!t.State.empty()) parts.push_back("state " + t.State);
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// The fields in which a timing differs from another, in ip's words.
std::vector<std::string> Differences(const TimingResult& a, const TimingResult& b) {
    std::vector<std::string> out;
    if (a.Brp != b.Brp) out.push_back("brp");
    if (a.PropSeg != b.PropSeg) out.push_back("prop-seg");
    if (a.PhaseSeg1 != b.PhaseSeg1) out.push_back("phase-seg1");
    if (a.PhaseSeg2 != b.PhaseSeg2) out.push_back("phase-seg2");
    return out;
}

}  // namespace

bool LooksLikeLinuxText(std::string_view text) {
    if (Contains(text, "#define")) return false;
    const std::vector<Line> lines = SplitLines(text);
    if (HasCanSection(lines)) return true;
    if (BeginsAsJson(text)) return Contains(text, "\"linkinfo\"") || Contains(text, "\"bittiming\"");
    for (const Line& line : lines) {
        if (ReadIpCommand(line)) return true;
        const std::vector<std::string_view> w = Words(line.text);
        for (std::size_t k = 0; k + 2 < w.size(); ++k) {
            if ((w[k] == "bitrate" && AllDigits(w[k + 1]) && w[k + 2] == "sample-point") ||
                (w[k] == "tq" && AllDigits(w[k + 1]) && w[k + 2] == "prop-seg")) {
                return true;
            }
        }
        if (std::find(w.begin(), w.end(), "link/can") != w.end()) return true;
    }
    return false;
}

std::expected<std::vector<LinuxTiming>, LinuxTextError> ReadLinuxText(std::string_view text) {
    const std::vector<Line> lines = SplitLines(text);
    std::vector<LinuxTiming> found;
    if (HasCanSection(lines)) {
        found = ReadNetworkd(lines);
    } else if (BeginsAsJson(text)) {
        auto json = ReadIpJson(text);
        if (!json) return std::unexpected(json.error());
        found = std::move(*json);
    } else {
        for (const Line& line : lines) {
            if (auto command = ReadIpCommand(line)) found.push_back(std::move(*command));
        }
        if (found.empty()) found = ReadIpDetails(lines);
    }
    if (found.empty()) return std::unexpected(LinuxTextError{LinuxTextProblem::NoCanInterface});
    return found;
}

bool CheckedInterface::Fails() const {
    if (KernelRefuses) return true;
    if (Decoded && !Decoded->Broken.empty()) return true;
    return std::any_of(Timing.Notes.begin(), Timing.Notes.end(), [](const LinuxNote& n) { return NoteFails(n.Kind); });
}

std::expected<std::vector<CheckedInterface>, LinuxTextError> CheckLinuxText(std::string_view text,
                                                                            const LinuxCheckOptions& options,
                                                                            const BusRequest& bus, Language language) {
    auto timings = ReadLinuxText(text);
    if (!timings) return std::unexpected(timings.error());
    std::vector<CheckedInterface> checked;
    for (LinuxTiming& t : *timings) {
        // The oscillator as the program writes it, whatever text gave it.
        TimingRequest at{};
        at.OscillatorHz = options.OscillatorHz;
        CheckedInterface c{.Timing = std::move(t),
                           .OscillatorHz = options.OscillatorHz,
                           .OscillatorText = OscillatorText(at),
                           .OscillatorFromClock = false,
                           .Decoded = std::nullopt,
                           .KernelRefuses = false,
                           .KernelReason = {}};
        // The kernel's clock is half the oscillator: the clock reported wins.
        if (c.Timing.ClockHz && *c.Timing.ClockHz > 0 && *c.Timing.ClockHz <= kU32Max) {
            const std::string mhz = FormatTrimmed(static_cast<double>(*c.Timing.ClockHz) * 2 / OscillatorScale, 6);
            if (const auto hz = ReadOscillatorHz(mhz)) {
                c.OscillatorHz = *hz;
                c.OscillatorText = mhz;
                c.OscillatorFromClock = true;
            }
        }
        Judge(c, options, bus, language);
        checked.push_back(std::move(c));
    }
    return checked;
}

std::string LinuxTextErrorMessage(const LinuxTextError& error, Language language) {
    switch (error.Problem) {
        case LinuxTextProblem::NotJson:
            return Say(Msg::LinuxTextNotJson, language, {FormatInt(static_cast<long long>(error.Line))});
        case LinuxTextProblem::NoCanInterface:
            return Say(Msg::LinuxTextNoCan, language);
    }
    return {};
}

std::vector<std::string> InterfaceLines(const CheckedInterface& c, const BusRequest& bus, Language language) {
    const LinuxTiming& t = c.Timing;
    std::vector<std::string> lines;
    const std::string name = t.Interface.empty() ? std::string(Pattern(Msg::LinuxUnnamed, language)) : t.Interface;
    lines.push_back(Say(Msg::LinuxReported, language, {name, SourceName(t.Source, language), Figures(t)}));
    for (const LinuxNote& note : t.Notes) lines.push_back(NoteText(note, language));
    if (c.KernelRefuses && !c.KernelReason.empty())
        lines.push_back(Say(Msg::LinuxKernelRefuses, language, {c.KernelReason}));
    if (c.Decoded) {
        const chip::Registers& b = c.Decoded->Bytes;
        lines.push_back(c.OscillatorFromClock ? Say(Msg::LinuxRegistersAtClock, language,
                                                    {c.OscillatorText, FormatInt(*t.ClockHz), FormatHexByte(b.cnf1),
                                                     FormatHexByte(b.cnf2), FormatHexByte(b.cnf3)})
                                              : Say(Msg::LinuxRegistersAtOscillator, language,
                                                    {c.OscillatorText, FormatHexByte(b.cnf1), FormatHexByte(b.cnf2),
                                                     FormatHexByte(b.cnf3)}));
        for (const std::string& line : DecodedLines(*c.Decoded, bus, language)) lines.push_back(line);
    } else if (t.Bitrate && *t.Bitrate > 0 && !c.KernelRefuses) {
        lines.push_back(Say(Msg::LinuxKernelChooses, language, {t.Interface.empty() ? "can0" : t.Interface}));
    }
    if (!c.TableRequest) return lines;
    const std::string table = Say(
        Msg::LinuxTable, language,
        {c.TableRateText, FormatInt(c.TableRequest->Sjw), c.TableRequest->ThreeSamples ? "3" : "1", c.OscillatorText,
         c.TableRequest->Tolerance > 0 ? std::string(Pattern(Msg::LinuxTableTolerance, language)) : std::string()});
    if (c.Decoded) {
        lines.push_back(c.Row ? Say(Msg::LinuxRowIs, language, {FormatInt(static_cast<long long>(*c.Row + 1)), table})
                              : Say(Msg::LinuxRowNotListed, language, {table}));
    }
    if (!c.RecommendedResult) {
        lines.push_back(Say(Msg::LinuxNoneRecommended, language, {table}));
        return lines;
    }
    const TimingResult& r = *c.RecommendedResult;
    const std::string recommended = FormatInt(static_cast<long long>(*c.Recommended + 1));
    const RowTexts cells = FormatResultRow(static_cast<int>(*c.Recommended + 1), r);
    if (c.Decoded && c.Row && *c.Row == *c.Recommended) {
        lines.push_back(Say(Msg::LinuxIsRecommended, language));
        return lines;
    }
    std::string differs;
    if (c.Decoded) {
        const TimingResult& d = c.Decoded->Result;
        std::vector<std::string> parts;
        const auto add = [&](std::string_view field, int have, int want) {
            if (have != want)
                parts.push_back(Say(Msg::LinuxDiffers, language, {field, FormatInt(have), FormatInt(want)}));
        };
        add("brp", d.Brp, r.Brp);
        add("prop-seg", d.PropSeg, r.PropSeg);
        add("phase-seg1", d.PhaseSeg1, r.PhaseSeg1);
        add("phase-seg2", d.PhaseSeg2, r.PhaseSeg2);
        if (parts.empty()) parts.push_back(Say(Msg::LinuxDiffersBytesOnly, language));
        differs = Join(parts, Msg::ClauseBreak, language);
        const RowTexts mine = FormatResultRow(1, d);
        if (CellText(mine, Column::SamplePoint) != CellText(cells, Column::SamplePoint)) {
            differs += Pattern(Msg::ClauseBreak, language);
            differs += Say(Msg::LinuxDiffersText, language,
                           {Pattern(Msg::HeaderSamplePoint, language), CellText(mine, Column::SamplePoint),
                            CellText(cells, Column::SamplePoint)});
        }
    }
    lines.push_back(Say(c.Decoded ? Msg::LinuxRecommendedDiffers : Msg::LinuxRecommendedIs, language,
                        {recommended, CellText(cells, Column::Segments), CellText(cells, Column::SamplePoint),
                         SettingAsBytes(r), differs}));
    return lines;
}

std::string InterfacesAsTable(const std::vector<CheckedInterface>& interfaces, const BusRequest& bus,
                              Language language) {
    std::string out;
    for (const CheckedInterface& c : interfaces) {
        if (!out.empty()) out += "\n";
        const std::vector<std::string> lines = InterfaceLines(c, bus, language);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += lines[i] + "\n";
        }
    }
    return out;
}

std::string InterfacesAsJson(const std::vector<CheckedInterface>& interfaces, const BusRequest& bus,
                             Language language) {
    Json all = Json::array();
    for (const CheckedInterface& c : interfaces) {
        const LinuxTiming& t = c.Timing;
        const auto number = [](const std::optional<long long>& v) { return v ? Json(*v) : Json(nullptr); };
        Json o;
        o["interface"] = t.Interface;
        o["source"] = SourceKey(t.Source);
        o["line"] = t.Line;
        o["bitrate"] = number(t.Bitrate);
        o["sample_point"] =
            t.SamplePointPermille ? Json(static_cast<double>(*t.SamplePointPermille) / 1000.0) : Json(nullptr);
        o["tq_ns"] = number(t.TqNs);
        o["prop_seg"] = number(t.PropSeg);
        o["phase_seg1"] = number(t.PhaseSeg1);
        o["phase_seg2"] = number(t.PhaseSeg2);
        o["sjw"] = number(t.Sjw);
        o["brp"] = number(t.Brp);
        o["clock_hz"] = number(t.ClockHz);
        o["three_samples"] = t.ThreeSamples ? Json(*t.ThreeSamples) : Json(nullptr);
        o["state"] = t.State;
        o["oscillator_mhz"] = c.OscillatorHz / OscillatorScale;
        o["oscillator_from_clock"] = c.OscillatorFromClock;
        o["cnf1"] = c.Decoded ? Json(c.Decoded->Bytes.cnf1) : Json(nullptr);
        o["cnf2"] = c.Decoded ? Json(c.Decoded->Bytes.cnf2) : Json(nullptr);
        o["cnf3"] = c.Decoded ? Json(c.Decoded->Bytes.cnf3) : Json(nullptr);
        o["kernel_refuses"] = c.KernelRefuses;
        o["table_rate_kbps"] = c.TableRequest ? Json(c.TableRateText) : Json(nullptr);
        o["row"] = c.Row ? Json(*c.Row + 1) : Json(nullptr);
        o["recommended_row"] = c.Recommended ? Json(*c.Recommended + 1) : Json(nullptr);
        o["is_recommended"] = c.Row && c.Recommended && *c.Row == *c.Recommended;
        o["fit_for_bus"] = c.Decoded ? Json(c.Decoded->Bus.FitsBus()) : Json(nullptr);
        Json differences = Json::array();
        if (c.Decoded && c.RecommendedResult) {
            for (const std::string& d : Differences(c.Decoded->Result, *c.RecommendedResult)) differences.push_back(d);
        }
        o["differences"] = differences;
        o["fails"] = c.Fails();
        o["lines"] = InterfaceLines(c, bus, language);
        all.push_back(std::move(o));
    }
    // Names come from the text: bytes that are not UTF-8 are replaced, not thrown over.
    return all.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace calc
