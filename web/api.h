#pragma once
// The page's one entry into the calculation: a request as a JSON object in,
// the answer as a JSON object out, both UTF-8. Every number and text the page
// shows comes from here, made by calc exactly as for the window and
// quillon-calc. New fields and actions only ever add to the objects, so an
// older page keeps working with a newer module.
//
// Request fields, by action ("action"):
// - "texts": no fields. Answer: "texts", by language code ("en", "zh"), the
//   texts the window shows too, by the page's names for them ("rate",
//   "copyC", "decodeTitle", ...): the page is built with them, so that its
//   first paint has them.
// - "start": "languages" (the browser's preferred languages, most preferred
//   first). Answer: "language" ("en" or "zh", calc::LanguageFor), the boxes'
//   lists "rate_choices", "oscillator_choices", "sjw_choices",
//   "bus_length_choices", "loop_delay_choices" and "sample_point_choices"
//   (after the automatic entry), their start texts in "defaults" ("rate",
//   "oscillator", "module_oscillator", "sjw") and "bus_defaults" ("length"
//   in m, "loop_delay" in ns, and "sample_point", the automatic entry's text
//   by language code), and the sort "marks" ("ascending", "descending").
// - "calculate": "language", "parameters" and optionally "sort". Answer:
//   "headers" (one object per column: "text", "description", "mark"), "rows"
//   in the order shown (objects: "row", the search-order number, "cells",
//   the texts, and "fits_bus"), "recommended" ("row" and "reason", or null
//   when no row is fit for the bus), "empty_reason" (why nothing was
//   found, or why no row found is fit for the bus; "" otherwise) and, refused
//   or not, "notes": how each box's text was read where part of it was not
//   (calc::ReadingNote), by the names of "parameters" ("rate", "oscillator",
//   "sjw", and the bus boxes' "length", "loop_delay", "sample_point"), ""
//   for a text read cleanly.
// - "details": "language", "parameters" and "row". Answer, for a tooltip in
//   the window's order: "faults" (why the row is not fit for the bus),
//   "reason" (why it is the recommended row, one clause per line; empty for
//   the others), "lines" (calc::SettingLines, then calc::BusLine),
//   "explanation" (all of these lines in the order shown, from
//   calc::Table::Explanation: objects "part", "fault", "reason", "setting"
//   or "bus", and "text") and "drawing", the bit drawn: "svg", shown inline (ids of its own),
//   "document", the SVG file as the window exports it and quillon-calc
//   --format svg prints it, and "file_name" to save it under.
// - "export": "language", "parameters", "sort", "format" and, by format,
//   "rows" or "row" and "interface". Answer: "text", and "file_name" for
//   "csv". Formats: "tsv" and "csv" (the rows listed in "rows", in that
//   order, or else every row in the order shown), "json" (every row),
//   "c", "bytes", "iplink", "svg" (the row "row", or else the recommended
//   one).
// - "decode": "language", "parameters" (the bus boxes, and the oscillator
//   and rate boxes, whose bytes are read at that oscillator against that
//   target; an empty rate box: no target), "registers" (the register check's
//   text: three bytes, C defines or a whole header, calc::ReadRegisterSets),
//   optionally "set" (which of the text's sets to show, an index into
//   "sets") and optionally "interface". Answer: "sets" (with several sets of
//   values, one object per set found: "name", "verdict" (calc::VerdictText),
//   "addresses" and "fails"; empty for one set), "set" (the index shown: the
//   one asked for, else the first set of values), "notes" (the sets of
//   register addresses passed over, one sentence each), and for the set
//   shown: "headers", "cells" (its row texts), "fits_bus", "broken" (the
//   rules it breaks, one sentence each), "rate_missed" (the sentence for a
//   missed rate, or ""), "lines" (calc::DecodedLines), "warnings" (how many
//   of the first lines are warnings, calc::DecodedWarningCount), "drawing"
//   (as for "details"), "table" (for
//   Show in table, from calc::TableEntryFor at the oscillator box's text and
//   the tolerance box: "ok" and then "rate", "sjw", "three_samples",
//   "tolerance" (the boxes), "tolerance_added" (ticked only because the row
//   needs it), "row" (the row's number in search order), "achieved_rate"
//   (kbps, up to 6 decimals) and "differs" ("btlmode", "sof_wakfil",
//   "cnf3_unused": why the row's bytes may differ from these, with the same
//   timing), or "ok" false and "problem", "breaks_search_rule",
//   "not_listed" or "other_oscillator" (the set is read at the oscillator
//   its name claims, not the box's); either way "status", the sentence
//   Show in table reports, calc::ShownInTableText or
//   calc::TableEntryProblemText) and "exports" ("c", "bytes", "iplink",
//   "json"). Each set is judged as quillon-calc judges it
//   (calc::CheckRegisterSets; the oscillator box counts as given). A text
//   that is not register bytes is refused as "registers".
// - "plan": "language", "parameters" (only "rate", "three_samples",
//   "tolerance" and "bus" are read) and "nodes" (1 ~ 16 objects: "name",
//   "oscillator" in MHz, "bytes" it keeps, as quillon-calc --node reads
//   them, "loop_delay", its own in ns, and optionally "clock", its clock
//   tolerance in ppm or % as calc::ReadClockTolerance reads it; an empty
//   name, bytes, loop delay or clock: the default name, bytes planned, the
//   bus's loop delay, +/-100 ppm). Answer: "notes" (how the cells read only
//   in part were read, calc::NodeReadingNotes) and
//   "plan" (calc::PlanNetwork: "headers" and "rows", calc::PlanRows;
//   "summary", calc::PlanSummaryLines; "exports" for all nodes, "c", "bytes",
//   "iplink", "json" and "table"; "node_exports", each node's "c", "bytes" and
//   "iplink") or null with "why" (calc::ExplainNoPlanLines). A node that
//   cannot be read is refused as "node", with its index in "node"; two
//   names that define the same macros as "node_names", with the second's
//   index in "node".
//
// "parameters" holds the boxes' texts as typed, "rate" (kbps), "oscillator"
// (MHz) and "sjw", the choices "three_samples" and "tolerance" (booleans),
// optionally "oscillator_fixed" (true for the module, whose oscillator
// cannot change; default false) and optionally "bus", the bus boxes' texts
// "length" (m), "loop_delay" (ns) and "sample_point" (%, or the automatic
// entry), each optional, an absent or empty one meaning its default. "sort" lists the header presses since the calculation, oldest
// first, as objects "column" (0 ... 7) and "descending"; each press sorts the
// rows as they stand, stably, as in the window. "language" is "en" or "zh".
//
// Every answer has "ok". When the parameters are refused it is false with
// "refusal" ("sjw", "rate", "oscillator", "zero_rate_and_oscillator",
// "bus_length", "loop_delay", "sample_point" or "registers"; the timing
// boxes first) and
// "message" (the window's text), and "calculate" still gives "headers". A
// request the page should never send (not JSON, a field missing or of the
// wrong type, an unknown action or format, a row that is not in the table)
// gives "ok" false and "error", a short English text for the developer.
//
// "fits_bus" is calc::BusFigures::FitsBus (quillon-calc's JSON calls it
// "fit_for_bus"); both names are published and kept.

#include <string>
#include <string_view>

namespace web {

// Answers one request as described above.
// Example: Answer(R"({"action":"calculate","language":"en","parameters":
// {"rate":"125","oscillator":"16","sjw":"1","three_samples":false,
// "tolerance":false}})") has 44 "rows", the first with "cells"
// ["1","3","B0","6","16:1:7:7","56.25%","125.00","0.0000%"], and
// "recommended" {"row": 20, ...}.
std::string Answer(std::string_view requestJson);

}  // namespace web
