// The hall board against the stub's replay of a recorded show: after N
// draws it marks exactly the called numbers, shows the latest ball, the
// draw count and the last five, the figures' winners, the leaders, the
// rounds and the absolute winner; Czech by default, English with ?lang=en.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startStub, proofOf } from './pages_stub.mjs';
import { recordShow, launchBrowser, openPage, waitForSeq, markedNumbers, sorted, firstWithDraws, pagesDir }
  from './pages_support.mjs';

const show = recordShow();
let stub;
let browser;
let page;

before(async () => {
  stub = await startStub({ pagesDir, states: show.states, proof: proofOf(show.ticketsBytes, show.tickets) });
  browser = await launchBrowser();
  page = await openPage(browser, `${stub.url}/`);
});
after(async () => {
  await browser?.close();
  await stub?.close();
});

async function goToState(i) {
  stub.goTo(i);
  await waitForSeq(page, show.states[i].seq);
  return show.states[i];
}

describe('board after N draws', () => {
  for (const draws of [0, 1, 2, 5, 31, 60]) {
    it(`shows exactly the called numbers after ${draws} draws`, async () => {
      const state = await goToState(Math.max(0, firstWithDraws(show.states, draws)));
      assert.equal(state.draws, draws);
      assert.deepEqual(await markedNumbers(page, '#numbers .cell'), sorted(state.called));
      const latest = await page.$$eval('#numbers .cell.latest', (cells) => cells.map((c) => Number(c.dataset.n)));
      assert.deepEqual(latest, draws ? [state.ball.number] : []);
      assert.equal(await page.$eval('#draws', (e) => e.textContent), `Tah ${draws}`);
      assert.equal(await page.$eval('#latest', (e) => e.dataset.n), String(state.ball?.number ?? 0));
      const last = await page.$$eval('#last .ball', (balls) => balls.map((b) => Number(b.dataset.n)));
      assert.deepEqual(last, state.last);
    });
  }

  it('shows every state of the whole show as it comes, to the end', async () => {
    for (let i = stub.index + 1; i < show.states.length; ++i) {
      const state = await goToState(i);
      assert.deepEqual(await markedNumbers(page, '#numbers .cell'), sorted(state.called), `seq ${state.seq}`);
    }
    assert.deepEqual(page.problems, []);
  });
});

describe('board at the end of the show', () => {
  it('names every figure\'s winners with the draw', async () => {
    const end = show.states.at(-1);
    const rows = await page.$$eval('#figure-list .figure', (items) => items.map((r) => r.querySelector('.winners').textContent));
    assert.equal(rows.length, 8);
    end.figures.forEach((f, k) => {
      const text = f.won ? `Los ${f.paid.map((p) => p.ticket).join(', ')} · tah ${f.draw}` : 'zatím nevyhráno';
      assert.equal(rows[k], text, f.figure);
    });
  });

  it('stars exactly the leaders and shows every ticket\'s money', async () => {
    const end = show.states.at(-1);
    const leaders = await page.$$eval('#money-list .ticket.leader', (rows) => rows.map((r) => Number(r.dataset.ticket)));
    assert.deepEqual(leaders, end.leaders);
    const amounts = await page.$$eval('#money-list .ticket .amount', (cells) => cells.map((c) => Number(c.textContent.replace(/\D/g, ''))));
    assert.deepEqual(amounts, end.money.map((t) => t.money));
  });

  it('proclaims the absolute winner and shows the set', async () => {
    const end = show.states.at(-1);
    const text = await page.$eval('#absolute', (e) => (e.hidden ? '' : e.textContent));
    assert.match(text, new RegExp(`^Absolutní vítěz: los ${end.absolute.tickets.join(', ')} s `));
    assert.equal(await page.$eval('#set', (e) => e.textContent), `Sada ${stub.states[0].set}`);
  });
});

describe('board during the rounds', () => {
  const rounds = [
    ['wheel', (s) => s.wheel?.ticket && s.wheel.spin === 'spinning', (s) => `Kolo štěstí pro los ${s.wheel.ticket}`],
    ['duel', (s) => s.duel && s.duel.winner === null && s.duel.tickets[0] !== s.duel.tickets[1] && s.duel.tickets[1],
      (s) => `Souboj zvonků: los ${s.duel.tickets[0]} proti losu ${s.duel.tickets[1]}`],
    ['duel\'s winner', (s) => s.duel?.winner, (s) => `vyhrává los ${s.duel.winner}`],
  ];
  for (const [name, when, expected] of rounds) {
    it(`shows the ${name}`, async () => {
      const fresh = await openPage(browser, `${stub.url}/`);
      const i = show.states.findIndex(when);
      assert.ok(i > 0, `the recorded show has a ${name}`);
      // The stub is at the end; a new page follows a replay started again.
      const replay = await startStub({ pagesDir, states: show.states.slice(0, i + 1) });
      await fresh.goto(`${replay.url}/`);
      replay.goTo(i);
      await waitForSeq(fresh, show.states[i].seq);
      const lines = await fresh.$$eval('#round .line', (ls) => ls.map((l) => l.textContent));
      assert.ok(lines.some((l) => l.startsWith(expected(show.states[i]))), lines.join(' | '));
      await fresh.close();
      await replay.close();
    });
  }
});

describe('board in English', () => {
  it('speaks English with ?lang=en', async () => {
    const en = await openPage(browser, `${stub.url}/?lang=en`);
    await waitForSeq(en, show.states[stub.index].seq);
    assert.equal(await en.$eval('html', (e) => e.lang), 'en');
    assert.equal(await en.$eval('#figures-title', (e) => e.textContent), 'Figures');
    assert.equal(await en.$eval('#money-title', (e) => e.textContent), 'Money');
    assert.match(await en.$eval('#draws', (e) => e.textContent), /^Draw \d+$/);
    const names = await en.$$eval('#figure-list .name', (ns) => ns.map((n) => n.textContent));
    assert.deepEqual(names.slice(0, 2), ['One line', 'Four corners']);
    await en.close();
  });
});
