// The register check's sets: a header pasted whole holds many, one per
// oscillator and rate. With several, a chooser lists each with its verdict
// (the module's words) and the chosen one is shown as a single set is; the
// registers' addresses are listed but cannot be chosen. What else is wrong
// with the set shown (its rate missed) and which defines were addresses is
// said above its row. Texts reach the page only as textContent.

const $ = (id) => document.getElementById(id);

function paragraph(text, className) {
  const p = document.createElement("p");
  p.textContent = text;
  if (className) p.className = className;
  return p;
}

// Shows the sets of a "decode" answer; choose(index) is called with the set
// the user picks.
export function showRegisterSets(decoded, choose) {
  const select = $("decode-set");
  const several = decoded.sets.length > 0;
  select.hidden = !several;
  $("decode-set-label").hidden = !several;
  select.replaceChildren(
    ...decoded.sets.map((set, index) => {
      const option = document.createElement("option");
      option.value = String(index);
      option.textContent = `${set.name} — ${set.verdict}`;
      option.disabled = set.addresses;
      if (set.fails) option.className = "fault";
      return option;
    }),
  );
  if (several) select.value = String(decoded.set);
  select.onchange = () => choose(Number(select.value));
  const notes = decoded.notes.map((text) => paragraph(text));
  if (decoded.rate_missed) notes.unshift(paragraph(decoded.rate_missed, "fault"));
  $("decode-notes").replaceChildren(...notes);
}
