// The network planner below the register check: a list of nodes (name,
// oscillator, the bytes a node must keep, its own loop delay, its clock and
// its controller), planned at the boxes' rate,
// samples, tolerance and bus as they are now, with the plan, the network's
// figures or why there is none, and copies of one node or all. Every number
// and sentence comes from the module's "plan" action; typed texts reach the
// page only as input values and textContent.

import { nodeList } from "./networknodes.js";
import { showPlan } from "./networkplan.js";
import { buildNetworkSection } from "./networksection.js";
import { NETWORK_TEXTS } from "./networktexts.js";

const TYPING_PAUSE_MS = 60;

// The plan's copies, to the clipboard, or shown selected when the browser
// refuses it.
async function deliver(view, text, pageTexts) {
  view.output.hidden = false;
  view.area.value = text;
  try {
    await navigator.clipboard.writeText(text);
    view.status.textContent = pageTexts().copied;
  } catch {
    view.status.textContent = pageTexts().copyShown;
    view.area.focus();
    view.area.select();
  }
}

// The copy buttons: all nodes' text, or the node the scope names.
function wireCopies(view, lastPlan, pageTexts) {
  for (const button of view.copies) {
    button.addEventListener("click", () => {
      const last = lastPlan();
      if (!last?.ok || !last.plan) return;
      const format = button.dataset.format;
      const scope = view.scope.value;
      const exports = scope === "" ? last.plan.exports : last.plan.node_exports[Number(scope)];
      deliver(view, exports[format], pageTexts);
    });
  }
}

function labelSection(view, tx) {
  view.title.textContent = tx.title;
  view.hint.textContent = tx.hint;
  view.add.textContent = tx.add;
  view.copies[0].textContent = tx.copyC;
  view.copies[1].textContent = tx.copyBytes;
  view.copies[2].textContent = tx.copyIpLink;
}

// Builds the section inside `section` and returns { refresh }, to be called
// whenever the boxes or the language change. `answer` asks the module,
// `parameters` reads the boxes, `language` gives "en" or "zh", `oscillator`
// the oscillator a new node starts with, `pageTexts` the page's own texts
// (for the copy messages), `maxNodes` the most nodes a plan takes (the
// module's limit).
export function setupNetwork({ section, answer, parameters, language, oscillator, pageTexts, maxNodes }) {
  const view = buildNetworkSection(section);
  const t = () => NETWORK_TEXTS[language()];
  let last = null; // the last "plan" answer
  let timer = 0;

  function plan() {
    clearTimeout(timer);
    last = answer({ action: "plan", language: language(), parameters: parameters(), nodes: list.nodes });
    showPlan(view, last, t());
  }
  const typed = () => {
    clearTimeout(timer);
    timer = setTimeout(plan, TYPING_PAUSE_MS);
  };
  const list = nodeList({ view, maxNodes, texts: t, oscillator, typed, changed: plan });
  wireCopies(view, () => last, pageTexts);

  function refresh() {
    labelSection(view, t());
    list.label();
    plan();
  }

  refresh();
  return { refresh };
}
