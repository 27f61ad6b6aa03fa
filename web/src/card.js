// A player's card (/card#s=SET&t=TICKET&n=25 numbers): the 5x5 card marked
// as the show calls its numbers, its money, the figures and dice it won, a
// large banner in the draw it wins, the latest ball and the last five. It is
// shown as this show's only when the set and the digest match the state's.
import { el, setText, byId, fill } from './dom.js';
import { renderBalls, startPage } from './page.js';
import { moneyText } from './words.js';
import { parseCard, judgeCard } from './proof.js';
import { currentNews, newsLine } from './news.js';

function buildGrid(grid, numbers) {
  const cells = [];
  const heads = [...'BINGO'].map((letter) => el('div', `head col-${letter}`, letter));
  for (let row = 0; row < 5; ++row) {
    for (let column = 0; column < 5; ++column) {
      const n = numbers[column * 5 + row];
      const cell = el('div', `cell col-${'BINGO'[column]}`, String(n));
      cell.dataset.n = String(n);
      cells.push(cell);
    }
  }
  fill(grid, [...heads, ...cells]);
  return cells;
}

function wonItems(card, state, w) {
  const items = [];
  state.figures.forEach((f, k) => {
    const paid = f.paid.find((p) => p.ticket === card.ticket);
    if (paid) items.push(`${w.figureNames[k]} (${w.inDraw} ${f.draw}): ${moneyText(w.lang, paid.prize)}`);
  });
  const mine = state.money[card.ticket - 1];
  for (const d of mine?.dice ?? []) items.push(`${w.dice} ${d.face} (${w.inDraw} ${d.draw}): ${moneyText(w.lang, d.prize)}`);
  return items;
}

function show(part) {
  for (const id of ['card-view', 'verdict']) byId(id).hidden = id !== part;
}

export function startCard(w) {
  const card = parseCard(location.hash);
  setText(byId('won-title'), w.won);
  setText(byId('win-title'), w.win);
  setText(byId('last-title'), w.last);
  if (!card) {
    setText(byId('verdict'), w.badLink);
    document.body.dataset.verdict = 'bad';
    show('verdict');
    return null;
  }
  setText(byId('title'), `${w.ticket} ${card.ticket}`);
  setText(byId('verdict'), w.checking);
  show('verdict');
  const cells = buildGrid(byId('grid'), card.numbers);
  const render = (state) => {
    const verdict = judgeCard(card, state);
    document.body.dataset.verdict = verdict;
    if (verdict !== 'ours') {
      setText(byId('verdict'), verdict === 'wait' ? w.checking : w.notOurs);
      show('verdict');
      return;
    }
    show('card-view');
    setText(byId('set'), `${w.set} ${card.set}`);
    const called = new Set(state.called);
    for (const cell of cells) {
      const n = Number(cell.dataset.n);
      cell.classList.toggle('called', called.has(n));
      cell.classList.toggle('latest', n === state.ball?.number);
    }
    setText(byId('draws'), `${w.draw} ${state.draws}`);
    renderBalls(state, byId('latest'), byId('last'));
    setText(byId('money'), `${w.money}: ${moneyText(w.lang, state.money[card.ticket - 1]?.money ?? 0)}`);
    const won = wonItems(card, state, w);
    fill(byId('won-list'), won.length ? won.map((t) => el('li', '', t)) : [el('li', 'none', w.nothingYet)]);
    const mine = currentNews(state, w).filter((item) => item.tickets.includes(card.ticket) && item.done !== false
      && !(item.kind === 'wheel' && item.prize <= 0));
    fill(byId('banner'), mine.map((item) => el('div', `news ${item.kind}`, newsLine(item, w))));
    byId('banner-box').hidden = mine.length === 0;
  };
  return startPage(w, render);
}
