// The pages' words, in Czech (the default) and English (?lang=en). Figure
// names are those of the operator's window.
const WORDS = {
  cs: {
    draw: 'Tah', last: 'Poslední', figures: 'Figury', money: 'Peníze', ticket: 'Los',
    set: 'Sada', notWon: 'zatím nevyhráno', inDraw: 'tah',
    dice: 'Hrací kostka',
    connecting: 'Připojuji…', lost: 'Spojení ztraceno…',
    wheel: 'Kolo štěstí', wheelFor: 'pro los',
    spin: { starting: 'kolo se roztáčí', spinning: 'kolo se točí', slowing: 'kolo zpomaluje', stopped: 'kolo stojí' },
    multiplier: 'násobek', change: 'změna',
    duel: 'Souboj zvonků', against: 'proti losu', onTurn: 'na tahu je los', bells: 'zvonků', wrong: 'chybných pokusů',
    wins: 'vyhrává', absolute: 'Absolutní vítěz', with: 's',
    notOurs: 'Tato karta nepatří k této hře.', checking: 'Ověřuji kartu…',
    badLink: 'Odkaz na kartu je neúplný.', win: 'VÝHRA!', won: 'Výhry', nothingYet: 'zatím nic',
    figureNames: ['Jedna linie', 'Čtyři rohy', 'Dvě linie', 'Sloupec', 'Centrovaný kříž',
      'Diagonální kříž', 'Celý los', 'Mozaika'],
    modes: {
      start: 'Příprava před pořadem', titles: 'Úvodní titulky', draw: 'Losuje se', paused: 'Pozastaveno',
      running: 'Běží', ticket: 'Ukazuje se los', quit: 'Pozastaveno', wheel: 'Kolo štěstí', duel: 'Souboj zvonků',
      absolute: 'Absolutní vítěz', credits: 'Konec pořadu',
    },
  },
  en: {
    draw: 'Draw', last: 'Last', figures: 'Figures', money: 'Money', ticket: 'Ticket',
    set: 'Set', notWon: 'not won yet', inDraw: 'draw',
    dice: 'Dice',
    connecting: 'Connecting…', lost: 'Connection lost…',
    wheel: 'Wheel of fortune', wheelFor: 'for ticket',
    spin: { starting: 'the wheel starts', spinning: 'the wheel spins', slowing: 'the wheel slows down', stopped: 'the wheel has stopped' },
    multiplier: 'multiplier', change: 'change',
    duel: 'Bell duel', against: 'against ticket', onTurn: 'ticket on turn:', bells: 'bells', wrong: 'wrong guesses',
    wins: 'wins', absolute: 'Absolute winner', with: 'with',
    notOurs: 'This card is not of this show.', checking: 'Checking the card…',
    badLink: 'The card\u2019s link is incomplete.', win: 'WIN!', won: 'Wins', nothingYet: 'nothing yet',
    figureNames: ['One line', 'Four corners', 'Two lines', 'Column', 'Centred cross',
      'Diagonal cross', 'Full card', 'Mosaic'],
    modes: {
      start: 'Before the show', titles: 'Opening titles', draw: 'Drawing', paused: 'Paused',
      running: 'Running', ticket: 'A ticket is shown', quit: 'Paused', wheel: 'Wheel of fortune', duel: 'Bell duel',
      absolute: 'Absolute winner', credits: 'The show has ended',
    },
  },
};

export function wordsFor(params) {
  return params.get('lang') === 'en' ? { lang: 'en', ...WORDS.en } : { lang: 'cs', ...WORDS.cs };
}

// Money with its thousands apart: 1 250 000 (cs, no-break spaces), 1,250,000 (en).
export function moneyText(lang, amount) {
  const digits = String(Math.abs(amount)).replace(/\B(?=(\d{3})+(?!\d))/g, lang === 'cs' ? '\u00a0' : ',');
  return amount < 0 ? `\u2212${digits}` : digits;
}

// "B".."O" for a number 1..100 (B 1-20, I 21-40, N 41-60, G 61-80, O 81-100).
export function letterOf(number) {
  return number >= 1 && number <= 100 ? 'BINGO'[Math.floor((number - 1) / 20)] : '?';
}
