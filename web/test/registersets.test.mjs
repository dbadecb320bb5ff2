// A whole driver header pasted into the page's register check: a chooser
// lists its sets with quillon-calc's verdicts, and the set chosen with the
// keyboard is shown as quillon-calc --decode shows those bytes.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { browser, openPage, quillonCalc, retype, settled, site, useBrowser } from "./harness.mjs";

const HEADERS = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../tests/headers");

useBrowser();

for (const { code, locale } of [
  { code: "en", locale: "en-US" },
  { code: "zh", locale: "zh-CN" },
]) {
  test(`a header's sets, each with its verdict, in ${code}`, async () => {
    const { context, page } = await openPage(browser, site, { locale });
    const file = path.join(HEADERS, "mcp_cfg_names.h");
    const header = readFileSync(file, "utf8");
    await retype(page, "#registers", header);
    await settled(page);
    // The oscillator box's 16 MHz serves only where a name says nothing.
    const sets = JSON.parse(quillonCalc(["--decode-file", file, "--format", "json"], code).out.toString("utf8"));
    assert.ok(await page.isVisible("#decode-set"));
    const options = await page.$$eval("#decode-set option", (os) =>
      os.map((o) => ({ text: o.textContent, disabled: o.disabled })),
    );
    assert.deepEqual(
      options,
      sets.map((set) => ({ text: `${set.set} — ${set.verdict_text}`, disabled: set.verdict === "register_addresses" })),
    );
    // The first set of values is shown; the addresses are said to be addresses.
    assert.equal(await page.inputValue("#decode-set"), "1");
    const notes = await page.$$eval("#decode-notes p", (ps) => ps.map((p) => p.textContent));
    assert.equal(notes.length, 1);

    // The last set, chosen with the keyboard: 20 kbps where 50 are claimed.
    await page.focus("#decode-set");
    for (let i = 1; i < sets.length - 1; ++i) await page.keyboard.press("ArrowDown");
    await settled(page);
    assert.equal(await page.inputValue("#decode-set"), String(sets.length - 1));
    const last = sets[sets.length - 1];
    const bytes = [last.cnf1_text, last.cnf2_text, last.cnf3_text].join(" ");
    const single = ["--decode", bytes, "--osc", "20", "--rate", "50"];
    const csv = quillonCalc([...single, "--format", "csv"], code).out.toString("utf8").split("\r\n");
    const cells = await page.$$eval("#decode-row td", (tds) => tds.map((td) => td.textContent));
    assert.equal(cells.join(","), csv[1]);
    const faults = await page.$$eval("#decode-notes p.fault", (ps) => ps.map((p) => p.textContent));
    const claimed = quillonCalc(["--decode", `#define CNF1_20MHz_50kBPS 0x${last.cnf1_text}\n#define CNF2_20MHz_50kBPS 0x${last.cnf2_text}\n#define CNF3_20MHz_50kBPS 0x${last.cnf3_text}`], code);
    assert.deepEqual(faults, claimed.err.toString("utf8").trimEnd().split("\n"));

    // A text of one set has no chooser.
    await retype(page, "#registers", "03 BC 01");
    await settled(page);
    assert.ok(!(await page.isVisible("#decode-set")));
    await context.close();
  });
}
