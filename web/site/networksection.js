// The network planner's elements, made once: the node list with its add
// button, the refusal, the plan's table and figures, and the copies' toolbar
// and box. The texts are filled in by the parts that own them.

import { element } from "./dom.js";

function labelled(e, attributes) {
  for (const [name, value] of Object.entries(attributes)) e.setAttribute(name, value);
  return e;
}

function nodePart() {
  const head = element("tr");
  const body = element("tbody", { id: "network-nodes" });
  const table = labelled(element("table", { className: "network-nodes" }, [element("thead", {}, [head]), body]), {
    "aria-labelledby": "network-title",
    "aria-describedby": "network-hint",
  });
  const add = element("button", { type: "button", id: "network-add" });
  return { head, body, add, table };
}

function planPart() {
  const planHead = element("tr", { id: "network-plan-header" });
  const planBody = element("tbody", { id: "network-plan-rows" });
  const planTable = labelled(element("table", {}, [element("thead", {}, [planHead]), planBody]), {
    "aria-labelledby": "network-title",
  });
  // It scrolls sideways on a phone: the keyboard reaches it too.
  const planWrap = labelled(element("div", { className: "table-wrap", id: "network-plan", tabIndex: 0 }, [planTable]), {
    role: "region",
    "aria-labelledby": "network-title",
  });
  const figures = labelled(element("div", { className: "network-figures", id: "network-figures" }), { role: "status" });
  return { planHead, planBody, planWrap, figures };
}

function copyPart() {
  const scopeLabel = element("label", { htmlFor: "network-scope" });
  const scope = element("select", { id: "network-scope" });
  const copies = ["c", "bytes", "iplink"].map((format) => {
    const button = element("button", { type: "button", id: `network-${format}` });
    button.dataset.format = format;
    return button;
  });
  const toolbar = element("div", { className: "toolbar" }, [scopeLabel, scope, ...copies]);
  const status = labelled(element("p", { id: "network-copy-status" }), { role: "status" });
  const area = labelled(element("textarea", { id: "network-copy-text", readOnly: true, rows: 4 }), {
    "aria-labelledby": "network-copy-status",
  });
  const output = element("div", { className: "copy-output", id: "network-copy-output", hidden: true }, [status, area]);
  return { scopeLabel, scope, copies, toolbar, status, area, output };
}

// Fills `section` and returns its parts by name.
export function buildNetworkSection(section) {
  const title = element("h2", { id: "network-title" });
  section.setAttribute("aria-labelledby", "network-title");
  const hint = element("p", { className: "hint", id: "network-hint" });
  const nodes = nodePart();
  const refusal = labelled(element("p", { className: "refusal", id: "network-refusal" }), { role: "alert" });
  const plan = planPart();
  const copy = copyPart();
  section.replaceChildren(title, hint, element("div", { className: "table-wrap" }, [nodes.table]),
    element("div", { className: "toolbar" }, [nodes.add]), refusal, plan.planWrap, plan.figures, copy.toolbar,
    copy.output);
  return { title, hint, refusal, ...nodes, ...plan, ...copy };
}
