// Where a copy or a download is reported: beside the buttons that made it,
// under the table or under the register check.

import { $, texts } from "./page.js";

export const TABLE_OUTPUT = { output: "copy-output", status: "copy-status", text: "copy-text" };
export const DECODE_OUTPUT = { output: "decode-copy-output", status: "decode-copy-status", text: "decode-copy-text" };

// A copy box: a status line, and the text when there is one.
export function showOutput(status, text = "", place = TABLE_OUTPUT) {
  $(place.output).hidden = false;
  $(place.status).textContent = status;
  $(place.text).value = text;
  $(place.text).hidden = text === "";
}

export async function deliver(text, done = texts().copied, place = TABLE_OUTPUT) {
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
