// The board in Debian's chromium, taking the state over MQTT-over-WebSockets
// from an edge broker: a seeded headless show publishes to the studio
// mosquitto (the shipped configuration), which bridges it to an edge
// RabbitMQ with a WebSocket listener (the shipped edge-rabbitmq.conf); the
// page, served under the server's policy, shows the show's called numbers.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { StudioBroker, RabbitEdge, playShow, until } from './mqtt_support.mjs';
import { startStub } from './pages_stub.mjs';
import { launchBrowser, openPage, waitForSeq, markedNumbers, sorted, pagesDir } from './pages_support.mjs';

let edge;
let studio;
let stub;
let browser;

before(async () => {
  edge = await new RabbitEdge().start();
  studio = await new StudioBroker({ port: edge.mqttPort, user: 'viewer', password: 'viewer' }).start();
  await until(() => studio.log().includes('Connecting bridge'), 'the bridge to the edge');
  stub = await startStub({ pagesDir, states: [{ seq: 1, ms: 0 }] });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await stub?.close();
  await studio?.stop();
  await edge?.stop();
});

describe('the board through the edge broker\'s WebSocket listener', () => {
  const boardUrl = (query = '') => `${stub.url}/?mqtt=ws://127.0.0.1:${edge.wsPort}/ws&topic=tahlos${query}`;
  const assertShows = async (page, last) => {
    await waitForSeq(page, last.seq, 20000);
    assert.deepEqual(await markedNumbers(page, '#numbers .cell'), sorted(last.called));
    assert.equal(await page.$eval('body', (b) => b.dataset.connected), 'yes');
    assert.deepEqual(page.problems, []);
  };

  it('follows the show as it plays, to its last called number', async () => {
    const page = await openPage(browser, boardUrl());
    const show = playShow(studio, { seed: 6, clockRate: 64 });
    // Part way through, the page shows exactly what the show had called then.
    await page.waitForFunction(() => document.querySelectorAll('#numbers .cell.called').length >= 10,
      { timeout: 20000, polling: 20 });
    const [seq, marked] = await page.evaluate(() => [Number(document.body.dataset.seq),
      [...document.querySelectorAll('#numbers .cell.called')].map((c) => Number(c.dataset.n))]);
    const { states } = await show;
    const then = states.find((s) => s.seq === seq);
    assert.ok(then.seq < states.at(-1).seq, `seq ${seq} is part way through`);
    assert.deepEqual(sorted(marked), sorted(then.called));
    await assertShows(page, states.at(-1));
    await page.close();
  });

  it('shows a viewer who comes after the show its called numbers at once, in English', async () => {
    const { states } = await playShow(studio, { seed: 8 });
    const page = await openPage(browser, boardUrl('&lang=en'));
    await assertShows(page, states.at(-1));
    assert.equal(await page.$eval('#draws', (e) => e.textContent), `Draw ${states.at(-1).draws}`);
    await page.close();
  });
});
