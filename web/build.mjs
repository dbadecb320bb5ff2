// Finishes the site that CMake has put into BUILD/site (the module, the
// icons and a copy of web/site) and writes the one-file page:
// - BUILD/site/texts.js: the texts the window shows too, asked of the
//   module, whose catalogue holds them (the page's own texts import it), and
//   the limits the page's own controls and texts name, from the module's constants;
// - BUILD/site/index.html: the labels' script inline, so the first paint
//   shows the finished form in the reader's language;
// - BUILD/site/sw.js: the service worker with the list of the site's files
//   and a version made from their contents;
// - BUILD/quillon.html: the whole page in one file that works opened from
//   disk: every script the page loads bundled with all it imports, every
//   stylesheet, the icon and the module inlined; the site offers a copy,
//   BUILD/site/quillon.html, for download (not kept offline).
// Nothing is listed here by name: the pages' tags and their imports say what
// goes in, so a new module or stylesheet is carried along as it is.
//
// Usage: node web/build.mjs BUILD

import { createHash } from "node:crypto";
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import * as esbuild from "esbuild";

import { quillonFromBytes } from "./site/quillon.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const SOURCE = path.join(here, "site");

// The tags that name a file of the site, with its name as "src" or "href".
const INLINE_SCRIPT = /<script type="module" src="([^"]+)" data-inline><\/script>/g;
const MODULE_SCRIPT = /<script type="module" src="([^"]+)"><\/script>/g;
const STYLESHEET = /<link rel="stylesheet" href="([^"]+)">/g;
const ICON = /<link rel="icon" href="([^"]+)" type="([^"]+)">/g;
// What only a hosted site uses: an installed app's manifest and icons.
const HOSTED_ONLY = /<link rel="(?:manifest|apple-touch-icon)" href="[^"]+">\n?/g;
// The hosted page's link to download the one file, which the one file is.
const DOWNLOAD_LINK = /<footer class="download" id="download-one">.*<\/footer>\n?/g;
// The one file as the site offers it for download; not kept offline.
const ONE_FILE = "quillon.html";
const LOCAL_REFERENCE = /\s(?:src|href)="(?!data:|https?:|#)([^"]*)"/;

// The module and all it imports, as one script: "iife" for a classic inline
// script, "esm" for a module one. Named files stay in the comments
// (// site/app.js ...), which the tests read.
async function bundle(site, name, format) {
  const result = await esbuild.build({
    absWorkingDir: path.dirname(site),
    entryPoints: [path.join(site, name)],
    bundle: true,
    format,
    write: false,
    charset: "utf8",
    target: "es2022",
    logLevel: "error",
  });
  const text = result.outputFiles[0].text;
  if (/<\/script/i.test(text)) throw new Error(`${name}: the bundle would end its script tag`);
  return text;
}

async function bundleCss(site, name) {
  const result = await esbuild.build({
    absWorkingDir: path.dirname(site),
    entryPoints: [path.join(site, name)],
    bundle: true,
    write: false,
    // Pictures a stylesheet names go inside it.
    loader: { ".svg": "dataurl", ".png": "dataurl" },
    charset: "utf8",
    logLevel: "error",
  });
  const text = result.outputFiles[0].text;
  if (/<\/style/i.test(text)) throw new Error(`${name}: the stylesheet would end its style tag`);
  return text;
}

async function replaceAsync(text, pattern, replacer) {
  const parts = [];
  let last = 0;
  for (const match of text.matchAll(pattern)) {
    parts.push(text.slice(last, match.index), await replacer(...match));
    last = match.index + match[0].length;
  }
  parts.push(text.slice(last));
  return parts.join("");
}

// The site's index.html: the scripts marked data-inline bundled in place as
// classic scripts, which run before the first paint. (Preloading the
// modules and the module's bytes was tried: it makes Lighthouse's mobile
// load slower, the early fetches crowding the page's own.)
async function hostedPage(site) {
  const source = readFileSync(path.join(SOURCE, "index.html"), "utf8");
  return replaceAsync(source, INLINE_SCRIPT, async (_, name) => `<script>\n${await bundle(site, name, "iife")}</script>`);
}

// The one file: the hosted page with everything it names inlined.
async function oneFilePage(site, hosted) {
  let page = hosted.replace(HOSTED_ONLY, "").replace(DOWNLOAD_LINK, "");
  page = await replaceAsync(page, STYLESHEET, async (_, name) => `<style>\n${await bundleCss(site, name)}</style>`);
  page = await replaceAsync(page, MODULE_SCRIPT, async (_, name) => `<script type="module">\n${await bundle(site, name, "esm")}</script>`);
  page = page.replace(ICON, (_, name, type) => {
    const data = readFileSync(path.join(site, name)).toString("base64");
    return `<link rel="icon" href="data:${type};base64,${data}" type="${type}">`;
  });
  const module = readFileSync(path.join(site, "quillon.wasm")).toString("base64");
  page = page.replace("</body>", `<script type="application/wasm" id="quillon-wasm">${module}</script>\n</body>`);
  const left = page.match(LOCAL_REFERENCE);
  if (left) throw new Error(`quillon.html would still need the file "${left[1]}"`);
  return page;
}

// Every file of the site but the worker itself, in a fixed order.
export function siteFiles(site) {
  return readdirSync(site)
    .filter((name) => name !== "sw.js" && name !== ONE_FILE && statSync(path.join(site, name)).isFile())
    .sort();
}

// A version that changes whenever any file's name or contents do.
export function siteVersion(site, names) {
  const hash = createHash("sha256");
  for (const name of names) {
    hash.update(name).update("\0").update(readFileSync(path.join(site, name))).update("\0");
  }
  return hash.digest("hex").slice(0, 16);
}

export function serviceWorker(site) {
  const names = siteFiles(site);
  const version = siteVersion(site, names);
  const source = readFileSync(path.join(SOURCE, "sw.js"), "utf8");
  const filled = source
    .replace('const VERSION = "unbuilt";', `const VERSION = ${JSON.stringify(version)};`)
    .replace('const FILES = ["./"];', `const FILES = ${JSON.stringify(["./", ...names])};`);
  if (!filled.includes(version) || filled.includes('"unbuilt"')) throw new Error("sw.js: no place for the file list");
  return { text: filled, version, count: names.length };
}

// The module's "texts" answer as a module of the site.
export async function sharedTexts(site) {
  const quillon = await quillonFromBytes(readFileSync(path.join(site, "quillon.wasm")));
  const answer = quillon.answer({ action: "texts" });
  if (!answer.ok) throw new Error(`the module gives no texts: ${answer.error}`);
  return (
    "// Written by the build from the calculation module's catalogue: the texts\n" +
    "// the window shows too, by language.\n" +
    `export const SHARED = ${JSON.stringify(answer.texts, null, 2)};\n` +
    "// The limits the page's own controls and texts name.\n" +
    `export const LIMITS = ${JSON.stringify(answer.limits, null, 2)};\n`
  );
}

export async function build(buildDir) {
  const site = path.join(buildDir, "site");
  writeFileSync(path.join(site, "texts.js"), await sharedTexts(site));
  const hosted = await hostedPage(site);
  writeFileSync(path.join(site, "index.html"), hosted);
  const worker = serviceWorker(site);
  writeFileSync(path.join(site, "sw.js"), worker.text);
  const one = await oneFilePage(site, hosted);
  writeFileSync(path.join(buildDir, ONE_FILE), one);
  // The site offers it for download, for use from disk.
  writeFileSync(path.join(site, ONE_FILE), one);
  return { version: worker.version, files: worker.count, oneFileBytes: Buffer.byteLength(one) };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const buildDir = process.argv[2];
  if (!buildDir) {
    console.error("usage: node web/build.mjs BUILD");
    process.exit(64);
  }
  const { version, files, oneFileBytes } = await build(path.resolve(buildDir));
  console.log(`Site version ${version} (${files} files); ${path.join(buildDir, "quillon.html")}: ${oneFileBytes} bytes`);
}
