// The web pages' pictures for doc/media, from a seeded headless show's state
// stream replayed through the pages' test server (tests/web/pages_stub.mjs)
// to headless chromium: the hall board at 1920x1080, a card on a phone
// (390x844) in the draw it wins, and the overlay over a sample picture.
//   node tools/web-media.mjs OUT_DIR SAMPLE_BACKGROUND.png
// TAHLOS_BIN and TAHLOS_PAGES name the program and the built pages.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startStub, proofOf } from '../tests/web/pages_stub.mjs';
import { recordShow, launchBrowser, openPage, waitForSeq, ticketNumbers, cardHash, pagesDir, SIZES }
  from '../tests/web/pages_support.mjs';

const [out, background] = process.argv.slice(2);
const show = recordShow({ tickets: 20, seed: 5 });
// The set and the digests as the show publishes them, where its state has none yet.
const proof = show.states[0].set ? null : proofOf(show.ticketsBytes, show.tickets);
const states = proof ? show.states.map((s) => ({ ...s, ...proof })) : show.states;
const set = states[0].set;

// The board: in the bell duel after the first figures.
const boardAt = states.findIndex((s) => s.duel?.on_turn && s.duel.tickets[0] !== s.duel.tickets[1]
  && s.figures.filter((f) => f.paid.length).length >= 3);
// The card: the ticket paid the first line, in that draw.
const lineAt = states.findIndex((s) => s.figures[0].paid.length > 0);
const winner = states[lineAt].figures[0].paid[0].ticket;
// The overlay: the draw a later figure is won in.
const overlayAt = states.findIndex((s) => s.figures.filter((f) => f.paid.length).length === 3);

const browser = await launchBrowser();
async function shoot(at, path, size, file, transparent = false) {
  const stub = await startStub({ pagesDir, states: show.states, proof });
  stub.goTo(at);
  const page = await openPage(browser, `${stub.url}${path}`, size);
  await waitForSeq(page, states[at].seq);
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState === 'finished'));
  const png = await page.screenshot({ omitBackground: transparent, encoding: 'base64' });
  if (page.problems.length) throw new Error(`${path}: ${page.problems.join('; ')}`);
  await page.close();
  await stub.close();
  if (!transparent) writeFileSync(join(out, file), Buffer.from(png, 'base64'));
  return png;
}

await shoot(boardAt, '/', SIZES[0], 'web-board.png');
await shoot(lineAt, `/card${cardHash(set, winner, ticketNumbers(show.ticketsBytes, winner))}`, SIZES[2], 'web-card.png');
const overlay = await shoot(overlayAt, '/overlay', SIZES[0], null, true);

// The overlay over the sample picture, as a streaming program lays it.
const canvas = await browser.newPage();
await canvas.setViewport({ width: 1920, height: 1080 });
const composed = await canvas.evaluate(async (under, over) => {
  const load = async (src) => { const i = new Image(); i.src = src; await i.decode(); return i; };
  const c = document.createElement('canvas');
  c.width = 1920;
  c.height = 1080;
  const g = c.getContext('2d');
  g.imageSmoothingEnabled = false;
  g.fillStyle = '#202020';
  g.fillRect(0, 0, 1920, 1080);
  const picture = await load(`data:image/png;base64,${under}`);
  const scale = 1080 / picture.height;
  g.drawImage(picture, (1920 - picture.width * scale) / 2, 0, picture.width * scale, 1080);
  g.drawImage(await load(`data:image/png;base64,${over}`), 0, 0);
  return c.toDataURL('image/png').split(',')[1];
}, readFileSync(background).toString('base64'), overlay);
writeFileSync(join(out, 'web-overlay.png'), Buffer.from(composed, 'base64'));
await browser.close();
console.log(`web-media: board at seq ${states[boardAt].seq}, card of ticket ${winner} at seq ${states[lineAt].seq}, overlay at seq ${states[overlayAt].seq}`);
