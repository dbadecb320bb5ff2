// What the browser tests share: the built site served from a loopback port,
// Debian's Chromium driven through playwright-core, and quillon-calc, whose
// output the page must match. A test file calls useBrowser() once, then
// opens its pages with openPage(browser, site, ...).

import { execFileSync, spawnSync } from "node:child_process";
import { createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const siteDir = process.env.QUILLON_SITE_DIR ?? path.join(root, "build-web/site");
export const screenshotDir = path.join(root, "build-web/screenshots");
const quillonCalcPath = process.env.QUILLON_CALC ?? path.join(root, "build/cli/quillon-calc");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// A static server for the site (or another folder) on 127.0.0.1 and a port
// the system picks. Only names inside the folder are ever served.
export async function serveSite(dir = siteDir) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = path.join(dir, name.endsWith("/") ? `${name}index.html` : name);
    const inside = file.startsWith(dir + path.sep);
    if (!inside || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": TYPES[path.extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => {
      server.closeAllConnections();
      server.close();
    },
  };
}

export function chromiumPath() {
  if (process.env.QUILLON_CHROMIUM) return process.env.QUILLON_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

export async function launchChromium() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // Nothing but the loopback page: no updates, sync or background fetches.
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

// The served site and the Chromium of the test file that called
// useBrowser(), from its first test to its last (null before and after).
export let site = null;
export let browser = null;

// The set-up every browser test file shares: before its tests the site is
// served and Chromium started, after them both are closed.
export function useBrowser() {
  before(async () => {
    site = await serveSite();
    browser = await launchChromium();
  });
  after(async () => {
    await browser?.close();
    site?.close();
  });
}

// A new page with the browser's languages and size, the site loaded and its
// first table shown; with `clipboard`, the page may read and write the
// clipboard. Every context starts with empty storage.
export async function openPage(
  chromiumBrowser,
  served,
  { locale = "en-US", width = 1280, height = 900, scale = 1, clipboard = false } = {},
) {
  const context = await chromiumBrowser.newContext({
    locale,
    viewport: { width, height },
    deviceScaleFactor: scale,
    acceptDownloads: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(served.url);
  await page.waitForSelector("html[data-state=ready]");
  if (clipboard) {
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(served.url).origin });
  }
  return { context, page, errors };
}

// quillon-calc's standard output, error and exit code for the arguments, in
// the language ("en" or "zh").
export function quillonCalc(args, language) {
  const run = spawnSync(quillonCalcPath, args, {
    env: { PATH: process.env.PATH, LANGUAGE: language === "en" ? "en" : "zh_CN", LANG: "C.UTF-8" },
  });
  return { out: run.stdout, err: run.stderr.toString("utf8"), status: run.status };
}

// The page's parameters as quillon-calc arguments.
export function calcArgs({ rate = "125", oscillator = "16", sjw = "1", samples = 1, tolerance = false, bus = {} }) {
  const args = ["--rate", rate, "--osc", oscillator, "--sjw", sjw, "--samples", String(samples)];
  if (tolerance) args.push("--tolerance");
  if (bus.length !== undefined) args.push("--bus-length", bus.length);
  if (bus.loopDelay !== undefined) args.push("--loop-delay", bus.loopDelay);
  if (bus.samplePoint !== undefined) args.push("--sample-point", bus.samplePoint);
  return args;
}

// Types the parameters into the page with the keyboard and the mouse, as a
// user does, and waits for the table they give.
// The bus boxes get their defaults back unless the request names them.
export async function enterParameters(page, { rate = "125", oscillator, sjw = "1", samples = 1, tolerance = false, bus = {} }) {
  if (oscillator !== undefined) {
    await page.click("#product-chip");
    await retype(page, "#oscillator", oscillator);
  } else {
    await page.click("#product-module");
  }
  await retype(page, "#sjw", sjw);
  await page.click(samples === 3 ? "#samples-3" : "#samples-1");
  if ((await page.isChecked("#tolerance")) !== tolerance) await page.click("#tolerance");
  await retype(page, "#bus-length", bus.length ?? "0");
  await retype(page, "#loop-delay", bus.loopDelay ?? "150");
  await retype(page, "#sample-point", bus.samplePoint ?? "auto");
  await retype(page, "#rate", rate);
  await settled(page);
}

export async function retype(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}

// Waits until the typing pause has passed and the table is drawn.
export async function settled(page) {
  await page.evaluate(() => new Promise((resolve) => setTimeout(() => requestAnimationFrame(() => resolve()), 150)));
}

// The table as CSV lines, read from the page's cells (no field needs quotes).
export async function tableLines(page) {
  return page.evaluate(() => {
    const headers = Array.from(document.querySelectorAll("#header-row th .label"), (label) => label.textContent);
    const rows = Array.from(document.querySelectorAll("#rows tr"), (tr) =>
      Array.from(tr.cells, (cell) => cell.textContent).join(","),
    );
    return [headers.join(","), ...rows];
  });
}

export function ensureScreenshotDir() {
  mkdirSync(screenshotDir, { recursive: true });
  return screenshotDir;
}
