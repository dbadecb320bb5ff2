// The table made from the boxes: at once, or once the keys pause; with new
// parameters the table starts in search order with nothing chosen (or in
// the order an address named). Everything that follows the boxes follows.

import { keepBoxes } from "./addressbar.js";
import { chooseProduct } from "./form.js";
import { $, TYPING_PAUSE_MS, ask, parameters, state } from "./page.js";
import { decode } from "./registercheck.js";
import { render } from "./table.js";

// Texts compared to see whether the table on screen still matches the boxes.
function sameParameters(a, b) {
  return a && b && JSON.stringify(a) === JSON.stringify(b);
}

// New parameters: a new table, in search order, with nothing chosen.
function startNewTable() {
  state.presses = [];
  state.selected.clear();
  state.anchor = null;
  state.current = null;
  if (state.startSort) state.presses = state.startSort;
  state.startSort = null;
}

// The table, the register check, the planner and the address, for the
// parameters the table was made from.
export function showAll() {
  render();
  decode();
  state.network?.refresh();
  keepBoxes();
}

export function calculate() {
  clearTimeout(state.timer);
  const now = parameters();
  if (!state.shown || !sameParameters(state.shown.parameters, now)) startNewTable();
  state.shown = { parameters: now, sort: state.presses.slice() };
  state.answer = ask("calculate");
  if (!state.answer.ok && state.presses.length > 0) {
    // A sort an address named that this table has no column for.
    state.presses = [];
    state.shown = { parameters: now, sort: [] };
    state.answer = ask("calculate");
  }
  showAll();
}

function calculateSoon() {
  clearTimeout(state.timer);
  state.timer = setTimeout(calculate, TYPING_PAUSE_MS);
}

// The boxes recalculate as they are typed into or changed.
export function wireBoxes() {
  for (const id of ["rate", "oscillator", "sjw", "bus-length", "loop-delay", "sample-point"]) {
    $(id).addEventListener("input", calculateSoon);
  }
  for (const id of ["samples-1", "samples-3", "tolerance"]) $(id).addEventListener("change", calculate);
  for (const id of ["product-module", "product-chip"]) {
    $(id).addEventListener("change", () => {
      chooseProduct();
      calculate();
    });
  }
  $("inputs").addEventListener("submit", (event) => {
    event.preventDefault();
    calculate();
  });
}
