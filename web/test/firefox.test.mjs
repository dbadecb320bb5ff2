// The one-file page opened from disk in Debian's Firefox ESR (driven over
// WebDriver BiDi by puppeteer-core, which downloads no browser): it
// calculates as quillon-calc, from an address and from typing. Skipped where
// Firefox ESR is not installed.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, test } from "node:test";

import puppeteer from "puppeteer-core";

import { calcArgs, quillonCalc, siteDir, tableLines } from "./harness.mjs";

const firefox = process.env.QUILLON_FIREFOX ?? "/usr/bin/firefox-esr";
const oneFile = pathToFileURL(path.join(path.dirname(siteDir), "quillon.html")).href;

function csvLines(bytes) {
  const lines = bytes.toString("utf8").split("\r\n");
  assert.equal(lines.pop(), "");
  return lines;
}

describe("the one file in Firefox ESR", { skip: existsSync(firefox) ? false : `no ${firefox}` }, () => {
  const browsers = {};

  before(async () => {
    for (const [code, languages] of [
      ["en", "en-US, en"],
      ["zh", "zh-CN, zh"],
    ]) {
      browsers[code] = await puppeteer.launch({
        browser: "firefox",
        executablePath: firefox,
        headless: true,
        extraPrefsFirefox: { "intl.accept_languages": languages },
      });
    }
  });

  after(async () => {
    for (const browser of Object.values(browsers)) await browser.close();
  });

  async function open(code, address = "") {
    const page = await browsers[code].newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(error));
    await page.goto(oneFile + address);
    await page.waitForSelector("html[data-state=ready]");
    return { page, errors };
  }

  for (const code of ["en", "zh"]) {
    test(`from an address and from typing, the table is quillon-calc's (${code})`, async () => {
      const request = { rate: "500", oscillator: "8", sjw: "2", samples: 3, tolerance: true, bus: { length: "12" } };
      const { page, errors } = await open(code, "?rate=500&product=chip&osc=8&sjw=2&samples=3&tol=1&bus=12");
      assert.equal(await page.evaluate(() => document.documentElement.lang), code === "en" ? "en" : "zh-CN");
      const expected = quillonCalc([...calcArgs(request), "--format", "csv"], code);
      assert.deepEqual(await tableLines(page), csvLines(expected.out));

      // Typing a new rate recalculates.
      await page.click("#rate", { count: 3 });
      await page.keyboard.press("Backspace");
      await page.type("#rate", "250");
      await page.waitForFunction(() => new URLSearchParams(location.search).get("rate") === "250");
      await new Promise((resolve) => setTimeout(resolve, 150));
      const typed = quillonCalc([...calcArgs({ ...request, rate: "250" }), "--format", "csv"], code);
      assert.deepEqual(await tableLines(page), csvLines(typed.out));
      assert.deepEqual(errors, []);
      await page.close();
    });
  }
});
