// The rows chosen in the table and the row with the keyboard focus: as in
// the window, a click or the arrows choose one row, Shift extends from the
// anchor, Ctrl adds or removes one.

import { $, state } from "./page.js";
import { showRowDetails } from "./tooltip.js";

export function rowElements() {
  return Array.from($("rows").children);
}

// The row numbers in the order shown.
export function shownRowNumbers() {
  return rowElements().map((tr) => Number(tr.dataset.row));
}

function rowElement(number) {
  return $("rows").querySelector(`tr[data-row="${number}"]`);
}

export function renderSelection() {
  for (const tr of rowElements()) {
    const number = Number(tr.dataset.row);
    tr.setAttribute("aria-selected", state.selected.has(number) ? "true" : "false");
    tr.tabIndex = number === state.current ? 0 : -1;
  }
}

// Rows in the order shown, from one row to another, both included.
function rowsBetween(from, to) {
  const numbers = shownRowNumbers();
  const a = numbers.indexOf(from);
  const b = numbers.indexOf(to);
  if (a < 0 || b < 0) return [to];
  return numbers.slice(Math.min(a, b), Math.max(a, b) + 1);
}

export function choose(number, { extend = false, toggle = false } = {}) {
  if (extend && state.anchor !== null) {
    state.selected = new Set(rowsBetween(state.anchor, number));
  } else if (toggle) {
    if (state.selected.has(number)) state.selected.delete(number);
    else state.selected.add(number);
    state.anchor = number;
  } else {
    state.selected = new Set([number]);
    state.anchor = number;
  }
  state.current = number;
  renderSelection();
}

export function chooseAll() {
  state.selected = new Set(shownRowNumbers());
  renderSelection();
}

export function focusRow(number, block = "nearest") {
  const tr = rowElement(number);
  if (!tr) return;
  state.current = number;
  renderSelection();
  tr.focus();
  // After the focus moves: leaving the last row ends the keyboard's details.
  state.keyboardDetails = true;
  tr.scrollIntoView({ block });
  showRowDetails(tr);
}

// The chosen rows in the order shown.
export function selectedInOrder() {
  return shownRowNumbers().filter((number) => state.selected.has(number));
}
