// What every part of the page shares: its state, the boxes as typed, the
// page's texts in its language, and the module's answers for the table on
// screen.

import { startLanguage } from "./labels.js";
import { STRINGS } from "./strings.js";

export const $ = (id) => document.getElementById(id);

// Typing recalculates once the keys pause this long; a calculation itself
// takes well under a millisecond.
export const TYPING_PAUSE_MS = 60;

export const state = {
  quillon: null,
  start: null, // the module's "start" answer: lists, start texts, marks, limits, column indexes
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

export function texts() {
  return STRINGS[state.language];
}

// The boxes' texts as typed; the module reads them as the window does.
export function parameters() {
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

// The module's answer to `action` for the table on screen.
export function ask(action, extra = {}) {
  return state.quillon.answer({
    action,
    language: state.language,
    parameters: state.shown.parameters,
    sort: state.shown.sort,
    ...extra,
  });
}
