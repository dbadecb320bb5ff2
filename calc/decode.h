#pragma once
// The way back from register bytes to their timing: what CNF1, CNF2 and CNF3
// do at an oscillator — rate, sample point, segments, tolerance, bus — and
// which of the chip's and the protocol's rules they break. Reading them from
// text is registertext.h's. Standard library only.

#include "bus.h"
#include "controller.h"
#include "explain.h"
#include "language.h"
#include "messages.h"
#include "registertext.h"
#include "timing.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc {

// A rule of the chip or of CAN that a setting can break.
enum class BrokenRule {
    Phase2TooShort,          // PHSEG2 field 0 with BTLMODE 1: phase segment 2 of 1 TQ (2 ~ 8)
    Phase2NotLongerThanSjw,  // PhaseSeg2 <= SJW
    Phase2BeyondFirstPart,   // PropSeg + PhaseSeg1 < PhaseSeg2
    BitTimeTooShort,         // Nbt < 8 TQ
    SjwAbovePhase1,          // SJW > PhaseSeg1
    UnimplementedBitsSet,    // CNF3 bits 5 ... 3 not 0
};

// What three register bytes do at an oscillator.
struct DecodedSetting {
    mcp2515::Registers Bytes;
    mcp2515::RegisterFields Fields;
    // BTLMODE 0: phase segment 2 is the larger of phase segment 1 and the
    // information processing time (2 TQ), as the chip takes it; PHSEG2 is
    // not used.
    bool Phase2FromPhase1;
    // The timing as a request and a result, so that every row text, tooltip
    // line and export applies: Result.PhaseSeg2 is the phase segment 2 the
    // chip uses; Request.TargetRate is the target given, or the achieved rate.
    TimingRequest Request;
    TimingResult Result;
    bool HasTarget;
    std::vector<BrokenRule> Broken;  // in the order of BrokenRule
    BusFigures Bus;
};

// Decodes the bytes (each 0x00 ... 0xFF) at an oscillator (Hz, as
// ReadOscillatorHz accepts it, positive) against an optional target rate
// (bit/s, finite, at least 1, so that the error is finite) for a bus.
// Example: Decode({0x03, 0xBC, 0x01}, 16e6, 125000, BusRequest{}) has Brp 4,
// 16:5:8:2, ActualRate 125000, SamplePoint 0.875 and nothing broken; for every
// row FindTimings lists, Decode of its bytes at its oscillator and target
// gives back that row exactly.
DecodedSetting Decode(const mcp2515::Registers& bytes, double oscillatorHz, std::optional<double> targetRate,
                      const BusRequest& bus);

// Where decoded bytes are judged: the oscillator and the optional target.
struct DecodeAt {
    double OscillatorHz;
    std::optional<double> TargetRate;  // bit/s
};

// Reads the oscillator box (MHz) as MakeTimingRequest does, but positive,
// and the rate box (kbps) as the optional target: none when it is empty, else
// at least 0.001 kbps (1 bit/s, so that an error against it is finite).
// Example: ReadDecodeAt("16", "") == DecodeAt{16e6, nullopt};
// ReadDecodeAt("0", "125").error() == RequestError::OscillatorOutOfRange.
std::expected<DecodeAt, RequestError> ReadDecodeAt(std::string_view oscillatorText, std::string_view rateText);

// The sentence for a broken rule, naming the values.
// Example: for SjwAbovePhase1 with SJW 2 and PHSEG1 0, in English, "SJW 2 is
// longer than phase segment 1 (1 TQ): CAN requires SJW ≤ phase segment 1".
std::string BrokenRuleText(const DecodedSetting& setting, BrokenRule rule, Language language);

// The lines describing decoded bytes, as a row's tooltip shows them (its
// setting lines and its bus line), each broken rule first, then what BTLMODE
// 0, SOF and WAKFIL switch on, said as information.
// Example: for 0x03 0xBC 0x01 at 16 MHz, the first line is "TQ = 500.00 ns (BRP 4)".
std::vector<std::string> DecodedLines(const DecodedSetting& setting, const BusRequest& bus, Language language);

// How many of DecodedLines' first lines are warnings, to be drawn as such:
// one per broken rule, and the bus fault when the propagation segment does
// not cover the bus. The rest (rate, setting, bus, BTLMODE 0, SOF, WAKFIL)
// is information.
// Example: 0 for 0x03 0xBC 0x01 at 16 MHz on the default bus; 2 for 0xC3
// 0x80 0x07 (PropSeg + PS1 < PS2, SJW > PS1).
std::size_t DecodedWarningCount(const DecodedSetting& setting);

// Whether two results have the same timing: prescaler and segments, whatever
// their bytes (BTLMODE, SOF, WAKFIL) say.
// Example: the row 0x03 0xBC 0x07 and the decoded 0x03 0x3C 0x05 at 16 MHz.
bool SameTiming(const TimingResult& a, const TimingResult& b);

// The parameters that make the results table list decoded bytes' timing, as
// a person would type them: the rate in kbps with at most the two decimals
// the table's rate column shows ("90.91" for 90.9090... kbps), the SJW and
// the samples of the bytes, and the ±1 % tolerance when the typed rate is
// not exactly the achieved one. A rate too small for two decimals (below
// about 0.5 kbps) is given with the shortest text that reads back exactly.
struct TableEntry {
    std::string RateText;  // kbps
    std::string SjwText;   // 1 ... 4
    bool ThreeSamples;
    bool Tolerance;               // on: either asked for, or needed for the row to be listed
    bool ToleranceAdded;          // on only because the row needs it
    std::size_t Row;              // 0-based index of the timing in FindTimings of those parameters
    mcp2515::Registers RowBytes;  // the bytes that row shows: the same timing, maybe other bytes
};

enum class TableEntryProblem {
    BreaksSearchRule,  // a rule every listed row keeps (not SJW > PS1, nor CNF3's unused bits)
    NotListed,         // no text of the rate box lists it
};

// The table entry for decoded bytes, read at the oscillator box's text (the
// one they were decoded at), keeping the tolerance when it is on.
// Example: 0x03 0x3C 0x05 at "16" gives RateText "90.91", SjwText "1",
// Tolerance and ToleranceAdded true; 0x03 0xBC 0x01 gives "125" without
// the tolerance.
std::expected<TableEntry, TableEntryProblem> TableEntryFor(const DecodedSetting& setting,
                                                           std::string_view oscillatorText, bool toleranceOn);

// What Show in table reports once the table lists the bytes' timing: the
// parameters typed, the row (1-based) that shows it, the tolerance when it
// was ticked for the row, and when that row's bytes differ from the decoded
// ones (entry.RowBytes), why the timing is the same. rowNumber is the row
// as the table numbers it now (entry.Row + 1 in search order).
// Example: for 0x03 0x3C 0x05 at 16 MHz, entry TableEntryFor(..., "16",
// false) (its row shows 0x03 0xBC 0x07) and row 1, in English:
// "Calculated for 90.91 kbps, SJW 1, samples 1; row 1 of the table is
// selected. The achieved rate is 90.909091 kbps: -1%~1% ticked. Its bytes
// are 03 BC 07, not 03 3C 05: the same timing; the table's rows use BTLMODE 1
// (PS2 in CNF3)."
std::string ShownInTableText(const DecodedSetting& setting, const TableEntry& entry, std::size_t rowNumber,
                             Language language);

// Why Show in table changed nothing, ending with unchanged
// (Msg::UnchangedMainWindow or Msg::UnchangedTable), which says what stayed.
// Example: TableEntryProblemText(TableEntryProblem::NotListed, Msg::UnchangedTable,
// Language::English) == "No text in the rate box would list this row. The table is unchanged."
std::string TableEntryProblemText(TableEntryProblem problem, Msg unchanged, Language language);

}  // namespace calc
