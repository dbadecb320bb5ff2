// The page's language rule against the table the calc and quillon-calc tests
// read: the same browser language lists give the same language, without the
// module.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { browserLanguages, pageLanguage } from "../site/language.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const cases = JSON.parse(readFileSync(path.join(root, "tests/data/language_cases.json"), "utf8"));

test("browser language lists choose as calc does", () => {
  assert.ok(cases.browsers.length > 0);
  for (const { languages, language } of cases.browsers) {
    assert.equal(pageLanguage(languages), language, JSON.stringify(languages));
  }
});

// The same rule reads the environments' lists as well, in gettext's order.
test("environment language lists choose as calc does", () => {
  for (const { env, languages, language } of cases.environments) {
    assert.equal(pageLanguage(languages), language, JSON.stringify(env));
  }
});

test("a browser without navigator.languages falls back to navigator.language", () => {
  assert.deepEqual(browserLanguages({ languages: [], language: "zh-TW" }), ["zh-TW"]);
  assert.deepEqual(browserLanguages({ languages: ["de-DE", "zh-CN"], language: "de-DE" }), ["de-DE", "zh-CN"]);
  assert.deepEqual(browserLanguages(null), []);
  assert.equal(pageLanguage(browserLanguages({ language: "ja-JP" })), "en");
});
