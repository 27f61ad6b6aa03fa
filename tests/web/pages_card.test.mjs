// The player's card against the stub's replay of a recorded show: it marks
// exactly its ticket's called numbers, its win banner comes in the draw the
// show pays it, and a card whose set or digest does not match says that it
// is not of this show.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startStub, proofOf } from './pages_stub.mjs';
import { recordShow, launchBrowser, openPage, waitForSeq, sorted, ticketNumbers, cardHash, pagesDir, SIZES }
  from './pages_support.mjs';

const show = recordShow();
// The set and the digests by the cards' rule, which the replay adds where
// the recorded state has none of its own.
const proof = proofOf(show.ticketsBytes, show.tickets);
const states = show.states.map((s) => ({ ...s, ...proof }));
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Every payment to ticket t: the first state index that shows it, and what.
function paymentsTo(t) {
  const seen = new Set();
  const payments = [];
  states.forEach((s, i) => {
    s.figures.forEach((f, k) => {
      if (f.paid.some((p) => p.ticket === t) && !seen.has(`f${k}`)) {
        seen.add(`f${k}`);
        payments.push({ index: i, what: f.figure, k });
      }
    });
    for (const d of s.money[t - 1].dice) {
      if (!seen.has(`d${d.draw}`)) {
        seen.add(`d${d.draw}`);
        payments.push({ index: i, what: 'dice', face: d.face });
      }
    }
  });
  return payments;
}

// Whether state s tells of anything won by ticket t in its draw.
function winsNow(s, t) {
  return s.figures.some((f) => f.draw === s.draws && f.paid.some((p) => p.ticket === t))
    || s.money[t - 1].dice.some((d) => d.draw === s.draws)
    || s.duel?.winner === t || (s.wheel?.ticket === t && s.wheel.done && s.wheel.change > 0)
    || Boolean(s.absolute?.tickets.includes(t));
}

describe('card through a whole show', () => {
  // The tickets the recorded show pays most, and one it pays nothing.
  const money = states.at(-1).money;
  const ranked = [...money].sort((a, b) => b.money - a.money).map((m) => m.ticket);
  const tickets = [...ranked.slice(0, 3), ranked.at(-1)];
  const figureNames = ['Jedna linie', 'Čtyři rohy', 'Dvě linie', 'Sloupec', 'Centrovaný kříž', 'Diagonální kříž', 'Celý los', 'Mozaika'];
  let stub;
  let pages;

  before(async () => {
    stub = await startStub({ pagesDir, states: show.states, proof });
    pages = await Promise.all(tickets.map((t) => openPage(browser, `${stub.url}/card${cardHash(proof.set, t, ticketNumbers(show.ticketsBytes, t))}`, SIZES[2])));
  });
  after(async () => { await stub?.close(); });

  it('marks exactly the ticket\'s called numbers and shows its banner in each draw that pays it', async () => {
    const payments = new Map(tickets.map((t) => [t, paymentsTo(t)]));
    assert.ok(payments.get(tickets[0]).length > 0, 'the leader was paid something');
    const look = () => ({
      seq: Number(document.body.dataset.seq),
      marked: [...document.querySelectorAll('#grid .cell.called')].map((c) => Number(c.dataset.n)),
      banner: document.getElementById('banner-box').hidden ? null : document.getElementById('banner-box').textContent,
    });
    for (let i = 0; i < states.length; ++i) {
      stub.goTo(i);
      const s = states[i];
      await Promise.all(pages.map((p) => waitForSeq(p, s.seq)));
      const seen = await Promise.all(pages.map((p) => p.evaluate(look)));
      for (const [j, t] of tickets.entries()) {
        const { marked, banner } = seen[j];
        const numbers = ticketNumbers(show.ticketsBytes, t);
        assert.deepEqual(sorted(marked), sorted(numbers.filter((n) => s.called.includes(n))), `ticket ${t}, seq ${s.seq}`);
        for (const pay of payments.get(t).filter((p) => p.index === i)) {
          assert.ok(banner, `ticket ${t}: a banner at seq ${s.seq} for ${pay.what}`);
          assert.ok(banner.includes(pay.what === 'dice' ? `Hrací kostka ${pay.face}` : figureNames[pay.k]), `${banner} names ${pay.what}`);
        }
        if (!winsNow(s, t)) assert.equal(banner, null, `ticket ${t}: no banner at seq ${s.seq}`);
      }
    }
    for (const page of pages) assert.deepEqual(page.problems, []);
  });

  it('shows the money and every figure and die it won', async () => {
    const end = states.at(-1);
    for (const [j, t] of tickets.entries()) {
      const moneyText = await pages[j].$eval('#money', (e) => e.textContent);
      assert.equal(Number(moneyText.replace(/\D/g, '')), end.money[t - 1].money, `ticket ${t}`);
      const won = await pages[j].$$eval('#won-list li:not(.none)', (items) => items.length);
      const expected = end.figures.filter((f) => f.paid.some((p) => p.ticket === t)).length + end.money[t - 1].dice.length;
      assert.equal(won, expected, `ticket ${t}`);
    }
  });
});

describe('the show\'s own proof', () => {
  const published = show.states.at(-1);
  it('is the set and the digests of the cards\' rule', { skip: !('set' in published) && 'the state has no set yet' }, () => {
    assert.equal(published.set, proof.set);
    assert.deepEqual(published.digests, proof.digests);
  });
});

describe('card proof', () => {
  let stub;
  before(async () => {
    stub = await startStub({ pagesDir, states: show.states, proof });
    stub.goTo(40);
  });
  after(async () => { await stub?.close(); });

  const t = 3;
  const numbers = ticketNumbers(show.ticketsBytes, t);
  const other = numbers.slice();
  other[0] = [...Array(20).keys()].map((n) => n + 1).find((n) => !numbers.includes(n));
  const swapped = numbers.slice();
  [swapped[0], swapped[1]] = [swapped[1], swapped[0]];
  const cases = [
    ['its own card', cardHash(proof.set, t, numbers), 'ours', null],
    ['one number changed', cardHash(proof.set, t, other), 'foreign', 'Tato karta nepatří k této hře.'],
    ['two numbers of a column swapped', cardHash(proof.set, t, swapped), 'foreign', 'Tato karta nepatří k této hře.'],
    ['another ticket\'s number', cardHash(proof.set, t + 1, numbers), 'foreign', 'Tato karta nepatří k této hře.'],
    ['an older set', cardHash('0badc0de', t, numbers), 'foreign', 'Tato karta nepatří k této hře.'],
    ['an incomplete link', `#s=${proof.set}&t=${t}&n=${numbers.slice(0, 20).join(',')}`, 'bad', 'Odkaz na kartu je neúplný.'],
    ['English', `?lang=en${cardHash('0badc0de', t, numbers)}`, 'foreign', 'This card is not of this show.'],
  ];
  for (const [name, hash, verdict, text] of cases) {
    it(`judges ${name}`, async () => {
      const page = await openPage(browser, `${stub.url}/card${hash}`);
      await page.waitForFunction((v) => document.body.dataset.verdict === v, { timeout: 10000 }, verdict);
      if (verdict !== 'bad') await waitForSeq(page, states[40].seq);
      assert.equal(await page.$eval('#card-view', (e) => e.hidden), verdict !== 'ours');
      if (text) assert.equal(await page.$eval('#verdict', (e) => e.textContent), text);
      await page.close();
    });
  }

  it('waits for the set and the digests while the state has none', async () => {
    const unproven = show.states.map(({ set, digests, ...rest }) => rest);
    const bare = await startStub({ pagesDir, states: unproven });
    bare.goTo(40);
    const page = await openPage(browser, `${bare.url}/card${cardHash(proof.set, t, numbers)}`);
    await waitForSeq(page, show.states[40].seq);
    assert.equal(await page.$eval('body', (b) => b.dataset.verdict), 'wait');
    assert.equal(await page.$eval('#verdict', (e) => e.textContent), 'Ověřuji kartu…');
    assert.equal(await page.$eval('#card-view', (e) => e.hidden), true);
    await page.close();
    await bare.close();
  });
});
