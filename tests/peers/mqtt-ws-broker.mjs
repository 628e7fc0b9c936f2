#!/usr/bin/env node
// An MQTT broker (aedes) behind a secure WebSocket listener (ws on an HTTPS server of node), the IoT hub's endpoint
// for MQTT over WebSocket. Usage: mqtt-ws-broker.mjs <certificate file> <key file>. It listens on an ephemeral port
// of 127.0.0.1 and prints "listening <port>"; then, each on a line of its own, "upgrade <path> <subprotocols>" for
// every WebSocket handshake, "connect <client id> <user name>" for every MQTT login (every login is let in: the
// password is a signature the broker cannot check) and "publish <topic> <payload>" for every message a client
// publishes. It runs until it is terminated.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:https';

import { Aedes } from 'aedes';
import { WebSocketServer, createWebSocketStream } from 'ws';

const [certFile, keyFile] = process.argv.slice(2);
if (!certFile || !keyFile) {
  console.error('usage: mqtt-ws-broker.mjs <certificate file> <key file>');
  process.exit(2);
}

const broker = await Aedes.createBroker();
broker.authenticate = (client, username, password, callback) => {
  console.log(`connect ${client.id} ${username}`);
  callback(null, true);
};
broker.on('publish', (packet, client) => {
  if (client) console.log(`publish ${packet.topic} ${packet.payload.toString()}`);
});

const server = createServer({ cert: readFileSync(certFile), key: readFileSync(keyFile) });
const sockets = new WebSocketServer({ server });
sockets.on('headers', (headers, request) => {
  console.log(`upgrade ${request.url} ${request.headers['sec-websocket-protocol'] || '-'}`);
});
sockets.on('connection', (socket) => broker.handle(createWebSocketStream(socket)));
server.listen(0, '127.0.0.1', () => console.log(`listening ${server.address().port}`));

process.on('SIGTERM', () => {
  sockets.close();
  server.close();
  broker.close(() => process.exit(0));
});
