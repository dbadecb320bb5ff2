// The register check: register text typed or pasted (onto the table too)
// read at the boxes' oscillator, rate and bus, its row, drawing, sets and
// lines shown, its copies, and the row shown in the table.

import { drawingFigure, saveDrawing } from "./bitdrawing.js";
import { DECODE_OUTPUT, deliver, showOutput } from "./output.js";
import { $, TYPING_PAUSE_MS, parameters, state, texts } from "./page.js";
import { showRegisterSets } from "./registersets.js";
import { choose, focusRow } from "./selection.js";

function cell(tag, text) {
  const element = document.createElement(tag);
  if (tag === "th") element.scope = "col";
  element.textContent = text;
  return element;
}

// A "decode" answer that read the bytes: their row, drawing, sets and lines.
function showDecoded(decoded) {
  $("decode-header").replaceChildren(...decoded.headers.map((header) => cell("th", header.text)));
  $("decode-row").replaceChildren(...decoded.cells.map((text) => cell("td", text)));
  $("decode-row").classList.toggle("unfit", !decoded.fits_bus);
  $("decode-drawing").replaceChildren(drawingFigure(decoded.drawing));
  showRegisterSets(decoded, (index) => {
    state.decodeSet = index;
    decode();
  });
  // The lines begin with the warnings: the rules the bytes break, then the bus they do not cover.
  $("decode-lines").replaceChildren(
    ...decoded.lines.map((line, index) => {
      const p = cell("p", line);
      if (index < decoded.warnings) p.className = "fault";
      return p;
    }),
  );
}

// The register check's bytes read at the boxes' oscillator, rate and bus;
// nothing is said while its box is empty.
export function decode() {
  clearTimeout(state.decodeTimer);
  const text = $("registers").value;
  const shown = text.trim() !== "";
  const set = state.decodeSet === null ? {} : { set: state.decodeSet };
  state.decoded = shown
    ? state.quillon.answer({ action: "decode", language: state.language, parameters: parameters(), registers: text, ...set })
    : null;
  const decoded = state.decoded;
  $("decode-refusal").textContent = decoded && !decoded.ok ? decoded.message : "";
  $("decoded").hidden = !decoded?.ok;
  if (decoded?.ok) showDecoded(decoded);
}

function decodeSoon() {
  clearTimeout(state.decodeTimer);
  state.decodeTimer = setTimeout(decode, TYPING_PAUSE_MS);
}

// Register text pasted onto the table goes to the register check, as in the
// window; the check is brought into view with its box focused.
function pasteOnTable(event) {
  const text = event.clipboardData?.getData("text/plain") ?? "";
  if (text.trim() === "") return;
  event.preventDefault();
  $("registers").value = text;
  $("show-status").textContent = "";
  state.decodeSet = null;
  decode();
  $("registers").focus({ preventScroll: true });
  $("decode-title").scrollIntoView({ block: "start" });
}

// The bytes' row in the table, as the window shows it: the boxes get the
// rate as the table shows it, the bytes' SJW and samples, and the tolerance
// when the row needs it; the new table (from `calculate`) shows the row
// chosen among its neighbours. Nothing changes when no table would list the
// bytes.
function showInTable(calculate) {
  const decoded = state.decoded;
  if (!decoded?.ok) return;
  const entry = decoded.table;
  if (!entry.ok) {
    $("show-status").textContent = entry.status;
    return;
  }
  $("rate").value = entry.rate;
  $("sjw").value = entry.sjw;
  $(entry.three_samples ? "samples-3" : "samples-1").checked = true;
  $("tolerance").checked = entry.tolerance;
  calculate();
  choose(entry.row);
  focusRow(entry.row, "center");
  $("show-status").textContent = entry.status;
}

const COPY_FORMATS = ["c", "bytes", "iplink", "networkd", "interfaces", "overlay"];

function wireCopies() {
  $("decode-svg").addEventListener("click", () => {
    if (state.decoded?.ok) deliver(state.decoded.drawing.document, texts().copied, DECODE_OUTPUT);
  });
  $("decode-save-svg").addEventListener("click", () => {
    if (state.decoded?.ok) showOutput(texts().downloaded(saveDrawing(state.decoded.drawing)), "", DECODE_OUTPUT);
  });
  for (const format of COPY_FORMATS) {
    $(`decode-${format}`).addEventListener("click", () => {
      if (state.decoded?.ok) deliver(state.decoded.exports[format], texts().copied, DECODE_OUTPUT);
    });
  }
}

// `calculate` makes the table from the boxes.
export function wireRegisterCheck(calculate) {
  wireCopies();
  $("registers").addEventListener("input", () => {
    $("show-status").textContent = "";
    state.decodeSet = null;
    decodeSoon();
  });
  $("table-wrap").addEventListener("paste", pasteOnTable);
  $("show-in-table").addEventListener("click", () => showInTable(calculate));
}
