#pragma once
// One calculation as every front end shows it (the window's 计算, quillon-calc's
// table mode, the page's "calculate"): the boxes' texts in; the request or why
// it is refused, the bus, the rows with their texts, which of them fit the
// bus, the recommendation, why nothing (fit for the bus) was found and how
// the boxes were read out. And one row's explanation, its lines in the order
// every front end shows them. Standard library only; texts are UTF-8.

#include "bus.h"
#include "explain.h"
#include "language.h"
#include "reading.h"
#include "timing.h"

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace calc {

// The boxes a table is calculated from, as typed.
struct TableBoxes {
    std::string_view Rate;         // kbps, e.g. "125"
    std::string_view Oscillator;   // MHz, e.g. "16" (the module's fixed text for the module)
    std::string_view Sjw;          // TQ, rounded half to even, 1 ... 4
    bool ThreeSamples = false;     // three samples per bit (SAM)
    bool Tolerance = false;        // the -1%~1% check box
    bool OscillatorFixed = false;  // the module: what would help names no other oscillator
    std::string_view BusLength;    // m, 0 ... MaxBusLengthM; blank: DefaultBusLengthM
    std::string_view LoopDelay;    // ns, >= 0; blank: DefaultLoopDelayNs
    std::string_view SamplePoint;  // %, 50 ... 100, or the automatic entry; blank: automatic
};

// How a front end words its refusals, and which it makes.
enum class RefusalWording {
    // quillon-calc's and the page's: RequestErrorMessage and BusErrorMessage.
    Short,
    // The window's: a rate that reads as nothing to calculate with (no
    // number, 0, below 0, too large) is refused before anything else
    // (RateRefusalMessage), and a bus refusal quotes what was typed
    // (BusRefusalMessage).
    Quoting,
};

// The rate box read as nothing a table is calculated for (RefusalWording::Quoting only).
struct UnusableRate {
    bool operator==(const UnusableRate&) const = default;
};

// Why the boxes are refused: the rate box (UnusableRate), the timing boxes
// (RequestError) or the bus boxes (BusError), checked in that order.
struct TableRefusal {
    std::variant<UnusableRate, RequestError, BusError> Error;
    std::string Message;  // in the wording asked for
};

// The parts of a row's explanation, in the order they are shown.
enum class ExplanationPart {
    Fault,    // what makes the row unfit for the bus (BusFaultLines)
    Hint,     // the table's hint lines, as given (why no row fits the bus, the notes)
    Stale,    // the rows are out of date (StaleResultsHint)
    Reason,   // why it is the recommended row, one clause a line (RecommendationReasonLines)
    Setting,  // what the setting is (SettingLines)
    Bus,      // its propagation segment on the bus (BusLine)
};

struct ExplanationLine {
    ExplanationPart Part;
    std::string Text;
    bool operator==(const ExplanationLine&) const = default;
};

// The results of one request on one bus, in search order, with the
// recommended one. Row texts are formatted when first asked for and kept; a
// Table is not shared between threads.
class Table {
public:
    // The table of results for a request (found by FindTimings) on a bus,
    // recommended as Recommend recommends; rateText and oscillatorText are
    // the boxes' texts the request was read from, for WhyNothingFits.
    // Example: Table(request, bus, FindTimings(request), "125", "16", false)
    // for 125 kbps at 16 MHz has 44 rows, the 37th (16:8:5:2) recommended.
    Table(const TimingRequest& request, const BusRequest& bus, std::vector<TimingResult> results,
          std::string_view rateText, std::string_view oscillatorText, bool oscillatorFixed);
    // The same with the recommendation given (none: no row is recommended).
    // Example: Table(request, bus, results, Recommend(request, bus, results)).
    Table(const TimingRequest& request, const BusRequest& bus, std::vector<TimingResult> results,
          std::optional<Recommendation> recommended);

    // What the table was made for and its rows (Results, 0 ... MaxResults
    // of them), as given.
    // Example: for 125 kbps at 16 MHz, Request().TargetRate == 125000.0,
    // Size() == 44 and Results()[0].Brp == 4.
    const TimingRequest& Request() const { return request_; }
    const BusRequest& Bus() const { return bus_; }
    const std::vector<TimingResult>& Results() const { return results_; }
    std::size_t Size() const { return results_.size(); }
    bool Empty() const { return results_.empty(); }
    // The recommended row (an index into Results) and what decided; none
    // when no row is fit for the bus.
    // Example: for 125 kbps at 16 MHz, RecommendedIndex() == 36.
    const std::optional<Recommendation>& Recommended() const { return recommended_; }
    std::optional<std::size_t> RecommendedIndex() const;

    // The cell texts of row index (0 ... Size() - 1), numbered index + 1
    // (FormatResultRow).
    // Example: Texts(0) for 125 kbps at 16 MHz is
    // {"1", "3", "B0", "6", "16:1:7:7", "56.25%", "125.00", "0.0000%"}.
    const RowTexts& Texts(std::size_t index) const;
    // The texts of every row, or of row only alone, in search order.
    // Example: Rows(19).size() == 1, Rows().size() == Size().
    std::vector<RowTexts> Rows(std::optional<std::size_t> only = std::nullopt) const;
    // Whether row index is fit for the bus (BusFigures::FitsBus).
    // Example: for 1000 kbps at 16 MHz on the default bus, 08:1:4:2 is not.
    bool FitsBus(std::size_t index) const;
    // The terminal table's mark of row index (RowMark).
    // Example: "* recommended" for the recommended row, in English.
    std::string Mark(std::size_t index, Language language) const;
    // Why the recommended row is recommended, in one line
    // (RecommendationReason); empty when none is.
    std::string Reason(Language language) const;

    // Why nothing was found (ExplainNoResults, one line), or why no row
    // found fits the bus and what would (ExplainNoRowFitsBusLines); empty
    // when a row is recommended. Each call may search every listed rate.
    // Example: 666 kbps at 16 MHz without the tolerance gives one line,
    // naming 666.67 kbps and 615.38 kbps.
    std::vector<std::string> WhyNothingFits(Language language) const;

    // The explanation of row index, its lines in order: its faults, the
    // table's hint lines (as given), the out-of-date line when stale, the
    // reason when it is the recommended row, the setting's lines, the bus line.
    // Example: for the recommended 125 kbps row, in English, not stale and
    // with no hint lines, the first line is the Reason "Recommended: ..."
    // and the last the Bus line "Propagation segment 4000 ns: ...".
    std::vector<ExplanationLine> Explanation(std::size_t index, std::span<const std::string> hintLines, bool stale,
                                             Language language) const;

private:
    TimingRequest request_;
    BusRequest bus_;
    std::vector<TimingResult> results_;
    std::optional<Recommendation> recommended_;
    std::string rateText_;
    std::string oscillatorText_;
    bool oscillatorFixed_ = false;
    mutable std::vector<std::optional<RowTexts>> texts_;  // per row, once asked for
};

// A calculation: how the boxes were read, and the table or its refusal.
struct TableCalculation {
    // ReadingNote of each box, by Box (Rate ... SamplePoint); none for a
    // text read cleanly.
    std::array<std::optional<std::string>, 6> BoxNotes;
    std::expected<Table, TableRefusal> Result;

    // The notes that are there, in the boxes' order (ReadingNotes).
    // Example: for the SJW "1.5" and every other box clean, one note,
    // "1.5 was read as SJW 2: ..." in English.
    std::vector<std::string> Notes() const;
    // The table's hint, a sentence a line: the notes, then, for a table,
    // why nothing fits (Table::WhyNothingFits).
    // Example: for "83,333" kbps with nothing found, the rate's note and
    // then why nothing was found.
    std::vector<std::string> HintLines(Language language) const;
};

// Reads the boxes, refuses them or searches, and recommends: everything a
// front end shows after 计算. The timing boxes are checked before the bus
// boxes (and, with RefusalWording::Quoting, the rate box before both).
// Example: CalculateTable({.Rate = "125", .Oscillator = "16", .Sjw = "1"},
// RefusalWording::Short, Language::English).Result->Size() == 44;
// with .Sjw = "9" the Result is a TableRefusal holding
// RequestError::SjwOutOfRange.
TableCalculation CalculateTable(const TableBoxes& boxes, RefusalWording wording, Language language);

}  // namespace calc
