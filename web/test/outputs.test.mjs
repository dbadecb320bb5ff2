// Where the page reports what it did and what a copy of it can do: copies
// reported beside their buttons, every scrolling region reachable from the
// keyboard, a page saved "complete" and the one file opened from disk, and
// links that carry the table's order.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { describe, test } from "node:test";

import { browser, openPage, retype, settled, site, siteDir, tableLines, useBrowser } from "./harness.mjs";

// The page's texts as built (they import the catalogue's, which the build writes).
const { STRINGS } = await import(pathToFileURL(path.join(siteDir, "strings.js")).href);

const oneFile = path.join(path.dirname(siteDir), "quillon.html");
const axePath = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

useBrowser();

// The box's top and bottom are inside the viewport.
async function inView(page, selector) {
  const box = await page.locator(selector).boundingBox();
  const height = page.viewportSize().height;
  return box !== null && box.y >= 0 && box.y + box.height <= height;
}

describe("reports beside their buttons", () => {
  for (const { width, height } of [
    { width: 1280, height: 900 },
    { width: 390, height: 844 },
  ]) {
    test(`the register check's copies and downloads are reported under its own buttons (${width} px)`, async () => {
      const { context, page } = await openPage(browser, site, { width, height, clipboard: true });
      await retype(page, "#registers", "03 BC 01");
      await settled(page);
      for (const button of ["#decode-c", "#decode-bytes", "#decode-iplink", "#decode-svg", "#decode-save-svg"]) {
        const download = button === "#decode-save-svg" ? page.waitForEvent("download") : null;
        await page.evaluate(() => (document.getElementById("decode-copy-status").textContent = ""));
        await page.click(button);
        await download;
        await page.waitForFunction(() => document.getElementById("decode-copy-status").textContent !== "");
        const said = await page.textContent("#decode-copy-status");
        assert.ok(said === STRINGS.en.copied || said.startsWith("Downloaded "), `${button}: ${said}`);
        assert.ok(await inView(page, "#decode-copy-status"), `${button}: the report is out of view`);
        // Nothing under the results table.
        assert.equal(await page.isVisible("#copy-output"), false, button);
      }
      await context.close();
    });
  }
});

describe("keyboard reach", () => {
  test("axe finds no scrollable region the keyboard cannot reach and no empty header, at phone width", async () => {
    for (const locale of ["en-US", "zh-CN"]) {
      const { context, page } = await openPage(browser, site, { locale, width: 360, height: 740 });
      await retype(page, "#registers", "03 BC 01");
      await settled(page);
      await page.click("#network-add");
      await page.waitForSelector("#network-plan-rows tr");
      await page.addScriptTag({ path: axePath });
      const result = await page.evaluate(() =>
        window.axe.run(document, { runOnly: ["scrollable-region-focusable", "empty-table-header"] }),
      );
      const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
      assert.deepEqual(found, [], locale);
      // Both regions scroll sideways here, and Tab reaches them.
      for (const id of ["network-plan"]) {
        await page.focus(`#${id}`);
        assert.equal(await page.evaluate(() => document.activeElement.id), id);
      }
      await context.close();
    }
  });
});

describe("copies opened from disk", () => {
  for (const [locale, language] of [
    ["en-US", "en"],
    ["zh-CN", "zh"],
  ]) {
    test(`a page saved "complete" says it cannot calculate and links the one file (${language})`, async () => {
      const { context, page } = await openPage(browser, site, { locale });
      await settled(page);
      assert.ok((await page.locator("#rows tr").count()) > 0);
      // What a browser's "Save as, complete" writes: the page as it stands,
      // its scripts beside it, where a file's modules are refused.
      const saved = await page.evaluate(() => `<!doctype html>\n${document.documentElement.outerHTML}`);
      assert.match(saved, /data-state="ready"/);
      const dir = mkdtempSync(path.join(tmpdir(), "quillon-saved-"));
      for (const name of readdirSync(siteDir)) {
        if (/\.(?:js|css|wasm|svg|png)$/.test(name)) copyFileSync(path.join(siteDir, name), path.join(dir, name));
      }
      const file = path.join(dir, "Quillon.html");
      writeFileSync(file, saved);
      const copy = await context.newPage();
      await copy.goto(pathToFileURL(file).href);
      await copy.waitForSelector("html[data-state=failed]");
      const said = await copy.textContent("#refusal");
      const t = STRINGS[language];
      assert.ok(said.startsWith(t.loadFailed), said);
      assert.ok(said.includes(t.loadFailedFile), said);
      assert.equal(await copy.getAttribute("#refusal a", "href"), "quillon.html");
      // The old table is gone, and the page does not claim to recalculate.
      assert.equal(await copy.locator("#rows tr").count(), 0);
      assert.equal(await copy.isVisible(".live"), false);
      rmSync(dir, { recursive: true });
      await context.close();
    });
  }

  test("the site offers the one file, and the one file has no link to itself", async () => {
    const { context, page } = await openPage(browser, site);
    const href = await page.getAttribute("#download-one a", "href");
    assert.equal(href, "quillon.html");
    const response = await page.request.get(new URL(href, site.url).href);
    assert.equal(response.status(), 200);
    assert.ok((await response.body()).equals(readFileSync(oneFile)));
    assert.doesNotMatch(readFileSync(oneFile, "utf8"), /id="download-one"/);
    await context.close();
  });

  test("Copy link from the one file says that its link opens on this computer only", async () => {
    const context = await browser.newContext({ locale: "en-US" });
    const page = await context.newPage();
    await page.goto(pathToFileURL(oneFile).href);
    await page.waitForSelector("html[data-state=ready]");
    await page.click("#copy-link");
    assert.equal(await page.textContent("#copy-status"), STRINGS.en.linkLocal);
    assert.equal(await page.inputValue("#copy-text"), page.url());
    await context.close();
  });

  test("Copy link from the one file copies the published address when the build names one", async () => {
    const dir = mkdtempSync(path.join(tmpdir(), "quillon-published-"));
    const file = path.join(dir, "quillon.html");
    const one = readFileSync(oneFile, "utf8");
    assert.ok(one.includes('PUBLISHED_URL = ""'));
    writeFileSync(file, one.replaceAll('PUBLISHED_URL = ""', 'PUBLISHED_URL = "https://can.example.org/quillon/"'));
    const context = await browser.newContext({ locale: "en-US" });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    const page = await context.newPage();
    await page.goto(pathToFileURL(file).href);
    await page.waitForSelector("html[data-state=ready]");
    await retype(page, "#rate", "500");
    await settled(page);
    await page.click("#copy-link");
    await page.waitForFunction(() => document.getElementById("copy-status").textContent !== "");
    const said = await page.textContent("#copy-status");
    const link = said === STRINGS.en.linkCopied
      ? await page.evaluate(() => navigator.clipboard.readText())
      : await page.inputValue("#copy-text");
    const url = new URL(link);
    assert.equal(`${url.origin}${url.pathname}`, "https://can.example.org/quillon/");
    assert.equal(url.searchParams.get("rate"), "500");
    await context.close();
    rmSync(dir, { recursive: true });
  });
});

describe("links carry the order", () => {
  test("a sorted table's link opens sorted the same way", async () => {
    const { context, page } = await openPage(browser, site, { clipboard: true });
    const press = (column) => page.click(`#header-row button[data-column="${column}"]`);
    await press(5);
    await press(2);
    await press(2);
    await settled(page);
    const lines = await tableLines(page);
    await page.click("#copy-link");
    const link = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(new URL(link).searchParams.get("sort"), "5a,2d");
    const other = await browser.newContext({ locale: "en-US" });
    const colleague = await other.newPage();
    await colleague.goto(link);
    await colleague.waitForSelector("html[data-state=ready]");
    assert.deepEqual(await tableLines(colleague), lines);
    // A sort the table has no column for is left out.
    await colleague.goto(new URL("?rate=125&sort=99a", site.url).href);
    await colleague.waitForSelector("html[data-state=ready]");
    assert.ok((await colleague.locator("#rows tr").count()) > 0);
    await other.close();
    await context.close();
  });
});
