#pragma once
// The texts results leave the program as: rows for the clipboard, CSV files
// and the terminal, one row as C defines, register bytes or a Linux command,
// and all results as JSON. The window and quillon-calc both make them here, so
// every copy shows the digits of the table. Standard library only in the
// interface; all texts are UTF-8.

#include "language.h"
#include "timing.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calc {

// The eight cell texts of one table row, as FormatResultRow gives them.
using RowTexts = std::array<std::string, 8>;

// Terminal columns the UTF-8 text takes: 2 for each East Asian wide or
// full-width character (CJK ideographs, kana, hangul, full-width forms and
// CJK punctuation), 0 for combining marks, 1 for every other character and
// for each byte that is not valid UTF-8.
// Example: DisplayWidth("误差") == 4, DisplayWidth("No.") == 3.
std::size_t DisplayWidth(std::string_view text);

// Rows for the clipboard: the eight headers in the language (no sort mark),
// then one line per row with exactly the cell texts, fields separated by a
// tab, every line ending in "\n". A tab, CR or LF inside a field (the program's
// texts hold none) becomes a blank, so a pasted line always fills eight
// spreadsheet columns.
// Example: RowsAsTsv({{"1", "3", "B0", "6", "16:1:7:7", "56.25%", "125.00",
// "0.0000%"}}, Language::English) ==
// "No.\tCNF1 (Hex)\t...\tError\n1\t3\tB0\t6\t16:1:7:7\t56.25%\t125.00\t0.0000%\n".
std::string RowsAsTsv(std::span<const RowTexts> rows, Language language);

// Rows as an RFC 4180 CSV file: the header line, then one record per row,
// every record ending in CRLF. A field holding "," '"' CR or LF is enclosed in
// double quotes, its quotes doubled; others are written as they are. UTF-8
// without a byte order mark.
// Example: a header  a "b",c  is written  "a ""b"",c".
std::string RowsAsCsv(std::span<const RowTexts> rows, Language language);

// Rows as an aligned text table for a terminal: the headers, then the rows,
// each column right-aligned to its widest text by DisplayWidth and separated
// by two blanks, every line ending in "\n".
// Example: RowsAsTable(defaultRows, Language::English) begins
// "No.  CNF1 (Hex)  CNF2 (Hex)  ...".
std::string RowsAsTable(std::span<const RowTexts> rows, Language language);

// One row as C source: a comment with the request and the row (rate,
// oscillator, SJW, samples, split, sample point, achieved rate, error, the
// numbers as the table shows them), then #define MCP2515_CNF1 ... CNF3 with
// two upper-case hex digits, each line ending in "\n". The text is plain ASCII
// English in both languages, so it compiles under any source character set.
// Example: for the first default row the last line is
// "#define MCP2515_CNF3 0x06\n".
std::string SettingAsC(const TimingRequest& request, const TimingResult& result,
                       Language language);

// The three register values for a table of bytes, without a line end.
// Example: SettingAsBytes(firstDefaultRow) == "0x03, 0xB0, 0x06".
std::string SettingAsBytes(const TimingResult& result);

// The time quantum 2 x brp / oscillatorHz in whole nanoseconds (nearest, an
// exact half up), for Linux's "tq" of this chip, whose kernel clock is
// oscillatorHz / 2. Given only when the kernel, rounding tq x clock / 10^9 to
// the nearest integer (brp = (tq x clock + 499999999) / 10^9), gets brp back;
// nullopt when it would not, when oscillatorHz / 2 is not a whole number of Hz
// or exceeds the kernel's 32-bit clock, and when tq exceeds its 32-bit field.
// brp 1 ... 64, oscillatorHz in Hz.
// Example: LinuxTimeQuantumNs(16000000, 4) == 500,
// LinuxTimeQuantumNs(16000000.1, 4) == nullopt.
std::optional<long long> LinuxTimeQuantumNs(double oscillatorHz, int brp);

// One row as a Linux command for the device: a "#" comment line with the
// request and the row, a "#" line saying the command holds only while the
// kernel's clock for the device is oscillator / 2, then
// "ip link set can0 type can tq 500 prop-seg 1 phase-seg1 7 phase-seg2 7 sjw 1"
// and " triple-sampling on" with three samples. Where LinuxTimeQuantumNs has no
// value, a "#" line saying why stands in place of both. Comments are in the
// language; a device name with characters a shell would treat specially is
// single-quoted. Every line ends in "\n".
// Example: SettingAsIpLink(defaultRequest, firstDefaultRow, Language::English)
// ends with "ip link set can0 type can tq 500 prop-seg 1 phase-seg1 7
// phase-seg2 7 sjw 1\n".
std::string SettingAsIpLink(const TimingRequest& request, const TimingResult& result,
                            Language language, std::string_view device = "can0");

// All results (or only results[*onlyIndex]) as a JSON array of objects, one
// per row, numbers as numbers and the table's texts beside them: row (1 for
// results[0]), brp, tq_ns (exact, a number), linux_tq_ns (LinuxTimeQuantumNs,
// or null), nbt, prop_seg, phase_seg1, phase_seg2, segments_text, sjw,
// three_samples, sample_point (fraction) and sample_point_text, actual_rate_bps
// and actual_rate_text (kbps), rate_error (fraction) and rate_error_text,
// cnf1 ... cnf3 (integers) and cnf1_text ... cnf3_text, recommended. Keys and
// texts are the same in both languages. Indented by two, ending in "\n".
// Example: for the default results, element 0 has "cnf2": 176, "cnf2_text":
// "B0", "sample_point": 0.5625 and "sample_point_text": "56.25%".
std::string ResultsAsJson(const TimingRequest& request, std::span<const TimingResult> results,
                          Language language, std::optional<std::size_t> onlyIndex = std::nullopt);

}  // namespace calc
