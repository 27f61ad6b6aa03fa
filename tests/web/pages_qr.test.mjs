// From the printed card to the phone: tahlos-cards prints the set of a
// running show with TAHLOS_WEB_URL naming the show's own server; every QR
// code read back by zbarimg from the pages pdftoppm renders opens, in
// chromium, a card of this show with exactly that ticket's numbers.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launchBrowser, openPage, ticketNumbers, programPath, freeLoopbackPort, SIZES } from './pages_support.mjs';

const TICKETS = 20;
const dir = mkdtempSync(join(tmpdir(), 'tahlos-pages-qr-'));
const cardsPath = join(dirname(programPath), 'tahlos-cards');
let show;
let browser;
let base;

// A slow show (so it still runs while the cards are read), resolved once it serves.
function startShow(port) {
  show = spawn(programPath, [String(TICKETS), join(dir, 'tickets.bin'), 'init'], {
    env: { ...process.env, TAHLOS_VIDEO: 'headless', TAHLOS_OPERATOR: 'auto', TAHLOS_SEED: '3', TAHLOS_JOURNAL: 'off',
      TAHLOS_WEB: `127.0.0.1:${port}`, TAHLOS_CLOCK_RATE: '1' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  return new Promise((resolve, reject) => {
    let text = '';
    show.stderr.on('data', (chunk) => {
      text += chunk;
      if (text.includes(`Players: http://127.0.0.1:${port}/`)) resolve();
    });
    show.on('exit', (code) => reject(new Error(`the show ended (${code}) before it served: ${text}`)));
  });
}

// Every code zbarimg reads on the rendered pages of the cards' PDF.
function printedCodes() {
  execFileSync(cardsPath, [join(dir, 'tickets.bin'), String(TICKETS), join(dir, 'cards.pdf')],
    { env: { ...process.env, TAHLOS_WEB_URL: base } });
  execFileSync('pdftoppm', ['-r', '150', '-png', join(dir, 'cards.pdf'), join(dir, 'page')]);
  return readdirSync(dir).filter((f) => /^page.*\.png$/.test(f)).flatMap((f) =>
    execFileSync('zbarimg', ['--raw', '-q', join(dir, f)], { encoding: 'utf8' }).trim().split('\n'));
}

before(async () => {
  const port = await freeLoopbackPort();  // known before the show, so that the cards can be printed for it
  base = `http://127.0.0.1:${port}`;
  await startShow(port);
  // It listens before the show has dealt its tickets: its first state comes once they are in the file.
  for (let i = 0; i < 500 && (await fetch(`${base}/state`)).status === 503; ++i) await sleep(20);
  browser = await launchBrowser();
});
after(async () => {
  show?.kill('SIGTERM');
  await browser?.close();
  rmSync(dir, { recursive: true, force: true });
});

describe('a printed card\'s QR code', () => {
  it('opens, for every ticket of the set, that ticket\'s card of this show', async () => {
    const codes = printedCodes();
    assert.equal(codes.length, TICKETS, `one code a card: ${codes.join(' ')}`);
    const bytes = readFileSync(join(dir, 'tickets.bin'));
    const seen = new Set();
    for (const code of codes) {
      assert.ok(code.startsWith(`${base}/card#`), code);
      const ticket = Number(new URLSearchParams(code.split('#')[1]).get('t'));
      seen.add(ticket);
      const page = await openPage(browser, code, SIZES[2]);
      await page.waitForFunction(() => document.body.dataset.verdict === 'ours', { timeout: 10000 });
      const shown = await page.$$eval('#grid .cell', (cells) => cells.map((c) => Number(c.dataset.n)));
      // The file holds column B's five rows first; the page shows the card row by row.
      const columns = ticketNumbers(bytes, ticket);
      const rows = columns.map((_, i) => columns[(i % 5) * 5 + Math.floor(i / 5)]);
      assert.deepEqual(shown, rows, `ticket ${ticket}`);
      assert.deepEqual(page.problems, []);
      await page.close();
    }
    assert.equal(seen.size, TICKETS, 'every ticket once');
  });
});
