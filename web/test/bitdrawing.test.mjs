// The bit drawing on the page: inline SVG in a row's details and in the
// register check, one <rect> per band in proportion to its TQ, a <title> and
// text labels, faults hatched, fitting a phone's width, copied and saved as
// the SVG file quillon-calc prints and the window exports.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  browser,
  ensureScreenshotDir,
  enterParameters,
  openPage,
  quillonCalc,
  retype,
  settled,
  site,
  useBrowser,
} from "./harness.mjs";

useBrowser();

// The bands of the drawing inside a container: their TQ counts as labelled
// and their widths, and what the drawing's title says.
function drawingIn(page, selector) {
  return page.evaluate((selector) => {
    const svg = document.querySelector(`${selector} svg`);
    if (!svg) return null;
    const box = svg.getBoundingClientRect();
    const bands = Array.from(svg.querySelectorAll("rect.band"), (rect) => ({
      kind: rect.getAttribute("class").split(" ")[1],
      width: Number(rect.getAttribute("width")),
      hatchedAfter: rect.nextElementSibling?.getAttribute("fill")?.startsWith("url(#") ?? false,
    }));
    return {
      title: svg.querySelector("title")?.textContent,
      texts: Array.from(svg.querySelectorAll("text"), (text) => text.textContent),
      bands,
      roundTripFaults: svg.querySelectorAll("rect.roundtrip.fault").length,
      left: box.left,
      right: box.right,
      viewport: document.documentElement.clientWidth,
    };
  }, selector);
}

describe("bit drawing", () => {
  test("a row's details draw its bands in proportion, in both languages", async () => {
    for (const [locale, title] of [
      ["en-US", "Bit time 8 µs = 16 TQ, TQ = 500 ns"],
      ["zh-CN", "位时间 8 µs = 16 TQ，TQ = 500 ns"],
    ]) {
      const { context, page, errors } = await openPage(browser, site, { locale });
      // The recommended row at 125 kbps is 16:8:5:2 (0x03, 0xA7, 0x01).
      await page.locator("#rows tr.recommended").hover();
      const drawing = await drawingIn(page, "#tooltip");
      assert.ok(drawing, "the details hold a drawing");
      assert.equal(drawing.title, title);
      assert.deepEqual(drawing.bands.map((b) => b.kind), ["sync", "prop", "phase1", "phase2"]);
      const unit = drawing.bands[0].width;
      assert.deepEqual(drawing.bands.map((b) => Math.round(b.width / unit)), [1, 8, 5, 2]);
      assert.ok(drawing.bands.every((b) => !b.hatchedAfter));
      assert.equal(drawing.roundTripFaults, 0);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  test("an uncovered round trip and broken rules are hatched, with their reasons", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US" });
    await enterParameters(page, { rate: "1000", bus: { length: "100" } });
    await page.locator("#rows tr").first().hover();
    const row = await drawingIn(page, "#tooltip");
    assert.equal(row.roundTripFaults, 1);
    assert.ok(row.texts.some((t) => t.includes("not covered")), row.texts.join("\n"));

    await retype(page, "#registers", "C3 80 07");
    await settled(page);
    const check = await drawingIn(page, "#decode-drawing");
    assert.deepEqual(check.bands.map((b) => b.hatchedAfter), [false, false, true, true]);
    assert.ok(check.texts.some((t) => t.startsWith("SJW 4 is longer than phase segment 1")), check.texts.join("\n"));
    await context.close();
  });

  test("the drawings fit a phone's width", async () => {
    for (const locale of ["en-US", "zh-CN"]) {
      const { context, page } = await openPage(browser, site, { locale, width: 375, height: 740, scale: 2 });
      await page.locator("#rows tr.recommended").hover();
      const row = await drawingIn(page, "#tooltip");
      assert.ok(row.left >= 0 && row.right <= row.viewport, `${row.left} ... ${row.right} in ${row.viewport}`);
      await retype(page, "#registers", "03 BC 01");
      await settled(page);
      const check = await drawingIn(page, "#decode-drawing");
      assert.ok(check.left >= 0 && check.right <= check.viewport, `${check.left} ... ${check.right}`);
      const scroll = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
      assert.equal(scroll, 0);
      await context.close();
    }
  });

  test("copy as SVG and save SVG give the drawing shown", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US", clipboard: true });
    // No row chosen: the recommended one.
    await page.click("#copy-svg");
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(copied.startsWith('<svg xmlns="http://www.w3.org/2000/svg"'), copied.slice(0, 80));
    assert.match(copied, /<title id="quillon-bit-title">Bit time 8 µs = 16 TQ, TQ = 500 ns<\/title>/);
    // The file the window exports and quillon-calc prints.
    assert.equal(copied, quillonCalc(["--rate", "125", "--format", "svg"], "en").out.toString("utf8"));
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-svg")]);
    assert.equal(download.suggestedFilename(), "quillon-bit-03-A7-01.svg");
    assert.equal(readFileSync(await download.path(), "utf8"), copied);

    await retype(page, "#registers", "03 BC 01");
    await settled(page);
    await page.click("#decode-svg");
    const decoded = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(decoded, quillonCalc(["--decode", "03 BC 01", "--format", "svg"], "en").out.toString("utf8"));
    const [saved] = await Promise.all([page.waitForEvent("download"), page.click("#decode-save-svg")]);
    assert.equal(saved.suggestedFilename(), "quillon-bit-03-BC-01.svg");
    await context.close();
  });

  test("screenshots of the drawing at 1280 px and 375 px", async () => {
    const dir = ensureScreenshotDir();
    for (const { name, width, height } of [
      { name: "desktop", width: 1280, height: 900 },
      { name: "phone", width: 375, height: 740 },
    ]) {
      for (const locale of ["en-US", "zh-CN"]) {
        const { context, page } = await openPage(browser, site, { locale, width, height, scale: 2 });
        await page.locator("#rows tr.recommended").hover();
        await page.screenshot({ path: path.join(dir, `drawing-${name}-${locale}.png`) });
        await retype(page, "#registers", "C3 80 07");
        await settled(page);
        await page.locator("#decode-drawing").scrollIntoViewIfNeeded();
        await page.screenshot({ path: path.join(dir, `drawing-check-${name}-${locale}.png`) });
        await context.close();
      }
    }
  });
});
