// Writes the README's pictures of the page into the folder given (docs/):
// the start-up table on a desktop in Chinese, the results on a phone in
// English, and a row's details with its bit drawing (1000 kbps on a 40 m bus,
// whose round trip the propagation segment does not cover).

import path from "node:path";

import { launchChromium, openPage, serveSite } from "./harness.mjs";

const dir = process.argv[2];
if (!dir) {
  console.error("usage: node screenshots.mjs FOLDER");
  process.exit(64);
}
const site = await serveSite();
const browser = await launchChromium();
try {
  const desktop = await openPage(browser, site, { locale: "zh-CN", width: 1200, height: 860 });
  await desktop.page.screenshot({ path: path.join(dir, "screenshot-web.png") });
  await desktop.context.close();

  const phone = await openPage(browser, site, { locale: "en-US", width: 375, height: 760, scale: 2 });
  await phone.page.evaluate(() => document.getElementById("results-title").scrollIntoView());
  await phone.page.screenshot({ path: path.join(dir, "screenshot-web-phone.png") });
  await phone.context.close();

  const drawing = await openPage(browser, site, { locale: "en-US", width: 1280, height: 900 });
  await drawing.page.fill("#rate", "1000");
  await drawing.page.fill("#bus-length", "40");
  await drawing.page.waitForTimeout(300);
  await drawing.page.locator("#rows tr").nth(1).hover();
  await drawing.page.locator("#tooltip").screenshot({ path: path.join(dir, "screenshot-web-drawing.png") });
  await drawing.context.close();
} finally {
  await browser.close();
  site.close();
}
