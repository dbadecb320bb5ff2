// The bit drawing on the page: the module's SVG placed inline (in a row's
// details and in the register check), and its SVG file, the window's export,
// copied or saved. The SVG is parsed as XML, never set as HTML.

import { download } from "./download.js";

const parser = new DOMParser();

// A <figure> holding the drawing of a "details" or "decode" answer.
export function drawingFigure(drawing) {
  const figure = document.createElement("figure");
  figure.className = "bit-drawing";
  const parsed = parser.parseFromString(drawing.svg, "image/svg+xml");
  if (parsed.documentElement.localName === "svg") {
    figure.append(document.importNode(parsed.documentElement, true));
  }
  return figure;
}

// Downloads the drawing as its SVG file; returns the file's name.
export function saveDrawing(drawing) {
  return download(drawing.file_name, [drawing.document], "image/svg+xml;charset=utf-8");
}
