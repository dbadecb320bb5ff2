// The network planner below the register check: a list of nodes (name,
// oscillator, the bytes a node must keep, its own loop delay, its clock and
// its controller), planned at the boxes' rate,
// samples, tolerance and bus as they are now, with the plan, the network's
// figures or why there is none, and copies of one node or all. Every number
// and sentence comes from the module's "plan" action; typed texts reach the
// page only as input values and textContent.

import { SHARED } from "./texts.js";

// The planner's own texts; those the window's planner shows too come from
// the module's catalogue (texts.js).
const OWN = {
  zh: {
    hint: "每个节点一行：名称、晶振频率 (MHz)、必须保留的寄存器值 (如 03 BC 01；留空则由规划选择)、它自己的环路延迟 (ns；留空则用上面的) 、时钟容差 (ppm 或 %；留空为 ±100 ppm，普通晶振) 和控制器 (留空为 MCP2515；sja1000、twai、bxcan、mcp251xfd 的晶振一栏填其时钟，寄存器值按其自己的写法，如 001C；fixed 为只知速率与采样点的节点：晶振一栏填速率 kbps，寄存器值一栏填采样点，如 80% 或 80%:20tq:sjw2)。按上面的波特率、误差范围与总线规划。",
    bytes: "固定寄存器值",
    controller: "控制器",
    nodeLabel: (n, what) => `节点 ${n} 的${what}`,
    add: "添加节点",
    remove: "删除",
    removeLabel: (n) => `删除节点 ${n}`,
  },
  en: {
    hint: "One node a row: its name, its oscillator in MHz, the register bytes it must keep (such as 03 BC 01; empty: planned), its own loop delay in ns (empty: the one above), its clock tolerance in ppm or % (empty: ±100 ppm, a plain crystal) and its controller (empty: MCP2515; for sja1000, twai, bxcan or mcp251xfd the oscillator cell holds its clock and the registers are given as its tools give them, such as 001C; fixed is a node known by its rate and sample point only: the oscillator cell holds the rate in kbps, the register cell the sample point, such as 80% or 80%:20tq:sjw2). Planned at the bit rate, tolerance and bus above.",
    bytes: "Fixed bytes",
    controller: "Controller",
    nodeLabel: (n, what) => `Node ${n}: ${what}`,
    add: "Add node",
    remove: "Remove",
    removeLabel: (n) => `Remove node ${n}`,
  },
};

const TEXTS = Object.fromEntries(
  Object.entries(OWN).map(([language, own]) => {
    const shared = SHARED[language];
    return [
      language,
      {
        ...own,
        title: shared.networkTitle,
        name: shared.nodeName,
        oscillator: shared.nodeOscillator,
        loop_delay: shared.nodeLoopDelay,
        clock: shared.nodeClock,
        scope: shared.copy,
        all: shared.allNodes,
        copyC: shared.copyC,
        copyBytes: shared.copyBytes,
        copyIpLink: shared.copyIpLink,
      },
    ];
  }),
);

const MAX_NODES = 16;
const TYPING_PAUSE_MS = 60;

function element(tag, properties = {}, children = []) {
  const e = document.createElement(tag);
  Object.assign(e, properties);
  e.append(...children);
  return e;
}

// Builds the section inside `section` and returns { refresh }, to be called
// whenever the boxes or the language change. `answer` asks the module,
// `parameters` reads the boxes, `language` gives "en" or "zh", `oscillator`
// the oscillator a new node starts with, `pageTexts` the page's own texts
// (for the copy messages).
export function setupNetwork({ section, answer, parameters, language, oscillator, pageTexts }) {
  const FIELDS = ["name", "oscillator", "bytes", "loop_delay", "clock", "controller"];
  const nodes = [{ name: "node1", oscillator: oscillator(), bytes: "", loop_delay: "", clock: "", controller: "" }];
  let last = null; // the last "plan" answer
  let timer = 0;

  const title = element("h2", { id: "network-title" });
  section.setAttribute("aria-labelledby", "network-title");
  const hint = element("p", { className: "hint", id: "network-hint" });
  const head = element("tr");
  const body = element("tbody", { id: "network-nodes" });
  const nodeTable = element("table", { className: "network-nodes" }, [element("thead", {}, [head]), body]);
  nodeTable.setAttribute("aria-labelledby", "network-title");
  nodeTable.setAttribute("aria-describedby", "network-hint");
  const add = element("button", { type: "button", id: "network-add" });
  const refusal = element("p", { className: "refusal", id: "network-refusal" });
  refusal.setAttribute("role", "alert");
  const planHead = element("tr", { id: "network-plan-header" });
  const planBody = element("tbody", { id: "network-plan-rows" });
  const planTable = element("table", {}, [element("thead", {}, [planHead]), planBody]);
  planTable.setAttribute("aria-labelledby", "network-title");
  // It scrolls sideways on a phone: the keyboard reaches it too.
  const planWrap = element("div", { className: "table-wrap", id: "network-plan", tabIndex: 0 }, [planTable]);
  planWrap.setAttribute("role", "region");
  planWrap.setAttribute("aria-labelledby", "network-title");
  const figures = element("div", { className: "network-figures", id: "network-figures" });
  figures.setAttribute("role", "status");
  const scopeLabel = element("label", { htmlFor: "network-scope" });
  const scope = element("select", { id: "network-scope" });
  const copies = ["c", "bytes", "iplink"].map((format) => {
    const button = element("button", { type: "button", id: `network-${format}` });
    button.dataset.format = format;
    return button;
  });
  const toolbar = element("div", { className: "toolbar" }, [scopeLabel, scope, ...copies]);
  const status = element("p", { id: "network-copy-status" });
  status.setAttribute("role", "status");
  const area = element("textarea", { id: "network-copy-text", readOnly: true, rows: 4 });
  area.setAttribute("aria-labelledby", "network-copy-status");
  const output = element("div", { className: "copy-output", id: "network-copy-output", hidden: true }, [
    status,
    area,
  ]);
  section.replaceChildren(title, hint, element("div", { className: "table-wrap" }, [nodeTable]),
    element("div", { className: "toolbar" }, [add]), refusal, planWrap, figures, toolbar, output);

  const t = () => TEXTS[language()];

  // The list's labels in the language, changed in place: the inputs stay
  // where they are, with the focus and the cursor in them.
  function labelNodes() {
    const tx = t();
    // The remove buttons' column is named for screen readers, not shown.
    head.replaceChildren(
      ...FIELDS.map((field) => element("th", { scope: "col", textContent: tx[field] })),
      element("th", { scope: "col" }, [element("span", { className: "visually-hidden", textContent: tx.remove })]),
    );
    Array.from(body.rows).forEach((row, index) => {
      for (const input of row.querySelectorAll("input")) {
        input.setAttribute("aria-label", tx.nodeLabel(index + 1, tx[input.dataset.field]));
      }
      const remove = row.querySelector("button");
      remove.textContent = tx.remove;
      remove.setAttribute("aria-label", tx.removeLabel(index + 1));
    });
  }

  // The list rebuilt, when a node is added or removed.
  function renderNodes(focus) {
    body.replaceChildren(
      ...nodes.map((node, index) => {
        const inputs = FIELDS.map((field) => {
          // A narrow intrinsic width: the six cells and the remove button fit
          // the section without a sideways scroll (each at least 7em wide).
          const input = element("input", { value: node[field], spellcheck: false, autocomplete: "off", size: 8 });
          input.dataset.field = field;
          input.addEventListener("input", () => {
            node[field] = input.value;
            clearTimeout(timer);
            timer = setTimeout(plan, TYPING_PAUSE_MS);
          });
          return element("td", {}, [input]);
        });
        const remove = element("button", { type: "button", disabled: nodes.length <= 1 });
        remove.addEventListener("click", () => {
          nodes.splice(index, 1);
          renderNodes({ row: Math.min(index, nodes.length - 1), field: "name" });
          plan();
        });
        const tr = element("tr", {}, [...inputs, element("td", {}, [remove])]);
        tr.dataset.node = String(index);
        return tr;
      }),
    );
    add.disabled = nodes.length >= MAX_NODES;
    labelNodes();
    if (focus) body.rows[focus.row]?.querySelector(`[data-field="${focus.field}"]`)?.focus();
  }

  function renderPlan() {
    const tx = t();
    const ok = last?.ok === true;
    refusal.textContent = last && !ok ? last.message : "";
    for (const row of body.rows) {
      const bad = last && !ok && (last.refusal === "node" || last.refusal === "node_names") &&
        Number(row.dataset.node) === last.node;
      row.classList.toggle("unfit", Boolean(bad));
    }
    const shown = ok && last.plan;
    planWrap.hidden = !shown;
    // How a cell read only in part was read comes first, as a note.
    figures.replaceChildren(
      ...(ok ? last.notes ?? [] : []).map((line) => element("p", { textContent: line, className: "note" })),
      ...(ok ? (shown ? last.plan.summary : last.why) : []).map((line) =>
        element("p", { textContent: line, className: shown ? "" : "fault" }),
      ),
    );
    const chosen = scope.value;
    scope.replaceChildren(element("option", { value: "", textContent: tx.all }));
    if (shown) {
      planHead.replaceChildren(...last.plan.headers.map((text) => element("th", { scope: "col", textContent: text })));
      planBody.replaceChildren(
        ...last.plan.rows.map((cells) => element("tr", {}, cells.map((text) => element("td", { textContent: text })))),
      );
      last.plan.rows.forEach((cells, i) => scope.append(element("option", { value: String(i), textContent: cells[0] })));
    }
    scope.value = [...scope.options].some((o) => o.value === chosen) ? chosen : "";
    scopeLabel.textContent = tx.scope;
    for (const button of copies) button.disabled = !shown;
  }

  function plan() {
    clearTimeout(timer);
    last = answer({ action: "plan", language: language(), parameters: parameters(), nodes });
    renderPlan();
  }

  async function deliver(text) {
    output.hidden = false;
    area.value = text;
    try {
      await navigator.clipboard.writeText(text);
      status.textContent = pageTexts().copied;
    } catch {
      status.textContent = pageTexts().copyShown;
      area.focus();
      area.select();
    }
  }

  add.addEventListener("click", () => {
    if (nodes.length >= MAX_NODES) return;
    nodes.push({
      name: `node${nodes.length + 1}`, oscillator: oscillator(), bytes: "", loop_delay: "", clock: "", controller: "",
    });
    renderNodes({ row: nodes.length - 1, field: "name" });
    body.rows[nodes.length - 1].querySelector('[data-field="name"]').select();
    plan();
  });
  for (const button of copies) {
    button.addEventListener("click", () => {
      if (!last?.ok || !last.plan) return;
      const format = button.dataset.format;
      deliver(scope.value === "" ? last.plan.exports[format] : last.plan.node_exports[Number(scope.value)][format]);
    });
  }

  function refresh() {
    const tx = t();
    title.textContent = tx.title;
    hint.textContent = tx.hint;
    add.textContent = tx.add;
    copies[0].textContent = tx.copyC;
    copies[1].textContent = tx.copyBytes;
    copies[2].textContent = tx.copyIpLink;
    labelNodes();
    plan();
  }

  renderNodes(null);
  refresh();
  return { refresh };
}
