// The boxes above the table: their lists of choices and start texts from
// the module's "start" answer, and the product's oscillator (a module's is
// fixed).

import { $, state } from "./page.js";

export function fillChoices(id, choices) {
  const list = $(id);
  list.replaceChildren(
    ...choices.map((choice) => {
      const option = document.createElement("option");
      option.value = choice;
      return option;
    }),
  );
}

// The sample point's choices: the automatic one in the language first.
export function fillSamplePointChoices(language) {
  const start = state.start;
  fillChoices("sample-point-choices", [start.bus_defaults.sample_point[language], ...start.sample_point_choices]);
}

export function automaticSamplePoint() {
  return state.start.bus_defaults.sample_point[state.language];
}

// The boxes' lists and start texts, in the page's language.
export function fillForm() {
  const start = state.start;
  fillChoices("rate-choices", start.rate_choices);
  fillChoices("oscillator-choices", start.oscillator_choices);
  fillChoices("sjw-choices", start.sjw_choices);
  $("rate").value = start.defaults.rate;
  $("oscillator").value = start.defaults.oscillator;
  $("sjw").value = start.defaults.sjw;
  $("bus-length").value = start.bus_defaults.length;
  $("loop-delay").value = start.bus_defaults.loop_delay;
  $("sample-point").value = start.bus_defaults.sample_point[state.language];
  fillChoices("bus-length-choices", start.bus_length_choices);
  fillChoices("loop-delay-choices", start.loop_delay_choices);
  fillSamplePointChoices(state.language);
}

export function chooseProduct() {
  const module = $("product-module").checked;
  const oscillator = $("oscillator");
  if (module) oscillator.value = state.start.defaults.module_oscillator;
  oscillator.disabled = module;
}
