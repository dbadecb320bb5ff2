// The page says how it read each box, in the browser's language (German,
// Japanese and French browsers get English), counts in good grammar, and
// hides the copy box while it has nothing to show.

import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  browser,
  calcArgs,
  enterParameters,
  openPage,
  quillonCalc,
  retype,
  settled,
  site,
  useBrowser,
} from "./harness.mjs";

useBrowser();

const note = (page, id) => page.locator(`#${id}-note`);

// quillon-calc refuses a value read only in part and says how it would have
// been read; the page reads it so, and its note says that much:
// "--rate 83,333 is refused: it would be read as 83 kbps: WHY. Type --rate 83.333."
// is the note "83,333 was read as 83 kbps: WHY.".
function noteOfRefusal(line, code) {
  const match =
    code === "en"
      ? /^--[a-z-]+ (.*) is refused: it would be read as (.*?)\. Type --[a-z-]+ .*\.$/.exec(line)
      : /^--[a-z-]+ (“.*”) 不予接受：它会读作 (.*?)。请输入 --[a-z-]+ .*。$/.exec(line);
  assert.ok(match, line);
  return code === "en" ? `${match[1]} was read as ${match[2]}.` : `${match[1]} 读作 ${match[2]}。`;
}

describe("reading notes", () => {
  for (const { code, locale } of [
    { code: "en", locale: "de-DE" },
    { code: "zh", locale: "zh-CN" },
  ]) {
    test(`each box says how it was read, as quillon-calc says it would (${code})`, async () => {
      const { context, page, errors } = await openPage(browser, site, { locale });
      assert.equal(await page.inputValue("#language"), code);
      // No note for the start-up texts.
      assert.equal(await page.locator(".reading-note:visible").count(), 0);

      const request = { rate: "83,333", sjw: "1.5", tolerance: true, bus: { length: "0x7D", loopDelay: "150 ns" } };
      await enterParameters(page, request);
      const expected = quillonCalc([...calcArgs(request), "--format", "csv"], code);
      assert.equal(expected.status, 2);
      // quillon-calc refuses each, in the boxes' order.
      const notes = expected.err.trimEnd().split("\n").map((line) => noteOfRefusal(line, code));
      assert.equal(notes.length, 3, expected.err);
      assert.equal(await note(page, "rate").textContent(), notes[0]);
      assert.equal(await note(page, "sjw").textContent(), notes[1]);
      assert.equal(await note(page, "bus-length").textContent(), notes[2]);
      assert.equal(await note(page, "loop-delay").count(), 0);
      for (const id of ["rate", "sjw", "bus-length"]) {
        assert.match(await page.getAttribute(`#${id}`, "aria-describedby"), new RegExp(`\\b${id}-note\\b`));
      }
      // The note stands under its own box.
      const box = await page.locator("#rate").boundingBox();
      const under = await note(page, "rate").boundingBox();
      assert.ok(under.y >= box.y + box.height - 1, "the note is under the box");

      // Typed clean, the note goes, and with it the link to the box.
      await retype(page, "#rate", "83.333");
      await settled(page);
      assert.equal(await note(page, "rate").isHidden(), true);
      assert.doesNotMatch((await page.getAttribute("#rate", "aria-describedby")) ?? "", /rate-note/);

      // A refused box is still said to be read as it was.
      await retype(page, "#sjw", "5x");
      await settled(page);
      assert.notEqual(await page.textContent("#refusal"), "");
      assert.equal(
        await note(page, "sjw").textContent(),
        noteOfRefusal(quillonCalc(["--rate", "125", "--sjw", "5x"], code).err.split("\n")[0], code),
      );
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("typed markup in a note stays text", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US" });
    await retype(page, "#rate", '125<img src=x onerror="window.pwned=1">');
    await settled(page);
    assert.match(await note(page, "rate").textContent(), /^125<img src=x onerror="window.pwned=1"> was read as 125 kbps/);
    assert.equal(await note(page, "rate").locator("img").count(), 0);
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    await context.close();
  });
});

describe("languages and counts", () => {
  test("French and Japanese browsers get English; the switch still overrides and is remembered", async () => {
    for (const locale of ["fr-FR", "ja-JP"]) {
      const { context, page } = await openPage(browser, site, { locale });
      assert.equal(await page.inputValue("#language"), "en");
      assert.equal(await page.textContent("label[for=rate]"), "Bit rate");
      await page.selectOption("#language", "zh");
      assert.equal(await page.textContent("label[for=rate]"), "波特率值");
      await page.reload();
      await page.waitForSelector("html[data-state=ready]");
      assert.equal(await page.inputValue("#language"), "zh");
      await context.close();
    }
  });

  test("one setting is one setting", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US" });
    await enterParameters(page, { rate: "400", oscillator: "20" });
    assert.equal(await page.textContent("#count"), "1 setting");
    await enterParameters(page, { rate: "400", oscillator: "20", bus: { length: "200" } });
    assert.equal(await page.textContent("#count"), "1 setting, 0 fit for the bus");
    await page.selectOption("#language", "zh");
    assert.equal(await page.textContent("#count"), "共 1 组，其中 0 组适合此总线");
    await context.close();
  });
});

describe("the copy box", () => {
  test("shows a text only when there is one", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US", clipboard: true });
    assert.equal(await page.isHidden("#copy-output"), true);
    await Promise.all([page.waitForEvent("download"), page.click("#export-csv")]);
    assert.match(await page.textContent("#copy-status"), /^Downloaded quillon-125kbps-16MHz\.csv$/);
    assert.equal(await page.isHidden("#copy-text"), true);

    await page.click("#copy-bytes");
    assert.equal(await page.isVisible("#copy-text"), true);
    assert.equal(await page.inputValue("#copy-text"), "0x03, 0xA7, 0x01\n");

    // No row fit for the bus: nothing to copy, only why.
    await enterParameters(page, { rate: "1000", bus: { length: "100" } });
    await page.click("#copy-c");
    assert.equal(await page.textContent("#copy-status"), "Select a row in the table first.");
    assert.equal(await page.isHidden("#copy-text"), true);
    await context.close();
  });
});
