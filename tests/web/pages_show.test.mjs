// The pages against the real program: a seeded headless show serves them
// (TAHLOS_WEB on loopback), paced by TAHLOS_CLOCK_RATE so a browser can
// follow. A reader of our own follows the same stream and keeps every state
// by seq; what the board and a card show at each moment is held to the
// state of the seq they say they show.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { LiveState } from '../../web/src/live.js';
import { launchBrowser, openPage, ticketNumbers, cardHash, programPath, sorted, followStream, SIZES } from './pages_support.mjs';

const RATE = 32;
const dir = mkdtempSync(join(tmpdir(), 'tahlos-pages-show-'));
let show;
let browser;
let url;

// Starts the show and resolves with its address once it says it ("Players: ...").
function startShow() {
  show = spawn(programPath, ['20', join(dir, 'tickets.bin'), 'init'], {
    env: { ...process.env, TAHLOS_VIDEO: 'headless', TAHLOS_OPERATOR: 'auto', TAHLOS_SEED: '5', TAHLOS_JOURNAL: 'off',
      TAHLOS_WEB: '127.0.0.1:0', TAHLOS_CLOCK_RATE: String(RATE), TAHLOS_STATE: join(dir, 'state.jsonl') },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  show.exited = new Promise((resolve) => show.on('exit', (code) => resolve(code)));
  return new Promise((resolve, reject) => {
    let text = '';
    show.stderr.on('data', (chunk) => {
      text += chunk;
      const m = /Players: (http:\/\/127\.0\.0\.1:\d+)/.exec(text);
      if (m) resolve(m[1]);
    });
    show.exited.then((code) => reject(new Error(`the show ended (${code}) before its address: ${text}`)));
  });
}

// Keeps, on the page, every change of what it shows with the seq it shows.
function watchPage(selector) {
  window.seen = [];
  const take = () => {
    const seq = Number(document.body.dataset.seq);
    if (!seq || window.seen.at(-1)?.seq === seq) return;
    const marked = [...document.querySelectorAll(`${selector}.called`)].map((c) => Number(c.dataset.n));
    const box = document.getElementById('banner-box');
    window.seen.push({ seq, marked, banner: box && !box.hidden ? box.textContent : null, verdict: document.body.dataset.verdict });
  };
  new MutationObserver(take).observe(document.body, { attributes: true, attributeFilter: ['data-seq'] });
  take();
}

before(async () => {
  browser = await launchBrowser();
  url = await startShow();
});
after(async () => {
  show?.kill('SIGTERM');
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

describe('pages following the real show', () => {
  it('show on the board and on a card exactly what the state says, to the end of the show', async () => {
    const stream = await followStream(url, LiveState);
    // The server listens before the show has dealt its tickets: its first
    // state comes once they are in the file.
    let answer = await fetch(`${url}/state`);
    for (let i = 0; i < 500 && answer.status === 503; ++i) {
      await sleep(20);
      answer = await fetch(`${url}/state`);
    }
    const first = await answer.json();
    const tickets = readFileSync(join(dir, 'tickets.bin'));
    const board = await openPage(browser, `${url}/`);
    await board.evaluate(watchPage, '#numbers .cell');
    const t = 4;
    const numbers = ticketNumbers(tickets, t);
    const card = await openPage(browser, `${url}/card${cardHash(first.set, t, numbers)}`, SIZES[2]);
    await card.evaluate(watchPage, '#grid .cell');
    assert.equal(await Promise.race([show.exited, sleep(240000, 'still running', { ref: false })]), 0);
    await stream.done;

    const lines = readFileSync(join(dir, 'state.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    const last = [...stream.states.values()].at(-1);
    assert.deepEqual(last.called, lines.at(-1).called, 'the stream ends on the show\'s last state');

    const boardSeen = await board.evaluate(() => window.seen);
    assert.ok(boardSeen.length > 20, `the board followed the show (${boardSeen.length} states)`);
    for (const { seq, marked } of boardSeen) {
      assert.ok(stream.states.has(seq), `seq ${seq} went out`);
      assert.deepEqual(sorted(marked), sorted(stream.states.get(seq).called), `board at seq ${seq}`);
    }
    assert.equal(boardSeen.at(-1).seq, last.seq, 'the board ends on the last state');

    const cardSeen = await card.evaluate(() => window.seen);
    assert.ok(last.set, 'the state carries the set and its digests');
    assert.ok(cardSeen.length > 20 && cardSeen.every((c) => c.verdict === 'ours'), 'the card is this show\'s');
    for (const { seq, marked, banner } of cardSeen) {
      const s = stream.states.get(seq);
      assert.deepEqual(sorted(marked), sorted(numbers.filter((n) => s.called.includes(n))), `card at seq ${seq}`);
      const paidNow = s.figures.some((f) => f.draw === s.draws && f.paid.some((p) => p.ticket === t))
        || s.money[t - 1].dice.some((d) => d.draw === s.draws);
      if (paidNow) assert.ok(banner, `the card's banner at seq ${seq}`);
    }
    assert.deepEqual([...board.problems, ...card.problems].filter((p) => !p.includes('net::ERR')), []);
  });
});
