// The page: reads the boxes, asks the module for the table and shows it.
// Texts the user types reach the page only as textContent and input values,
// never as markup.

import { addressOf, boxesFromAddress, storeBoxes, storedBoxes } from "./address.js";
import { drawingFigure, saveDrawing } from "./bitdrawing.js";
import { LANGUAGE_KEY, applyTexts, publishedPage, showLoadFailure, startLanguage } from "./labels.js";
import { showNotes } from "./notes.js";
import { keepOffline } from "./offline.js";
import { loadQuillon } from "./quillon.js";
import { showRegisterSets } from "./registersets.js";
import { setupNetwork } from "./network.js";
import { STRINGS } from "./strings.js";

// Said at once, so the labels' script knows this one has started.
document.documentElement.dataset.state = "loading";
// Typing recalculates once the keys pause this long; a calculation itself
// takes well under a millisecond.
const TYPING_PAUSE_MS = 60;

const $ = (id) => document.getElementById(id);

const state = {
  quillon: null,
  start: null, // the module's "start" answer: lists, start texts, marks
  language: document.documentElement.dataset.language ?? startLanguage(),
  // What the table on screen was made from: details and copies use these,
  // not the boxes, which may already hold newer texts.
  shown: null, // { parameters, sort }
  presses: [], // header presses since the parameters last changed, oldest first
  answer: null, // the last "calculate" answer
  selected: new Set(), // row numbers
  anchor: null, // row number a Shift selection extends from
  current: null, // row number that has (or gets) the keyboard focus
  timer: 0,
  decoded: null, // the register check's last answer
  decodeTimer: 0,
  decodeSet: null, // the set chosen among a header's, until the text changes
  network: null, // the network planner below the register check
  // Set while the details follow the keyboard: a row that scrolls under a
  // resting mouse pointer does not take them over until the pointer moves.
  keyboardDetails: false,
  pointer: null, // the mouse's last position in the window, { x, y }
  startSort: null, // the presses an address named, applied to its first table
};

function texts() {
  return STRINGS[state.language];
}

// The boxes' texts as typed; the module reads them as the window does.
function parameters() {
  return {
    rate: $("rate").value,
    oscillator: $("oscillator").value,
    sjw: $("sjw").value,
    three_samples: $("samples-3").checked,
    tolerance: $("tolerance").checked,
    oscillator_fixed: $("product-module").checked,
    bus: {
      length: $("bus-length").value,
      loop_delay: $("loop-delay").value,
      sample_point: $("sample-point").value,
    },
  };
}

// Texts compared to see whether the table on screen still matches the boxes.
function sameParameters(a, b) {
  return a && b && JSON.stringify(a) === JSON.stringify(b);
}

function ask(action, extra = {}) {
  return state.quillon.answer({
    action,
    language: state.language,
    parameters: state.shown.parameters,
    sort: state.shown.sort,
    ...extra,
  });
}

// ---- the page's own texts ------------------------------------------------

function fillChoices(id, choices) {
  const list = $(id);
  list.replaceChildren(
    ...choices.map((choice) => {
      const option = document.createElement("option");
      option.value = choice;
      return option;
    }),
  );
}

// ---- calculation ---------------------------------------------------------

function calculate() {
  clearTimeout(state.timer);
  const now = parameters();
  if (!state.shown || !sameParameters(state.shown.parameters, now)) {
    // New parameters: a new table, in search order, with nothing chosen.
    state.presses = [];
    state.selected.clear();
    state.anchor = null;
    state.current = null;
    if (state.startSort) state.presses = state.startSort;
    state.startSort = null;
  }
  state.shown = { parameters: now, sort: state.presses.slice() };
  state.answer = ask("calculate");
  if (!state.answer.ok && state.presses.length > 0) {
    // A sort an address named that this table has no column for.
    state.presses = [];
    state.shown = { parameters: now, sort: [] };
    state.answer = ask("calculate");
  }
  render();
  decode();
  state.network?.refresh();
  keepBoxes();
}

function calculateSoon() {
  clearTimeout(state.timer);
  state.timer = setTimeout(calculate, TYPING_PAUSE_MS);
}

// ---- the table -----------------------------------------------------------

// Header cells for as many columns as the module's answer has.
function buildHeaders(count) {
  const row = $("header-row");
  for (let column = row.children.length; column < count; column++) {
    const th = document.createElement("th");
    th.scope = "col";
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
    th.append(button);
    row.append(th);
  }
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
    const marks = state.start.marks;
    th.setAttribute(
      "aria-sort",
      header.mark === marks.ascending ? "ascending" : header.mark === marks.descending ? "descending" : "none",
    );
  });
}

function render() {
  const answer = state.answer;
  const t = texts();
  renderHeaders(answer.headers);
  hideTooltip();

  const body = $("rows");
  body.replaceChildren();
  $("refusal").textContent = answer.ok ? "" : answer.message;
  showNotes(answer.notes);
  const rows = answer.ok ? answer.rows : [];
  const recommended = answer.ok && answer.recommended ? answer.recommended.row : null;
  renderRecommendation(recommended ? answer.recommended : null);
  $("empty").textContent = answer.ok ? answer.empty_reason : "";
  const fit = rows.filter((row) => row.fits_bus).length;
  $("count").textContent = !answer.ok ? "" : fit === rows.length ? t.count(rows.length) : t.fitCount(rows.length, fit);
  $("table-wrap").hidden = rows.length === 0;

  if (state.current !== null && !rows.some((row) => row.row === state.current)) state.current = null;
  if (state.current === null && rows.length > 0) state.current = rows[0].row;

  const fragment = document.createDocumentFragment();
  for (const row of rows) {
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
    fragment.append(tr);
  }
  body.append(fragment);
  renderSelection();
  showSidewaysRoom();
  for (const id of ["copy-tsv", "copy-c", "copy-bytes", "copy-iplink", "copy-networkd", "copy-interfaces",
                    "copy-overlay", "export-csv"]) {
    $(id).disabled = rows.length === 0;
  }
  document.documentElement.dataset.state = "ready";
}

// Marks the table's edges where more of it lies sideways (on a narrow screen
// the table scrolls sideways, which a touch screen shows no scrollbar for).
function showSidewaysRoom() {
  const wrap = $("table-wrap");
  const frame = $("table-frame");
  const rest = wrap.scrollWidth - wrap.clientWidth - wrap.scrollLeft;
  frame.classList.toggle("more-to-left", wrap.scrollLeft > 1);
  frame.classList.toggle("more-to-right", rest > 1);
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

function rowElements() {
  return Array.from($("rows").children);
}

function rowElement(number) {
  return $("rows").querySelector(`tr[data-row="${number}"]`);
}

function renderSelection() {
  for (const tr of rowElements()) {
    const number = Number(tr.dataset.row);
    tr.setAttribute("aria-selected", state.selected.has(number) ? "true" : "false");
    tr.tabIndex = number === state.current ? 0 : -1;
  }
}

// Rows in the order shown, from one row to another, both included.
function rowsBetween(from, to) {
  const numbers = rowElements().map((tr) => Number(tr.dataset.row));
  const a = numbers.indexOf(from);
  const b = numbers.indexOf(to);
  if (a < 0 || b < 0) return [to];
  return numbers.slice(Math.min(a, b), Math.max(a, b) + 1);
}

function choose(number, { extend = false, toggle = false } = {}) {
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

function focusRow(number, block = "nearest") {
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

function onRowsKey(event) {
  const tr = event.target.closest("tr");
  if (!tr) return;
  const numbers = rowElements().map((row) => Number(row.dataset.row));
  const at = numbers.indexOf(Number(tr.dataset.row));
  const control = event.ctrlKey || event.metaKey;
  const page = Math.max(1, Math.floor($("table-wrap").clientHeight / tr.offsetHeight) - 1);
  const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: numbers.length - 1, PageDown: at + page, PageUp: at - page };
  if (event.key in moves) {
    const target = numbers[Math.min(numbers.length - 1, Math.max(0, moves[event.key]))];
    if (event.shiftKey) {
      if (state.anchor === null) state.anchor = numbers[at];
      choose(target, { extend: true });
    } else if (!control) {
      choose(target);
    }
    focusRow(target);
    event.preventDefault();
  } else if (event.key === " ") {
    // As in the window: Space chooses the focused row (so a row the arrows
    // chose stays chosen), Ctrl+Space adds or removes it.
    if (control) choose(numbers[at], { toggle: true });
    else if (!state.selected.has(numbers[at])) choose(numbers[at], { toggle: true });
    event.preventDefault();
  } else if (control && event.key.toLowerCase() === "a") {
    state.selected = new Set(numbers);
    renderSelection();
    event.preventDefault();
  } else if (control && event.key.toLowerCase() === "c") {
    copyRows();
    event.preventDefault();
  } else if (event.key === "Escape") {
    hideTooltip();
  }
}

// ---- details -------------------------------------------------------------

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

function showRowDetails(tr) {
  const details = ask("details", { row: Number(tr.dataset.row) });
  if (!details.ok) return;
  const tip = $("tooltip");
  // In the window's order: what makes the row unfit for the bus, why it is
  // recommended, then what it is.
  const parts = [];
  for (const [lines, className] of [
    [details.faults, "fault"],
    [details.reason, "reason"],
    [details.lines, ""],
  ]) {
    for (const line of lines) {
      const p = document.createElement("p");
      if (className) p.className = className;
      p.textContent = line;
      parts.push(p);
    }
  }
  tip.replaceChildren(...parts, drawingFigure(details.drawing));
  tip.dataset.row = tr.dataset.row;
  // From the segments' column on, so that the No. and CNF cells of the rows
  // below stay readable while the arrows move through them.
  const segments = tr.cells[FIRST_UNCOVERED_COLUMN];
  placeTooltip(tr, segments ? segments.getBoundingClientRect().left : undefined);
}

// The row's No. and CNF1 to CNF3 come before this column.
const FIRST_UNCOVERED_COLUMN = 4;

function showHeaderTip(button, column) {
  const description = state.answer?.headers[column].description;
  if (!description) return;
  const p = document.createElement("p");
  p.textContent = description;
  $("tooltip").replaceChildren(p);
  delete $("tooltip").dataset.row;
  placeTooltip(button);
}

function hideTooltip() {
  const tip = $("tooltip");
  tip.hidden = true;
  for (const element of document.querySelectorAll('[aria-describedby="tooltip"]')) {
    element.removeAttribute("aria-describedby");
  }
}

// ---- copies and the CSV file ---------------------------------------------

function selectedInOrder() {
  return rowElements()
    .map((tr) => Number(tr.dataset.row))
    .filter((number) => state.selected.has(number));
}

// Where a copy or a download is reported: beside the buttons that made it,
// under the table or under the register check.
const TABLE_OUTPUT = { output: "copy-output", status: "copy-status", text: "copy-text" };
const DECODE_OUTPUT = { output: "decode-copy-output", status: "decode-copy-status", text: "decode-copy-text" };

// A copy box: a status line, and the text when there is one.
function showOutput(status, text = "", place = TABLE_OUTPUT) {
  $(place.output).hidden = false;
  $(place.status).textContent = status;
  $(place.text).value = text;
  $(place.text).hidden = text === "";
}

async function deliver(text, done = texts().copied, place = TABLE_OUTPUT) {
  const t = texts();
  const area = $(place.text);
  showOutput("", text, place);
  try {
    await navigator.clipboard.writeText(text);
    $(place.status).textContent = done;
  } catch {
    // No clipboard (a page served over plain HTTP, or refused): the text is
    // there to copy by hand.
    $(place.status).textContent = t.copyShown;
    area.focus();
    area.select();
  }
}

// The chosen rows, or every row when none is chosen, as TSV.
function copyRows() {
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
  const url = URL.createObjectURL(new Blob(["\uFEFF", answer.text], { type: "text/csv;charset=utf-8" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = answer.file_name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
  showOutput(texts().downloaded(answer.file_name));
}

// ---- register check ------------------------------------------------------

// The register check's bytes read at the boxes' oscillator, rate and bus;
// nothing is said while its box is empty.
function decode() {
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
  if (!decoded?.ok) return;
  const cell = (tag, text) => {
    const element = document.createElement(tag);
    if (tag === "th") element.scope = "col";
    element.textContent = text;
    return element;
  };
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
// when the row needs it; the new table shows the row chosen among its
// neighbours. Nothing changes when no table would list the bytes.
function showInTable() {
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

// ---- the address and the next visit --------------------------------------

function automaticSamplePoint() {
  return state.start.bus_defaults.sample_point[state.language];
}

// The boxes as the address names them.
function currentBoxes() {
  const samplePoint = $("sample-point").value;
  return {
    rate: $("rate").value,
    osc: $("oscillator").value,
    product: $("product-module").checked ? "module" : "chip",
    sjw: $("sjw").value,
    samples: $("samples-3").checked ? "3" : "1",
    tol: $("tolerance").checked ? "1" : "0",
    bus: $("bus-length").value,
    loop: $("loop-delay").value,
    sp: samplePoint === automaticSamplePoint() ? "auto" : samplePoint,
    lang: state.language,
    // The header presses, oldest first: "5a,2d" (column 5 ascending, then 2 descending).
    ...(state.presses.length > 0
      ? { sort: state.presses.map((press) => `${press.column}${press.descending ? "d" : "a"}`).join(",") }
      : {}),
  };
}

// The presses an address's "sort" names, or none when it names none that can be.
function pressesFrom(sort) {
  if (typeof sort !== "string" || sort === "") return [];
  const presses = [];
  for (const part of sort.split(",")) {
    const match = /^(\d{1,2})([ad])$/.exec(part);
    if (!match) return [];
    const column = Number(match[1]);
    presses.push({ column, descending: match[2] === "d" });
  }
  return presses;
}

// Puts an address's or the last visit's boxes into the form; a field it
// does not name keeps its start-up text.
function applyBoxes(boxes) {
  if (boxes.product === "module" || boxes.product === "chip") $(`product-${boxes.product}`).checked = true;
  chooseProduct();
  const boxIds = { rate: "rate", sjw: "sjw", bus: "bus-length", loop: "loop-delay" };
  // The module's oscillator is fixed: an address cannot change it.
  if (!$("product-module").checked) boxIds.osc = "oscillator";
  for (const [field, id] of Object.entries(boxIds)) {
    if (boxes[field] !== undefined) $(id).value = boxes[field];
  }
  if (boxes.sp !== undefined) $("sample-point").value = boxes.sp === "auto" ? automaticSamplePoint() : boxes.sp;
  if (boxes.samples === "1" || boxes.samples === "3") $(`samples-${boxes.samples}`).checked = true;
  if (boxes.tol === "1" || boxes.tol === "0") $("tolerance").checked = boxes.tol === "1";
  // Sorted as the table was, once it is calculated.
  state.startSort = pressesFrom(boxes.sort);
}

// The address follows the boxes, so that it reproduces the table, and the
// boxes are kept for the next visit.
function keepBoxes() {
  const boxes = currentBoxes();
  storeBoxes(boxes);
  try {
    history.replaceState(history.state, "", addressOf(boxes) + location.hash);
  } catch {
    // A browser that refuses to change a file's address: the link is only
    // not kept up to date.
  }
}

// The link to this table: from a page opened from a file, the published
// page's address with the same boxes where one is configured; else the
// file's own address, said to open on this computer only.
function copyLink() {
  keepBoxes();
  if (location.protocol !== "file:") {
    deliver(location.href, texts().linkCopied);
  } else if (publishedPage()) {
    deliver(new URL(addressOf(currentBoxes()), publishedPage()).href, texts().linkCopied);
  } else {
    // Not copied: shown, with why it would not help a colleague.
    showOutput(texts().linkLocal, location.href);
  }
}

// ---- start ---------------------------------------------------------------

function chooseProduct() {
  const module = $("product-module").checked;
  const oscillator = $("oscillator");
  if (module) oscillator.value = state.start.defaults.module_oscillator;
  oscillator.disabled = module;
}

function setLanguage(language) {
  // The automatic sample point's entry follows the language.
  const automatic = state.start.bus_defaults.sample_point;
  if ($("sample-point").value === automatic[state.language]) $("sample-point").value = automatic[language];
  fillChoices("sample-point-choices", [automatic[language], ...state.start.sample_point_choices]);
  state.language = language;
  try {
    localStorage.setItem(LANGUAGE_KEY, language);
  } catch {
    // Private windows may refuse storage; the choice then lasts for the visit.
  }
  applyTexts(language);
  if (state.shown) {
    state.answer = ask("calculate");
    render();
    decode();
    state.network?.refresh();
    keepBoxes();
  }
}

async function main() {
  state.quillon = await loadQuillon();
  state.start = state.quillon.answer({ action: "start", languages: Array.from(navigator.languages ?? []) });

  fillChoices("rate-choices", state.start.rate_choices);
  fillChoices("oscillator-choices", state.start.oscillator_choices);
  fillChoices("sjw-choices", state.start.sjw_choices);
  $("rate").value = state.start.defaults.rate;
  $("oscillator").value = state.start.defaults.oscillator;
  $("sjw").value = state.start.defaults.sjw;
  $("bus-length").value = state.start.bus_defaults.length;
  $("loop-delay").value = state.start.bus_defaults.loop_delay;
  $("sample-point").value = state.start.bus_defaults.sample_point[state.language];
  fillChoices("bus-length-choices", state.start.bus_length_choices);
  fillChoices("loop-delay-choices", state.start.loop_delay_choices);
  fillChoices("sample-point-choices", [
    state.start.bus_defaults.sample_point[state.language],
    ...state.start.sample_point_choices,
  ]);
  applyTexts(state.language);
  chooseProduct();
  // The address's boxes, or else the last visit's.
  const boxes = boxesFromAddress(location.search) ?? storedBoxes();
  if (boxes) applyBoxes(boxes);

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
  $("language").addEventListener("change", () => setLanguage($("language").value));

  const body = $("rows");
  body.addEventListener("keydown", onRowsKey);
  body.addEventListener("click", (event) => {
    const tr = event.target.closest("tr");
    if (!tr) return;
    choose(Number(tr.dataset.row), { extend: event.shiftKey, toggle: event.ctrlKey || event.metaKey });
    tr.focus();
  });
  // A mouse that really moves takes the details back from the keyboard;
  // the events a browser sends when rows scroll under a resting pointer do not.
  document.addEventListener("mousemove", (event) => {
    const moved = !state.pointer || state.pointer.x !== event.clientX || state.pointer.y !== event.clientY;
    state.pointer = { x: event.clientX, y: event.clientY };
    if (!moved || !state.keyboardDetails) return;
    state.keyboardDetails = false;
    const tr = event.target.closest?.("#rows tr");
    if (tr) showRowDetails(tr);
  });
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

  $("copy-tsv").addEventListener("click", copyRows);
  $("copy-c").addEventListener("click", () => copyOne("c"));
  $("copy-bytes").addEventListener("click", () => copyOne("bytes"));
  $("copy-iplink").addEventListener("click", () => copyOne("iplink"));
  $("copy-networkd").addEventListener("click", () => copyOne("networkd"));
  $("copy-interfaces").addEventListener("click", () => copyOne("interfaces"));
  $("copy-overlay").addEventListener("click", () => copyOne("overlay"));
  $("export-csv").addEventListener("click", exportCsv);
  $("copy-svg").addEventListener("click", () => drawOne(false));
  $("save-svg").addEventListener("click", () => drawOne(true));
  $("decode-svg").addEventListener("click", () => {
    if (state.decoded?.ok) deliver(state.decoded.drawing.document, texts().copied, DECODE_OUTPUT);
  });
  $("decode-save-svg").addEventListener("click", () => {
    if (state.decoded?.ok) showOutput(texts().downloaded(saveDrawing(state.decoded.drawing)), "", DECODE_OUTPUT);
  });
  $("copy-link").addEventListener("click", copyLink);
  $("registers").addEventListener("input", () => {
    $("show-status").textContent = "";
    state.decodeSet = null;
    decodeSoon();
  });
  $("table-wrap").addEventListener("paste", pasteOnTable);
  $("show-in-table").addEventListener("click", showInTable);
  $("table-wrap").addEventListener("scroll", showSidewaysRoom, { passive: true });
  window.addEventListener("resize", showSidewaysRoom);
  for (const format of ["c", "bytes", "iplink", "networkd", "interfaces", "overlay"]) {
    $(`decode-${format}`).addEventListener("click", () => {
      if (state.decoded?.ok) deliver(state.decoded.exports[format], texts().copied, DECODE_OUTPUT);
    });
  }

  state.network = setupNetwork({
    section: $("network"),
    answer: (request) => state.quillon.answer(request),
    parameters,
    language: () => state.language,
    oscillator: () => $("oscillator").value,
    pageTexts: texts,
    maxNodes: state.start.limits.nodes,
  });
  calculate();
  performance.mark("quillon-first-table");
  // Only now: filling the offline cache fetches every file of the site,
  // which must not slow the first table down.
  keepOffline();
}

main().catch((error) => {
  // Without the module there is nothing to show but why.
  showLoadFailure(state.language, `(${error})`);
});
