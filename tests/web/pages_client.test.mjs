// The pages' own code, without a browser: the live state's snapshots,
// patches and gaps, the card's address and digest, and money as text.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { LiveState } from '../../web/src/live.js';
import { parseCard, cardDigest, judgeCard } from '../../web/src/proof.js';
import { moneyText, letterOf } from '../../web/src/words.js';
import { diff } from './pages_stub.mjs';

function follower() {
  const seen = [];
  const live = new LiveState((s) => seen.push(s.seq), () => {});
  let resyncs = 0;
  live.transport = { resync: () => { resyncs += 1; } };
  return { live, seen, resyncs: () => resyncs };
}

const snapshot = { seq: 7, ms: 100, draws: 1, called: [5], ball: { letter: 'B', number: 5 } };

describe('live state', () => {
  const cases = [
    // name, message after the snapshot, its outcome, seqs rendered, resyncs
    ['applies the next seq', { seq: 8, ms: 120, patch: [{ op: 'add', path: '/called/-', value: 9 }] }, 'applied', [7, 8], 0],
    ['ignores an old seq', { seq: 7, ms: 100, patch: [] }, 'old', [7], 0],
    ['asks for a snapshot at a gap', { seq: 10, ms: 200, patch: [] }, 'gap', [7], 1],
    ['asks for a snapshot when a patch does not apply', { seq: 8, ms: 120, patch: [{ op: 'replace', path: '/nothing/here', value: 1 }] }, 'bad', [7], 1],
    ['asks for a snapshot for text that is not JSON', '{"seq": 8, "patch": [', 'bad', [7], 1],
  ];
  for (const [name, message, outcome, seqs, resyncs] of cases) {
    it(name, () => {
      const f = follower();
      assert.equal(f.live.snapshot(JSON.stringify(snapshot)), 'snapshot');
      assert.equal(f.live.patch(typeof message === 'string' ? message : JSON.stringify(message)), outcome);
      assert.deepEqual(f.seen, seqs);
      assert.equal(f.resyncs(), resyncs);
    });
  }

  it('keeps nothing of a patch that came before any snapshot', () => {
    const f = follower();
    assert.equal(f.live.patch(JSON.stringify({ seq: 3, ms: 0, patch: [] })), 'early');
    assert.equal(f.live.state, null);
  });

  it('sets seq and ms from the envelope and grows arrays at "/-"', () => {
    const f = follower();
    f.live.snapshot(snapshot);
    f.live.patch({ seq: 8, ms: 150, patch: [{ op: 'add', path: '/called/-', value: 33 },
      { op: 'replace', path: '/ball', value: { letter: 'I', number: 33 } }, { op: 'replace', path: '/draws', value: 2 }] });
    assert.deepEqual(f.live.state, { seq: 8, ms: 150, draws: 2, called: [5, 33], ball: { letter: 'I', number: 33 } });
  });

  it('rebuilds every state of a show from the first snapshot and the stub\'s patches', () => {
    const states = [{ a: [1], b: { c: 1 }, d: null }, { a: [1, 2], b: { c: 2 }, d: { e: [] } }, { a: [3], b: { c: 2 }, d: null }];
    const f = follower();
    f.live.snapshot({ seq: 1, ms: 0, ...states[0] });
    for (let i = 1; i < states.length; ++i) {
      assert.equal(f.live.patch({ seq: i + 1, ms: i, patch: diff(states[i - 1], states[i]) }), 'applied');
      assert.deepEqual(f.live.state, { seq: i + 1, ms: i, ...states[i] });
    }
  });
});

const numbers = [3, 9, 10, 15, 18, 27, 29, 34, 35, 38, 41, 43, 46, 48, 57, 61, 66, 68, 74, 79, 85, 92, 95, 98, 100];
const good = `#s=1a2b3c4d&t=7&n=${numbers.join(',')}`;

describe('card address', () => {
  it('reads the set, the ticket and the numbers in the file\'s order', () => {
    assert.deepEqual(parseCard(good), { set: '1a2b3c4d', ticket: 7, numbers });
  });
  const bad = [
    ['a set that is not 8 hex digits', good.replace('1a2b3c4d', '1A2B3C4D')],
    ['no ticket', good.replace('&t=7', '')],
    ['ticket 0', good.replace('t=7', 't=0')],
    ['ticket 21', good.replace('t=7', 't=21')],
    ['24 numbers', good.replace(',100', '')],
    ['a number out of its column', good.replace('n=3,', 'n=23,')],
    ['a number twice', good.replace('9,10', '9,9')],
    ['a number that is not a whole number', good.replace(',100', ',1e2')],
  ];
  for (const [name, hash] of bad) it(`refuses ${name}`, () => assert.equal(parseCard(hash), null));
});

describe('card digest', () => {
  const card = parseCard(good);
  const digest = createHash('sha256').update(`1a2b3c4d:7:${numbers.join(',')}`).digest('hex').slice(0, 16);
  it('is SHA-256 of "<set>:<ticket>:<numbers>", 16 hex digits', () => assert.equal(cardDigest(card), digest));
  const digests = Array.from({ length: 20 }, (_, i) => (i === 6 ? digest : '0'.repeat(16)));
  const cases = [
    ['waits while the state has no set', {}, 'wait'],
    ['waits while the set is empty', { set: '', digests: [] }, 'wait'],
    ['is ours when set and digest match', { set: '1a2b3c4d', digests }, 'ours'],
    ['is foreign from another set', { set: 'ffffffff', digests }, 'foreign'],
    ['is foreign when the digest differs', { set: '1a2b3c4d', digests: digests.map(() => '1'.repeat(16)) }, 'foreign'],
    ['is foreign for a ticket not in play', { set: '1a2b3c4d', digests: digests.slice(0, 4) }, 'foreign'],
  ];
  for (const [name, state, verdict] of cases) it(name, () => assert.equal(judgeCard(card, state), verdict));
});

describe('words', () => {
  const cases = [['cs', 0, '0'], ['cs', 1250000, '1\u00a0250\u00a0000'], ['en', 1250000, '1,250,000'],
    ['en', 999, '999'], ['en', -45000, '\u221245,000'], ['cs', 1000, '1\u00a0000']];
  for (const [lang, amount, text] of cases) it(`writes ${amount} in ${lang}`, () => assert.equal(moneyText(lang, amount), text));
  it('gives each column its letter', () => {
    assert.deepEqual([1, 20, 21, 40, 41, 60, 61, 80, 81, 100].map(letterOf).join(''), 'BBIINNGGOO');
  });
});
