// Elements made in one call: properties set as on the element itself, then
// the children appended. Texts go in as textContent or values, never markup.

export function element(tag, properties = {}, children = []) {
  const e = document.createElement(tag);
  Object.assign(e, properties);
  e.append(...children);
  return e;
}
