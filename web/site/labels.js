// The page's own texts, put in place before anything else runs: the
// language is known from the address, the stored choice or the browser, so
// the first paint already shows the finished form in that language.

import { browserLanguages, pageLanguage } from "./language.js";
import { PUBLISHED_URL } from "./published.js";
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

// The published page's address (ending in "/"), when the build names an
// http or https one; else null.
export function publishedPage() {
  try {
    const url = new URL(PUBLISHED_URL);
    if (url.protocol !== "https:" && url.protocol !== "http:") return null;
    return new URL("./", url).href;
  } catch {
    return null;
  }
}

// Says, in the page's language, that the calculation cannot run, and why
// when that is known. A copy opened from a file (the site's folder, or a
// page the browser saved "complete") says it cannot calculate and links the
// one-file page; what a saved copy still shows of its last table goes.
export function showLoadFailure(language, detail = "") {
  const t = STRINGS[language] ?? STRINGS.en;
  document.documentElement.dataset.state = "failed";
  const fromFile = location.protocol === "file:" && !document.getElementById("quillon-wasm");
  const refusal = document.getElementById("refusal");
  refusal.textContent = [t.loadFailed, detail].filter(Boolean).join(" ");
  if (!fromFile) return;
  const link = document.createElement("a");
  link.href = publishedPage() ? new URL("quillon.html", publishedPage()).href : "quillon.html";
  link.textContent = "quillon.html";
  const [before, after] = t.loadFailedFile.split("quillon.html");
  refusal.append(" ", before, link, after ?? "");
  for (const id of ["rows", "count", "recommendation", "empty"]) {
    const element = document.getElementById(id);
    if (element) element.replaceChildren();
  }
  const decoded = document.getElementById("decoded");
  if (decoded) decoded.hidden = true;
}
