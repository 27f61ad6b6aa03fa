// What the pages' MQTT tests share: a real mosquitto with the shipped
// studio configuration on a free loopback port (its listener, files and log
// put in a folder of its own, as tests/mqtt/broker.cpp does), a seeded
// headless show publishing to it, and followers that read the show through
// the pages' own MQTT transport with mqtt.js's node build (mqtt://).
import { createRequire } from 'node:module';
import { execFileSync, spawn } from 'node:child_process';
import { chownSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect as tcpConnect } from 'node:net';
import { tmpdir, userInfo } from 'node:os';
import { join } from 'node:path';
import { sourceDir, programPath, freeLoopbackPort } from './pages_support.mjs';
import { LiveState } from '../../web/src/live.js';
import { mqttTransport } from '../../web/src/mqtt.js';

const require = createRequire(join(sourceDir, 'web', 'package.json'));
const mqtt = require('mqtt');

export const SHOW_USER = 'tahlos';
const SHOW_PASSWORD = 'show-secret-7';
const TOPIC = 'tahlos';

function accepts(port) {
  return new Promise((resolve) => {
    const socket = tcpConnect(port, '127.0.0.1');
    socket.on('connect', () => { socket.destroy(); resolve(true); });
    socket.on('error', () => resolve(false));
  });
}

// Resolves once check() is true; fails after timeoutMs with what() in the message.
export async function until(check, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

const shipped = (name) => readFileSync(join(sourceDir, 'share', 'tahlos', 'mqtt', name), 'utf8');

// The shipped studio.conf with this run's listener, password file, ACL and
// log; with bridge ({port, user, password}) the shipped studio-bridge.conf
// after it, to that loopback port, for a broker without mosquitto's own
// bridge handshake (try_private false).
function studioConfig(dir, port, bridge) {
  let text = shipped('studio.conf');
  if (bridge) text += shipped('studio-bridge.conf');
  const lines = text.split('\n');
  const rewrite = {
    listener: `listener ${port} 127.0.0.1`,
    password_file: `password_file ${dir}/passwd`,
    acl_file: `acl_file ${dir}/acl`,
    address: `address 127.0.0.1:${bridge?.port}`,
    remote_username: `remote_username ${bridge?.user}`,
    remote_password: `remote_password ${bridge?.password}`,
    try_private: 'try_private false',
  };
  const out = lines.map((line) => rewrite[line.split(' ')[0]] ?? line);
  out.push(`log_dest file ${dir}/log`);
  return `${out.join('\n')}\n`;
}

export class StudioBroker {
  constructor(bridge = null) {
    this.dir = mkdtempSync(join(tmpdir(), 'tahlos-mqttweb-'));
    this.process = null;
    this.bridge = bridge;
  }

  async start() {
    for (let attempt = 0; attempt < 5 && !this.process; ++attempt) {
      this.port = await freeLoopbackPort();
      this.writeFiles();
      await this.launch().catch(() => {});
    }
    if (!this.process) throw new Error(`mosquitto did not start: ${this.log()}`);
    return this;
  }

  writeFiles() {
    writeFileSync(join(this.dir, 'mosquitto.conf'), studioConfig(this.dir, this.port, this.bridge));
    writeFileSync(join(this.dir, 'acl'), readFileSync(join(sourceDir, 'share', 'tahlos', 'mqtt', 'tahlos.acl')));
    execFileSync('mosquitto_passwd', ['-c', '-b', join(this.dir, 'passwd'), SHOW_USER, SHOW_PASSWORD]);
    writeFileSync(join(this.dir, 'show-password'), `${SHOW_PASSWORD}\n`);
    // mosquitto started as root reads its files as the mosquitto user.
    if (userInfo().uid === 0) {
      const user = execFileSync('id', ['-u', 'mosquitto'], { encoding: 'utf8' }).trim();
      const group = execFileSync('id', ['-g', 'mosquitto'], { encoding: 'utf8' }).trim();
      for (const name of ['', 'passwd', 'acl', 'mosquitto.conf']) chownSync(join(this.dir, name), Number(user), Number(group));
    }
  }

  // Starts mosquitto on this.port; rejects when it ends or never listens.
  async launch() {
    const child = spawn('mosquitto', ['-c', join(this.dir, 'mosquitto.conf')], { stdio: 'ignore' });
    let ended = false;
    child.on('exit', () => { ended = true; });
    try {
      await until(async () => ended || (await accepts(this.port)), 'mosquitto to listen', 10000);
    } catch (e) {
      child.kill('SIGKILL');
      throw e;
    }
    if (ended) throw new Error('mosquitto ended at start');
    this.process = child;
  }

  async kill() {
    const child = this.process;
    this.process = null;
    if (!child || child.exitCode !== null) return;
    const gone = new Promise((r) => child.on('exit', r));
    child.kill('SIGKILL');
    await gone;
  }

  async stop() {
    await this.kill();
    rmSync(this.dir, { recursive: true, force: true });
  }

  log() {
    try {
      return readFileSync(join(this.dir, 'log'), 'utf8');
    } catch {
      return '';
    }
  }

  // The show's environment: publish here as the show's user, the password in a file.
  showEnv() {
    return { TAHLOS_MQTT: `mqtt://${SHOW_USER}@127.0.0.1:${this.port}/${TOPIC}`,
      TAHLOS_MQTT_PASSWORD_FILE: join(this.dir, 'show-password') };
  }

  url() {
    return `mqtt://127.0.0.1:${this.port}`;
  }
}

// A seeded headless show publishing to broker; resolves to its TAHLOS_STATE
// lines, parsed, once it has ended.
export function playShow(broker, { seed = 5, clockRate } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'tahlos-mqttweb-show-'));
  const env = { ...process.env, TAHLOS_VIDEO: 'headless', TAHLOS_OPERATOR: 'auto', TAHLOS_SEED: String(seed),
    TAHLOS_STATE: join(dir, 'state.jsonl'), TAHLOS_JOURNAL: 'off', ...broker.showEnv() };
  if (clockRate) env.TAHLOS_CLOCK_RATE = String(clockRate);
  return new Promise((resolve, reject) => {
    const child = spawn(programPath, ['20', join(dir, 'tickets.bin'), 'init'], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let err = '';
    child.stderr.on('data', (d) => { err += d; });
    const timer = setTimeout(() => child.kill('SIGKILL'), 90000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      try {
        if (code !== 0) throw new Error(`the show ended with ${code}: ${err}`);
        resolve({ states: readFileSync(join(dir, 'state.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l)), err });
      } catch (e) {
        reject(e);
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    });
  });
}

// A viewer: the pages' LiveState fed by the pages' MQTT transport. It keeps
// every state it rendered (in order), every connection change, and how many
// snapshots it was asked to take again. dropSeqs: patches it loses on the way.
export function follow(broker, { dropSeqs = [], retryMs = 100 } = {}) {
  const viewer = { states: [], statuses: [], resyncs: 0, last: () => viewer.states.at(-1) };
  const live = new LiveState((s) => viewer.states.push(s), (connected) => viewer.statuses.push(connected));
  const transport = mqttTransport(mqtt.connect, { url: broker.url(), topic: TOPIC }, retryMs);
  const drop = new Set(dropSeqs);
  const resync = transport.resync;
  transport.resync = () => {
    viewer.resyncs += 1;
    resync();
  };
  const realStart = transport.start;
  transport.start = (sink) => realStart({
    ...sink,
    patch: (message) => {
      const seq = typeof message === 'string' ? JSON.parse(message).seq : message.seq;
      if (drop.delete(seq)) return 'dropped';
      return sink.patch(message);
    },
  });
  live.follow(transport);
  viewer.stop = () => transport.stop();
  return viewer;
}

// An edge RabbitMQ (rabbitmq_web_mqtt: MQTT over WebSockets, which Debian's
// mosquitto lacks) with the shipped edge-rabbitmq.conf on free loopback
// ports, a node and an epmd of its own in a folder of its own. Its one user
// (created at its first start) is both the bridge's and the viewers'.
export class RabbitEdge {
  constructor() {
    this.dir = mkdtempSync(join(tmpdir(), 'tahlos-mqttweb-rabbit-'));
  }

  async start() {
    const [mqttPort, wsPort, distPort, epmdPort] = [await freeLoopbackPort(), await freeLoopbackPort(),
      await freeLoopbackPort(), await freeLoopbackPort()];
    Object.assign(this, { mqttPort, wsPort, epmdPort });
    const shipped = readFileSync(join(sourceDir, 'share', 'tahlos', 'mqtt', 'edge-rabbitmq.conf'), 'utf8');
    const conf = shipped.replace(/^mqtt\.listeners\.tcp\.default = .*$/m, `mqtt.listeners.tcp.default = 127.0.0.1:${mqttPort}`)
      .replace(/^web_mqtt\.tcp\.port = .*$/m, `web_mqtt.tcp.port = ${wsPort}\nweb_mqtt.tcp.ip = 127.0.0.1`);
    writeFileSync(join(this.dir, 'rabbitmq.conf'), `${conf}default_user = viewer\ndefault_pass = viewer\nloopback_users = none\n`);
    writeFileSync(join(this.dir, 'plugins'), '[rabbitmq_web_mqtt].\n');
    const d = this.dir;
    this.env = { ...process.env, HOME: d, RABBITMQ_MNESIA_BASE: `${d}/mnesia`, RABBITMQ_LOG_BASE: `${d}/log`,
      RABBITMQ_CONFIG_FILE: `${d}/rabbitmq`, RABBITMQ_ENABLED_PLUGINS_FILE: `${d}/plugins`,
      RABBITMQ_NODENAME: `tahlos${wsPort}@localhost`, RABBITMQ_NODE_IP_ADDRESS: '127.0.0.1',
      RABBITMQ_DIST_PORT: String(distPort), ERL_EPMD_ADDRESS: '127.0.0.1', ERL_EPMD_PORT: String(epmdPort),
      RABBITMQ_PID_FILE: `${d}/pid`, RABBITMQ_FEATURE_FLAGS_FILE: `${d}/feature_flags`,
      RABBITMQ_PLUGINS_EXPAND_DIR: `${d}/expand`, RABBITMQ_QUORUM_DIR: `${d}/quorum`, RABBITMQ_STREAM_DIR: `${d}/stream` };
    // rabbitmq-server started as root runs as the rabbitmq user.
    if (userInfo().uid === 0) execFileSync('chown', ['-R', 'rabbitmq:rabbitmq', d]);
    this.process = spawn('rabbitmq-server', [], { env: this.env, stdio: 'ignore' });
    await until(async () => (await accepts(wsPort)) && (await accepts(mqttPort)), 'RabbitMQ to listen', 60000);
    return this;
  }

  async stop() {
    try {
      const pid = Number(readFileSync(join(this.dir, 'pid'), 'utf8'));
      process.kill(pid, 'SIGTERM');
      await until(() => { try { process.kill(pid, 0); return false; } catch { return true; } }, 'RabbitMQ to end', 30000);
    } catch {
      this.process?.kill('SIGKILL');
    }
    try {
      execFileSync('epmd', ['-port', String(this.epmdPort), '-kill'], { stdio: 'ignore' });
    } catch {
      // no epmd left
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}
