// The page in headless Chromium, used through real mouse and keyboard input:
// its texts, files and copies are quillon-calc's, it sorts, refuses and
// recommends as the window does, remembers its language, never runs typed
// text as markup, and keeps every text whole on a phone and at 200 % zoom.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  browser,
  calcArgs,
  ensureScreenshotDir,
  enterParameters,
  openPage,
  quillonCalc,
  retype,
  settled,
  site,
  tableLines,
  useBrowser,
} from "./harness.mjs";

useBrowser();

// Requests whose tables and files are compared; the odd rate texts read
// through the module's own decimal conversion.
const REQUESTS = [
  {},
  { rate: "500", oscillator: "8", sjw: "2", samples: 3 },
  { rate: "10.5", oscillator: "20", tolerance: true },
  { rate: "83.333", sjw: "4", tolerance: true },
  { rate: "1 25k" },
  // The page rounds SJW 2.5 to 2 with a note, as the window does;
  // quillon-calc refuses it and is given the 2 the page reads.
  { rate: "0.125000000000000000000000001e3", sjw: "2.5", read: { sjw: "2" } },
  { rate: "33.3333333333333333333", oscillator: "24", tolerance: true },
  { rate: "1000", bus: { length: "12", loopDelay: "120", samplePoint: "80" } },
];

const LANGUAGES = [
  { code: "en", locale: "en-US" },
  { code: "zh", locale: "zh-CN" },
];

function csvLines(bytes) {
  const lines = bytes.toString("utf8").split("\r\n");
  assert.equal(lines.pop(), "");
  return lines;
}

describe("tables and files", () => {
  for (const { code, locale } of LANGUAGES) {
    test(`texts and CSV equal quillon-calc's (${code})`, async () => {
      const { context, page, errors } = await openPage(browser, site, { locale });
      for (const request of REQUESTS) {
        await enterParameters(page, request);
        const expected = quillonCalc([...calcArgs({ ...request, ...request.read }), "--format", "csv"], code);
        assert.equal(expected.status, 0, JSON.stringify(request));
        assert.deepEqual(await tableLines(page), csvLines(expected.out), JSON.stringify(request));

        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export-csv")]);
        // A byte order mark for spreadsheets on Windows, then quillon-calc's bytes.
        const file = readFileSync(await download.path());
        const bom = Buffer.from([0xef, 0xbb, 0xbf]);
        assert.ok(file.equals(Buffer.concat([bom, expected.out])), `CSV file of ${JSON.stringify(request)}`);
        assert.match(download.suggestedFilename(), /^quillon-[0-9.]+kbps-[0-9.]+MHz\.csv$/);
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("the default request lists 44 rows with quillon-calc's JSON texts", async () => {
    const { context, page } = await openPage(browser, site);
    const rows = JSON.parse(quillonCalc(["--rate", "125", "--format", "json"], "en").out);
    const cells = await page.$$eval("#rows tr", (trs) => trs.map((tr) => Array.from(tr.cells, (td) => td.textContent)));
    assert.equal(cells.length, 44);
    assert.deepEqual(
      cells,
      rows.map((r) => [
        String(r.row),
        r.cnf1_text,
        r.cnf2_text,
        r.cnf3_text,
        r.segments_text,
        r.sample_point_text,
        r.actual_rate_text,
        r.rate_error_text,
      ]),
    );
    assert.equal(await page.textContent("#count"), "44 settings");
    await context.close();
  });
});

describe("sorting", () => {
  const searchRows = () => JSON.parse(quillonCalc(["--rate", "125", "--format", "json"], "en").out);
  const shownNumbers = (page) => page.$$eval("#rows tr", (trs) => trs.map((tr) => Number(tr.cells[0].textContent)));
  // The window's order: a stable sort of the rows as they stand.
  const stable = (rows, key, descending) =>
    rows
      .map((row, index) => ({ row, index }))
      .sort((a, b) => (descending ? key(b.row) - key(a.row) : key(a.row) - key(b.row)) || a.index - b.index)
      .map(({ row }) => row);

  test("a header click sorts ascending, the next descending, with the marks", async () => {
    const { context, page } = await openPage(browser, site);
    const header = page.locator("#header-row th").nth(2);
    await header.locator("button").click();
    const ascending = stable(searchRows(), (r) => r.cnf2, false);
    assert.deepEqual(await shownNumbers(page), ascending.map((r) => r.row));
    assert.equal(await header.locator(".mark").textContent(), "▲");
    assert.equal(await header.getAttribute("aria-sort"), "ascending");

    await header.locator("button").click();
    assert.deepEqual(await shownNumbers(page), stable(ascending, (r) => r.cnf2, true).map((r) => r.row));
    assert.equal(await header.locator(".mark").textContent(), "▼");
    assert.equal(await header.getAttribute("aria-sort"), "descending");

    // Another column takes the mark; equal cells keep the order they had.
    const descendingCnf2 = stable(ascending, (r) => r.cnf2, true);
    await page.locator("#header-row th").nth(5).locator("button").click();
    assert.deepEqual(
      await shownNumbers(page),
      stable(descendingCnf2, (r) => r.sample_point, false).map((r) => r.row),
    );
    assert.equal(await header.locator(".mark").textContent(), "");
    assert.equal(await header.getAttribute("aria-sort"), "none");
    await context.close();
  });

  test("the keyboard sorts too", async () => {
    const { context, page } = await openPage(browser, site);
    await page.focus("#copy-link");
    for (let i = 0; i < 6; i++) await page.keyboard.press("Tab"); // to the sample point's header
    assert.equal(await page.evaluate(() => document.activeElement.dataset.column), "5");
    await page.keyboard.press("Enter");
    const ascending = stable(searchRows(), (r) => r.sample_point, false);
    assert.deepEqual(await shownNumbers(page), ascending.map((r) => r.row));
    // The focus stays on the header, so it can be pressed again.
    assert.equal(await page.evaluate(() => document.activeElement.dataset.column), "5");
    await page.keyboard.press(" ");
    assert.deepEqual(await shownNumbers(page), stable(ascending, (r) => r.sample_point, true).map((r) => r.row));
    assert.equal(await page.locator("#header-row th").nth(5).getAttribute("aria-sort"), "descending");
    await context.close();
  });
});

describe("explanations", () => {
  test("the recommended row is tinted and says why, on hover and keyboard focus", async () => {
    const { context, page } = await openPage(browser, site);
    const recommended = JSON.parse(quillonCalc(["--rate", "125", "--format", "json", "--recommended"], "en").out)[0];
    const tinted = page.locator("#rows tr.recommended");
    assert.equal(await tinted.count(), 1);
    assert.equal(await tinted.locator("td").first().textContent(), String(recommended.row));
    const background = (locator) => locator.evaluate((tr) => getComputedStyle(tr).backgroundColor);
    assert.notEqual(await background(tinted), await background(page.locator("#rows tr").nth(0)));
    assert.notEqual(await background(tinted), await background(page.locator("#rows tr").nth(1)));
    assert.match(await page.textContent("#recommendation"), /^Recommended: the longest bus: propagation segment 4000 ns covers the 0 m bus \(up to 370 m\), error 0\.0000 %/);

    await tinted.hover();
    const tip = page.locator("#tooltip");
    assert.ok(await tip.isVisible());
    assert.match(await tip.locator("p.reason").first().textContent(), /^Recommended: /);
    assert.ok((await tip.textContent()).includes("TQ = 500.00 ns (BRP 4)"));

    // The button beside the reason takes the keyboard to the row.
    await page.click("#recommendation button");
    assert.equal(await page.evaluate(() => document.activeElement.dataset.row), String(recommended.row));
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.activeElement.dataset.row), String(recommended.row + 1));
    assert.ok(await tip.isVisible());
    assert.equal(await tip.locator("p.reason").count(), 0);
    assert.equal(await page.locator(`#rows tr[data-row="${recommended.row + 1}"]`).getAttribute("aria-describedby"), "tooltip");
    await page.keyboard.press("Escape");
    assert.ok(!(await tip.isVisible()));
    await context.close();
  });

  for (const { code, locale } of LANGUAGES) {
    test(`an empty table says why: 666 kbps (${code})`, async () => {
      const { context, page } = await openPage(browser, site, { locale });
      await retype(page, "#rate", "666");
      await settled(page);
      const expected = quillonCalc(["--rate", "666"], code);
      assert.equal(expected.status, 1);
      assert.equal(await page.textContent("#empty"), expected.err.trimEnd());
      assert.equal(await page.locator("#rows tr").count(), 0);
      assert.ok(await page.isDisabled("#copy-c"));
      await context.close();
    });

    test(`SJW 5 is refused with the window's message (${code})`, async () => {
      const { context, page } = await openPage(browser, site, { locale });
      await retype(page, "#sjw", "5");
      await settled(page);
      const expected = quillonCalc(["--rate", "125", "--sjw", "5"], code);
      assert.equal(expected.status, 2);
      assert.equal(await page.textContent("#refusal"), expected.err.trimEnd());
      assert.equal(await page.getAttribute("#refusal", "role"), "alert");
      assert.equal(await page.locator("#rows tr").count(), 0);
      // Back to a valid SJW, the table returns.
      await retype(page, "#sjw", "4");
      await settled(page);
      assert.equal(await page.textContent("#refusal"), "");
      assert.ok((await page.locator("#rows tr").count()) > 0);
      await context.close();
    });
  }
});

describe("the bus", () => {
  test("rows unfit for the bus are marked, say why, and the table says what would help", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US" });
    const request = { rate: "1000", oscillator: "16", bus: { length: "100" } };
    await enterParameters(page, request);
    const expected = quillonCalc([...calcArgs(request), "--format", "bytes"], "en");
    assert.equal(expected.status, 1);
    assert.equal(await page.textContent("#empty"), expected.err.trimEnd());
    const rows = page.locator("#rows tr");
    assert.ok((await rows.count()) > 0);
    assert.equal(await page.locator("#rows tr.unfit").count(), await rows.count());
    assert.equal(await page.locator("#rows tr.recommended").count(), 0);
    assert.equal(await page.textContent("#recommendation"), "");
    assert.match(await page.textContent("#count"), /, 0 fit for the bus$/);

    await rows.first().hover();
    assert.match(await page.locator("#tooltip p.fault").first().textContent(), /^Propagation segment \d+ ns is shorter than the round trip/);
    // One row to copy, but none recommended: the page asks for a choice.
    await page.click("#copy-c");
    assert.equal(await page.textContent("#copy-status"), "Select a row in the table first.");

    // A bus the settings cover: the recommendation returns.
    await retype(page, "#bus-length", "5");
    await settled(page);
    assert.equal(await page.locator("#rows tr.recommended").count(), 1);
    assert.equal(await page.textContent("#empty"), "");
    await context.close();
  });

  test("bus boxes are refused with quillon-calc's messages", async () => {
    const { context, page } = await openPage(browser, site, { locale: "zh-CN" });
    for (const [box, text, option] of [
      ["#sample-point", "40", "--sample-point"],
      ["#bus-length", "-3", "--bus-length"],
      ["#bus-length", "1e9", "--bus-length"],
      ["#loop-delay", "ns", "--loop-delay"],
    ]) {
      const before = await page.inputValue(box);
      await retype(page, box, text);
      await settled(page);
      const expected = quillonCalc(["--rate", "125", option, text], "zh");
      assert.equal(expected.status, 2);
      assert.equal(await page.textContent("#refusal"), expected.err.trimEnd(), box);
      await retype(page, box, before);
      await settled(page);
      assert.equal(await page.textContent("#refusal"), "");
    }
    // The automatic entry follows the language.
    assert.equal(await page.inputValue("#sample-point"), "自动");
    await page.focus("#language");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.inputValue("#sample-point"), "Auto");
    await context.close();
  });
});

describe("register check", () => {
  test("typed register bytes read back as quillon-calc --decode reads them", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US", clipboard: true });
    await page.click("#product-chip");
    await retype(page, "#oscillator", "8");
    await retype(page, "#rate", "250");
    await settled(page);
    // "00 88 01": a bit of 6 TQ whose propagation segment (250 ns) does not cover even 0 m.
    for (const text of ["03 BC 01", "0x01, 0x80, 0x00", "00 88 01", "#define MCP2515_CNF1 0x00\n#define MCP2515_CNF2 0x9A\n#define MCP2515_CNF3 0x07"]) {
      await retype(page, "#registers", text);
      await settled(page);
      const table = quillonCalc(["--decode", text, "--osc", "8", "--rate", "250"], "en");
      const [, , ...lines] = table.out.toString("utf8").trimEnd().split("\n").slice(1);
      const csv = csvLines(quillonCalc(["--decode", text, "--osc", "8", "--rate", "250", "--format", "csv"], "en").out);
      const cells = await page.$$eval("#decode-row td", (tds) => tds.map((td) => td.textContent));
      assert.equal(cells.join(","), csv[1], text);
      const shown = await page.$$eval("#decode-lines p", (ps) => ps.map((p) => p.textContent));
      assert.deepEqual(shown, lines, text);
      // A missed rate above the row, then the warnings, the first lines, marked:
      // the rules broken, then a bus not covered.
      const said = table.err.trimEnd().split("\n").filter((line) => line !== "");
      const missed = said.filter((line) => line.startsWith("Rate "));
      assert.deepEqual(await page.$$eval("#decode-notes p.fault", (ps) => ps.map((p) => p.textContent)), missed);
      const broken = said.slice(missed.length);
      const [decoded] = JSON.parse(quillonCalc(["--decode", text, "--osc", "8", "--rate", "250", "--format", "json"], "en").out.toString("utf8"));
      const warnings = lines.slice(0, broken.length + (decoded.covers_bus ? 0 : 1));
      assert.deepEqual(lines.slice(0, broken.length), broken, text);
      assert.deepEqual(await page.$$eval("#decode-lines p.fault", (ps) => ps.map((p) => p.textContent)), warnings);
      await page.click("#decode-c");
      const c = quillonCalc(["--decode", text, "--osc", "8", "--rate", "250", "--format", "c"], "en");
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), c.out.toString("utf8"));
    }
    // Not register bytes: where reading stopped.
    await retype(page, "#registers", "03 BG 01");
    await settled(page);
    const refused = quillonCalc(["--decode", "03 BG 01"], "en");
    assert.equal(await page.textContent("#decode-refusal"), refused.err.trimEnd());
    assert.ok(!(await page.isVisible("#decoded")));
    // An empty box says nothing.
    await retype(page, "#registers", "");
    await settled(page);
    assert.equal(await page.textContent("#decode-refusal"), "");
    await context.close();
  });
});

describe("language", () => {
  const cases = [
    { locale: "en-US", expected: "en", header: "Error" },
    { locale: "en-GB", expected: "en", header: "Error" },
    { locale: "zh-CN", expected: "zh", header: "误差" },
    // Neither Chinese nor English: English.
    { locale: "de-DE", expected: "en", header: "Error" },
    { locale: "ja-JP", expected: "en", header: "Error" },
    { locale: "zh-TW", expected: "zh", header: "误差" },
  ];
  for (const { locale, expected, header } of cases) {
    test(`the browser's ${locale} gives ${expected}`, async () => {
      const { context, page } = await openPage(browser, site, { locale });
      assert.equal(await page.inputValue("#language"), expected);
      assert.equal(await page.locator("#header-row th .label").nth(7).textContent(), header);
      assert.equal(await page.getAttribute("html", "lang"), expected === "en" ? "en" : "zh-CN");
      await context.close();
    });
  }

  test("the switch changes every text and is remembered", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US" });
    await page.locator("#rows tr").nth(3).click();
    // The switch lists 中文 first, then English; the arrow keys change it.
    await page.focus("#language");
    await page.keyboard.press("ArrowUp");
    assert.equal(await page.textContent("label[for=rate]"), "波特率值");
    assert.equal(await page.locator("#header-row th .label").nth(5).textContent(), "采样点位置 Sampling`Points");
    assert.match(await page.textContent("#recommendation"), /^推荐/);
    // The chosen row stays chosen.
    assert.equal(await page.locator('#rows tr[aria-selected="true"]').count(), 1);

    await page.reload();
    await page.waitForSelector("html[data-state=ready]");
    assert.equal(await page.inputValue("#language"), "zh");
    assert.equal(await page.textContent("label[for=rate]"), "波特率值");
    await page.focus("#language");
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.textContent("label[for=rate]"), "Bit rate");
    await page.reload();
    await page.waitForSelector("html[data-state=ready]");
    assert.equal(await page.textContent("label[for=rate]"), "Bit rate");
    await context.close();
  });
});

describe("copies", () => {
  async function clipboard(page) {
    return page.evaluate(() => navigator.clipboard.readText());
  }

  for (const { code, locale } of LANGUAGES) {
    test(`C, bytes and ip link equal quillon-calc's (${code})`, async () => {
      const { context, page } = await openPage(browser, site, { locale, clipboard: true });
      for (const request of [
        { rate: "500", oscillator: "8", sjw: "2", samples: 3 },
        { rate: "1000", bus: { length: "12", loopDelay: "120", samplePoint: "80" } },
      ]) {
        await enterParameters(page, request);
        const formats = [
          ["#copy-c", "c"],
          ["#copy-bytes", "bytes"],
          ["#copy-iplink", "iplink"],
        ];
        // Nothing chosen: the recommended row.
        for (const [button, format] of formats) {
          await page.click(button);
          const expected = quillonCalc([...calcArgs(request), "--format", format], code).out.toString("utf8");
          assert.equal(await clipboard(page), expected, format);
          assert.equal(await page.inputValue("#copy-text"), expected);
        }
        // A chosen row.
        await page.locator("#rows tr").nth(2).click();
        const row = await page.locator("#rows tr").nth(2).locator("td").first().textContent();
        for (const [button, format] of formats) {
          await page.click(button);
          const expected = quillonCalc([...calcArgs(request), "--format", format, "--row", row], code);
          assert.equal(await clipboard(page), expected.out.toString("utf8"), format);
        }
      }
      await context.close();
    });
  }

  test("chosen rows copy as TSV with Ctrl+C and the button", async () => {
    const { context, page } = await openPage(browser, site, { clipboard: true });
    await page.locator("#header-row th").nth(5).locator("button").click();
    const rows = page.locator("#rows tr");
    await rows.nth(1).click();
    await rows.nth(3).click({ modifiers: ["Shift"] });
    await page.keyboard.press("Control+C");
    const csv = csvLines(quillonCalc(["--rate", "125", "--format", "csv"], "en").out);
    const byNumber = new Map(csv.slice(1).map((line) => [line.split(",")[0], line]));
    const shown = await tableLines(page);
    const expected = [csv[0], ...shown.slice(2, 5).map((line) => byNumber.get(line.split(",")[0]))]
      .map((line) => `${line.replaceAll(",", "\t")}\n`)
      .join("");
    assert.equal(await clipboard(page), expected);

    // Ctrl+click adds a row; Ctrl+Space on the keyboard removes the focused one.
    await rows.nth(6).click({ modifiers: ["Control"] });
    await page.keyboard.press("Control+Space");
    await page.click("#copy-tsv");
    assert.equal(await clipboard(page), expected);

    // Ctrl+A chooses every row.
    await rows.nth(0).click();
    await page.keyboard.press("Control+A");
    await page.keyboard.press("Control+C");
    assert.equal((await clipboard(page)).split("\n").length, 46);
    await context.close();
  });
});

describe("safety and layout", () => {
  test("typed markup stays text", async () => {
    const { context, page, errors } = await openPage(browser, site, { locale: "en-US" });
    const markup = '<img src=x onerror="window.pwned=1">';
    await retype(page, "#rate", markup);
    await settled(page);
    const expected = quillonCalc(["--rate", markup], "en");
    assert.equal(await page.textContent("#empty"), expected.err.trimEnd());
    assert.ok((await page.textContent("#empty")).includes("<img"));
    assert.equal(await page.locator("img").count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.deepEqual(errors, []);
    await context.close();
  });

  for (const [locale, said] of [
    ["en-US", "The calculation module could not be loaded."],
    ["zh-CN", "无法载入计算模块。"],
  ]) {
    test(`a module that cannot load is reported in the reader's language (${locale})`, async () => {
      const context = await browser.newContext({ locale });
      const page = await context.newPage();
      await page.route("**/quillon.wasm", (route) => route.fulfill({ status: 404, body: "" }));
      await page.goto(site.url);
      await page.waitForSelector("html[data-state=failed]");
      const text = await page.textContent("#refusal");
      assert.ok(text.startsWith(`${said} (Error: `), text);
      // The form keeps its labels.
      assert.notEqual(await page.textContent("label[for=rate]"), "");
      await context.close();
    });
  }

  // Elements whose text overflows their box (or would be cut by it).
  function clippedTexts(page) {
    return page.evaluate(() => {
      const selector = "label, legend, .unit, .hint, button, th, td, p, h1, h2, select, .count, .live";
      const clipped = [];
      for (const element of document.querySelectorAll(selector)) {
        if (element.offsetParent === null) continue;
        if (element.scrollWidth > element.clientWidth + 1 || element.scrollHeight > element.clientHeight + 1) {
          clipped.push(`${element.tagName}#${element.id} "${element.textContent.slice(0, 30)}"`);
        }
      }
      const page = document.documentElement;
      if (page.scrollWidth > page.clientWidth) clipped.push(`page ${page.scrollWidth} > ${page.clientWidth}`);
      return clipped;
    });
  }

  const layouts = [
    { name: "phone", width: 375, height: 740, scale: 2 },
    // 200 % zoom of a 1280 px wide window: 640 CSS pixels, drawn at twice the density.
    { name: "zoom200", width: 640, height: 400, scale: 2 },
    { name: "desktop", width: 1280, height: 900, scale: 1 },
  ];
  for (const layout of layouts) {
    for (const { code, locale } of LANGUAGES) {
      test(`no text is clipped: ${layout.name} (${code})`, async () => {
        const { context, page } = await openPage(browser, site, { locale, ...layout });
        assert.deepEqual(await clippedTexts(page), []);
        await page.locator("#rows tr.recommended").hover();
        const tip = await page.locator("#tooltip").boundingBox();
        assert.ok(tip.x >= 0 && tip.x + tip.width <= layout.width, "the details fit the width");
        await retype(page, "#rate", "666");
        await settled(page);
        assert.deepEqual(await clippedTexts(page), []);
        await retype(page, "#sjw", "5");
        await settled(page);
        assert.deepEqual(await clippedTexts(page), []);
        // Notes under the boxes, the longest a decimal comma's.
        await retype(page, "#rate", "83,333");
        await retype(page, "#sjw", "1,5");
        await retype(page, "#bus-length", "0x7D");
        await settled(page);
        await page.waitForFunction(() => document.querySelectorAll(".reading-note:not([hidden])").length === 3);
        assert.deepEqual(await clippedTexts(page), []);
        if (layout.name === "phone") await page.screenshot({ path: `${ensureScreenshotDir()}/notes-phone-${code}.png`, fullPage: true });
        await retype(page, "#sjw", "1");
        await retype(page, "#registers", "0x01, 0x80, 0x00");
        await settled(page);
        assert.ok(await page.isVisible("#decode-lines"));
        assert.deepEqual(await clippedTexts(page), []);
        await context.close();
      });
    }
  }

  test("screenshots at device pixel ratio 1 and 2", async () => {
    const dir = ensureScreenshotDir();
    for (const scale of [1, 2]) {
      for (const { name, width, height } of [
        { name: "desktop", width: 1280, height: 900 },
        { name: "phone", width: 375, height: 740 },
      ]) {
        for (const { code, locale } of LANGUAGES) {
          const { context, page } = await openPage(browser, site, { locale, width, height, scale });
          await page.locator("#rows tr.recommended").hover();
          const file = path.join(dir, `${name}-${code}@${scale}x.png`);
          await page.screenshot({ path: file });
          await context.close();
        }
      }
    }
  });
});
