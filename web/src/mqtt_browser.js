// The MQTT transport in the pages, with mqtt.js's browser build (WebSockets
// only): picked when the page's address names a broker, ?mqtt=wss://…&topic=….
import mqtt from 'mqtt/dist/mqtt.esm';
import { registerTransport } from './transports.js';
import { mqttParams, mqttTransport, refusedTransport } from './mqtt.js';

registerTransport('mqtt', (params) => {
  const broker = mqttParams(params);
  if (!broker) return null;
  return broker.error ? refusedTransport() : mqttTransport(mqtt.connect, broker);
});
