#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that changes objects of the controller served on 127.0.0.1:<port>
// (the first argument) and, after each change, reads the changed value twice: over BACnet with ReadProperty and over
// the controller's REST service (https://127.0.0.1:<the second argument>, the bearer token of the third). The fourth
// argument is a JSON list of steps, each one of:
//   {"write": [type, instance, property, kind, value, priority]}   a WriteProperty; kind "real", "enumerated",
//                                                                  "boolean" or "null" (value ignored), priority 0
//                                                                  for none
//   {"rest": [method, path, body]}                                 a REST request
//   {"race": [type, instance, rounds, base]}                       rounds of a REAL written at priority 8 (base + the
//                                                                  round / 4), each read over REST as soon as it is
//                                                                  acknowledged, while other REST reads of the same
//                                                                  value run all along; then priority 8 relinquished
// and, except for "race", "read": [type, instance, property, path]: the BACnet read and the REST GET of path.
//
// For each step it prints "step-<n> <change>|<bacnet>|<rest status>|<rest body>": the change's result ("ok", the
// error as the package decodes it, or the REST status), the value read over BACnet (or its error), the REST answer.
// A race prints "step-<n> race|<rounds>|<answers that showed another value than the one just acknowledged>|<REST
// reads done beside it>|<REST reads that failed>". Then "done ok".
'use strict';

const https = require('https');
const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { print, runSteps, values } = require('./script-helpers');

const port = Number(process.argv[2]);
const httpsPort = Number(process.argv[3]);
const token = process.argv[4];
let steps = null;
try {
  steps = JSON.parse(process.argv[5]);
} catch (err) {
  steps = null;
}
if (!Number.isInteger(port) || !Number.isInteger(httpsPort) || !token || !Array.isArray(steps)) {
  console.error('usage: bacnet-js-rest-agreement-client.js <udp port> <https port> <token> <steps as JSON>');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
// The controller's certificate is the test build's own: the connection is encrypted, the peer not judged.
const agent = new https.Agent({ keepAlive: true, maxSockets: 8, rejectUnauthorized: false });
const PRIORITY_ARRAY_SLOT = 8;

function rest(method, path, body) {
  return new Promise((resolve) => {
    const request = https.request({ host: '127.0.0.1', port: httpsPort, path, method, agent,
      headers: { Authorization: `Bearer ${token}` } }, (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body: text }));
    });
    request.on('error', (err) => resolve({ status: 0, body: err.message }));
    if (body) request.write(body);
    request.end();
  });
}

const outcome = async (request) => {
  try {
    return await request();
  } catch (err) {
    return err.message;
  }
};

function applicationValue(kind, value) {
  switch (kind) {
    case 'real': return { type: ApplicationTag.REAL, value: Number(value) };
    case 'enumerated': return { type: ApplicationTag.ENUMERATED, value: Number(value) };
    case 'boolean': return { type: ApplicationTag.BOOLEAN, value: Boolean(value) };
    default: return { type: ApplicationTag.NULL, value: null };
  }
}

async function write(type, instance, property, kind, value, priority) {
  const options = priority > 0 ? { priority } : {};
  return outcome(async () => {
    await client.writeProperty(server, { type, instance }, property, [applicationValue(kind, value)], options);
    return 'ok';
  });
}

async function race(type, instance, rounds, base, path) {
  let stale = 0;
  let beside = 0;
  let failed = 0;
  let running = true;
  // Readers that keep the REST service busy with the same value while it changes.
  const readers = [0, 1, 2].map(async () => {
    while (running) {
      const answer = await rest('GET', path);
      beside += 1;
      if (answer.status !== 200) failed += 1;
    }
  });
  for (let round = 0; round < rounds; round += 1) {
    const value = base + round / 4;
    const written = await write(type, instance, 85, 'real', value, PRIORITY_ARRAY_SLOT);
    const answer = await rest('GET', path);
    if (written !== 'ok' || answer.status !== 200 || Number(answer.body) !== value) stale += 1;
  }
  running = false;
  await Promise.all(readers);
  await write(type, instance, 85, 'null', null, PRIORITY_ARRAY_SLOT);
  return `race|${rounds}|${stale}|${beside}|${failed}`;
}

async function main() {
  for (let n = 0; n < steps.length; n += 1) {
    const s = steps[n];
    if (s.race) {
      const [type, instance, rounds, base] = s.race;
      print(`step-${n + 1}`, await race(type, instance, rounds, base, s.path));
      continue;
    }
    let change = 'none';
    if (s.write) change = await write(...s.write);
    if (s.rest) change = String((await rest(...s.rest)).status);
    const [type, instance, property, path] = s.read;
    const bacnet = await outcome(async () => values((await client.readProperty(server, { type, instance }, property)).values));
    const answer = await rest('GET', path);
    print(`step-${n + 1}`, `${change}|${bacnet}|${answer.status}|${answer.body}`);
  }
  agent.destroy();
  print('done', 'ok');
}

runSteps(client, main);
