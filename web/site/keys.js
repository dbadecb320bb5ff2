// The table's rows under the keyboard and the mouse, as in the window: the
// arrows, Home, End and the page keys move (Shift extends the choice, Ctrl
// moves only the focus), Space and Ctrl+Space choose, Ctrl+A chooses all,
// Ctrl+C copies, Escape hides the details; a click chooses.

import { copyRows } from "./exports.js";
import { $, state } from "./page.js";
import { choose, chooseAll, focusRow, shownRowNumbers } from "./selection.js";
import { hideTooltip } from "./tooltip.js";

// Where each moving key takes the focus from row `at` of `count`, by
// position in the order shown.
function moveTargets(at, count, page) {
  return { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: count - 1, PageDown: at + page, PageUp: at - page };
}

function move(event, numbers, at, to, control) {
  const target = numbers[Math.min(numbers.length - 1, Math.max(0, to))];
  if (event.shiftKey) {
    if (state.anchor === null) state.anchor = numbers[at];
    choose(target, { extend: true });
  } else if (!control) {
    choose(target);
  }
  focusRow(target);
}

// As in the window: Space chooses the focused row (so a row the arrows
// chose stays chosen), Ctrl+Space adds or removes it.
function space(number, control) {
  if (control) choose(number, { toggle: true });
  else if (!state.selected.has(number)) choose(number, { toggle: true });
}

// Ctrl+A and Ctrl+C, which the page takes from the browser (true), and
// Escape, which it leaves to it too.
function command(event, control) {
  const key = event.key.toLowerCase();
  if (control && key === "a") {
    chooseAll();
    return true;
  }
  if (control && key === "c") {
    copyRows();
    return true;
  }
  if (event.key === "Escape") hideTooltip();
  return false;
}

function onRowsKey(event) {
  const tr = event.target.closest("tr");
  if (!tr) return;
  const numbers = shownRowNumbers();
  const at = numbers.indexOf(Number(tr.dataset.row));
  const control = event.ctrlKey || event.metaKey;
  const page = Math.max(1, Math.floor($("table-wrap").clientHeight / tr.offsetHeight) - 1);
  const moves = moveTargets(at, numbers.length, page);
  if (event.key in moves) {
    move(event, numbers, at, moves[event.key], control);
    event.preventDefault();
  } else if (event.key === " ") {
    space(numbers[at], control);
    event.preventDefault();
  } else if (command(event, control)) {
    event.preventDefault();
  }
}

export function wireRowKeys(body) {
  body.addEventListener("keydown", onRowsKey);
  body.addEventListener("click", (event) => {
    const tr = event.target.closest("tr");
    if (!tr) return;
    choose(Number(tr.dataset.row), { extend: event.shiftKey, toggle: event.ctrlKey || event.metaKey });
    tr.focus();
  });
}
