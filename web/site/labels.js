// The page's own texts, put in place before anything else runs: the
// language is known from the address, the stored choice or the browser, so
// the first paint already shows the finished form in that language.

import { browserLanguages, pageLanguage } from "./language.js";
import { STRINGS } from "./strings.js";

export const LANGUAGE_KEY = "quillon.language";

function storedLanguage() {
  try {
    const stored = localStorage.getItem(LANGUAGE_KEY);
    return stored in STRINGS ? stored : null;
  } catch {
    // Storage may be refused (a private window, a locked-down profile).
    return null;
  }
}

// The address's "lang" first, then the choice remembered from the last
// visit, then the browser's languages.
export function startLanguage() {
  const asked = new URLSearchParams(location.search).get("lang");
  if (asked in STRINGS) return asked;
  return storedLanguage() ?? pageLanguage(browserLanguages());
}

export function applyTexts(language) {
  const t = STRINGS[language];
  try {
    document.documentElement.lang = t.htmlLang;
    document.title = t.title;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = t[element.dataset.text];
    }
    const meta = document.querySelector('meta[name="description"]');
    if (meta) meta.content = t.description;
    const choice = document.getElementById("language");
    if (choice) choice.value = language;
  } finally {
    // The page is drawn from now on (see style.css), whatever happened.
    document.documentElement.dataset.language = language;
  }
}

// Says, in the page's language, that the calculation cannot run, and why
// when that is known.
export function showLoadFailure(language, detail = "") {
  const t = STRINGS[language] ?? STRINGS.en;
  document.documentElement.dataset.state = "failed";
  const fromFile = location.protocol === "file:" && !document.getElementById("quillon-wasm");
  const text = [t.loadFailed, fromFile ? t.loadFailedFile : "", detail].filter(Boolean).join(" ");
  document.getElementById("refusal").textContent = text;
}
