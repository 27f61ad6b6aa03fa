// The stream overlay against the stub's replay: its background lets the
// stream's picture through, it shows the latest ball and the last five, and
// a banner while a figure is won, a round is played or the absolute winner
// is named (gone with the next ball).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startStub } from './pages_stub.mjs';
import { recordShow, launchBrowser, openPage, waitForSeq, pagesDir } from './pages_support.mjs';

const show = recordShow();
const { states } = show;
let stub;
let browser;
let page;

before(async () => {
  stub = await startStub({ pagesDir, states });
  browser = await launchBrowser();
  page = await openPage(browser, `${stub.url}/overlay`);
});
after(async () => {
  await browser?.close();
  await stub?.close();
});

async function goToState(i) {
  stub.goTo(i);
  await waitForSeq(page, states[i].seq);
}

// The alpha of the screenshot's pixels at the given points (0 = clear).
async function alphaAt(points) {
  const png = await page.screenshot({ omitBackground: true, encoding: 'base64' });
  const blank = await browser.newPage();
  const alphas = await blank.evaluate(async (data, pts) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return pts.map(([x, y]) => context.getImageData(x, y, 1, 1).data[3]);
  }, png, points);
  await blank.close();
  return alphas;
}

describe('overlay', () => {
  it('is transparent but for its balls and banner', async () => {
    await goToState(states.findIndex((s) => s.draws === 3));
    const backgrounds = await page.evaluate(() => [document.documentElement, document.body].map((e) => getComputedStyle(e).backgroundColor));
    assert.deepEqual(backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)']);
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState === 'finished'));
    const ball = await page.$eval('#latest .ball', (b) => {
      const r = b.getBoundingClientRect();
      return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];
    });
    assert.deepEqual(await alphaAt([[960, 540], [10, 10], [1900, 1060], ball]), [0, 0, 0, 255]);
  });

  it('shows the latest ball and the last five', async () => {
    const i = states.findIndex((s) => s.draws === 12);
    await goToState(i);
    assert.equal(await page.$eval('#latest', (e) => e.dataset.n), String(states[i].ball.number));
    assert.deepEqual(await page.$$eval('#last .ball', (bs) => bs.map((b) => Number(b.dataset.n))), states[i].last);
  });

  const moments = [
    ['a figure is won', (s) => s.figures.some((f) => f.draw === s.draws && f.won), (s) => {
      const k = s.figures.findIndex((f) => f.draw === s.draws && f.won);
      return `${['Jedna linie', 'Čtyři rohy', 'Dvě linie', 'Sloupec', 'Centrovaný kříž', 'Diagonální kříž', 'Celý los', 'Mozaika'][k]}: los ${s.figures[k].paid.map((p) => p.ticket).join(', ')}`;
    }],
    ['the wheel is played', (s) => s.wheel?.ticket && !s.wheel.done, (s) => `Kolo štěstí: los ${s.wheel.ticket}`],
    ['the duel has its winner', (s) => s.duel?.winner, (s) => `Souboj zvonků: los ${s.duel.winner}`],
    ['the absolute winner is named', (s) => s.absolute?.tickets.length, (s) => `Absolutní vítěz: los ${s.absolute.tickets.join(', ')}`],
  ];
  for (const [name, when, text] of moments) {
    it(`puts up a banner when ${name}`, async () => {
      const i = states.findIndex((s, j) => j >= stub.index && when(s));
      assert.ok(i >= 0, `the show has a moment when ${name}`);
      await goToState(i);
      const banner = await page.$eval('#banner', (b) => (b.hidden ? '' : b.textContent));
      assert.ok(banner.includes(text(states[i])), `"${banner}" tells "${text(states[i])}"`);
    });
  }

  it('takes the banner down with the next ball', async () => {
    const i = states.findIndex((s) => s.figures.some((f) => f.draw === s.draws && f.won));
    const next = states.findIndex((s, j) => j > i && s.draws === states[i].draws + 1);
    const fresh = await startStub({ pagesDir, states });
    const p = await openPage(browser, `${fresh.url}/overlay`);
    fresh.goTo(next);
    await waitForSeq(p, states[next].seq);
    const quiet = !states[next].wheel && !states[next].duel && !states[next].figures.some((f) => f.draw === states[next].draws)
      && !states[next].money.some((t) => t.dice.some((d) => d.draw === states[next].draws));
    assert.ok(quiet, 'the next draw tells nothing itself');
    assert.equal(await p.$eval('#banner', (b) => b.hidden), true);
    await p.close();
    await fresh.close();
    assert.deepEqual(page.problems, []);
  });
});
