// The planner's list of nodes: one row of inputs a node, a button to remove
// it and one to add another, up to the module's node limit. The list holds
// the typed texts the "plan" action reads.

import { element } from "./dom.js";

export const NODE_FIELDS = ["name", "oscillator", "bytes", "loop_delay", "clock", "controller"];

function newNode(number, oscillator) {
  return { name: `node${number}`, oscillator, bytes: "", loop_delay: "", clock: "", controller: "" };
}

// The list's labels in the language, changed in place: the inputs stay
// where they are, with the focus and the cursor in them.
function labelNodes({ head, body }, tx) {
  // The remove buttons' column is named for screen readers, not shown.
  head.replaceChildren(
    ...NODE_FIELDS.map((field) => element("th", { scope: "col", textContent: tx[field] })),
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

// One cell of a node's row: what is typed goes into the node, then `typed()`.
function cell(node, field, typed) {
  // A narrow intrinsic width: the six cells and the remove button fit the
  // section without a sideways scroll (each at least 7em wide).
  const input = element("input", { value: node[field], spellcheck: false, autocomplete: "off", size: 8 });
  input.dataset.field = field;
  input.addEventListener("input", () => {
    node[field] = input.value;
    typed();
  });
  return element("td", {}, [input]);
}

// Keeps the node list in `view` (its head, body and add button). `texts()`
// gives the planner's texts, `oscillator()` the oscillator a new node starts
// with; `typed` is called after a keystroke in a cell, `changed` after a
// node is added or removed.
export function nodeList({ view, maxNodes, texts, oscillator, typed, changed }) {
  const nodes = [newNode(1, oscillator())];

  function row(node, index) {
    const remove = element("button", { type: "button", disabled: nodes.length <= 1 });
    remove.addEventListener("click", () => {
      nodes.splice(index, 1);
      render({ row: Math.min(index, nodes.length - 1), field: "name" });
      changed();
    });
    const cells = NODE_FIELDS.map((field) => cell(node, field, typed));
    const tr = element("tr", {}, [...cells, element("td", {}, [remove])]);
    tr.dataset.node = String(index);
    return tr;
  }

  // The list rebuilt, when a node is added or removed.
  function render(focus) {
    view.body.replaceChildren(...nodes.map(row));
    view.add.disabled = nodes.length >= maxNodes;
    labelNodes(view, texts());
    if (focus) view.body.rows[focus.row]?.querySelector(`[data-field="${focus.field}"]`)?.focus();
  }

  view.add.addEventListener("click", () => {
    if (nodes.length >= maxNodes) return;
    nodes.push(newNode(nodes.length + 1, oscillator()));
    render({ row: nodes.length - 1, field: "name" });
    view.body.rows[nodes.length - 1].querySelector('[data-field="name"]').select();
    changed();
  });

  render(null);
  return { nodes, label: () => labelNodes(view, texts()) };
}
