// The page's language from the browser's preferred languages, most preferred
// first: the first Chinese or English entry decides, and English when there
// is none.
// Example: pageLanguage(["de-DE", "zh-TW", "en"]) === "zh",
// pageLanguage(["fr"]) === "en".
export function pageLanguage(languages) {
  for (const tag of languages ?? []) {
    const primary = String(tag).toLowerCase().split(/[-_]/)[0];
    if (primary === "zh") return "zh";
    if (primary === "en") return "en";
  }
  return "en";
}
