// A card is its own proof: its address carries the set's id, the ticket's
// number and the ticket's 25 numbers (column B's five rows first, as in the
// tickets file). Its digest is the first 16 hex digits of SHA-256 over
// "<set>:<ticket>:<n1>,...,<n25>"; the show publishes each ticket's digest.
// SHA-256 comes from js-sha256: crypto.subtle is missing on plain-http
// origins of a hall's network.
import { sha256 } from 'js-sha256';

const COLUMN_RANGES = [[1, 20], [21, 40], [41, 60], [61, 80], [81, 100]];

// The card of a hash like "#s=1a2b3c4d&t=7&n=3,9,...": {set, ticket,
// numbers} or null when a part is missing or out of place.
export function parseCard(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  const set = params.get('s') ?? '';
  const ticketText = params.get('t') ?? '';
  const numberTexts = (params.get('n') ?? '').split(',');
  if (!/^[0-9a-f]{8}$/.test(set) || !/^[1-9][0-9]?$/.test(ticketText)) return null;
  const ticket = Number(ticketText);
  if (ticket > 20 || numberTexts.length !== 25 || !numberTexts.every((t) => /^[1-9][0-9]{0,2}$/.test(t))) return null;
  const numbers = numberTexts.map(Number);
  const inColumns = numbers.every((n, i) => n >= COLUMN_RANGES[Math.floor(i / 5)][0] && n <= COLUMN_RANGES[Math.floor(i / 5)][1]);
  if (!inColumns || new Set(numbers).size !== 25) return null;
  return { set, ticket, numbers };
}

export function cardDigest({ set, ticket, numbers }) {
  return sha256(`${set}:${ticket}:${numbers.join(',')}`).slice(0, 16);
}

// What the state says of the card: 'wait' until it carries the set and the
// digests, then 'ours' or 'foreign'.
export function judgeCard(card, state) {
  if (!state || typeof state.set !== 'string' || state.set === '' || !Array.isArray(state.digests)) return 'wait';
  if (card.set !== state.set) return 'foreign';
  return state.digests[card.ticket - 1] === cardDigest(card) ? 'ours' : 'foreign';
}
