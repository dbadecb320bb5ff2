// The network planner below the register check, used through real keyboard
// and mouse input: its plan, figures, reasons and copies are quillon-calc's
// --node output, it follows the boxes above, refuses a node it cannot read
// and shows typed markup as text.

import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";

import { browser, ensureScreenshotDir, openPage, quillonCalc, retype, settled, site, useBrowser } from "./harness.mjs";

useBrowser();

const LANGUAGES = [
  { code: "en", locale: "en-US" },
  { code: "zh", locale: "zh-CN" },
];

// Types one node's cells, row `index` (0-based), adding the row first when
// it is not there yet.
async function typeNode(page, index, { name, oscillator, bytes = "", loop = "", clock = "", controller = "" }) {
  if ((await page.locator("#network-nodes tr").count()) <= index) await page.click("#network-add");
  const row = `#network-nodes tr:nth-child(${index + 1})`;
  await retype(page, `${row} [data-field=name]`, name);
  await retype(page, `${row} [data-field=oscillator]`, oscillator);
  await retype(page, `${row} [data-field=bytes]`, bytes);
  await retype(page, `${row} [data-field=loop_delay]`, loop);
  await retype(page, `${row} [data-field=clock]`, clock);
  await retype(page, `${row} [data-field=controller]`, controller);
}

function nodeArgs(nodes) {
  return nodes.flatMap(({ name, oscillator, bytes = "", loop = "", clock = "" }) => [
    "--node",
    `${name}=${oscillator}${bytes ? `:${bytes}` : ""}`,
    ...(loop ? ["--node-loop-delay", `${name}=${loop}`] : []),
    ...(clock ? ["--node-clock", `${name}=${clock}`] : []),
  ]);
}

async function figures(page) {
  return page.$$eval("#network-figures p", (ps) => ps.map((p) => p.textContent));
}

const NETWORK = [
  { name: "old", oscillator: "16", bytes: "01 B5 01" },
  { name: "new8", oscillator: "8" },
  { name: "new20", oscillator: "20" },
];

describe("the network planner", () => {
  for (const { code, locale } of LANGUAGES) {
    test(`an old node and two new boards at 250 kbps on 40 m, as quillon-calc plans them (${code})`, async () => {
      const { context, page, errors } = await openPage(browser, site, { locale });
      await context.grantPermissions(["clipboard-read", "clipboard-write"]);
      await retype(page, "#rate", "250");
      await retype(page, "#bus-length", "40");
      for (const [i, node] of NETWORK.entries()) await typeNode(page, i, node);
      await settled(page);

      const args = ["--rate", "250", "--bus-length", "40", ...nodeArgs(NETWORK)];
      const table = quillonCalc(args, code);
      assert.equal(table.status, 0, table.err);
      const lines = table.out.toString("utf8").trimEnd().split("\n");
      // The table's rows are its lines, cell by cell; the figures its last three lines.
      const rows = await page.$$eval("#network-plan-rows tr", (trs) =>
        trs.map((tr) => Array.from(tr.cells, (td) => td.textContent)),
      );
      assert.equal(rows.length, 3);
      rows.forEach((cells, i) => assert.deepEqual(lines[i + 1].split(/ {2,}/), cells));
      assert.deepEqual(await figures(page), lines.slice(4));

      // Every node as C, then one as ip link, chosen in the scope box.
      await page.click("#network-c");
      const c = quillonCalc([...args, "--format", "c"], code).out.toString("utf8");
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), c);
      await page.selectOption("#network-scope", "2");
      await page.click("#network-iplink");
      const ip = await page.evaluate(() => navigator.clipboard.readText());
      assert.ok(ip.includes("tq 200 prop-seg 8 phase-seg1 8 phase-seg2 3 sjw 2\n"), ip);
      assert.ok(!ip.includes("old"), ip);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  test("nodes of every controller and a fixed node, as quillon-calc plans them", async () => {
    const { context, page, errors } = await openPage(browser, site, { locale: "en-US" });
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await retype(page, "#rate", "500");
    const nodes = [
      { name: "mcp", oscillator: "8" },
      { name: "pc", oscillator: "16", controller: "sja1000" },
      { name: "stm", oscillator: "36", controller: "bxcan" },
      { name: "esp", oscillator: "80", controller: "twai" },
      { name: "car", oscillator: "500", bytes: "80%", controller: "fixed" },
    ];
    for (const [i, node] of nodes.entries()) await typeNode(page, i, node);
    await settled(page);
    const args = [
      "--rate", "500",
      ...nodes.flatMap(({ name, oscillator, bytes = "", controller = "" }) => [
        "--node",
        `${name}=${controller ? `${controller}@` : ""}${oscillator}${bytes ? `:${bytes}` : ""}`,
      ]),
    ];
    const table = quillonCalc(args, "en");
    assert.equal(table.status, 0, table.err);
    const lines = table.out.toString("utf8").trimEnd().split("\n");
    const rows = await page.$$eval("#network-plan-rows tr", (trs) =>
      trs.map((tr) => Array.from(tr.cells, (td) => td.textContent)),
    );
    assert.equal(rows.length, 5);
    // A register cell a controller does not fill is empty on the page and blank in the table.
    rows.forEach((cells, i) => assert.deepEqual(cells.filter((c) => c !== ""), lines[i + 1].split(/ {2,}/)));
    assert.ok(rows[1].includes("BTR0 0x00"), rows[1].join("|"));
    assert.deepEqual(await figures(page), lines.slice(6));
    assert.ok((await figures(page)).some((f) => f.startsWith("Network tolerance ±0.1563 % (receiver car")));
    await page.click("#network-bytes");
    const bytes = quillonCalc([...args, "--format", "bytes"], "en").out.toString("utf8");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), bytes);
    assert.ok(bytes.includes("pc: 0x003A\n"), bytes);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("each node's clock, as --node-clock gives it; colliding names refused; a cell read in part noted", async () => {
    const { context, page, errors } = await openPage(browser, site, { locale: "en-US" });
    await page.click("#tolerance");
    const nodes = [
      { name: "crystal", oscillator: "16", clock: "30" },
      { name: "resonator", oscillator: "8", clock: "0.5%" },
    ];
    for (const [i, node] of nodes.entries()) await typeNode(page, i, node);
    await settled(page);
    const table = quillonCalc(["--rate", "125", "--tolerance", ...nodeArgs(nodes)], "en");
    assert.equal(table.status, 0, table.err);
    const lines = table.out.toString("utf8").trimEnd().split("\n");
    const rows = await page.$$eval("#network-plan-rows tr", (trs) =>
      trs.map((tr) => Array.from(tr.cells, (td) => td.textContent)),
    );
    rows.forEach((cells, i) => assert.deepEqual(lines[i + 1].split(/ {2,}/), cells));
    assert.deepEqual(await figures(page), lines.slice(3));
    assert.ok((await figures(page))[0].startsWith("Clock margin "));
    // A name its defines share with another's: refused, the row marked.
    await retype(page, "#network-nodes tr:nth-child(2) [data-field=name]", "CRYSTAL");
    await settled(page);
    assert.match(await page.textContent("#network-refusal"), /The node names crystal and CRYSTAL define the same macros/);
    assert.ok(await page.$eval("#network-nodes tr:nth-child(2)", (tr) => tr.classList.contains("unfit")));
    // A decimal comma: planned at what was read, and said so first.
    await retype(page, "#network-nodes tr:nth-child(2) [data-field=name]", "uart");
    await retype(page, "#network-nodes tr:nth-child(2) [data-field=oscillator]", "11,0592");
    await settled(page);
    assert.equal(
      (await figures(page))[0],
      "Node uart: 11,0592 was read as 11 MHz: the text from ',' on is not a number here; for 11.0592 type a point.",
    );
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a node's own loop delay, as --node-loop-delay gives it", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US" });
    const nodes = [
      { name: "fast", oscillator: "16" },
      { name: "slow", oscillator: "20", loop: "400" },
    ];
    await retype(page, "#rate", "1000");
    for (const [i, node] of nodes.entries()) await typeNode(page, i, node);
    await settled(page);
    // The slow node's 400 ns: "fast" must cover 150 + 400 ns, more than
    // 1000 kbps at 16 MHz allows (PropSeg 4 x 125 ns).
    const run = quillonCalc(["--rate", "1000", ...nodeArgs(nodes)], "en");
    assert.equal(run.status, 1);
    assert.deepEqual(await figures(page), run.err.trimEnd().split("\n"));
    assert.ok((await figures(page))[0].includes("150 ns + 400 ns"));
    await context.close();
  });

  test("no plan: why and what would help, as quillon-calc says on standard error", async () => {
    const { context, page } = await openPage(browser, site, { locale: "en-US" });
    const nodes = [
      { name: "old", oscillator: "16", bytes: "03 BC 01" },
      { name: "new", oscillator: "8" },
    ];
    await retype(page, "#rate", "250");
    for (const [i, node] of nodes.entries()) await typeNode(page, i, node);
    await settled(page);
    const run = quillonCalc(["--rate", "250", ...nodeArgs(nodes)], "en");
    assert.equal(run.status, 1);
    assert.deepEqual(await figures(page), run.err.trimEnd().split("\n"));
    assert.ok(!(await page.isVisible("#network-plan")));
    assert.ok(await page.isDisabled("#network-bytes"));
    // Ticking the tolerance above plans again at once.
    await page.click("#tolerance");
    await settled(page);
    const ticked = quillonCalc(["--rate", "250", "--tolerance", ...nodeArgs(nodes)], "en");
    assert.deepEqual(await figures(page), ticked.status === 0 ? ticked.out.toString("utf8").trimEnd().split("\n").slice(-3) : ticked.err.trimEnd().split("\n"));
    await context.close();
  });

  test("a node that cannot be read is refused; typed markup stays text", async () => {
    const { context, page, errors } = await openPage(browser, site, { locale: "en-US" });
    await typeNode(page, 1, { name: "<img src=x onerror=alert(1)>", oscillator: "16" });
    await settled(page);
    const refused = quillonCalc(["--rate", "125", "--node", "16", "--node", "<img src=x onerror=alert(1)>=16"], "en");
    assert.equal(refused.status, 64);
    assert.equal(await page.textContent("#network-refusal"), refused.err.trimEnd());
    assert.equal(await page.locator("#network img").count(), 0);
    assert.ok(await page.locator("#network-nodes tr:nth-child(2).unfit").isVisible());
    // Removed, the rest plans.
    await page.click("#network-nodes tr:nth-child(2) button");
    await settled(page);
    assert.equal(await page.textContent("#network-refusal"), "");
    assert.equal(await page.locator("#network-plan-rows tr").count(), 1);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the keyboard reaches every control; a screenshot of the section", async () => {
    const { context, page } = await openPage(browser, site, { locale: "zh-CN" });
    await page.focus("#network-nodes tr:nth-child(1) [data-field=name]");
    const order = [];
    for (let i = 0; i < 10; i++) {
      order.push(await page.evaluate(() => document.activeElement.id || document.activeElement.dataset.field || document.activeElement.tagName));
      await page.keyboard.press("Tab");
    }
    // (One node: its remove button is disabled, so Tab passes it. The plan
    // is a stop of its own, for scrolling it sideways on a phone.)
    assert.deepEqual(order, ["name", "oscillator", "bytes", "loop_delay", "clock", "controller", "network-add", "network-plan", "network-scope", "network-c"]);
    // Enter on the add button adds a node and puts the cursor in its name.
    await page.focus("#network-add");
    await page.keyboard.press("Enter");
    assert.equal(await page.evaluate(() => document.activeElement.dataset.field), "name");
    await page.keyboard.type("gateway");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Control+A");
    await page.keyboard.type("8");
    await settled(page);
    assert.equal(await page.locator("#network-plan-rows tr").count(), 2);
    await page.locator("#network").screenshot({ path: path.join(ensureScreenshotDir(), "network-zh.png") });
    await context.close();
  });
});

// The add button stops at the module's node limit, and a full list is planned.
test("nodes are added up to the module's limit of 16, and all 16 are planned", async () => {
  const { context, page, errors } = await openPage(browser, site, { locale: "en-US" });
  let clicks = 0;
  while (!(await page.isDisabled("#network-add")) && clicks < 20) {
    await page.click("#network-add");
    clicks++;
  }
  await settled(page);
  assert.equal(await page.locator("#network-nodes tr").count(), 16);
  assert.equal(clicks, 15);
  assert.equal(await page.textContent("#network-refusal"), "");
  assert.equal(await page.locator("#network-plan-rows tr").count(), 16);
  assert.deepEqual(errors, []);
  await context.close();
});
