// A stand-in for the show's web server in the pages' tests: it serves the
// built pages from the same fixed table with the same headers, and replays a
// recorded TAHLOS_STATE file through the same protocol (/state, and /events
// as Server-Sent Events: a snapshot on connect, then one patch per change).
// The test moves the replay on itself, so what the page should show at each
// step is known exactly. Loopback only.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

const PAGES = [
  ['/', 'board.html', 'text/html; charset=utf-8'],
  ['/overlay', 'overlay.html', 'text/html; charset=utf-8'],
  ['/card', 'card.html', 'text/html; charset=utf-8'],
  ['/tahlos.js', 'tahlos.js', 'text/javascript; charset=utf-8'],
  ['/tahlos.css', 'tahlos.css', 'text/css; charset=utf-8'],
  ['/favicon.svg', 'favicon.svg', 'image/svg+xml; charset=utf-8'],
];
const HEADERS = { 'X-Content-Type-Options': 'nosniff', 'Content-Security-Policy': "default-src 'self'; connect-src 'self' ws: wss:" };

// The set's id and each ticket's digest, as the show publishes them.
export function proofOf(ticketsBytes, tickets) {
  const whole = Math.min(20, Math.floor(ticketsBytes.length / 25));
  const set = createHash('sha256').update(ticketsBytes.subarray(0, whole * 25)).digest('hex').slice(0, 8);
  const digests = [];
  for (let t = 1; t <= tickets; ++t) {
    const numbers = [...ticketsBytes.subarray((t - 1) * 25, t * 25)].join(',');
    digests.push(createHash('sha256').update(`${set}:${t}:${numbers}`).digest('hex').slice(0, 16));
  }
  return { set, digests };
}

// An RFC 6902 patch from a to b in the show's encoder's way: objects key by
// key, arrays element by element with the growth as "add" on "/path/-".
export function diff(a, b, path = '') {
  if (Array.isArray(a) && Array.isArray(b)) {
    const ops = [];
    const common = Math.min(a.length, b.length);
    for (let i = 0; i < common; ++i) ops.push(...diff(a[i], b[i], `${path}/${i}`));
    for (let i = a.length - 1; i >= b.length; --i) ops.push({ op: 'remove', path: `${path}/${i}` });
    for (let i = a.length; i < b.length; ++i) ops.push({ op: 'add', path: `${path}/-`, value: b[i] });
    return ops;
  }
  const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
  if (isObject(a) && isObject(b)) {
    const ops = [];
    const key = (k) => `${path}/${k.replace(/~/g, '~0').replace(/\//g, '~1')}`;
    for (const k of Object.keys(a)) {
      if (!(k in b)) ops.push({ op: 'remove', path: key(k) });
      else ops.push(...diff(a[k], b[k], key(k)));
    }
    for (const k of Object.keys(b)) if (!(k in a)) ops.push({ op: 'add', path: key(k), value: b[k] });
    return ops;
  }
  return JSON.stringify(a) === JSON.stringify(b) ? [] : [{ op: 'replace', path, value: b }];
}

function bare(state) {
  const { seq, ms, ...rest } = state;
  return rest;
}

// Starts the stub. states: the recorded lines, parsed; proof: {set,
// digests} added to every state (null: the states stay as recorded).
export async function startStub({ pagesDir, states, proof = null }) {
  const lines = states.map((s) => (proof ? { ...s, ...proof } : s));
  const files = new Map(PAGES.map(([path, file, type]) => [path, { body: readFileSync(join(pagesDir, file)), type }]));
  const clients = new Set();
  let at = 0;            // the index of the current state
  let refusing = false;  // /events answers 503 while set
  const sent = new Map();  // seq -> the wall time its message went out
  let connections = 0;

  const send = (res, event, seq, data) => res.write(`event: ${event}\nid: ${seq}\ndata: ${data}\n\n`);
  const server = createServer((req, res) => {
    const path = req.url.split('?')[0];
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, HEADERS).end();
    } else if (path === '/events') {
      if (refusing) return res.writeHead(503, HEADERS).end();
      ++connections;
      res.writeHead(200, { ...HEADERS, 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
      res.write('retry: 300\n\n');
      send(res, 'state', lines[at].seq, JSON.stringify(lines[at]));
      clients.add(res);
      req.on('close', () => clients.delete(res));
    } else if (path === '/state') {
      res.writeHead(200, { ...HEADERS, 'Content-Type': 'application/json' }).end(JSON.stringify(lines[at]));
    } else if (files.has(path)) {
      const { body, type } = files.get(path);
      res.writeHead(200, { ...HEADERS, 'Content-Type': type }).end(body);
    } else {
      res.writeHead(404, HEADERS).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}`;

  const patchOf = (i) => JSON.stringify({ seq: lines[i].seq, ms: lines[i].ms, patch: diff(bare(lines[i - 1]), bare(lines[i])) });
  return {
    url,
    states: lines,
    get index() { return at; },
    get connections() { return connections; },
    sentAt: (seq) => sent.get(seq),
    // Moves the replay on to index i, one patch per change on the way.
    goTo(i) {
      while (at < i) {
        ++at;
        sent.set(lines[at].seq, Date.now());
        for (const res of clients) send(res, 'patch', lines[at].seq, patchOf(at));
      }
    },
    // Sends a patch that does not follow on (as after a lost message), and
    // moves on without telling: the client must ask for a new snapshot.
    skip(n) {
      at += n;
      sent.set(lines[at].seq, Date.now());
      for (const res of clients) send(res, 'patch', lines[at].seq, patchOf(at));
    },
    // Breaks every stream; while refusing, new ones get 503.
    drop(refuse) {
      refusing = refuse;
      for (const res of clients) res.destroy();
      clients.clear();
    },
    accept() { refusing = false; },
    close: () => new Promise((resolve) => {
      for (const res of clients) res.destroy();
      server.closeAllConnections?.();
      server.close(resolve);
    }),
  };
}
