// The page's address and the next visit: the address follows the boxes and
// the header presses, so that it reproduces the table; an address (or the
// last visit) puts its boxes back; the link to the table is copied.

import { addressOf, storeBoxes } from "./address.js";
import { automaticSamplePoint, chooseProduct } from "./form.js";
import { publishedPage } from "./labels.js";
import { deliver, showOutput } from "./output.js";
import { $, state, texts } from "./page.js";

// The header presses, oldest first: "5a,2d" (column 5 ascending, then 2 descending).
function sortField(presses) {
  return presses.map((press) => `${press.column}${press.descending ? "d" : "a"}`).join(",");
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
    ...(state.presses.length > 0 ? { sort: sortField(state.presses) } : {}),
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
export function applyBoxes(boxes) {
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
export function keepBoxes() {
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

export function wireCopyLink() {
  $("copy-link").addEventListener("click", copyLink);
}
