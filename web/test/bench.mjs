// The page's speed and size against its goals: page load to the first table
// in headless Chromium, one calculation in the page against the same answer
// built natively (build/bench/quillon_bench, BM_PageAnswer; the native search
// alone, BM_Search, beside it), and the module's size. Prints the figures; the
// goals are for a person to judge, not a test.

import { execFileSync } from "node:child_process";
import { statSync } from "node:fs";
import path from "node:path";

import { launchChromium, openPage, serveSite, siteDir } from "./harness.mjs";

const benchPath = process.argv[2];
const LOADS = 15;
const CALLS = 400;

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

const site = await serveSite();
const browser = await launchChromium();
try {
  const loads = [];
  for (let i = 0; i < LOADS; i++) {
    const { context, page } = await openPage(browser, site);
    loads.push(await page.evaluate(() => performance.getEntriesByName("quillon-first-table")[0].startTime));
    await context.close();
  }

  const { context, page } = await openPage(browser, site);
  const perCall = await page.evaluate(async (calls) => {
    const { loadQuillon } = await import("./quillon.js");
    const quillon = await loadQuillon();
    const request = (rate, tolerance) => ({
      action: "calculate",
      language: "en",
      parameters: { rate, oscillator: "16", sjw: "1", three_samples: false, tolerance },
    });
    const times = {};
    for (const [name, r] of [["default", request("125", false)], ["heavy", request("10.5", true)]]) {
      for (let i = 0; i < 20; i++) quillon.answer(r);
      const start = performance.now();
      for (let i = 0; i < calls; i++) quillon.answer(r);
      times[name] = ((performance.now() - start) / calls) * 1000;
    }
    return times;
  }, CALLS);
  await context.close();

  const native = {}; // the same answer, built natively
  const search = {}; // the native search alone
  if (benchPath) {
    const report = JSON.parse(
      execFileSync(benchPath, ["--benchmark_filter=BM_PageAnswer|BM_Search/", "--benchmark_format=json"], {
        encoding: "utf8",
        env: { ...process.env, QT_QPA_PLATFORM: "offscreen" },
      }),
    );
    for (const b of report.benchmarks) {
      const name = b.name.endsWith("/0") ? "default" : "heavy";
      if (b.name.startsWith("BM_PageAnswer")) native[name] = b.real_time / 1000;
      else search[name] = b.real_time / 1000;
    }
  }

  const size = statSync(path.join(siteDir, "quillon.wasm")).size;
  console.log(`page load to first table: median ${median(loads).toFixed(1)} ms, slowest ${Math.max(...loads).toFixed(1)} ms of ${LOADS} (goal: 200 ms)`);
  for (const name of ["default", "heavy"]) {
    const ratio = native[name] ? ` = ${(perCall[name] / native[name]).toFixed(2)} x native ${native[name].toFixed(1)} us` : "";
    console.log(`one calculation in the page, ${name} request: ${perCall[name].toFixed(1)} us${ratio} (goal: 3 x)`);
    if (search[name]) {
      console.log(`  (the native search alone: ${search[name].toFixed(1)} us, ${(perCall[name] / search[name]).toFixed(1)} x)`);
    }
  }
  console.log(`module: ${size} bytes = ${(size / 1024).toFixed(1)} KiB, stripped (goal: 464 KiB)`);
} finally {
  await browser.close();
  site.close();
}
