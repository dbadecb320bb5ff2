#pragma once
// The texts results leave the program as: rows for the clipboard, CSV files
// and the terminal, one row as C defines, register bytes or a Linux command,
// and all results as JSON. The window and quillon-calc both make them here
// from the cell texts of FormatResultRow, so every copy shows the digits of
// the table. Standard library only in the interface; all texts are UTF-8.

#include "bus.h"
#include "decode.h"
#include "language.h"
#include "linuxcan.h"
#include "linuxfiles.h"
#include "setcheck.h"
#include "timing.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// Terminal columns the UTF-8 text takes: 2 for each East Asian wide or
// full-width character (CJK ideographs, kana, hangul, full-width forms and
// CJK punctuation), 0 for combining marks, 1 for every other character and
// for each byte that is not valid UTF-8.
// Example: DisplayWidth("误差") == 4, DisplayWidth("No.") == 3.
std::size_t DisplayWidth(std::string_view text);

// Rows for the clipboard: the eight headers in the language (no sort mark),
// then one line per row with exactly the cell texts, fields separated by a
// tab, every line ending in "\n" (the last one too). A tab, CR or LF inside a
// field (the program's texts hold none) becomes a blank, so a pasted line
// always fills eight spreadsheet columns.
// Example: RowsAsTsv({{"1", "3", "B0", "6", "16:1:7:7", "56.25%", "125.00",
// "0.0000%"}}, Language::English) ==
// "No.\tCNF1 (Hex)\t...\tError\n1\t3\tB0\t6\t16:1:7:7\t56.25%\t125.00\t0.0000%\n".
std::string RowsAsTsv(std::span<const RowTexts> rows, Language language);

// Rows as an RFC 4180 CSV file: the header line in the language, then one
// record per row, every record ending in CRLF (the last one too). A field
// holding "," '"' CR or LF is enclosed in double quotes with its quotes
// doubled; others are written as they are. UTF-8 without a byte order mark.
// Example: a field  a "b",c  is written  "a ""b"",c"; the first English line
// is "No.,CNF1 (Hex),CNF2 (Hex),CNF3 (Hex),NBT:PS:PS1:PS2,Sample point,
// Actual rate kbps,Error\r\n" (one line).
std::string RowsAsCsv(std::span<const RowTexts> rows, Language language);

// Rows as an aligned text table for a terminal: the headers in the language,
// then the rows, each column right-aligned to its widest text by DisplayWidth,
// columns separated by two blanks, no blanks at a line end, every line ending
// in "\n".
// Example: RowsAsTable(defaultRows, Language::English) begins
// "No.  CNF1 (Hex)  CNF2 (Hex)  CNF3 (Hex)  NBT:PS:PS1:PS2  Sample point  ...".
std::string RowsAsTable(std::span<const RowTexts> rows, Language language);

// The same table with a mark after row i's last column (two blanks, then
// marks[i]) where marks[i] is not empty; every other line as above. Rows
// beyond marks have none.
// Example: RowsAsTable(rows, {"", "* recommended"}, Language::English) ends the
// second row's line with "0.0000%  * recommended".
std::string RowsAsTable(std::span<const RowTexts> rows, std::span<const std::string> marks, Language language);

// A terminal table's mark of a row, as the window marks it: "* " and
// "recommended" for the recommended row; for a row unfit for the bus "! " and
// what makes it so (its propagation segment short of the bus's round trip,
// its SJW longer than phase segment 1); empty for the others.
// Example: 1000 kbps at 16 MHz, 08:1:4:2, on the default bus (0 m, 150 ns):
// RowMark(..., false, Language::English) == "! propagation segment short of the bus".
std::string RowMark(const TimingRequest& request, const BusRequest& bus, const TimingResult& result, bool recommended,
                    Language language);

// The shortest decimal text of the request's rate in kbps (or oscillator in
// MHz) that the parameter boxes read back as exactly the same request value,
// at most 19 decimals; with none that reads back, the 19-decimal text.
// Example: for MakeTimingRequest("125k", "16.000", "1", ...) RateText gives
// "125" and OscillatorText "16"; for a rate of "83.333" it gives "83.333".
std::string RateText(const TimingRequest& request);
std::string OscillatorText(const TimingRequest& request);

// One row as C source: a comment line with the request and the row (rate,
// oscillator, SJW, samples, split, sample point, achieved rate, error, the
// last four as the row's texts), labelled in the language, then
// "#define MCP2515_CNF1 0x03" ... CNF3 with two upper-case hex digits, every
// line ending in "\n". row is FormatResultRow of the same result.
// Example: for the default request and its first row, English:
// "/* MCP2515: 125 kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:1:7:7,
// sample point 56.25%, 125.00 kbps, error 0.0000% */\n" (one line)
// "#define MCP2515_CNF1 0x03\n#define MCP2515_CNF2 0xB0\n#define MCP2515_CNF3 0x06\n".
std::string SettingAsC(const TimingRequest& request, const TimingResult& result, const RowTexts& row,
                       Language language);

// The three register values for a table of bytes, without a line end.
// Example: SettingAsBytes(firstDefaultResult) == "0x03, 0xB0, 0x06".
std::string SettingAsBytes(const TimingResult& result);

// The formats results leave the program in. Each has one name, the same for
// quillon-calc's --format and the page's "format"; each front end offers the
// ones it has a use for.
enum class Format {
    Table,       // "table": RowsAsTable
    Tsv,         // "tsv": RowsAsTsv
    Csv,         // "csv": RowsAsCsv
    Json,        // "json": ResultsAsJson, or DecodedAsJson for decoded bytes
    C,           // "c": one row, SettingAsC
    Bytes,       // "bytes": one row, SettingAsBytes and a line end
    IpLink,      // "iplink": one row, SettingAsIpLink
    Svg,         // "svg": one row's bit drawing, BitDrawingDocument (it needs the bus)
    Networkd,    // "networkd": one row, a systemd-networkd .network file (linuxfiles.h)
    Interfaces,  // "interfaces": one row, an ifupdown stanza (linuxfiles.h)
    Overlay,     // "overlay": one row, the Raspberry Pi config.txt lines (linuxfiles.h)
};

// A format's name, and the format of a name (nullopt for any other text).
// Example: FormatName(Format::IpLink) == "iplink", FormatNamed("csv") ==
// Format::Csv, FormatNamed("CSV") == nullopt.
std::string_view FormatName(Format format);
std::optional<Format> FormatNamed(std::string_view name);

// Whether a format writes one row: C, Bytes, IpLink, Svg and the Linux files.
// Example: IsOneRowFormat(Format::Bytes) == true, IsOneRowFormat(Format::Csv) == false.
constexpr bool IsOneRowFormat(Format format) {
    return format == Format::C || format == Format::Bytes || format == Format::IpLink || format == Format::Svg ||
           format == Format::Networkd || format == Format::Interfaces || format == Format::Overlay;
}

// The file a Linux format writes, for Networkd, Interfaces and Overlay.
// Example: LinuxFileOf(Format::Overlay) == LinuxFile::Overlay,
// LinuxFileOf(Format::IpLink) == nullopt.
std::optional<LinuxFile> LinuxFileOf(Format format);

// The "# MCP2515: ..." line the Linux formats begin with: the request (rate
// as rateText, kbps), the row and the kernel clock where there is one,
// ending in "\n".
// Example: for the default request's first row, in English, "# MCP2515: 125
// kbps, 16 MHz oscillator, SJW 1, 1 sample; 16:1:7:7, sample point 56.25%,
// 125.00 kbps, error 0.0000%; kernel clock 8000000 Hz\n" (one line).
std::string ShellSummaryLine(const TimingRequest& request, const TimingResult& result, std::string_view rateText,
                             Language language);

// One row in a one-row format but Svg (IpLink for interfaceName); nullopt for
// any other format (Svg's drawing needs the bus: BitDrawingDocument). row is
// FormatResultRow of the same result.
// Example: SettingAs(Format::Bytes, defaultRequest, firstDefaultResult, row,
// Language::English, "can0") == "0x03, 0xB0, 0x06\n".
std::optional<std::string> SettingAs(Format format, const TimingRequest& request, const TimingResult& result,
                                     const RowTexts& row, Language language, std::string_view interfaceName);

// The CAN interface an ip link command names unless told another.
inline constexpr std::string_view DefaultInterfaceName = "can0";

// One row as a shell snippet for a Linux CAN interface on this chip: a "#"
// comment line with the request, the row and the kernel clock it assumes, a
// "#" line saying the timing is set only while the interface is down (with
// the commands for that), then
// "ip link set dev can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1"
// with " triple-sampling on" for three samples. The "dev" keyword lets an
// interface be named like one of ip's keywords. Wherever the kernel would
// refuse the setting or set another timing (CheckForKernel: no exact tq, an
// oscillator the driver does not bind to, tseg1, tseg2 or an SJW beyond the
// driver's limits) a "#" line naming the rule stands in place of the command,
// so nothing that sets another timing or fails is ever given. Comments are in
// the language; every line ends in "\n"; the interface is named as given (a
// name a shell would split or expand is single-quoted).
// Example: SettingAsIpLink(defaultRequest, firstDefaultResult,
// Language::English) ends with "ip link set dev can0 type can tq 500 prop-seg 1
// phase-seg1 7 phase-seg2 7 sjw 1\n" (one line).
std::string SettingAsIpLink(const TimingRequest& request, const TimingResult& result, Language language,
                            std::string_view interfaceName = DefaultInterfaceName);

// All results (or only results[*onlyIndex]) as a JSON array of objects, one
// per row, numbers as numbers and the table's texts beside them: row (1 for
// results[0]), brp, tq_ns (exact, a number), linux_tq_ns (LinuxTimeQuantumNs,
// or null), nbt, prop_seg, phase_seg1, phase_seg2, segments_text, sjw,
// three_samples, sample_point (fraction) and sample_point_text, actual_rate_bps
// and actual_rate_text (kbps), rate_error (fraction) and rate_error_text,
// cnf1 ... cnf3 (integers) and cnf1_text ... cnf3_text (the table's hex),
// oscillator_tolerance (the fraction DescribeSetting allows, +/-, e.g.
// 0.003125) and tolerance_limited_by ("sjw" or "phase_segments"), the
// bus figures (DescribeBus) prop_ns, longest_bus_m (m, or null), covers_bus,
// sjw_within_phase_seg1 and fit_for_bus (BusFigures::FitsBus; a published
// name, kept), recommended (RecommendedIndex for the bus) and registers (the
// three values by name, {"CNF1": 3, "CNF2": 176, "CNF3": 6}, as other
// controllers' rows give theirs). Keys and texts
// are the same in every
// language, so scripts need not care which one the user reads. Indented by
// two, ending in "\n". An onlyIndex beyond the results gives "[]\n".
// Example: for the default results, element 0 has "cnf2": 176, "cnf2_text":
// "B0", "sample_point": 0.5625 and "sample_point_text": "56.25%".
std::string ResultsAsJson(const TimingRequest& request, const BusRequest& bus, const std::vector<TimingResult>& results,
                          std::optional<std::size_t> onlyIndex = std::nullopt);

// Decoded register bytes as JSON: an array of one object with the fields of
// a ResultsAsJson row (row 1, the decoded timing; no "recommended"), then
// target_given, fields (the raw register fields: sjw, brp, btlmode, sam,
// phseg1, prseg, sof, wakfil, phseg2, cnf3_unimplemented),
// phase_seg2_from_phase_seg1 (BTLMODE 0), broken_rules (objects with a rule
// id such as "sjw_above_phase_seg1" and its text in the language) and lines
// (DecodedLines). Indented by two, ending in "\n".
// Example: for 03 BC 01 at 16 MHz, element 0 has "segments_text": "16:5:8:2"
// and "broken_rules": [].
std::string DecodedAsJson(const DecodedSetting& setting, const BusRequest& bus, Language language);

// Decoded bytes in a one-row format but Svg (C, Bytes, IpLink) as SettingAs
// writes a row; the comment line's rate is the target given or, without one,
// the achieved rate as the table writes it ("444.44"), and ip link is given
// only where the kernel takes the bytes' timing (CheckForKernel). nullopt for
// any other format.
// Example: DecodedAs(Format::Bytes, Decode({0x03, 0xBC, 0x01}, 16e6, 125000, {}),
// Language::English, "can0") == "0x03, 0xBC, 0x01\n".
std::optional<std::string> DecodedAs(Format format, const DecodedSetting& setting, Language language,
                                     std::string_view interfaceName);

// Several sets as an aligned text table: a line per set with its name,
// oscillator (MHz), the rate it is judged against (kbps), its bytes, achieved
// rate, error, sample point and verdict (names and verdicts left-aligned,
// figures right-aligned). Every line ends in "\n". What is wrong with each set
// (SetProblemLines) is quillon-calc's to say once, on standard error.
// Example: a line "MCP_20MHz_50kBPS  20  50  0x18, 0xB6, 0x04  20.00 -60.0000%
// 75.00%  rate missed: -60.0000 % from 50 kbps" (aligned).
std::string SetsAsTable(const std::vector<CheckedSet>& sets, Language language);

// Several sets as an RFC 4180 CSV file, as RowsAsCsv writes one: the set, its
// oscillator, the rate it is judged against, the seven columns of its row
// after "No.", and its verdict. CRLF line ends.
// Example: the English header is "Set,Oscillator MHz,Claimed kbps,CNF1 (Hex),
// ...,Error,Verdict\r\n" (one line).
std::string SetsAsCsv(const std::vector<CheckedSet>& sets, Language language);

// Several sets as JSON: an array with one object per set, DecodedAsJson's
// fields and set (the name), line, claimed_oscillator_mhz and
// claimed_rate_kbps (what the name claims, or null), oscillator_mhz (where it
// is decoded), verdict ("ok", "rate_missed", "breaks_rules",
// "rate_missed_and_breaks_rules" or "register_addresses") and verdict_text;
// a set of addresses has only set, line, cnf1 ... cnf3, verdict and
// verdict_text. Indented by two, ending in "\n".
std::string SetsAsJson(const std::vector<CheckedSet>& sets, const BusRequest& bus, Language language);

// Several sets in a one-row format but Svg (C, Bytes, IpLink): one block per
// set as DecodedAs writes it, each after a title line with the set's name
// ("/* name */" for C, "# name" otherwise), blocks separated by a blank line;
// addresses get their title and a comment saying so. nullopt for any other
// format.
// Example: SetsAs(Format::Bytes, sets, Language::English, "can0") for one set
// named MCP_16MHz_125kBPS holding 03 BC 01 == "# MCP_16MHz_125kBPS\n0x03, 0xBC, 0x01\n".
std::optional<std::string> SetsAs(Format format, const std::vector<CheckedSet>& sets, Language language,
                                  std::string_view interfaceName);

}  // namespace calc
