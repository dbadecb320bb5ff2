// The planner's answer shown: the refusal and the node it names, the plan's
// table, the notes and figures (or why there is no plan), and the copies'
// choice of one node or all. Every text is the module's, set as textContent.

import { element } from "./dom.js";

// The node a refusal names is tinted in the list.
function markRefusedNode(body, last, ok) {
  for (const row of body.rows) {
    const bad = last && !ok && (last.refusal === "node" || last.refusal === "node_names") &&
      Number(row.dataset.node) === last.node;
    row.classList.toggle("unfit", Boolean(bad));
  }
}

// How a cell read only in part was read comes first, as a note.
function showFigures(figures, last, ok, shown) {
  figures.replaceChildren(
    ...(ok ? last.notes ?? [] : []).map((line) => element("p", { textContent: line, className: "note" })),
    ...(ok ? (shown ? last.plan.summary : last.why) : []).map((line) =>
      element("p", { textContent: line, className: shown ? "" : "fault" }),
    ),
  );
}

function showPlanTable(view, plan) {
  view.planHead.replaceChildren(...plan.headers.map((text) => element("th", { scope: "col", textContent: text })));
  view.planBody.replaceChildren(
    ...plan.rows.map((cells) => element("tr", {}, cells.map((text) => element("td", { textContent: text })))),
  );
}

// The copies' scope: every node, or one of the plan's; the choice is kept
// while the plan still has it.
function fillScope(view, last, shown, tx) {
  const scope = view.scope;
  const chosen = scope.value;
  scope.replaceChildren(element("option", { value: "", textContent: tx.all }));
  if (shown) {
    last.plan.rows.forEach((cells, i) => scope.append(element("option", { value: String(i), textContent: cells[0] })));
  }
  scope.value = [...scope.options].some((o) => o.value === chosen) ? chosen : "";
  view.scopeLabel.textContent = tx.scope;
}

// Shows the last "plan" answer (null before the first) in the planner's texts `tx`.
export function showPlan(view, last, tx) {
  const ok = last?.ok === true;
  view.refusal.textContent = last && !ok ? last.message : "";
  markRefusedNode(view.body, last, ok);
  const shown = ok && last.plan;
  view.planWrap.hidden = !shown;
  showFigures(view.figures, last, ok, shown);
  if (shown) showPlanTable(view, last.plan);
  fillScope(view, last, shown, tx);
  for (const button of view.copies) button.disabled = !shown;
}
