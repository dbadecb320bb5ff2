// Lighthouse on the site as scripts/web --serve serves it (Python's server on
// a loopback port), in Debian's Chromium, with the desktop and the mobile
// settings: prints each category's score and the layout shift, and exits 1
// when one misses its goal. Lighthouse's own throttling is simulated, so the
// figures vary a little from run to run on a busy machine.

import { spawn } from "node:child_process";
import { once } from "node:events";
import { createServer } from "node:net";
import path from "node:path";

import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";

import { chromiumPath, siteDir } from "./harness.mjs";

const GOALS = {
  desktop: { performance: 95, accessibility: 100, "best-practices": 100, seo: 100 },
  mobile: { performance: 90, accessibility: 100, "best-practices": 100, seo: 100 },
};
const MAX_LAYOUT_SHIFT = 0.05;

async function freePort() {
  const probe = createServer();
  probe.listen(0, "127.0.0.1");
  await once(probe, "listening");
  const { port } = probe.address();
  probe.close();
  return port;
}

async function serve() {
  const port = await freePort();
  const server = spawn("python3", ["-m", "http.server", "--bind", "127.0.0.1", "--directory", siteDir, String(port)], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  // Ready once it answers.
  const url = `http://127.0.0.1:${port}/`;
  for (let tries = 0; ; tries++) {
    try {
      await fetch(url);
      break;
    } catch (error) {
      if (tries > 100) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  return { url, close: () => server.kill() };
}

const site = await serve();
let failed = false;
try {
  for (const [name, config] of [
    ["desktop", desktopConfig],
    ["mobile", undefined],
  ]) {
    // A new browser for each run: nothing cached, no service worker yet.
    const chrome = await chromeLauncher.launch({
      chromePath: chromiumPath(),
      chromeFlags: ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-component-update"],
    });
    try {
      const run = await lighthouse(site.url, { port: chrome.port, output: "json", logLevel: "error" }, config);
      const { categories, audits } = run.lhr;
      if (process.env.QUILLON_AUDIT_TRACE) for (const e of run.artifacts.Trace.traceEvents.filter((e) => e.name === "LayoutShift")) console.log(JSON.stringify(e.args.data));
      const scores = Object.fromEntries(Object.entries(categories).map(([id, c]) => [id, Math.round(c.score * 100)]));
      const shift = audits["cumulative-layout-shift"].numericValue;
      console.log(
        `${name}: ${Object.entries(scores).map(([id, score]) => `${id} ${score}`).join(", ")}; ` +
          `cumulative layout shift ${shift.toFixed(3)}, first contentful paint ` +
          `${(audits["first-contentful-paint"].numericValue / 1000).toFixed(2)} s, largest ` +
          `${(audits["largest-contentful-paint"].numericValue / 1000).toFixed(2)} s`,
      );
      for (const [id, goal] of Object.entries(GOALS[name])) {
        if (scores[id] < goal) {
          failed = true;
          const misses = Object.values(audits)
            .filter((a) => a.score !== null && a.score < 1 && categories[id].auditRefs.some((r) => r.id === a.id && r.weight > 0))
            .map((a) => `${a.id} (${a.displayValue ?? a.score})`);
          console.log(`  ${id} ${scores[id]} < ${goal}: ${misses.join(", ")}`);
        }
      }
      if (shift >= MAX_LAYOUT_SHIFT) {
        failed = true;
        console.log(`  layout shift ${shift} is not below ${MAX_LAYOUT_SHIFT}`);
      }
    } finally {
      await chrome.kill();
    }
  }
} finally {
  site.close();
}
console.log(`Site: ${path.relative(process.cwd(), siteDir) || siteDir}`);
process.exit(failed ? 1 : 0);
