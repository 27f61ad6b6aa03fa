// The pages at the sizes they are seen at: a TV at 1920x1080 and 1280x720,
// a phone held upright (390x844). Nothing runs out of the viewport sideways,
// no text spills out of its box, nothing is set too small to read, and on a
// TV the board fits the screen without scrolling. Checked mid-show (a round
// on) and at the end (every figure won, the absolute winner).
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startStub, proofOf } from './pages_stub.mjs';
import { recordShow, launchBrowser, openPage, waitForSeq, ticketNumbers, cardHash, pagesDir, SIZES } from './pages_support.mjs';

const show = recordShow();
const proof = proofOf(show.ticketsBytes, show.tickets);
let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// What of the page is out of place: elements past the viewport's sides,
// texts wider than their boxes, and the smallest font size in use.
function measure() {
  const width = document.documentElement.clientWidth;
  const outside = [];
  const spilled = [];
  let smallest = Infinity;
  for (const e of document.body.querySelectorAll('*')) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    const name = `${e.tagName.toLowerCase()}#${e.id}.${e.className} "${e.textContent.slice(0, 30)}"`;
    if (r.left < -0.5 || r.right > width + 0.5) outside.push(name);
    if (e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflowX === 'visible' && e.clientWidth > 0) spilled.push(name);
    if ([...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim())) {
      smallest = Math.min(smallest, parseFloat(getComputedStyle(e).fontSize));
    }
  }
  return { scrollWidth: document.documentElement.scrollWidth, width, outside, spilled, smallest,
    scrollHeight: document.documentElement.scrollHeight, height: document.documentElement.clientHeight };
}

const duelAt = show.states.findIndex((s) => s.duel?.winner);
const wheelAt = show.states.findIndex((s) => s.wheel?.done);
const moments = [['the wheel', wheelAt], ['the duel', duelAt], ['the end', show.states.length - 1]];
const ticket = show.states.at(-1).absolute.tickets[0];
const pages = [
  ['board', '/', SIZES],
  ['card', `/card${cardHash(proof.set, ticket, ticketNumbers(show.ticketsBytes, ticket))}`, SIZES],
  ['card in English', `/card?lang=en${cardHash(proof.set, ticket, ticketNumbers(show.ticketsBytes, ticket))}`, SIZES.slice(2)],
  ['board in English', '/?lang=en', SIZES],
  ['overlay', '/overlay', SIZES.slice(0, 1)],
];

for (const [moment, index] of moments) {
  describe(`layout at ${moment}`, () => {
    let stub;
    before(async () => {
      assert.ok(index > 0, `the recorded show has ${moment}`);
      stub = await startStub({ pagesDir, states: show.states, proof });
      stub.goTo(index);
    });
    after(async () => { await stub?.close(); });

    for (const [name, path, sizes] of pages) {
      for (const size of sizes) {
        it(`${name} fits ${size.name}`, async () => {
          const page = await openPage(browser, `${stub.url}${path}`, size);
          await waitForSeq(page, show.states[index].seq);
          const m = await page.evaluate(measure);
          await page.close();
          assert.ok(m.scrollWidth <= m.width, `scrolls sideways: ${m.scrollWidth} > ${m.width}`);
          assert.deepEqual(m.outside, [], 'out of the viewport');
          assert.deepEqual(m.spilled, [], 'text wider than its box');
          assert.ok(m.smallest >= (size.isMobile ? 11 : 12), `smallest text ${m.smallest}px`);
          if (name.startsWith('board') && !size.isMobile) assert.ok(m.scrollHeight <= m.height, `scrolls: ${m.scrollHeight} > ${m.height}`);
          assert.deepEqual(page.problems, []);
        });
      }
    }
  });
}
