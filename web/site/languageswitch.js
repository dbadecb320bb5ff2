// The page's language switch: the labels, the automatic sample point's
// entry and every answer shown change to the language chosen, which is
// kept for the next visit.

import { showAll } from "./calculation.js";
import { fillSamplePointChoices } from "./form.js";
import { LANGUAGE_KEY, applyTexts } from "./labels.js";
import { $, ask, state } from "./page.js";

function setLanguage(language) {
  // The automatic sample point's entry follows the language.
  const automatic = state.start.bus_defaults.sample_point;
  if ($("sample-point").value === automatic[state.language]) $("sample-point").value = automatic[language];
  fillSamplePointChoices(language);
  state.language = language;
  try {
    localStorage.setItem(LANGUAGE_KEY, language);
  } catch {
    // Private windows may refuse storage; the choice then lasts for the visit.
  }
  applyTexts(language);
  if (state.shown) {
    state.answer = ask("calculate");
    showAll();
  }
}

export function wireLanguage() {
  $("language").addEventListener("change", () => setLanguage($("language").value));
}
