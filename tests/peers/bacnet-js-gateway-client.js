#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that asks the controller, served on 127.0.0.1:<port> (the first
// argument), for the devices behind its APDU gateway: a Who-Is to every network, then reads of the routed device that answered
// from network 2001, addressed as its I-Am came (network number and station address), and a write there.
//
// Each step prints one line "<step> <result>" on standard output; the test that runs this script checks them.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { scriptArguments, print, step, runSteps, values, collect } = require('./script-helpers');

const { port } = scriptArguments();

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
const everywhere = { address: server.address, net: 0xFFFF };
const GATEWAY_NET = 2001;
const REMOTE = 5001;

async function main() {
  const senders = {};
  const heard = collect(client, 'iAm', 1500, (content) => {
    const sender = content.header.sender;
    senders[content.payload.deviceId] = sender;
    return `${content.payload.deviceId}@${sender.net || 0}`;
  });
  client.whoIs(everywhere);
  print('who-is', (await heard).sort().join(' '));

  const sender = senders[REMOTE];
  if (!sender || sender.net !== GATEWAY_NET) {
    print('routed', 'missing');
    return;
  }
  const routed = { address: server.address, net: sender.net, adr: sender.adr };
  await step('routed-name', async () => values((await client.readProperty(routed, { type: 8, instance: REMOTE }, 77)).values));
  await step('routed-pv', async () => values((await client.readProperty(routed, { type: 0, instance: 1 }, 85)).values));
  await step('routed-write', async () => {
    await client.writeProperty(routed, { type: 1, instance: 1 }, 85, [{ type: 4, value: 55 }], { priority: 8 });
    return 'ok';
  });
  // The write is acknowledged at once; the device's own acknowledgement reaches the object a little later.
  await step('routed-written', async () => {
    let read = '';
    for (let attempt = 0; attempt < 20 && read !== '55'; attempt += 1) {
      if (attempt > 0) await new Promise((resolve) => setTimeout(resolve, 100));
      read = values((await client.readProperty(routed, { type: 1, instance: 1 }, 85)).values);
    }
    return read;
  });
  await step('routed-reliability', async () => values((await client.readProperty(routed, { type: 0, instance: 2 }, 103)).values));
  await step('routed-unknown', async () => values((await client.readProperty(routed, { type: 0, instance: 9 }, 85)).values));
}

runSteps(client, main);
