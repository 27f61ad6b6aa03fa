// What the audience is told in the current draw: figures won, dice paid,
// the wheel's or the duel's round, the absolute winner. Each item names the
// tickets it is about, so a card can pick its own.
import { moneyText } from './words.js';

function figureNews(state, w) {
  return state.figures.flatMap((f, k) => (f.won && f.draw === state.draws
    ? [{ kind: 'figure', tickets: f.paid.map((p) => p.ticket), title: w.figureNames[k],
        prize: f.paid[0]?.prize ?? f.prize }]
    : []));
}

function diceNews(state, w) {
  return state.money.flatMap((t) => t.dice.filter((d) => d.draw === state.draws)
    .map((d) => ({ kind: 'dice', tickets: [t.ticket], title: `${w.dice} ${d.face}`, prize: d.prize })));
}

function roundNews(state, w) {
  const items = [];
  const wheel = state.wheel;
  if (wheel?.ticket) {
    items.push({ kind: 'wheel', tickets: [wheel.ticket], title: w.wheel, done: wheel.done,
      prize: wheel.done ? wheel.change : null });
  }
  const duel = state.duel;
  if (duel) {
    items.push({ kind: 'duel', tickets: duel.winner ? [duel.winner] : [...new Set(duel.tickets.filter(Boolean))], title: w.duel,
      done: duel.winner !== null, prize: duel.winner !== null ? duel.prize : null, contestants: duel.tickets });
  }
  const absolute = state.absolute;
  if (absolute?.tickets.length) {
    items.push({ kind: 'absolute', tickets: absolute.tickets, title: w.absolute, done: true, prize: absolute.money });
  }
  return items;
}

export function currentNews(state, w) {
  if (!state?.figures || !state.money) return [];
  return [...figureNews(state, w), ...diceNews(state, w), ...roundNews(state, w)];
}

// One line of an item: "Jedna linie: los 18 – 200 000".
export function newsLine(item, w) {
  const [first, second] = (item.contestants ?? []).filter(Boolean);
  const who = item.kind === 'duel' && !item.done && first !== second
    ? `${w.ticket.toLowerCase()} ${first} ${w.against} ${second}`
    : `${w.ticket.toLowerCase()} ${item.tickets.join(', ')}`;
  const prize = item.prize === null || item.prize === undefined ? '' : ` \u2013 ${moneyText(w.lang, item.prize)}`;
  return `${item.title}: ${who}${prize}`;
}
