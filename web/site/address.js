// The boxes as the page's address and as what is remembered for the next
// visit: rate, osc, product (module or chip), sjw, samples (1 or 3), tol
// (1 or 0), bus, loop, sp (a number or "auto"), lang, and sort (the header
// presses, oldest first: "5a,2d"). The values are the boxes' texts as
// typed; the calculation reads and refuses them as always.

const BOXES_KEY = "quillon.boxes";
export const FIELDS = ["rate", "osc", "product", "sjw", "samples", "tol", "bus", "loop", "sp", "lang", "sort"];

// The fields an address names, or null when it names none.
// Example: boxesFromAddress("?rate=500&product=chip&osc=8") gives
// { rate: "500", product: "chip", osc: "8" }.
export function boxesFromAddress(search) {
  const query = new URLSearchParams(search);
  const boxes = {};
  for (const field of FIELDS) {
    if (query.has(field)) boxes[field] = query.get(field);
  }
  return Object.keys(boxes).length > 0 ? boxes : null;
}

// The query string for the boxes, every field in the order above.
export function addressOf(boxes) {
  const query = new URLSearchParams();
  for (const field of FIELDS) {
    if (boxes[field] !== undefined) query.set(field, boxes[field]);
  }
  return `?${query}`;
}

export function storedBoxes() {
  try {
    const stored = JSON.parse(localStorage.getItem(BOXES_KEY));
    if (!stored || typeof stored !== "object") return null;
    const boxes = {};
    for (const field of FIELDS) {
      if (typeof stored[field] === "string") boxes[field] = stored[field];
    }
    return boxes;
  } catch {
    return null;
  }
}

export function storeBoxes(boxes) {
  try {
    localStorage.setItem(BOXES_KEY, JSON.stringify(boxes));
  } catch {
    // Storage refused: the boxes last for this visit, and the address keeps them.
  }
}
