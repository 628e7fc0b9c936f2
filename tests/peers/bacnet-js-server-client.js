#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that asks the controller's stack layer, served on 127.0.0.1:<port>
// (the first argument) with the test device table, one question after the other. The second argument is the
// station address (hexadecimal) of the routed device behind network 1001.
//
// Each step prints one line "<step> <result>" on standard output: the values the answer carried, or the error
// the package decoded (its messages "BacnetError - Class:<c> - Code:<e>" and "BacnetAbort - Reason:<r>"; the
// package reads a Reject as an Abort with the reject reason). The test that runs this script checks the lines.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { MaxApduLengthAccepted } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { scriptArguments, print, step, runSteps, values, collect } = require('./script-helpers');

const { port, routedMac } = scriptArguments({ routedMac: true });

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 2000 });
const server = { address: `127.0.0.1:${port}` };
const everywhere = { address: `127.0.0.1:${port}`, net: 0xFFFF };
const routed = { address: `127.0.0.1:${port}`, net: 1001, adr: Array.from(Buffer.from(routedMac, 'hex')) };

const SETPOINT = { type: 2, instance: 1 };
const OUTSIDE_AIR = { type: 0, instance: 1 };
const DOOR = { type: 3, instance: 1 };
const LOG = { type: 20, instance: 1 };
const METER = { type: 0, instance: 2 };
const PRESENT_VALUE = 85;

function nextNotification(milliseconds) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      client.removeListener('covNotifyUnconfirmed', listener);
      reject(new Error('no notification'));
    }, milliseconds);
    const listener = (content) => {
      clearTimeout(timer);
      client.removeListener('covNotifyUnconfirmed', listener);
      const p = content.payload;
      const presentValue = p.values.find((v) => v.property.id === PRESENT_VALUE);
      resolve(`process=${p.subscriberProcessId} device=${p.initiatingDeviceId.instance} ` +
              `object=${p.monitoredObjectId.type}:${p.monitoredObjectId.instance} remaining=${p.timeRemaining} ` +
              `pv=${values(presentValue && presentValue.value)} net=${content.header.sender.net || 0}`);
    };
    client.on('covNotifyUnconfirmed', listener);
  });
}

async function main() {
  const iAm = (content) => `${content.payload.deviceId}@${content.header.sender.net || 0}`;

  let heard = collect(client, 'iAm', 1000, iAm);
  client.whoIs(server);
  print('who-is', (await heard).sort().join(' '));

  heard = collect(client, 'iAm', 1000, iAm);
  client.whoIs(everywhere, { lowLimit: 1000, highLimit: 9999 });
  print('who-is-everywhere', (await heard).sort().join(' '));

  await step('read-pv', async () => values((await client.readProperty(server, SETPOINT, PRESENT_VALUE)).values));
  await step('read-name', async () => values((await client.readProperty(server, { type: 8, instance: 4194303 }, 77)).values));
  await step('read-unknown-object', async () => values((await client.readProperty(server, { type: 2, instance: 99 }, PRESENT_VALUE)).values));
  await step('read-unknown-property', async () => values((await client.readProperty(server, DOOR, 87)).values));
  await step('read-too-long', async () => values((await client.readProperty(server, OUTSIDE_AIR, 28, { maxApdu: MaxApduLengthAccepted.OCTETS_206 })).values));

  await step('rpm-all', async () => {
    const answer = await client.readPropertyMultiple(server, [{ objectId: SETPOINT, properties: [{ id: 8, index: 0xFFFFFFFF }] }]);
    const object = answer.values[0];
    const pv = object.values.find((p) => p.id === PRESENT_VALUE);
    return `object=${object.objectId.type}:${object.objectId.instance} properties=${object.values.map((p) => p.id).join(',')} pv=${values(pv && pv.value)}`;
  });
  await step('rpm-mixed', async () => {
    const answer = await client.readPropertyMultiple(server, [
      { objectId: SETPOINT, properties: [{ id: PRESENT_VALUE, index: 0xFFFFFFFF }, { id: 84, index: 0xFFFFFFFF }] },
    ]);
    return answer.values[0].values.map((p) => `${p.id}=${values(p.value)}`).join(' ');
  });

  await step('write-pv', async () => {
    await client.writeProperty(server, SETPOINT, PRESENT_VALUE, [{ type: 4, value: 25 }], { priority: 8 });
    const slot = await client.readProperty(server, SETPOINT, 87, { arrayIndex: 8 });
    const pv = await client.readProperty(server, SETPOINT, PRESENT_VALUE);
    return `slot8=${values(slot.values)} pv=${values(pv.values)}`;
  });
  await step('write-read-only', async () => {
    await client.writeProperty(server, OUTSIDE_AIR, PRESENT_VALUE, [{ type: 4, value: 1 }], { priority: 8 });
    return 'written';
  });

  await step('read-range', async () => {
    const answer = await client.readRange(server, LOG, 1, 5);
    return `items=${answer.itemCount} first=${answer.values && answer.values.length ? JSON.stringify(answer.values[0].value) : '-'}`;
  });

  await step('subscribe', async () => {
    const first = nextNotification(3000);
    await client.subscribeCov(server, SETPOINT, 17, false, false, 60);
    return await first;
  });
  await step('notify-change', async () => {
    const change = nextNotification(3000);
    await client.writeProperty(server, SETPOINT, PRESENT_VALUE, [{ type: 4, value: 27 }], { priority: 8 });
    return await change;
  });
  await step('subscribe-no-cov', async () => {
    await client.subscribeCov(server, DOOR, 18, false, false, 60);
    return 'subscribed';
  });

  await step('routed-read', async () => values((await client.readProperty(routed, METER, PRESENT_VALUE)).values));
  await step('routed-subscribe', async () => {
    const first = nextNotification(3000);
    await client.subscribeCov(routed, METER, 19, false, false, 0);
    return await first;
  });
  await step('routed-reinitialize', async () => {
    await client.reinitializeDevice(routed, 1);
    return 'reinitialized';
  });
}

runSteps(client, main);
