// The hall board (/): the latest ball with the draw count, the last five,
// all 100 numbers in their columns, the figures, every ticket's money, the
// wheel's and the duel's progress, the absolute winner and the set's id.
import { el, setText, byId, fill } from './dom.js';
import { renderBalls, startPage } from './page.js';
import { moneyText } from './words.js';
import { currentNews, newsLine } from './news.js';

function buildNumbers(board) {
  const cells = new Map();
  const columns = [...'BINGO'].map((letter, c) => {
    const column = el('div', `column col-${letter}`);
    column.append(el('div', 'head', letter));
    for (let n = c * 20 + 1; n <= c * 20 + 20; ++n) {
      const cell = el('div', 'cell', String(n));
      cell.dataset.n = String(n);
      cells.set(n, cell);
      column.append(cell);
    }
    return column;
  });
  fill(board, columns);
  return cells;
}

function renderNumbers(cells, state) {
  const called = new Set(state.called);
  for (const [n, cell] of cells) {
    cell.classList.toggle('called', called.has(n));
    cell.classList.toggle('latest', n === state.ball?.number);
  }
}

function figureRow(f, k, w) {
  const row = el('li', f.won ? 'figure won' : 'figure');
  row.append(el('span', 'name', w.figureNames[k]), el('span', 'prize', moneyText(w.lang, f.prize)));
  const winners = f.won
    ? `${w.ticket} ${f.paid.map((p) => p.ticket).join(', ')} \u00b7 ${w.inDraw} ${f.draw}`
    : w.notWon;
  row.append(el('span', 'winners', winners));
  return row;
}

function moneyRow(t, leaders, w) {
  const row = el('li', leaders.has(t.ticket) ? 'ticket leader' : 'ticket');
  row.dataset.ticket = String(t.ticket);
  row.append(el('span', 'name', `${w.ticket} ${t.ticket}`), el('span', 'amount', moneyText(w.lang, t.money)));
  row.append(el('span', 'dice', t.dice.map((d) => '\u2680\u2681\u2682\u2683\u2684\u2685'[d.face - 1]).join('')));
  if (leaders.has(t.ticket)) row.append(el('span', 'star', '\u2605'));
  return row;
}

function roundLines(state, w) {
  const lines = [];
  const wheel = state.wheel;
  if (wheel) {
    lines.push(wheel.ticket ? `${w.wheel} ${w.wheelFor} ${wheel.ticket}` : w.wheel);
    lines.push(`${w.spin[wheel.spin]} \u00b7 ${w.multiplier} \u00d7${wheel.multiplier}`);
    if (wheel.results.length) lines.push(wheel.results.join(' \u00b7 '));
    if (wheel.done) lines.push(`${w.change} ${moneyText(w.lang, wheel.change)}`);
  }
  const duel = state.duel;
  if (duel) {
    const [a, b] = duel.tickets;
    const who = a && b && a !== b ? ` ${w.ticket.toLowerCase()} ${a} ${w.against} ${b}` : a ? ` ${w.ticket.toLowerCase()} ${a}` : '';
    lines.push(who ? `${w.duel}:${who}` : w.duel);
    lines.push(`${w.bells}: ${duel.bells} \u00b7 ${w.wrong}: ${duel.wrong}`);
    if (duel.winner) lines.push(`${w.wins} ${w.ticket.toLowerCase()} ${duel.winner}: ${moneyText(w.lang, duel.prize)}`);
    else if (duel.on_turn) lines.push(`${w.onTurn} ${duel.on_turn}`);
  }
  return lines;
}

export function startBoard(w) {
  setText(byId('figures-title'), w.figures);
  setText(byId('money-title'), w.money);
  setText(byId('last-title'), w.last);
  const cells = buildNumbers(byId('numbers'));
  const render = (state) => {
    setText(byId('set'), state.set ? `${w.set} ${state.set}` : '');
    setText(byId('mode'), w.modes[state.mode] ?? '');
    setText(byId('draws'), `${w.draw} ${state.draws}`);
    renderBalls(state, byId('latest'), byId('last'));
    renderNumbers(cells, state);
    fill(byId('figure-list'), state.figures.map((f, k) => figureRow(f, k, w)));
    const anyMoney = state.money.some((t) => t.money > 0);
    const leaders = new Set(anyMoney ? state.leaders : []);
    fill(byId('money-list'), state.money.map((t) => moneyRow(t, leaders, w)));
    const round = roundLines(state, w);
    fill(byId('round'), round.map((line) => el('div', 'line', line)));
    byId('round').hidden = round.length === 0;
    const absolute = state.absolute?.tickets.length
      ? `${w.absolute}: ${w.ticket.toLowerCase()} ${state.absolute.tickets.join(', ')} ${w.with} ${moneyText(w.lang, state.absolute.money)}`
      : '';
    setText(byId('absolute'), absolute);
    byId('absolute').hidden = absolute === '';
    const news = currentNews(state, w).filter((item) => item.kind === 'figure' || item.kind === 'dice');
    fill(byId('news'), news.map((item) => el('div', `news ${item.kind}`, newsLine(item, w))));
  };
  return startPage(w, render);
}
