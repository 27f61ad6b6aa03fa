// Small helpers to build and update the pages' elements (no HTML strings:
// every text goes in as text).
export function el(tag, className = '', text = '') {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== '') node.textContent = text;
  return node;
}

export function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

export function byId(id) {
  return document.getElementById(id);
}

// Replaces a node's children with those given.
export function fill(node, children) {
  node.replaceChildren(...children);
}
