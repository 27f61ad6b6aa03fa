// How a page gets the show's state. The default is the server's own stream
// (Server-Sent Events at "events"); another transport registers under a
// name and is picked by the page's address, e.g. ?mqtt=wss://…&topic=….
const factories = new Map();

// factory(params: URLSearchParams) returns a transport or null when the
// address does not ask for it.
export function registerTransport(name, factory) {
  factories.set(name, factory);
}

export function pickTransport(params) {
  for (const factory of factories.values()) {
    const transport = factory(params);
    if (transport) return transport;
  }
  return sseTransport('events');
}

// EventSource: a snapshot ("state") on every connect, then "patch" events.
// EventSource reconnects by itself after a broken stream; a refused one
// (closed for good) is opened again after a short wait.
export function sseTransport(url, retryMs = 2000) {
  let source = null;
  let sink = null;
  let timer = null;
  const open = () => {
    clearTimeout(timer);
    source?.close();
    source = new EventSource(url);
    source.addEventListener('state', (e) => {
      sink.snapshot(e.data);
      sink.status(true);
    });
    source.addEventListener('patch', (e) => sink.patch(e.data));
    source.onerror = () => {
      sink.status(false);
      if (source.readyState === EventSource.CLOSED) timer = setTimeout(open, retryMs);
    };
  };
  return {
    start(s) {
      sink = s;
      open();
    },
    resync: open,
  };
}
