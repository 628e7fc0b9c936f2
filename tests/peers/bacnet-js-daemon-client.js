#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that drives the running daemon Tovak, served on 127.0.0.1:<port>
// (the first argument). The second argument names the commandable Analog Value the write and COV steps use
// (its instance), the third the ReinitializeDevice password the daemon is configured with.
//
// Each step prints one line "<step> <result>": the values the answer carried, or the error the package decoded
// ("BacnetError - Class:<c> - Code:<e>", "BacnetAbort - Reason:<r>"; a Reject reads as an Abort with the reject
// reason). Every datagram sent or received is printed as "frame <out|in> <hex>" so that the test can have tshark
// dissect the whole conversation.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag } = require('@bacnet-js/client');
const { RecordingTransport } = require('./loopback-transport');
const { print, step, runSteps, values, collect } = require('./script-helpers');

const port = Number(process.argv[2]);
const valueInstance = Number(process.argv[3]);
const password = process.argv[4] || '';
if (!Number.isInteger(port) || port <= 0 || port > 65535 || !Number.isInteger(valueInstance)) {
  console.error('usage: bacnet-js-daemon-client.js <udp port on 127.0.0.1> <analog value instance> <password>');
  process.exit(2);
}

const client = new Bacnet({ transport: new RecordingTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };

const OBJECT_LIST = 76;
const PROPERTY_LIST = 371;
const PRESENT_VALUE = 85;
const RELIABILITY = 103;
const PRIORITY_ARRAY = 87;
const RELINQUISH_DEFAULT = 104;
const OBJECT_TYPE = 79;
const ALL = 8;
const REQUIRED = 105;
const OPTIONAL = 80;
const VALUE = { type: 2, instance: valueInstance };

const readValues = async (objectId, property, options) =>
  (await client.readProperty(server, objectId, property, options)).values;

const write = (property, value, priority, tag = ApplicationTag.REAL) =>
  client.writeProperty(server, VALUE, property, [{ type: value === null ? ApplicationTag.NULL : tag, value }],
    priority === undefined ? {} : { priority });

async function main() {
  const iAm = (content) => `${content.payload.deviceId}@${content.header.sender.net || 0}`;
  let heard = collect(client, 'iAm', 1500, iAm);
  client.whoIs(server);
  const devices = (await heard).sort();
  print('who-is', devices.join(' '));
  heard = collect(client, 'iAm', 1500, iAm);
  client.whoIs({ address: `127.0.0.1:${port}`, net: 0xFFFF });
  print('who-is-everywhere', (await heard).sort().join(' '));
  const device = Number((devices[0] || '4194303@0').split('@')[0]);
  const DEVICE = { type: 8, instance: device };

  await step('object-list-0', async () => values(await readValues(DEVICE, OBJECT_LIST, { arrayIndex: 0 })));
  let objects = [];
  await step('object-list', async () => {
    objects = (await readValues(DEVICE, OBJECT_LIST)).map((v) => v.value);
    return objects.map((o) => `${o.type}:${o.instance}`).join(' ');
  });
  await step('object-list-beyond', async () => values(await readValues(DEVICE, OBJECT_LIST, { arrayIndex: objects.length + 1 })));
  await step('device-property-list', async () => values(await readValues(DEVICE, PROPERTY_LIST)));

  // Every property that every object lists reads without an error.
  let read = 0;
  let failed = 0;
  for (const object of objects) {
    let properties = [];
    try {
      properties = (await readValues(object, PROPERTY_LIST)).map((v) => v.value);
    } catch (err) {
      failed += 1;
      print('property-error', `${object.type}:${object.instance} ${PROPERTY_LIST} ${err.message}`);
    }
    for (const property of properties) {
      try {
        await readValues(object, property);
        read += 1;
      } catch (err) {
        failed += 1;
        print('property-error', `${object.type}:${object.instance} ${property} ${err.message}`);
      }
    }
  }
  print('properties-read', `${read} failed ${failed}`);

  // Analog Input 1 follows a 1-Wire temperature sensor: its value and reliability, twice.
  const ROOM = { type: 0, instance: 1 };
  for (const n of [1, 2]) {
    await step(`room-temperature-${n}`, async () =>
      `${values(await readValues(ROOM, PRESENT_VALUE))} reliability ${values(await readValues(ROOM, RELIABILITY))}`);
  }

  for (const [name, id] of [['all', ALL], ['required', REQUIRED], ['optional', OPTIONAL]]) {
    await step(`rpm-${name}`, async () => {
      const answer = await client.readPropertyMultiple(server, [{ objectId: DEVICE, properties: [{ id }] }]);
      const listed = answer.values[0].values;
      const errors = listed.filter((p) => p.value.length > 0 && p.value[0].value && p.value[0].value.errorClass !== undefined);
      return `${listed.length} properties, ${errors.length} errors`;
    });
  }

  // The priority array of the commandable value: the highest priority wins, relinquishing falls back.
  await step('write-8', async () => { await write(PRESENT_VALUE, 11.5, 8); return values(await readValues(VALUE, PRESENT_VALUE)); });
  await step('write-16-below', async () => { await write(PRESENT_VALUE, 22, 16); return values(await readValues(VALUE, PRESENT_VALUE)); });
  await step('priority-array-8', async () => values(await readValues(VALUE, PRIORITY_ARRAY, { arrayIndex: 8 })));
  await step('relinquish-8', async () => { await write(PRESENT_VALUE, null, 8); return values(await readValues(VALUE, PRESENT_VALUE)); });
  await step('relinquish-16', async () => {
    await write(PRESENT_VALUE, null, 16);
    const now = values(await readValues(VALUE, PRESENT_VALUE));
    const fallback = values(await readValues(VALUE, RELINQUISH_DEFAULT));
    return `${now} default ${fallback}`;
  });
  await step('write-wrong-type', async () => { await write(PRESENT_VALUE, 'text', 8, ApplicationTag.CHARACTER_STRING); return 'accepted'; });
  await step('write-read-only', async () => { await write(OBJECT_TYPE, 2, undefined, ApplicationTag.ENUMERATED); return 'accepted'; });
  await step('write-unknown-object', async () => {
    await client.writeProperty(server, { type: 2, instance: 4000000 }, PRESENT_VALUE, [{ type: ApplicationTag.REAL, value: 1 }], { priority: 8 });
    return 'accepted';
  });

  // COV: the first notification comes with the subscription, the next one only for a change beyond COV_Increment.
  const covValue = (content) => {
    const pv = content.payload.values.find((v) => v.property.id === PRESENT_VALUE);
    return values(pv && pv.value);
  };
  heard = collect(client, 'covNotifyUnconfirmed', 1500, covValue);
  await step('subscribe-cov', async () => { await client.subscribeCov(server, VALUE, 7, false, false, 60); return 'ok'; });
  print('cov-initial', (await heard).join(' '));
  await write(PRESENT_VALUE, 50, 8);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  heard = collect(client, 'covNotifyUnconfirmed', 1500, covValue);
  await step('cov-write-small', async () => { await write(PRESENT_VALUE, 50.01, 8); return 'ok'; });
  print('cov-small', (await heard).join(' '));
  heard = collect(client, 'covNotifyUnconfirmed', 1500, covValue);
  await step('cov-write-large', async () => { await write(PRESENT_VALUE, 60, 8); return 'ok'; });
  print('cov-large', (await heard).join(' '));
  await write(PRESENT_VALUE, null, 8);
  await step('cov-cancel', async () => { await client.subscribeCov(server, VALUE, 7, true, false, 0); return 'ok'; });

  await step('reinitialize-wrong-password', async () => {
    await client.reinitializeDevice(server, 1, { password: `${password}x` });
    return 'accepted';
  });
  await step('reinitialize-password', async () => {
    await client.reinitializeDevice(server, 1, { password });
    return 'ok';
  });
  await step('dcc-wrong-password', async () => {
    await client.deviceCommunicationControl(server, 1, 2, { password: `${password}x` });
    return 'accepted';
  });

  client.unconfirmedPrivateTransfer(server, 4242, 1, [1, 2, 3]);
  await step('alive-after-private-transfer', async () => values(await readValues(DEVICE, 75)));

  client.timeSync(server, new Date(2031, 4, 6, 7, 8, 9));
  client.timeSyncUTC(server, new Date(Date.UTC(2032, 5, 7, 8, 9, 10)));
  await new Promise((resolve) => setTimeout(resolve, 1000));
  print('done', 'ok');
}

runSteps(client, main);
