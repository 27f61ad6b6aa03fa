// The pages' MQTT transport against a real mosquitto (the shipped studio
// configuration on a loopback port) and a real seeded headless show
// publishing to it (TAHLOS_MQTT): viewers from the start, late, losing a
// patch, and losing the broker all end on the show's last state, having
// rendered only states the show had.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { StudioBroker, playShow, follow, until } from './mqtt_support.mjs';
import { mqttParams } from '../../web/src/mqtt.js';

// Every state a viewer rendered (from the from-th on) is the show's state of
// that seq, the seqs never go back (a snapshot again may repeat one), and
// the last is the show's last.
function assertFollowed(viewer, states, from = 0) {
  const bySeq = new Map(states.map((s) => [s.seq, s]));
  let previous = 0;
  for (const seen of viewer.states.slice(from)) {
    assert.ok(seen.seq >= previous, `seq ${seen.seq} after ${previous}`);
    assert.deepEqual(seen, bySeq.get(seen.seq), `the state of seq ${seen.seq}`);
    previous = seen.seq;
  }
  assert.deepEqual(viewer.last(), states.at(-1));
}

const reachedLast = (viewer, states) => () => viewer.last()?.seq === states.at(-1).seq;

// A viewer on a broker of its own, connected before the show begins.
async function viewerOnNewBroker(options) {
  const broker = await new StudioBroker().start();
  const viewer = follow(broker, options);
  await until(() => broker.log().includes('New client connected'), 'the viewer to connect');
  return { broker, viewer };
}

describe('a show followed through the broker', () => {
  const brokers = [];
  const withViewer = async (options) => {
    const made = await viewerOnNewBroker(options);
    brokers.push(made.broker);
    return made;
  };
  after(async () => { for (const b of brokers) await b.stop(); });

  it('gives a viewer from the start every change in order', async () => {
    const { broker, viewer } = await withViewer();
    const { states } = await playShow(broker);
    await until(reachedLast(viewer, states), 'the last state');
    viewer.stop();
    assertFollowed(viewer, states);
    // It rendered every state, without a new snapshot.
    assert.deepEqual(viewer.states.map((s) => s.seq), states.map((s) => s.seq));
    assert.equal(viewer.resyncs, 0);
  });

  const cases = [
    // name, seqs of patches the viewer loses, resyncs at least
    ['takes the retained state again after a lost patch', [40], 1],
    ['takes the retained state again after losing several', [60, 61, 200], 2],
  ];
  for (const [name, dropSeqs, resyncs] of cases) {
    it(name, async () => {
      const { broker, viewer } = await withViewer({ dropSeqs });
      const { states } = await playShow(broker, { seed: 7 });
      await until(reachedLast(viewer, states), 'the last state');
      viewer.stop();
      assertFollowed(viewer, states);
      assert.ok(viewer.resyncs >= resyncs, `${viewer.resyncs} new snapshots`);
      for (const seq of dropSeqs) assert.ok(!viewer.states.some((s) => s.seq === seq), `seq ${seq} was lost`);
    });
  }

  it('gives a viewer who joins after the show its last state at once, then follows the next show', async () => {
    const broker = await new StudioBroker().start();
    brokers.push(broker);
    const { states } = await playShow(broker, { seed: 9 });
    const viewer = follow(broker);
    await until(() => viewer.states.length > 0, 'the retained state');
    assert.deepEqual(viewer.states, [states.at(-1)]);
    assert.deepEqual(viewer.statuses, [true]);
    // The next show's seqs begin again at 1: the viewer takes its state.
    const next = await playShow(broker, { seed: 4 });
    await until(() => viewer.last() && viewer.last().ms === next.states.at(-1).ms &&
      viewer.last().seq === next.states.at(-1).seq, 'the next show\'s last state');
    viewer.stop();
    assertFollowed(viewer, next.states, 1);
  });
});

describe('a broker lost in the middle of a show', () => {
  let broker;
  before(async () => { broker = await new StudioBroker().start(); });
  after(async () => { await broker?.stop(); });

  it('is said on the page, and after it comes back the viewer catches up', async () => {
    const viewer = follow(broker);
    const show = playShow(broker, { seed: 3, clockRate: 64 });
    await until(() => (viewer.last()?.draws ?? 0) >= 5, 'five draws');
    await broker.kill();
    await until(() => viewer.statuses.at(-1) === false, 'the viewer to see the broker gone');
    await broker.launch();
    const { states } = await show;
    await until(reachedLast(viewer, states), 'the last state');
    viewer.stop();
    assertFollowed(viewer, states);
    const lost = viewer.statuses.indexOf(false);
    assert.ok(lost > 0 && viewer.statuses.indexOf(true, lost) > lost, `connection: ${viewer.statuses.join(',')}`);
  });
});

describe('the broker in a page\'s address', () => {
  const cases = [
    ['no broker', '', null],
    ['a broker over WebSockets and a topic', '?mqtt=ws://127.0.0.1:9001/mqtt&topic=show1', { url: 'ws://127.0.0.1:9001/mqtt', topic: 'show1' }],
    ['over TLS, the default topic', '?mqtt=wss://127.0.0.1/mqtt', { url: 'wss://127.0.0.1/mqtt', topic: 'tahlos' }],
    ['plain MQTT, which a page cannot speak', '?mqtt=mqtt://127.0.0.1:1883', { error: 'bad broker address' }],
    ['a script address', '?mqtt=javascript:alert(1)', { error: 'bad broker address' }],
    ['not an address', '?mqtt=here', { error: 'bad broker address' }],
    ['a wildcard topic', '?mqtt=ws://127.0.0.1:9001&topic=%23', { error: 'bad topic' }],
    ['a topic with a level wildcard', '?mqtt=ws://127.0.0.1:9001&topic=a/%2B', { error: 'bad topic' }],
    ['an empty topic', '?mqtt=ws://127.0.0.1:9001&topic=', { error: 'bad topic' }],
  ];
  for (const [name, search, expected] of cases) {
    it(`reads ${name}`, () => assert.deepEqual(mqttParams(new URLSearchParams(search)), expected));
  }
});
