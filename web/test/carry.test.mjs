// The page as people carry it: one file opened from disk, an installed app
// that starts with no network, an address that reproduces the table, boxes
// kept for the next visit; labels from the first paint, pasting register
// bytes onto the table, and the details, keys and scrolling that must hold
// while the reader moves through the table.

import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { describe, test } from "node:test";

import { chromium } from "playwright-core";

import { serviceWorker, siteFiles } from "../build.mjs";
import { pageLanguage } from "../site/language.js";
import {
  browser,
  calcArgs,
  chromiumPath,
  enterParameters,
  openPage,
  quillonCalc,
  retype,
  serveSite,
  settled,
  site,
  siteDir,
  tableLines,
  useBrowser,
} from "./harness.mjs";

const oneFile = path.join(path.dirname(siteDir), "quillon.html");
const sourceDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../site");

useBrowser();

function csvLines(bytes) {
  const lines = bytes.toString("utf8").split("\r\n");
  assert.equal(lines.pop(), "");
  return lines;
}

const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

describe("the language rule", () => {
  test("the first Chinese or English entry decides, else English", () => {
    for (const [languages, expected] of [
      [["en-US"], "en"],
      [["zh-CN"], "zh"],
      [["zh-Hant-TW", "en"], "zh"],
      [["de-DE", "fr", "zh_CN", "en"], "zh"],
      [["de-DE", "EN-gb", "zh"], "en"],
      [["de-DE"], "en"],
      [[], "en"],
    ]) {
      assert.equal(pageLanguage(languages), expected, languages.join(","));
    }
  });
});

describe("one file", () => {
  // Every visit downloads the module, and the one file carries it as base64.
  // The page reads what the window reads: driver code in seven languages,
  // Linux's own text and files, plans for each node's clock and for nodes of
  // the other controllers, with their texts in both languages, and the one
  // path from the boxes to the table and to a plan that the window and
  // quillon-calc take too; the module carries all of it. 464 KiB keeps the first table well within its 200 ms
  // (scripts/web --bench measures both).
  test("the module stays within its 464 KiB", () => {
    const size = statSync(path.join(siteDir, "quillon.wasm")).size;
    assert.ok(size <= 464 * 1024, `quillon.wasm is ${(size / 1024).toFixed(1)} KiB`);
  });

  // The module links a printf core that prints integers only: the JSON
  // escapes of control characters in an answer come from it.
  test("the module writes control characters in an answer as \\u escapes", async () => {
    const bytes = readFileSync(path.join(siteDir, "quillon.wasm"));
    // The reactor needs no system call for this answer; any call fails it.
    const wasi = new Proxy({}, { get: (_, name) => () => { throw new Error(`the module called ${String(name)}`); } });
    const { instance } = await WebAssembly.instantiate(bytes, { wasi_snapshot_preview1: wasi });
    const e = instance.exports;
    e._initialize();
    const request = new TextEncoder().encode(JSON.stringify({ action: "x\u0001y\u001f\u007f" }));
    const at = e.quillon_alloc(request.length);
    new Uint8Array(e.memory.buffer, at, request.length).set(request);
    const length = e.quillon_answer(at, request.length);
    e.quillon_free(at);
    const answer = new TextDecoder().decode(new Uint8Array(e.memory.buffer, e.quillon_answer_text(), length));
    assert.equal(answer, '{"ok":false,"error":"unknown \\"action\\" \\"x\\u0001y\\u001f\u007f\\""}');
  });

  test("every file of the site is carried: in quillon.html and in the worker's list", () => {
    const page = readFileSync(oneFile, "utf8");
    // Scripts and stylesheets are bundled with their paths in comments.
    for (const name of readdirSync(sourceDir)) {
      // The page itself, and what only a hosted site has.
      if (["index.html", "sw.js", "manifest.webmanifest"].includes(name)) continue;
      // Anything else (a picture, say) is inlined as base64.
      const inlined = /\.(?:m?js|json)$/.test(name)
        ? page.includes(`// site/${name}\n`)
        : name.endsWith(".css")
          ? page.includes(`/* site/${name} */`)
          : page.includes(readFileSync(path.join(sourceDir, name)).toString("base64"));
      assert.ok(inlined, `${name} is not in quillon.html`);
    }
    const wasm = readFileSync(path.join(siteDir, "quillon.wasm")).toString("base64");
    assert.ok(page.includes(`id="quillon-wasm">${wasm}</script>`), "the module is not inlined whole");
    assert.doesNotMatch(page, /\s(?:src|href)="(?!data:|https?:|#)/, "quillon.html names another file");

    // The worker keeps every file the site has, source or built.
    const worker = readFileSync(path.join(siteDir, "sw.js"), "utf8");
    const listed = JSON.parse(worker.match(/^const FILES = (.*);$/m)[1]);
    const built = readdirSync(siteDir).filter((name) => name !== "sw.js" && name !== "quillon.html");
    assert.deepEqual(listed.slice(1).sort(), built.sort());
    for (const name of readdirSync(sourceDir)) {
      if (name !== "sw.js") assert.ok(listed.includes(name), `${name} is not kept offline`);
    }
  });

  for (const { code, locale } of [
    { code: "en", locale: "en-US" },
    { code: "zh", locale: "zh-CN" },
  ]) {
    test(`opened from disk, it fetches nothing and calculates as quillon-calc (${code})`, async () => {
      const context = await browser.newContext({ locale, viewport: { width: 1280, height: 900 }, acceptDownloads: true });
      const page = await context.newPage();
      const errors = [];
      const requests = [];
      page.on("pageerror", (error) => errors.push(error));
      page.on("console", (message) => message.type() === "error" && errors.push(message.text()));
      page.on("request", (request) => requests.push(request.url()));
      await page.goto(pathToFileURL(oneFile).href);
      await page.waitForSelector("html[data-state=ready]");
      assert.equal(await page.getAttribute("html", "lang"), code === "en" ? "en" : "zh-CN");
      for (const request of [{}, { rate: "500", oscillator: "8", sjw: "2", samples: 3, bus: { length: "12" } }]) {
        await enterParameters(page, request);
        const expected = quillonCalc([...calcArgs(request), "--format", "csv"], code);
        assert.deepEqual(await tableLines(page), csvLines(expected.out), JSON.stringify(request));
        const [download] = await Promise.all([page.waitForEvent("download"), page.click("#export-csv")]);
        // After the byte order mark, quillon-calc's bytes.
        const bom = Buffer.from([0xef, 0xbb, 0xbf]);
        assert.ok(readFileSync(await download.path()).equals(Buffer.concat([bom, expected.out])));
      }
      const others = requests.filter((url) => !url.startsWith("data:") && !url.startsWith("blob:") && url.split("?")[0] !== pathToFileURL(oneFile).href);
      assert.deepEqual(others, []);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("the site's own page opened from disk says why it cannot calculate, in the reader's language", async () => {
    for (const [locale, said] of [
      ["en-US", "The calculation module could not be loaded. Opened from a file, this copy of the page cannot calculate: use the one-file page quillon.html"],
      ["zh-CN", "无法载入计算模块。 从文件打开的这份页面无法计算：请使用单文件版 quillon.html"],
    ]) {
      const context = await browser.newContext({ locale });
      const page = await context.newPage();
      await page.goto(pathToFileURL(path.join(siteDir, "index.html")).href);
      await page.waitForSelector("html[data-state=failed]");
      assert.ok((await page.textContent("#refusal")).startsWith(said), locale);
      assert.notEqual(await page.textContent("label[for=rate]"), "");
      await context.close();
    }
  });
});

describe("an installed app", () => {
  // A profile of its own: an off-the-record context cannot install an app.
  async function persistentPage(dir) {
    const context = await chromium.launchPersistentContext(dir, {
      executablePath: chromiumPath(),
      headless: true,
      locale: "en-US",
      args: ["--disable-gpu", "--no-first-run", "--disable-component-update", "--disable-sync"],
    });
    const page = context.pages()[0] ?? (await context.newPage());
    return { context, page };
  }

  async function waitForWorker(page) {
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }));
      }
    });
  }

  test("the manifest names the app and its icons, and Chromium finds nothing against installing it", async () => {
    const manifest = JSON.parse(readFileSync(path.join(siteDir, "manifest.webmanifest"), "utf8"));
    assert.equal(manifest.display, "standalone");
    assert.ok(manifest.name && manifest.short_name && manifest.start_url && manifest.theme_color && manifest.background_color);
    for (const [size, purpose] of [
      ["192x192", "any"],
      ["512x512", "any"],
      ["512x512", "maskable"],
    ]) {
      const icon = manifest.icons.find((i) => i.sizes === size && i.purpose === purpose && i.type === "image/png");
      assert.ok(icon, `${size} ${purpose}`);
      // The PNG's own width and height, from its header.
      const png = readFileSync(path.join(siteDir, icon.src));
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, size, icon.src);
    }

    const dir = mkdtempSync(path.join(tmpdir(), "quillon-profile-"));
    const { context, page } = await persistentPage(dir);
    try {
      await page.goto(site.url);
      await page.waitForSelector("html[data-state=ready]");
      await waitForWorker(page);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, []);
    } finally {
      await context.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("with no network and no HTTP cache, the worker alone starts the page at an address", async () => {
    const { context, page, errors } = await openPage(browser, site);
    await waitForWorker(page);
    const version = readFileSync(path.join(siteDir, "sw.js"), "utf8").match(/^const VERSION = "([0-9a-f]+)";$/m)[1];
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`quillon-${version}`]);
    const kept = await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      return (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1));
    });
    assert.deepEqual(kept.sort(), ["", ...siteFiles(siteDir)].sort());

    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await context.setOffline(true);
    const request = { rate: "250", oscillator: "8", sjw: "2" };
    await page.goto(`${site.url}?rate=250&product=chip&osc=8&sjw=2`);
    await page.waitForSelector("html[data-state=ready]");
    const expected = quillonCalc([...calcArgs(request), "--format", "csv"], "en");
    assert.deepEqual(await tableLines(page), csvLines(expected.out));
    assert.equal(await page.textContent("label[for=rate]"), "Bit rate");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a changed site replaces the cache", async () => {
    const dir = mkdtempSync(path.join(tmpdir(), "quillon-site-"));
    cpSync(siteDir, dir, { recursive: true });
    const copy = await serveSite(dir);
    try {
      const { context, page } = await openPage(browser, copy);
      await waitForWorker(page);
      const [first] = await page.evaluate(() => caches.keys());

      writeFileSync(path.join(dir, "style.css"), `${readFileSync(path.join(dir, "style.css"), "utf8")}\n/* changed */\n`);
      const worker = serviceWorker(dir);
      writeFileSync(path.join(dir, "sw.js"), worker.text);
      assert.notEqual(`quillon-${worker.version}`, first);

      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const waiting = registration.installing ?? registration.waiting;
        if (waiting && waiting.state !== "activated") {
          await new Promise((resolve) => waiting.addEventListener("statechange", () => waiting.state === "activated" && resolve()));
        }
      });
      assert.deepEqual(await page.evaluate(() => caches.keys()), [`quillon-${worker.version}`]);
      const css = await page.evaluate(async () => (await (await caches.match("style.css")).text()).endsWith("/* changed */\n"));
      assert.ok(css);
      await context.close();
    } finally {
      copy.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe("the first paint", () => {
  // The module is held back until the test lets it through.
  async function heldPage(locale, { width = 1350, height = 940 } = {}) {
    const context = await browser.newContext({ locale, viewport: { width, height } });
    await context.addInitScript(() => {
      window.shifts = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.shifts.push(entry.value);
      }).observe({ type: "layout-shift", buffered: true });
    });
    const page = await context.newPage();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    await page.route("**/quillon.wasm", async (route) => {
      await held;
      await route.continue();
    });
    await page.goto(site.url);
    await page.waitForSelector("html[data-state=loading]");
    return { context, page, release };
  }

  for (const { locale, rate, language, sample } of [
    { locale: "en-US", rate: "Bit rate", language: "en", sample: "desktop" },
    { locale: "zh-CN", rate: "波特率值", language: "zh", sample: "desktop" },
    { locale: "en-US", rate: "Bit rate", language: "en", sample: "phone", width: 412, height: 823 },
    { locale: "zh-CN", rate: "波特率值", language: "zh", sample: "phone", width: 412, height: 823 },
  ]) {
    test(`labels stand before the module, and nothing moves when the table comes (${locale}, ${sample})`, async () => {
      const { context, page, release } = await heldPage(locale, sample === "phone" ? { width: 412, height: 823 } : {});
      assert.equal(await page.textContent("label[for=rate]"), rate);
      assert.equal(await page.inputValue("#language"), language);
      assert.notEqual(await page.textContent("#copy-link"), "");
      assert.ok((await page.getAttribute('meta[name="description"]', "content")).length > 50);
      const before = await page.locator("#table-wrap").boundingBox();
      release();
      await page.waitForSelector("html[data-state=ready]");
      await settled(page);
      const afterBox = await page.locator("#table-wrap").boundingBox();
      assert.equal(afterBox.height, before.height);
      // In view, where the shift counts, it stays in place.
      if (before.y < (sample === "phone" ? 823 : 940)) assert.ok(Math.abs(afterBox.y - before.y) < 1, `${before.y} -> ${afterBox.y}`);
      const shift = await page.evaluate(() => window.shifts.reduce((sum, value) => sum + value, 0));
      assert.ok(shift < 0.05, `cumulative layout shift ${shift}`);
      await context.close();
    });
  }
});

test("with scripts off, the page shows why it cannot work", async () => {
  for (const url of [site.url, pathToFileURL(oneFile).href]) {
    const context = await browser.newContext({ javaScriptEnabled: false });
    const page = await context.newPage();
    await page.goto(url);
    assert.ok(await page.locator("h1").isVisible(), url);
    assert.match(await page.locator("body").innerText(), /Quillon needs JavaScript and WebAssembly/, url);
    await context.close();
  }
});

describe("the address", () => {
  const request = { rate: "500", oscillator: "8", sjw: "2", samples: 3, tolerance: true, bus: { length: "12", loopDelay: "120", samplePoint: "80" } };
  const address = "?rate=500&osc=8&product=chip&sjw=2&samples=3&tol=1&bus=12&loop=120&sp=80&lang=en";

  test("an address shows its table, in its language, over the browser's", async () => {
    const context = await browser.newContext({ locale: "zh-CN" });
    const page = await context.newPage();
    await page.goto(site.url + address);
    await page.waitForSelector("html[data-state=ready]");
    assert.equal(await page.inputValue("#language"), "en");
    assert.ok(await page.isChecked("#product-chip"));
    assert.ok(await page.isChecked("#tolerance"));
    assert.ok(await page.isChecked("#samples-3"));
    const expected = quillonCalc([...calcArgs(request), "--format", "csv"], "en");
    assert.deepEqual(await tableLines(page), csvLines(expected.out));
    assert.equal(new URL(page.url()).search, address);
    await context.close();
  });

  test("the address follows every box and the copied link reproduces the table", async () => {
    const { context, page } = await openPage(browser, site, { clipboard: true });
    const length = await page.evaluate(() => history.length);
    await enterParameters(page, request);
    assert.equal(new URL(page.url()).search, address);
    // Replaced, not pushed: Back leaves the page as before.
    assert.equal(await page.evaluate(() => history.length), length);
    // The automatic sample point and the module are named as such.
    await retype(page, "#sample-point", "Auto");
    await page.click("#product-module");
    await settled(page);
    const search = new URL(page.url()).searchParams;
    assert.equal(search.get("sp"), "auto");
    assert.equal(search.get("product"), "module");
    assert.equal(search.get("osc"), "16");
    const lines = await tableLines(page);

    await page.click("#copy-link");
    const link = await clipboard(page);
    assert.equal(link, page.url());
    assert.equal(await page.textContent("#copy-status"), "Copied the link to this table:");
    const other = await browser.newContext({ locale: "zh-CN" });
    const colleague = await other.newPage();
    await colleague.goto(link);
    await colleague.waitForSelector("html[data-state=ready]");
    assert.deepEqual(await tableLines(colleague), lines);
    await other.close();
    await context.close();
  });

  test("the boxes are remembered for the next visit, unless the address says otherwise", async () => {
    const { context, page } = await openPage(browser, site);
    await enterParameters(page, request);
    const lines = await tableLines(page);
    await page.goto(site.url);
    await page.waitForSelector("html[data-state=ready]");
    assert.deepEqual(await tableLines(page), lines);
    assert.equal(await page.inputValue("#loop-delay"), "120");

    await page.goto(`${site.url}?rate=250`);
    await page.waitForSelector("html[data-state=ready]");
    assert.equal(await page.inputValue("#rate"), "250");
    // Fields the address does not name keep their start-up texts.
    assert.equal(await page.inputValue("#sjw"), "1");
    assert.ok(await page.isChecked("#product-module"));
    // Markup in an address stays text.
    await page.goto(`${site.url}?rate=${encodeURIComponent("<img src=x onerror=window.pwned=1>")}`);
    await page.waitForSelector("html[data-state=ready]");
    assert.equal(await page.locator("img").count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    await context.close();
  });
});

describe("the register check from the table", () => {
  test("Ctrl+V of register text on the table opens the register check with it; Show in table chooses its row", async () => {
    const { context, page } = await openPage(browser, site, { width: 1280, height: 800, clipboard: true });
    await page.click("#product-chip");
    await retype(page, "#oscillator", "8");
    await retype(page, "#rate", "125");
    await settled(page);
    // 250 kbps at 8 MHz: BRP 1, 16 TQ, SJW 2, three samples.
    const text = "#define MCP2515_CNF1 0x40\n#define MCP2515_CNF2 0xF1\n#define MCP2515_CNF3 0x05";
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await page.locator("#rows tr").nth(2).click();
    await page.keyboard.press("Control+V");
    await settled(page);
    assert.equal(await page.inputValue("#registers"), text);
    assert.equal(await page.evaluate(() => document.activeElement.id), "registers");
    const csv = csvLines(quillonCalc(["--decode", text, "--osc", "8", "--rate", "125", "--format", "csv"], "en").out);
    assert.equal((await page.$$eval("#decode-row td", (tds) => tds.map((td) => td.textContent))).join(","), csv[1]);

    await page.click("#show-in-table");
    assert.equal(await page.inputValue("#rate"), "250");
    assert.equal(await page.inputValue("#sjw"), "2");
    assert.ok(await page.isChecked("#samples-3"));
    const table = csvLines(quillonCalc([...calcArgs({ rate: "250", oscillator: "8", sjw: "2", samples: 3 }), "--format", "csv"], "en").out);
    assert.deepEqual(await tableLines(page), table);
    const chosen = page.locator('#rows tr[aria-selected="true"]');
    assert.equal(await chosen.count(), 1);
    const cells = await chosen.locator("td").allTextContents();
    assert.deepEqual([cells[4], cells[6]], [csv[1].split(",")[4], csv[1].split(",")[6]]);
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute("aria-selected")), "true");
    // Among its neighbours: rows before and after it are in view too.
    const inView = await chosen.evaluate((tr) => {
      const wrap = document.getElementById("table-wrap").getBoundingClientRect();
      const box = tr.getBoundingClientRect();
      return box.top > wrap.top + box.height * 2 || tr.previousElementSibling === null;
    });
    assert.ok(inView);
    assert.equal(await page.textContent("#show-status"), `Calculated for 250 kbps, SJW 2, samples 3; row ${cells[0]} of the table is selected.`);

    // A rate the table shows rounded: typed as shown, with the tolerance.
    await retype(page, "#registers", "02 BC 01");
    await settled(page);
    await page.click("#show-in-table");
    assert.equal(await page.inputValue("#rate"), "83.33");
    assert.ok(await page.isChecked("#tolerance"));
    assert.ok(await page.isChecked("#samples-1"));
    assert.match(await page.textContent("#show-status"), /^Calculated for 83\.33 kbps, SJW 1, samples 1; row \d+ of the table is selected\. The achieved rate is 83\.333333 kbps: -1%~1% ticked\.$/);
    const rounded = await page.locator('#rows tr[aria-selected="true"] td').allTextContents();
    assert.deepEqual(rounded.slice(1, 4), ["2", "BC", "1"]);

    // Bytes that break a rule every row keeps: nothing changes.
    await retype(page, "#registers", "C3 80 07");
    await settled(page);
    const before = await tableLines(page);
    await page.click("#show-in-table");
    assert.equal(
      await page.textContent("#show-status"),
      "No row of the table shows these bytes: they break a rule every row keeps (above). The table is unchanged.",
    );
    assert.deepEqual(await tableLines(page), before);
    assert.equal(await page.inputValue("#rate"), "83.33");
    await context.close();
  });
});

describe("moving through the table", () => {
  const tip = (page) => page.locator("#tooltip");

  test("Show No. 37 shows row 37's details, though the page scrolls a row under the pointer", async () => {
    const { context, page } = await openPage(browser, site, { width: 1280, height: 800 });
    const button = page.locator("#recommendation button");
    assert.equal(await button.textContent(), "Show No. 37");
    await button.click();
    await settled(page);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.row), "37");
    assert.equal(await tip(page).getAttribute("data-row"), "37");
    assert.ok(await tip(page).isVisible());
    const details = await page.evaluate(() => {
      const tip = document.getElementById("tooltip").getBoundingClientRect();
      return document.querySelector('#rows tr[data-row="37"]').getBoundingClientRect().bottom <= tip.top + 1;
    });
    assert.ok(details, "the details stand below row 37");
    // A mouse that moves takes the details to the row under it.
    const other = page.locator("#rows tr").nth(10);
    await other.hover();
    assert.equal(await tip(page).getAttribute("data-row"), await other.getAttribute("data-row"));
    await context.close();
  });

  test("a header keeps its description after Enter and Space", async () => {
    const { context, page } = await openPage(browser, site);
    await page.focus('#header-row button[data-column="5"]');
    const description = await tip(page).textContent();
    assert.ok(await tip(page).isVisible());
    for (const key of ["Enter", " "]) {
      await page.keyboard.press(key);
      assert.ok(await tip(page).isVisible(), key);
      assert.equal(await tip(page).textContent(), description, key);
    }
    assert.equal(await page.locator("#header-row th").nth(5).getAttribute("aria-sort"), "descending");
    // A click with the mouse resting on the header too.
    await page.locator('#header-row button[data-column="2"]').click();
    assert.ok(await tip(page).isVisible());
    await context.close();
  });

  test("Space keeps the row the arrows chose; Ctrl+Space toggles it", async () => {
    const { context, page } = await openPage(browser, site);
    await page.locator("#rows tr").nth(0).click();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    const selected = () => page.$$eval('#rows tr[aria-selected="true"]', (trs) => trs.map((tr) => tr.dataset.row));
    assert.deepEqual(await selected(), ["3"]);
    await page.keyboard.press(" ");
    assert.deepEqual(await selected(), ["3"]);
    await page.keyboard.press("Control+Space");
    assert.deepEqual(await selected(), []);
    await page.keyboard.press(" ");
    assert.deepEqual(await selected(), ["3"]);
    // Ctrl+arrows move without choosing; Ctrl+Space adds.
    await page.keyboard.press("Control+ArrowDown");
    await page.keyboard.press("Control+Space");
    assert.deepEqual(await selected(), ["3", "4"]);
    await context.close();
  });

  test("the details leave the No. and CNF cells of the rows below readable while the arrows move", async () => {
    for (const { width, height } of [
      { width: 1280, height: 800 },
      { width: 900, height: 700 },
    ]) {
      const { context, page } = await openPage(browser, site, { width, height });
      await page.locator("#rows tr").nth(0).click();
      for (let step = 0; step < 12; step++) {
        await page.keyboard.press("ArrowDown");
        const covered = await page.evaluate(() => {
          const tip = document.getElementById("tooltip");
          if (tip.hidden) return ["no details"];
          const t = tip.getBoundingClientRect();
          const current = document.activeElement;
          const found = [];
          for (let tr = current.nextElementSibling; tr; tr = tr.nextElementSibling) {
            for (const cell of Array.from(tr.cells).slice(0, 4)) {
              const c = cell.getBoundingClientRect();
              if (c.right > t.left && c.left < t.right && c.bottom > t.top && c.top < t.bottom) found.push(`${tr.dataset.row}:${cell.cellIndex}`);
            }
          }
          return found;
        });
        assert.deepEqual(covered, [], `${width} px, step ${step}`);
      }
      await context.close();
    }
  });

  test("at 200 % zoom the table's sideways scrollbar and its Error column can be reached", async () => {
    for (const { code, locale } of [
      { code: "en", locale: "en-US" },
      { code: "zh", locale: "zh-CN" },
    ]) {
      const { context, page } = await openPage(browser, site, { locale, width: 640, height: 400, scale: 2 });
      const wrap = page.locator("#table-wrap");
      await wrap.evaluate((element) => element.scrollIntoView({ block: "end" }));
      const box = await wrap.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= 401, `${code}: the table is ${box.height} px high`);
      // The horizontal scrollbar is inside the wrap's box, at its bottom; the
      // wheel over the table scrolls it sideways to the last column.
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.wheel(2000, 0);
      await settled(page);
      const error = await page.locator("#header-row th").last().boundingBox();
      assert.ok(error.x >= box.x && error.x + error.width <= box.x + box.width + 1, `${code}: the Error column is in view`);
      await context.close();
    }
  });

  test("on a phone the table shows that it goes on sideways", async () => {
    const { context, page } = await openPage(browser, site, { width: 375, height: 740, scale: 2 });
    const shown = (selector) => page.locator(selector).evaluate((element) => getComputedStyle(element).display !== "none" && element.getBoundingClientRect().width > 0);
    assert.ok(await shown(".more-right"));
    assert.ok(!(await shown(".more-left")));
    await page.locator("#table-wrap").evaluate((element) => element.scrollTo({ left: element.scrollWidth }));
    await settled(page);
    assert.ok(!(await shown(".more-right")));
    assert.ok(await shown(".more-left"));
    // Wide enough for the whole table: no marks.
    const desktop = await openPage(browser, site, { width: 1280, height: 900 });
    assert.ok(!(await desktop.page.locator(".more-right").isVisible()));
    await desktop.context.close();
    await context.close();
  });
});
