// Saving a file from the page: the browser's download of a text the module
// made, under the name the module gives it. The table's CSV and the bit
// drawing's SVG are both saved this way.

// Downloads parts (strings, joined) as a file called name, of the MIME type
// type; returns name, for the line that reports it.
export function download(name, parts, type) {
  const url = URL.createObjectURL(new Blob(parts, { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  // The download has started by now; the address is let go a little later,
  // as some browsers read it after the click returns.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
  return name;
}
