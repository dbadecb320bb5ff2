// The page's language, chosen as the window and quillon-calc choose theirs:
// the first of the browser's languages that is Chinese ("zh", "zh-TW",
// "zh-Hant-HK", ...) or English ("en", "en-GB", ...) decides; English for
// everyone else (de-DE, fr-FR, ja-JP, none at all). The page's switch
// overrides it, and the choice is remembered. No module is needed, so the
// page can speak the right language before the calculation has loaded.

const LANGUAGE_KEY = "quillon.language";

// "en" or "zh" for a list of BCP 47 tags, most preferred first.
export function languageFor(tags) {
  for (const tag of tags ?? []) {
    // The language subtag, as locale names write it too ("zh_CN.UTF-8").
    const code = String(tag).split(/[-_.@]/)[0].toLowerCase();
    if (code === "zh" || code === "en") return code;
  }
  return "en";
}

// The browser's preferred languages, most preferred first.
export function browserLanguages(navigatorObject = globalThis.navigator) {
  if (!navigatorObject) return [];
  const list = Array.from(navigatorObject.languages ?? []);
  return list.length > 0 ? list : [navigatorObject.language].filter(Boolean);
}

export function storedLanguage() {
  try {
    const stored = localStorage.getItem(LANGUAGE_KEY);
    return stored === "en" || stored === "zh" ? stored : null;
  } catch {
    return null;
  }
}

export function rememberLanguage(language) {
  try {
    localStorage.setItem(LANGUAGE_KEY, language);
  } catch {
    // Private windows may refuse storage; the choice then lasts for the visit.
  }
}

// The language the page starts in: the one chosen with the switch before,
// else the browser's.
export function pageLanguage() {
  return storedLanguage() ?? languageFor(browserLanguages());
}
