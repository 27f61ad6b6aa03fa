// What the pages' tests share: where the built pages, the program and the
// browser are, a recorded show (a seeded headless run's TAHLOS_STATE), a
// headless Chromium driven by puppeteer-core, and waits on what a page shows.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const here = new URL('.', import.meta.url).pathname;
export const sourceDir = join(here, '..', '..');
const require = createRequire(join(sourceDir, 'web', 'package.json'));
const puppeteer = require('puppeteer-core');

export const pagesDir = process.env.TAHLOS_PAGES ?? join(sourceDir, 'build', 'web');
export const programPath = process.env.TAHLOS_BIN ?? join(sourceDir, 'build', 'tahlos');
const chromiumPath = process.env.TAHLOS_CHROMIUM ?? '/usr/bin/chromium';

export const SIZES = [
  { name: 'tv 1920x1080', width: 1920, height: 1080 },
  { name: 'tv 1280x720', width: 1280, height: 720 },
  { name: 'phone 390x844', width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
];

// A whole seeded headless show's states and its tickets file.
export function recordShow({ tickets = 20, seed = 5 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'tahlos-pages-'));
  try {
    execFileSync(programPath, [String(tickets), join(dir, 'tickets.bin'), 'init'], {
      env: { ...process.env, TAHLOS_VIDEO: 'headless', TAHLOS_OPERATOR: 'auto', TAHLOS_SEED: String(seed),
        TAHLOS_STATE: join(dir, 'state.jsonl'), TAHLOS_JOURNAL: 'off' },
      stdio: ['ignore', 'ignore', 'inherit'],
      timeout: 60000,
    });
    const states = readFileSync(join(dir, 'state.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    return { states, ticketsBytes: readFileSync(join(dir, 'tickets.bin')), tickets };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// The 25 numbers of ticket t (1-based) in the file's order.
export function ticketNumbers(ticketsBytes, t) {
  return [...ticketsBytes.subarray((t - 1) * 25, t * 25)];
}

export function cardHash(set, ticket, numbers) {
  return `#s=${set}&t=${ticket}&n=${numbers.join(',')}`;
}

export async function launchBrowser() {
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
  });
}

// A new tab of the given size; it collects every error the page logs or
// throws (a blocked script or style counts) in page.problems. A browser
// holds six connections to a server: close a page when done with it.
export async function openPage(browser, url, size = SIZES[0]) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.problems = problems;
  page.setDefaultTimeout(10000);
  await page.setViewport(size);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// Waits until the page has rendered the state of seq.
export async function waitForSeq(page, seq, timeout = 10000) {
  await page.waitForFunction((s) => Number(document.body.dataset.seq) === s, { timeout, polling: 20 }, seq);
}

// The numbers a page shows as called, ascending.
export async function markedNumbers(page, selector) {
  return page.$$eval(`${selector}.called`, (cells) => cells.map((c) => Number(c.dataset.n)).sort((a, b) => a - b));
}

export function sorted(numbers) {
  return [...numbers].sort((a, b) => a - b);
}

// The index of the first state with at least n draws.
export function firstWithDraws(states, n) {
  return states.findIndex((s) => s.draws >= n);
}

// A stream reader of our own beside the browser: it follows /events as the
// pages do (with the pages' own LiveState) and keeps every state by seq.
export async function followStream(url, LiveState) {
  const { get } = await import('node:http');
  const states = new Map();
  const live = new LiveState((s) => states.set(s.seq, s), () => {});
  live.transport = { resync: () => { throw new Error('the stream has a gap'); } };
  const done = new Promise((resolve, reject) => {
    get(`${url}/events`, (res) => {
      let buffer = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => {
        buffer += chunk;
        let end;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const frame = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const event = /^event: (.*)$/m.exec(frame)?.[1];
          const data = frame.split('\n').filter((l) => l.startsWith('data: ')).map((l) => l.slice(6)).join('\n');
          if (event === 'state') live.snapshot(data);
          if (event === 'patch') live.patch(data);
        }
      });
      res.on('end', resolve);
      res.on('error', resolve);
      res.on('close', resolve);
    }).on('error', reject);
  });
  return { states, done };
}

// A loopback port nobody holds now.
export function freeLoopbackPort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
