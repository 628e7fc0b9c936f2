#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that writes one property of an object of the controller served on
// 127.0.0.1:<port> (the first argument) and reads it back. The second to fourth arguments are the object's type and
// instance and the property; the fifth and sixth the value's kind ("real" or "text") and the value. The write is
// sent again 200 ms after each answer until its result is the seventh argument ("ok" for a SimpleACK, or the error
// as the package decodes it, "BacnetError - Class:<c> - Code:<e>") or the seconds of the eighth have passed.
//
// It prints "attempt-<n> <result>" for each write, "write <result>" (the last write's), "read <result>" (the property read after it: its values, or the
// error), then "done ok".
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { print, runSteps, values } = require('./script-helpers');

const [port, type, instance, property] = process.argv.slice(2, 6).map(Number);
const kind = process.argv[6];
const text = process.argv[7];
const awaited = process.argv[8];
const seconds = Number(process.argv[9]);
if (!Number.isInteger(port) || port <= 0 || port > 65535 || ![type, instance, property, seconds].every(Number.isInteger)
    || !['real', 'text'].includes(kind) || text === undefined || awaited === undefined) {
  console.error('usage: bacnet-js-write-client.js <udp port on 127.0.0.1> <type> <instance> <property> real|text <value>'
    + ' <awaited result> <seconds>');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
const object = { type, instance };
const value = kind === 'real'
  ? { type: ApplicationTag.REAL, value: Number(text) }
  : { type: ApplicationTag.CHARACTER_STRING, value: text };

const outcome = async (request) => {
  try {
    return await request();
  } catch (err) {
    return err.message;
  }
};

async function main() {
  const end = Date.now() + seconds * 1000;
  let written = '';
  for (let attempt = 0; attempt === 0 || Date.now() < end; attempt += 1) {
    if (attempt > 0) await new Promise((resolve) => setTimeout(resolve, 200));
    written = await outcome(async () => { await client.writeProperty(server, object, property, [value], {}); return 'ok'; });
    print(`attempt-${attempt + 1}`, written);
    if (written === awaited) break;
  }
  print('write', written);
  print('read', await outcome(async () => values((await client.readProperty(server, object, property)).values)));
  print('done', 'ok');
}

runSteps(client, main);
