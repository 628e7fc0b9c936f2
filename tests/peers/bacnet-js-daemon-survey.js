#!/usr/bin/env node
// ReadProperty of everything a running daemon's device lists, with @bacnet-js/client: Object_List of the Device
// object by index 0, as a whole and one past its end; then for every listed object its Property_List and every
// property in it (whole arrays, as ReadProperty without index asks for them).
//
//   bacnet-js-daemon-survey.js <ipv4 address> <udp port> <device instance>
//
// Prints one JSON line per read: {"step": "object-list[0]" | "object-list" | "object-list[n+1]" |
// "<type>,<instance> property-list" | "<type>,<instance> <property>", "result": [{type, value}, ...]} or
// "error": the package's message.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { daemonArguments, jsonStep, runSteps, plainValues } = require('./script-helpers');

const { receiver, rest } = daemonArguments('<device instance>', 1);
const device = { type: 8, instance: Number(rest[0]) };
const OBJECT_LIST = 76;
const PROPERTY_LIST = 371;

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });

async function read(objectId, property, options) {
  return plainValues((await client.readProperty(receiver, objectId, property, options)).values);
}

async function main() {
  let count = 0;
  await jsonStep('object-list[0]', async () => {
    const values = await read(device, OBJECT_LIST, { arrayIndex: 0 });
    count = values.length ? Number(values[0].value) : 0;
    return values;
  });
  let objects = [];
  await jsonStep('object-list', async () => {
    const values = await read(device, OBJECT_LIST);
    objects = values.map((v) => v.value);
    return values;
  });
  await jsonStep('object-list[n+1]', () => read(device, OBJECT_LIST, { arrayIndex: count + 1 }));
  for (const objectId of objects) {
    const name = `${objectId.type},${objectId.instance}`;
    let properties = [];
    await jsonStep(`${name} property-list`, async () => {
      const values = await read(objectId, PROPERTY_LIST);
      properties = values.map((v) => Number(v.value));
      return values;
    });
    for (const property of properties) await jsonStep(`${name} ${property}`, () => read(objectId, property));
  }
}

runSteps(client, main);
