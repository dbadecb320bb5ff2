// The page's language, chosen as the window and quillon-calc choose theirs,
// from the browser's preferred languages, most preferred first: the first
// that is Chinese ("zh", "zh-TW", "zh-Hant-HK", ...) or English ("en",
// "en-GB", ...) decides; English for everyone else (de-DE, fr-FR, ja-JP, none
// at all). No module is needed, so the labels can be put in place before the
// calculation has loaded. The switch's remembered choice comes first
// (labels.js).
// Example: pageLanguage(["de-DE", "zh-TW", "en"]) === "zh",
// pageLanguage(["fr"]) === "en".
export function pageLanguage(languages) {
  for (const tag of languages ?? []) {
    // The language subtag, as locale names write it too ("zh_CN.UTF-8").
    const primary = String(tag).toLowerCase().split(/[-_.@]/)[0];
    if (primary === "zh") return "zh";
    if (primary === "en") return "en";
  }
  return "en";
}

// The browser's preferred languages, most preferred first: navigator.languages,
// or navigator.language where the list is missing or empty.
export function browserLanguages(navigatorObject = globalThis.navigator) {
  if (!navigatorObject) return [];
  const list = Array.from(navigatorObject.languages ?? []);
  return list.length > 0 ? list : [navigatorObject.language].filter(Boolean);
}
