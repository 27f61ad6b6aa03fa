// The pages' hold on the stream, against the stub: a lost connection is said
// plainly and the page catches up when it comes back; a patch that does not
// follow on brings a new snapshot; and no ball appears before the state
// that carries it went out.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { startStub } from './pages_stub.mjs';
import { recordShow, launchBrowser, openPage, waitForSeq, markedNumbers, sorted, pagesDir } from './pages_support.mjs';

const show = recordShow();
const { states } = show;
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

describe('connection', () => {
  const pages = [['board', '/', 'Spojení ztraceno…'], ['overlay', '/overlay', 'Spojení ztraceno…'],
    ['board in English', '/?lang=en', 'Connection lost…']];
  for (const [name, path, lost] of pages) {
    it(`${name}: says the connection is lost and catches up when it is back`, async () => {
      const stub = await startStub({ pagesDir, states });
      const page = await openPage(browser, `${stub.url}${path}`);
      stub.goTo(30);
      await waitForSeq(page, states[30].seq);
      assert.equal(await page.$eval('#status', (e) => e.hidden), true);
      stub.drop(true);
      await page.waitForFunction(() => document.body.dataset.connected === 'no');
      assert.equal(await page.$eval('#status', (e) => (e.hidden ? '' : e.textContent)), lost);
      stub.goTo(120);
      stub.accept();
      await waitForSeq(page, states[120].seq);
      assert.equal(await page.$eval('#status', (e) => e.hidden), true);
      if (name.startsWith('board')) assert.deepEqual(await markedNumbers(page, '#numbers .cell'), sorted(states[120].called));
      await page.close();
      await stub.close();
    });
  }

  it('asks for a new snapshot when a patch does not follow on', async () => {
    const stub = await startStub({ pagesDir, states });
    const page = await openPage(browser, `${stub.url}/`);
    stub.goTo(10);
    await waitForSeq(page, states[10].seq);
    const before = stub.connections;
    stub.skip(5);
    await waitForSeq(page, states[15].seq);
    assert.equal(stub.connections, before + 1);
    stub.goTo(40);
    await waitForSeq(page, states[40].seq);
    assert.deepEqual(await markedNumbers(page, '#numbers .cell'), sorted(states[40].called));
    assert.deepEqual(page.problems, []);
    await page.close();
    await stub.close();
  });
});

describe('no spoilers', () => {
  it('shows each ball only after the state that carries it went out', async () => {
    const stub = await startStub({ pagesDir, states });
    const page = await browser.newPage();
    // Every ball the page puts up, with the moment it did (the same clock as the stub's).
    await page.evaluateOnNewDocument(() => {
      window.ballsShown = [];
      new MutationObserver(() => {
        const n = Number(document.getElementById('latest')?.dataset.n);
        if (n && window.ballsShown.at(-1)?.n !== n) window.ballsShown.push({ n, at: Date.now() });
      }).observe(document, { subtree: true, childList: true, attributes: true });
    });
    await page.goto(`${stub.url}/`);
    const end = states.findIndex((s) => s.draws === 25);
    for (let i = 1; i <= end; ++i) {
      stub.goTo(i);
      await sleep(3);
    }
    await waitForSeq(page, states[end].seq);
    const shown = await page.evaluate(() => window.ballsShown);
    assert.deepEqual(shown.map((b) => b.n), states[end].called);
    for (const { n, at } of shown) {
      const first = states.find((s) => s.ball?.number === n);
      assert.ok(at >= stub.sentAt(first.seq), `ball ${n} at ${at}, its state went out at ${stub.sentAt(first.seq)}`);
    }
    await page.close();
    await stub.close();
  });
});
