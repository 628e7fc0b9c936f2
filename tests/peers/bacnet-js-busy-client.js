#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that keeps the controller served on 127.0.0.1:<port> (the first
// argument) busy as a supervisory station does: round after round it reads the Object_List of the Device object
// (its instance the second argument), Present_Value and Status_Flags of each object that has them, the Device object
// with ReadPropertyMultiple, and renews a SubscribeCOV of the Analog Value whose instance is the third argument.
//
// After each round it prints "round <n> read <answers> failed <errors>"; it runs until it is terminated.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { print } = require('./script-helpers');

const port = Number(process.argv[2]);
const device = Number(process.argv[3]);
const valueInstance = Number(process.argv[4]);
if (!Number.isInteger(port) || port <= 0 || port > 65535 || !Number.isInteger(device) || !Number.isInteger(valueInstance)) {
  console.error('usage: bacnet-js-busy-client.js <udp port on 127.0.0.1> <device instance> <analog value instance>');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
const DEVICE = { type: 8, instance: device };
const OBJECT_LIST = 76;
const PRESENT_VALUE = 85;
const STATUS_FLAGS = 111;
const ALL = 8;
// Object types without a Present_Value: the Device object, Trend Logs, Trend Log Multiples, Structured Views.
const WITHOUT_VALUE = new Set([8, 20, 27, 29]);

client.on('error', (err) => print('client-error', err.message));

async function round(counts) {
  const count = async (request) => {
    try {
      await request();
      counts.read += 1;
    } catch (err) {
      counts.failed += 1;
    }
  };
  let objects = [];
  await count(async () => {
    objects = (await client.readProperty(server, DEVICE, OBJECT_LIST)).values.map((v) => v.value);
  });
  for (const object of objects.filter((o) => !WITHOUT_VALUE.has(o.type))) {
    await count(() => client.readProperty(server, object, PRESENT_VALUE));
    await count(() => client.readProperty(server, object, STATUS_FLAGS));
  }
  await count(() => client.readPropertyMultiple(server, [{ objectId: DEVICE, properties: [{ id: ALL }] }]));
  await count(() => client.subscribeCov(server, { type: 2, instance: valueInstance }, 7, false, false, 60));
}

async function main() {
  for (let n = 1; ; n += 1) {
    const counts = { read: 0, failed: 0 };
    await round(counts);
    print(`round ${n}`, `read ${counts.read} failed ${counts.failed}`);
  }
}

main().catch((err) => print('script-error', err.stack));
