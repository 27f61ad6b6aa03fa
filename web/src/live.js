// The show's state in the page, kept current from a transport's messages:
// a snapshot replaces it, a patch (RFC 6902) applies only to the state of
// the seq just before it. A patch that does not follow on is a gap: the
// transport is asked for a new snapshot.
import jsonpatch from 'fast-json-patch';

export class LiveState {
  // onChange(state) after every applied message; onStatus(connected).
  constructor(onChange, onStatus) {
    this.state = null;
    this.onChange = onChange;
    this.onStatus = onStatus;
    this.transport = null;
  }

  // Starts a transport ({start(sink), resync()}) feeding this state.
  follow(transport) {
    this.transport = transport;
    transport.start({
      snapshot: (text) => this.snapshot(text),
      patch: (text) => this.patch(text),
      status: (connected) => this.onStatus(connected),
    });
  }

  snapshot(text) {
    const state = typeof text === 'string' ? JSON.parse(text) : text;
    if (typeof state?.seq !== 'number') return 'bad';
    this.state = state;
    this.onChange(state);
    return 'snapshot';
  }

  // Returns what became of the patch: applied, old (already in the state),
  // early (no snapshot yet), gap (a new snapshot was asked for) or bad.
  patch(text) {
    let message;
    try {
      message = typeof text === 'string' ? JSON.parse(text) : text;
    } catch {
      return this.resync('bad');
    }
    if (typeof message?.seq !== 'number' || !Array.isArray(message.patch)) return this.resync('bad');
    if (!this.state) return 'early';
    if (message.seq <= this.state.seq) return 'old';
    if (message.seq !== this.state.seq + 1) return this.resync('gap');
    const next = structuredClone(this.state);
    delete next.seq;
    delete next.ms;
    try {
      jsonpatch.applyPatch(next, message.patch, true, true);
    } catch {
      return this.resync('bad');
    }
    next.seq = message.seq;
    next.ms = message.ms;
    this.state = next;
    this.onChange(next);
    return 'applied';
  }

  resync(why) {
    this.transport?.resync();
    return why;
  }
}
