// The page: reads the boxes, asks the module for the table and shows it.
// Texts the user types reach the page only as textContent and input values,
// never as markup. Each part lives in its own module; this one starts them.

import { boxesFromAddress, storedBoxes } from "./address.js";
import { applyBoxes, wireCopyLink } from "./addressbar.js";
import { calculate, wireBoxes } from "./calculation.js";
import { wireExports } from "./exports.js";
import { chooseProduct, fillForm } from "./form.js";
import { wireRowKeys } from "./keys.js";
import { applyTexts, showLoadFailure } from "./labels.js";
import { wireLanguage } from "./languageswitch.js";
import { setupNetwork } from "./network.js";
import { keepOffline } from "./offline.js";
import { $, parameters, state, texts } from "./page.js";
import { loadQuillon } from "./quillon.js";
import { wireRegisterCheck } from "./registercheck.js";
import { wireTable } from "./table.js";
import { wireRowDetails } from "./tooltip.js";

// Said at once, so the labels' script knows this one has started.
document.documentElement.dataset.state = "loading";

// The form as the module starts it, then as the address, or else the last
// visit, left it.
function startForm() {
  fillForm();
  applyTexts(state.language);
  chooseProduct();
  const boxes = boxesFromAddress(location.search) ?? storedBoxes();
  if (boxes) applyBoxes(boxes);
}

function wireControls() {
  wireBoxes();
  wireLanguage();
  wireRowKeys($("rows"));
  wireRowDetails($("rows"));
  wireExports();
  wireCopyLink();
  wireRegisterCheck(calculate);
  wireTable();
}

function startNetwork() {
  state.network = setupNetwork({
    section: $("network"),
    answer: (request) => state.quillon.answer(request),
    parameters,
    language: () => state.language,
    oscillator: () => $("oscillator").value,
    pageTexts: texts,
    maxNodes: state.start.limits.nodes,
  });
}

async function main() {
  state.quillon = await loadQuillon();
  state.start = state.quillon.answer({ action: "start", languages: Array.from(navigator.languages ?? []) });
  startForm();
  wireControls();
  startNetwork();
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
