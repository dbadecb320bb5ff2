// Under each box, how its text was read when part of it was not ("83,333 was
// read as 83 kbps: ..."), from the module's "notes". The note is linked to
// its box, so a screen reader reads it with the box.

// The boxes by their names in the module's "notes".
const BOXES = {
  rate: "rate",
  oscillator: "oscillator",
  sjw: "sjw",
  length: "bus-length",
  loop_delay: "loop-delay",
  sample_point: "sample-point",
};

function describedBy(input, id, linked) {
  const ids = (input.getAttribute("aria-describedby") ?? "").split(" ").filter((name) => name && name !== id);
  if (linked) ids.push(id);
  if (ids.length > 0) input.setAttribute("aria-describedby", ids.join(" "));
  else input.removeAttribute("aria-describedby");
}

export function showNotes(notes = {}) {
  for (const [name, boxId] of Object.entries(BOXES)) {
    const input = document.getElementById(boxId);
    if (!input) continue;
    const text = notes[name] ?? "";
    const id = `${boxId}-note`;
    let note = document.getElementById(id);
    if (!note && text === "") continue;
    if (!note) {
      note = document.createElement("p");
      note.id = id;
      note.className = "reading-note";
      (input.closest(".box") ?? input).after(note);
    }
    note.textContent = text;
    note.hidden = text === "";
    describedBy(input, id, text !== "");
  }
}
