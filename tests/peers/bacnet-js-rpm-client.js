#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that reads properties of one device with ReadPropertyMultiple,
// as a second opinion on what the controller reads from the same device.
// Usage: bacnet-js-rpm-client.js <address:port> <repetitions> <type,instance,property>...
// All the properties go into one ReadPropertyMultiple (one access per object, in the order first named), sent
// <repetitions> times one after the other. It prints one line "read-<type,instance,property> <values>" per
// property of the last answer (values as script-helpers' values() joins them; "error <class>,<code>" for a
// property the device refused), then "elapsed <ms>" for all the requests, then "done ok".
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { print, step, runSteps, values } = require('./script-helpers');

const server = { address: process.argv[2] };
const repetitions = Number(process.argv[3]);
const wanted = process.argv.slice(4).map((text) => text.split(',').map(Number));
if (!server.address || !Number.isInteger(repetitions) || repetitions < 1 || wanted.length === 0
  || wanted.some((parts) => parts.length !== 3 || parts.some((n) => !Number.isInteger(n)))) {
  console.error('usage: bacnet-js-rpm-client.js <address:port> <repetitions> <type,instance,property>...');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });

const accesses = [];
for (const [type, instance, id] of wanted) {
  let access = accesses.find((a) => a.objectId.type === type && a.objectId.instance === instance);
  if (!access) {
    access = { objectId: { type, instance }, properties: [] };
    accesses.push(access);
  }
  access.properties.push({ id });
}

async function main() {
  let answer = null;
  const started = process.hrtime.bigint();
  for (let i = 0; i < repetitions; i += 1) answer = await client.readPropertyMultiple(server, accesses);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e6;
  for (const object of answer.values) {
    for (const property of object.values) {
      const first = property.value[0];
      const refused = first && first.value && first.value.errorClass !== undefined;
      await step(`read-${object.objectId.type},${object.objectId.instance},${property.id}`, async () =>
        (refused ? `error ${first.value.errorClass},${first.value.errorCode}` : values(property.value)));
    }
  }
  print('elapsed', elapsed.toFixed(3));
  print('done', 'ok');
}

runSteps(client, main);
