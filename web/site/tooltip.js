// The details beside the table: a row's explanation and drawing, or a
// header's description, in one tooltip placed by the row or the header. The
// details follow the keyboard's row, or the mouse's once it really moves.

import { drawingFigure } from "./bitdrawing.js";
import { $, ask, state } from "./page.js";

// Below the anchor (above it when there is no room below), from the left
// edge given, kept inside the window.
function placeTooltip(anchor, fromLeft = anchor.getBoundingClientRect().left) {
  const tip = $("tooltip");
  tip.hidden = false;
  const box = anchor.getBoundingClientRect();
  const width = tip.offsetWidth;
  const left = Math.max(8, Math.min(fromLeft, document.documentElement.clientWidth - width - 8));
  let top = box.bottom + 4;
  if (top + tip.offsetHeight > document.documentElement.clientHeight && box.top - tip.offsetHeight - 4 > 0) {
    top = box.top - tip.offsetHeight - 4;
  }
  tip.style.left = `${left + window.scrollX}px`;
  tip.style.top = `${top + window.scrollY}px`;
  anchor.setAttribute("aria-describedby", "tooltip");
}

// The look of each part of a row's explanation; the others are plain.
const partClasses = { fault: "fault", reason: "reason" };

// The explanation's lines in the order the module gives them.
function detailParagraphs(details) {
  return details.explanation.map(({ part, text }) => {
    const p = document.createElement("p");
    if (partClasses[part]) p.className = partClasses[part];
    p.textContent = text;
    return p;
  });
}

export function showRowDetails(tr) {
  const details = ask("details", { row: Number(tr.dataset.row) });
  if (!details.ok) return;
  const tip = $("tooltip");
  tip.replaceChildren(...detailParagraphs(details), drawingFigure(details.drawing));
  tip.dataset.row = tr.dataset.row;
  // From the segments' column on, so that the No. and CNF cells of the rows
  // below (the columns before it) stay readable while the arrows move
  // through them.
  const segments = tr.cells[state.start.columns.segments];
  placeTooltip(tr, segments ? segments.getBoundingClientRect().left : undefined);
}

export function showHeaderTip(button, column) {
  const description = state.answer?.headers[column].description;
  if (!description) return;
  const p = document.createElement("p");
  p.textContent = description;
  $("tooltip").replaceChildren(p);
  delete $("tooltip").dataset.row;
  placeTooltip(button);
}

export function hideTooltip() {
  const tip = $("tooltip");
  tip.hidden = true;
  for (const element of document.querySelectorAll('[aria-describedby="tooltip"]')) {
    element.removeAttribute("aria-describedby");
  }
}

// A mouse that really moves takes the details back from the keyboard;
// the events a browser sends when rows scroll under a resting pointer do not.
function followPointer(event) {
  const moved = !state.pointer || state.pointer.x !== event.clientX || state.pointer.y !== event.clientY;
  state.pointer = { x: event.clientX, y: event.clientY };
  if (!moved || !state.keyboardDetails) return;
  state.keyboardDetails = false;
  const tr = event.target.closest?.("#rows tr");
  if (tr) showRowDetails(tr);
}

// The rows' details shown as the mouse and the focus reach a row.
export function wireRowDetails(body) {
  document.addEventListener("mousemove", followPointer);
  body.addEventListener("mouseover", (event) => {
    if (state.keyboardDetails) return;
    const tr = event.target.closest("tr");
    const tip = $("tooltip");
    if (tr && (tip.hidden || tip.dataset.row !== tr.dataset.row)) showRowDetails(tr);
  });
  body.addEventListener("mouseleave", () => {
    if (!state.keyboardDetails) hideTooltip();
  });
  body.addEventListener("focusin", (event) => {
    const tr = event.target.closest("tr");
    if (tr && !state.keyboardDetails) showRowDetails(tr);
  });
  body.addEventListener("focusout", () => {
    state.keyboardDetails = false;
    hideTooltip();
  });
}
