#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that finds the devices of the controller served on
// 127.0.0.1:<port> (the first argument) with a Who-Is to every network, and reads properties of the routed device
// whose instance is the second argument through the address its I-Am came from: Object_Name of its Device object
// and Object_Name and Scale_Factor of its Pulse Converter 1.
//
// Each step prints one line "<step> <result>" as bacnet-js-daemon-client.js does, every datagram "frame <out|in>
// <hex>" for tshark.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { RecordingTransport } = require('./loopback-transport');
const { print, step, runSteps, values, collect } = require('./script-helpers');

const port = Number(process.argv[2]);
const routedInstance = Number(process.argv[3]);
if (!Number.isInteger(port) || port <= 0 || port > 65535 || !Number.isInteger(routedInstance)) {
  console.error('usage: bacnet-js-routed-device-client.js <udp port on 127.0.0.1> <routed device instance>');
  process.exit(2);
}

const client = new Bacnet({ transport: new RecordingTransport(), apduTimeout: 3000 });
const OBJECT_NAME = 77;
const SCALE_FACTOR = 188;

async function main() {
  const senders = new Map();
  const iAm = (content) => {
    senders.set(content.payload.deviceId, content.header.sender);
    return `${content.payload.deviceId}@${content.header.sender.net || 0}`;
  };
  const heard = collect(client, 'iAm', 1500, iAm);
  client.whoIs({ address: `127.0.0.1:${port}`, net: 0xFFFF });
  print('who-is-everywhere', (await heard).sort().join(' '));

  const sender = senders.get(routedInstance);
  const routed = sender ? { address: `127.0.0.1:${port}`, net: sender.net, adr: sender.adr } : { address: `127.0.0.1:${port}` };
  const read = async (objectId, property) => values((await client.readProperty(routed, objectId, property)).values);
  await step('device-name', async () => read({ type: 8, instance: routedInstance }, OBJECT_NAME));
  await step('converter-name', async () => read({ type: 24, instance: 1 }, OBJECT_NAME));
  await step('converter-scale-factor', async () => read({ type: 24, instance: 1 }, SCALE_FACTOR));
  print('done', 'ok');
}

runSteps(client, main);
