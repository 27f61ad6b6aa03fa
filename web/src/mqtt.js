// The state from an MQTT broker: TOPIC/state is the latest snapshot
// (retained, so it comes at once on subscribing), TOPIC/patch each change.
// After every (re)subscription the patches wait until a snapshot has come,
// then follow it in seq order; the state topic is left again so that the
// page is not sent a whole state with every change. A gap subscribes to it
// anew. connect(url, options) is mqtt.js's connect, given by the caller:
// the pages bundle its browser build, the tests its node one.
const RETRY_MS = 2000;
const decoder = new TextDecoder();

// The broker's address and topic from a page's address, or null when it
// names none. A broker must be ws:// or wss:// (a page speaks WebSockets
// only) unless schemes says otherwise; a topic has no wildcards.
export function mqttParams(params, schemes = ['ws:', 'wss:']) {
  const url = params.get('mqtt');
  if (url === null) return null;
  const topic = params.get('topic') ?? 'tahlos';
  let scheme = '';
  try {
    scheme = new URL(url).protocol;
  } catch {
    return { error: 'bad broker address' };
  }
  if (!schemes.includes(scheme)) return { error: 'bad broker address' };
  if (topic === '' || /[#+\u0000]/.test(topic)) return { error: 'bad topic' };
  return { url, topic };
}

export function mqttTransport(connect, { url, topic }, retryMs = RETRY_MS) {
  const stateTopic = `${topic}/state`;
  const patchTopic = `${topic}/patch`;
  let sink = null;
  let client = null;
  let held = null;  // patches kept until the snapshot; null once it came

  const takeSnapshot = () => {
    held = [];
    client.unsubscribe(stateTopic, () => client.subscribe(stateTopic, { qos: 1 }));
  };
  const onSnapshot = (text) => {
    if (held === null) return;  // a live copy that came before the unsubscription
    try {
      if (sink.snapshot(text) !== 'snapshot') return;
    } catch {
      return;  // not JSON: the next state will do
    }
    const waiting = held.sort((a, b) => a.seq - b.seq);
    held = null;
    client.unsubscribe(stateTopic);
    sink.status(true);
    for (const message of waiting) sink.patch(message);
  };
  const onPatch = (text) => {
    if (held === null) {
      // An old seq on the live topic is a show started anew (its seqs begin
      // again at 1): its state replaces ours.
      if (sink.patch(text) === 'old') takeSnapshot();
      return;
    }
    try {
      const message = JSON.parse(text);
      if (typeof message?.seq === 'number') held.push(message);
    } catch {
      // not a patch: nothing to keep
    }
  };

  return {
    start(s) {
      sink = s;
      // Native timers: mqtt.js's worker timers start a blob: worker, which
      // the pages' policy (nothing but scripts from the server) refuses.
      client = connect(url, { reconnectPeriod: retryMs, resubscribe: false, clean: true, timerVariant: 'native' });
      client.on('connect', () => {
        held = [];
        client.subscribe([patchTopic, stateTopic], { qos: 1 });
      });
      client.on('message', (t, payload) => {
        const text = decoder.decode(payload);
        if (t === stateTopic) onSnapshot(text);
        else if (t === patchTopic) onPatch(text);
      });
      client.on('offline', () => sink.status(false));
      client.on('close', () => sink.status(false));
      client.on('error', () => sink.status(false));
    },
    resync() {
      if (client?.connected && held === null) takeSnapshot();
    },
    stop() {
      client?.end(true);
    },
  };
}

// A transport for an address that names a broker badly: it never connects,
// and the page says the connection is lost.
export function refusedTransport() {
  return {
    start: (s) => s.status(false),
    resync() {},
  };
}
