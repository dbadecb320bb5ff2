// The results table: its headers with the sort marks, its rows as the
// module's "calculate" answer gives them (the recommended one tinted, those
// unfit for the bus marked), the count, the refusal or why it is empty, and
// the order a header press asks for.

import { keepBoxes } from "./addressbar.js";
import { EXPORT_BUTTONS } from "./exports.js";
import { showNotes } from "./notes.js";
import { $, ask, state, texts } from "./page.js";
import { choose, focusRow, renderSelection } from "./selection.js";
import { hideTooltip, showHeaderTip } from "./tooltip.js";

function headerButton(column) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "sort";
  button.dataset.column = String(column);
  const label = document.createElement("span");
  label.className = "label";
  const mark = document.createElement("span");
  mark.className = "mark";
  mark.setAttribute("aria-hidden", "true");
  button.append(label, mark);
  button.addEventListener("click", () => pressHeader(column));
  button.addEventListener("mouseenter", () => showHeaderTip(button, column));
  button.addEventListener("mouseleave", hideTooltip);
  button.addEventListener("focus", () => showHeaderTip(button, column));
  button.addEventListener("blur", hideTooltip);
  return button;
}

// Header cells for as many columns as the module's answer has.
function buildHeaders(count) {
  const row = $("header-row");
  for (let column = row.children.length; column < count; column++) {
    const th = document.createElement("th");
    th.scope = "col";
    th.append(headerButton(column));
    row.append(th);
  }
}

function sortState(mark) {
  const marks = state.start.marks;
  return mark === marks.ascending ? "ascending" : mark === marks.descending ? "descending" : "none";
}

function renderHeaders(headers) {
  buildHeaders(headers.length);
  const cells = $("header-row").children;
  headers.forEach((header, column) => {
    const th = cells[column];
    const button = th.firstChild;
    button.querySelector(".label").textContent = header.text;
    button.querySelector(".mark").textContent = header.mark;
    button.setAttribute("aria-label", texts().sortBy(header.text));
    th.setAttribute("aria-sort", sortState(header.mark));
  });
}

// The reason for the recommended row, and a button that shows the row.
function renderRecommendation(recommended) {
  const box = $("recommendation");
  if (!recommended) {
    box.replaceChildren();
    return;
  }
  const reason = document.createElement("span");
  reason.textContent = recommended.reason;
  const show = document.createElement("button");
  show.type = "button";
  show.textContent = texts().showRow(recommended.row);
  show.addEventListener("click", () => {
    choose(recommended.row);
    focusRow(recommended.row);
  });
  box.replaceChildren(reason, show);
}

// What is said around the table: the refusal, the boxes' notes, the
// recommendation, why it is empty and how many rows it has.
function renderAround(answer, rows, recommended) {
  const t = texts();
  $("refusal").textContent = answer.ok ? "" : answer.message;
  showNotes(answer.notes);
  renderRecommendation(recommended ? answer.recommended : null);
  $("empty").textContent = answer.ok ? answer.empty_reason : "";
  const fit = rows.filter((row) => row.fits_bus).length;
  $("count").textContent = !answer.ok ? "" : fit === rows.length ? t.count(rows.length) : t.fitCount(rows.length, fit);
  $("table-wrap").hidden = rows.length === 0;
}

function rowElementFor(row, recommended) {
  const tr = document.createElement("tr");
  tr.dataset.row = String(row.row);
  tr.tabIndex = row.row === state.current ? 0 : -1;
  if (row.row === recommended) tr.classList.add("recommended");
  if (!row.fits_bus) tr.classList.add("unfit");
  for (const cell of row.cells) {
    const td = document.createElement("td");
    td.textContent = cell;
    tr.append(td);
  }
  return tr;
}

// The keyboard's row stays where it is when the table still has it, else
// it is the first row.
function keepCurrentRow(rows) {
  if (state.current !== null && !rows.some((row) => row.row === state.current)) state.current = null;
  if (state.current === null && rows.length > 0) state.current = rows[0].row;
}

// Shows the last "calculate" answer.
export function render() {
  const answer = state.answer;
  renderHeaders(answer.headers);
  hideTooltip();

  const body = $("rows");
  body.replaceChildren();
  const rows = answer.ok ? answer.rows : [];
  const recommended = answer.ok && answer.recommended ? answer.recommended.row : null;
  renderAround(answer, rows, recommended);
  keepCurrentRow(rows);

  const fragment = document.createDocumentFragment();
  for (const row of rows) fragment.append(rowElementFor(row, recommended));
  body.append(fragment);
  renderSelection();
  showSidewaysRoom();
  for (const id of EXPORT_BUTTONS) $(id).disabled = rows.length === 0;
  document.documentElement.dataset.state = "ready";
}

// Marks the table's edges where more of it lies sideways (on a narrow screen
// the table scrolls sideways, which a touch screen shows no scrollbar for).
export function showSidewaysRoom() {
  const wrap = $("table-wrap");
  const frame = $("table-frame");
  const rest = wrap.scrollWidth - wrap.clientWidth - wrap.scrollLeft;
  frame.classList.toggle("more-to-left", wrap.scrollLeft > 1);
  frame.classList.toggle("more-to-right", rest > 1);
}

function pressHeader(column) {
  if (!state.answer) return;
  // As the window: ascending unless the header already shows the ascending mark.
  const ascending = state.answer.headers[column].mark !== state.start.marks.ascending;
  // A later press of the same column decides the order alone; only the
  // other columns' presses still order its equal cells.
  state.presses = state.presses.filter((press) => press.column !== column);
  state.presses.push({ column, descending: !ascending });
  state.shown = { parameters: state.shown.parameters, sort: state.presses.slice() };
  state.answer = ask("calculate");
  render();
  // The link carries the order too.
  keepBoxes();
  // The header pressed keeps the focus (and often the pointer): its
  // description stays, with the new mark beside it.
  const button = $("header-row").querySelector(`button[data-column="${column}"]`);
  if (button === document.activeElement || button.matches(":hover")) showHeaderTip(button, column);
}

export function wireTable() {
  $("table-wrap").addEventListener("scroll", showSidewaysRoom, { passive: true });
  window.addEventListener("resize", showSidewaysRoom);
}
