// What every page shares: its words, the connection's line ("Spojení
// ztraceno…"), the latest ball and the last five, and the live state that
// drives the page's own render(state).
import { LiveState } from './live.js';
import { pickTransport } from './transports.js';
import { wordsFor, letterOf } from './words.js';
import { el, setText, byId, fill } from './dom.js';

export function pageWords() {
  const w = wordsFor(new URLSearchParams(location.search));
  document.documentElement.lang = w.lang;
  return w;
}

// A ball as the show draws it, its letter over its number, in its column's
// colour; a small one (the last five) has its number only.
export function ballNode(number, className = 'ball') {
  const node = el('div', `${className} col-${letterOf(number)}`);
  if (!className.includes('small')) node.append(el('span', 'letter', letterOf(number)));
  node.append(el('span', 'number', String(number)));
  node.dataset.n = String(number);
  return node;
}

// The latest ball (or an empty one before the first draw) and the last five.
export function renderBalls(state, latest, last) {
  const number = state.ball?.number ?? 0;
  if (latest.dataset.n !== String(number)) {
    fill(latest, [number ? ballNode(number, 'ball big') : el('div', 'ball big empty')]);
    latest.dataset.n = String(number);
  }
  const shown = state.last.slice(0, 5);
  if (last.dataset.list !== shown.join(',')) {
    fill(last, shown.map((n) => ballNode(n, 'ball small')));
    last.dataset.list = shown.join(',');
  }
}

// Starts the page: render(state) after every change; the connection's
// state is on the body (data-connected) and in the status line.
export function startPage(w, render) {
  const status = byId('status');
  setText(status, w.connecting);
  const onStatus = (connected) => {
    document.body.dataset.connected = connected ? 'yes' : 'no';
    setText(status, connected ? '' : w.lost);
    status.hidden = connected;
  };
  const live = new LiveState((state) => {
    render(state);
    document.body.dataset.seq = String(state.seq);
  }, onStatus);
  live.follow(pickTransport(new URLSearchParams(location.search)));
  return live;
}
