// Runs before the page is first drawn (the build puts it inline at the end
// of the body): the labels in the reader's language at once, and a message
// if the page's script never starts, as when a browser refuses modules on a
// page opened from a file.

import { applyTexts, showLoadFailure, startLanguage } from "./labels.js";

const language = startLanguage();
applyTexts(language);
// A page the browser saved "complete" keeps the state its page had: only
// this visit's script may say it has started (it runs after this one).
delete document.documentElement.dataset.state;
window.addEventListener("load", () => {
  if (!document.documentElement.dataset.state) showLoadFailure(language);
});
