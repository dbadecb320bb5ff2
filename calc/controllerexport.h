#pragma once
// Another controller's rows and decoded values in the program's formats,
// each in the controller's own terms: its register names in C defines and
// JSON, its word as its tools take it, the ip link line within its Linux
// driver's limits, the bit drawing; and the runs quillon-calc makes with
// --controller. Standard library only in the interface; texts are UTF-8.

#include "bus.h"
#include "controllers.h"
#include "export.h"
#include "language.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc::controllers {

// How a row's TSEG1 stands as PropSeg and PS1: for a split controller its
// own; for a joined one PropSeg takes the bus's round trip (propTq) as far
// as TSEG1 leaves PS1 of at least min(SJW, TSEG1) TQ, PS1 the rest.
// Example: TSEG1 13, SJW 1, propTq 3 gives {3, 10}; TSEG1 2, SJW 2,
// propTq 3 gives {0, 2}.
struct SegmentSplit {
    int propSeg;
    int phaseSeg1;
};
SegmentSplit SplitOf(const Timing& t, int propTq);

// Whether a row suits the bus: its PropSeg covers the round trip and SJW is
// at most PS1 (CAN's rule).
// Example: SJA1000 0x001C at 16 MHz on the default bus: true.
bool FitsBus(const Description& d, const Row& row, const BusRequest& bus);

// The row to pick first among those fit for the bus: the smallest error (to
// the 0.0001 % the error text shows), then the sample point nearest the
// network's (or at or below the usual one for the rate, then nearest it),
// then the largest oscillator tolerance, then the first; a row with PS2 of
// 1 TQ only when no other is fit. nullopt when no row
// is fit.
// Example: the SJA1000 at 16 MHz, 500 kbps: 0x001C (87.5 %).
std::optional<std::size_t> Recommended(const Request& request, const BusRequest& bus, const Description& d,
                                       const std::vector<Row>& rows);

// What quillon-calc prints for --controller, and how it ends.
enum class Outcome { Ok, NoResults, Refused, Usage };
struct RunResult {
    std::string out;
    std::string err;
    Outcome outcome = Outcome::Ok;
};

// The texts the command line was given.
struct RunTexts {
    std::string_view rate;   // kbps; may be empty for a decode
    std::string_view clock;  // MHz
    std::string_view sjw;
    bool threeSamples;
    bool tolerance;
    Format format;
    long long row;  // 1-based, 0 for none
    bool recommended;
    std::string_view interfaceName;
};

// The request the texts make for a controller, or the run that refuses
// them (its message on err, Outcome::Refused).
// Example: sja1000 with SJW "5": refused, "The SJA1000's SJW must be a whole
// number of 1 ~ 4."
std::expected<Request, RunResult> ReadRequest(const Description& d, const RunTexts& texts, const BusRequest& bus,
                                              Language language);

// The table's headers and one row's cells (number is the row's, 1-based):
// No., registers, BRP, TQ ns, segments, SJW, sample point, rate, error,
// oscillator tolerance.
// Example: for the SJA1000's 0x001C: {"7", "0x001C", "1", "125", "16:13:2",
// "1", "87.50%", "500.00", "0.0000%", "±0.3125%"}.
std::vector<std::string> TableHeaders(const Description& d, Language language);
std::vector<std::string> TableCells(const Description& d, const Row& row, std::size_t number);

// The search for a controller: every row (table, CSV, JSON), or the one
// asked for (--row) or recommended (--recommended, and the one-row formats).
// Example: sja1000, "500", "16", JSON: 14 rows, 0x001C recommended.
RunResult RunSearch(const Description& d, const RunTexts& texts, const BusRequest& bus, Language language);

// Register values of a controller decoded at its clock against the optional
// rate: the row and its lines (table), or the format asked for.
// Example: sja1000, "001C" at "16": 500.00 kbps, sample point 87.50%.
RunResult RunDecode(const Description& d, std::string_view values, const RunTexts& texts, const BusRequest& bus,
                    Language language);

// The rows as a JSON array, as RunSearch prints them: for each row, row,
// controller, brp, tq_ns, linux_tq_ns (or null), nbt, prop_seg and
// phase_seg1 (split controllers), tseg1, phase_seg2, segments_text, sjw,
// three_samples, sample_point(_text), actual_rate_bps, actual_rate_text,
// rate_error(_text), oscillator_tolerance, registers (name: value),
// registers_text (WordText), covers_bus (PropSeg covers the round trip),
// fit_for_bus (and SJW <= PS1), recommended.
std::string RowsAsJson(const Description& d, const Request& request, const BusRequest& bus,
                       const std::vector<Row>& rows, std::optional<std::size_t> only,
                       std::optional<std::size_t> recommended);

// One row as C defines with the controller's register names (and its word,
// and for the TWAI an ESP-IDF timing initialiser), as an ip link command
// within its driver's limits, or as its bit drawing (SVG).
std::string RowAsC(const Description& d, const Request& request, const Row& row, Language language);
std::string RowAsIpLink(const Description& d, const Request& request, const Row& row, const BusRequest& bus,
                        Language language, std::string_view interfaceName);
std::string RowAsSvg(const Description& d, const Request& request, const Row& row, const BusRequest& bus,
                     Language language);

// The sentence for a broken rule of decoded values.
std::string BrokenText(const Description& d, const Decoded& decoded, Broken rule, Language language);

}  // namespace calc::controllers
