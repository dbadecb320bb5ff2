// The table's copies and its CSV file: the chosen rows as TSV; one row as C,
// bytes, Linux's interface texts or an overlay; one row's drawing as SVG,
// copied or saved; the whole table as quillon-calc's CSV.

import { saveDrawing } from "./bitdrawing.js";
import { download } from "./download.js";
import { deliver, showOutput } from "./output.js";
import { $, ask, state, texts } from "./page.js";
import { selectedInOrder } from "./selection.js";

// The chosen rows, or every row when none is chosen, as TSV.
export function copyRows() {
  const chosen = selectedInOrder();
  const answer = ask("export", chosen.length > 0 ? { format: "tsv", rows: chosen } : { format: "tsv" });
  if (answer.ok) deliver(answer.text);
}

// One row: the focused one when it is chosen, else the first chosen, else
// the recommended row (undefined); null, after saying so, when there is none.
function oneRow() {
  const chosen = selectedInOrder();
  if (chosen.length > 0) return state.selected.has(state.current) ? state.current : chosen[0];
  if (state.answer.recommended) return undefined;
  // No row is fit for the bus, so none is recommended in its place.
  showOutput(texts().noRow);
  return null;
}

function copyOne(format) {
  const row = oneRow();
  if (row === null) return;
  const answer = ask("export", { format, row });
  if (answer.ok) deliver(answer.text);
}

// The drawing of the row a single-row copy takes, copied as SVG or saved.
function drawOne(save) {
  const row = oneRow();
  if (row === null) return;
  const details = ask("details", { row: row ?? state.answer.recommended.row });
  if (!details.ok) return;
  if (save) {
    showOutput(texts().downloaded(saveDrawing(details.drawing)));
  } else {
    deliver(details.drawing.document);
  }
}

function exportCsv() {
  const answer = ask("export", { format: "csv" });
  if (!answer.ok) return;
  // The byte order mark tells spreadsheet programs on Windows that the file
  // is UTF-8; the rest is byte for byte quillon-calc's.
  showOutput(texts().downloaded(download(answer.file_name, ["\uFEFF", answer.text], "text/csv;charset=utf-8")));
}

// The buttons under the table, and whether there is anything to copy.
export const EXPORT_BUTTONS = ["copy-tsv", "copy-c", "copy-bytes", "copy-iplink", "copy-networkd", "copy-interfaces",
  "copy-overlay", "export-csv"];
const ONE_ROW_FORMATS = ["c", "bytes", "iplink", "networkd", "interfaces", "overlay"];

export function wireExports() {
  $("copy-tsv").addEventListener("click", copyRows);
  for (const format of ONE_ROW_FORMATS) $(`copy-${format}`).addEventListener("click", () => copyOne(format));
  $("export-csv").addEventListener("click", exportCsv);
  $("copy-svg").addEventListener("click", () => drawOne(false));
  $("save-svg").addEventListener("click", () => drawOne(true));
}
