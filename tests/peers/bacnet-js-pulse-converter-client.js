#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that counts, scales and adjusts a Pulse Converter of the controller
// served on 127.0.0.1:<port> (the first argument). The second argument is the converter's instance, the third the
// count its port's pulses have reached when the script starts, the fourth how many pulses arrive after the script
// printed "adjusted".
//
// Each step prints one line "<step> <result>": the values the answer carried, or the error the package decoded
// ("BacnetError - Class:<c> - Code:<e>"). Every datagram is printed as "frame <out|in> <hex>" for tshark.
'use strict';

const { ApplicationTag } = require('@bacnet-js/client');
const Bacnet = require('@bacnet-js/client').default;
const { RecordingTransport } = require('./loopback-transport');
const { print, step, runSteps, values } = require('./script-helpers');

const port = Number(process.argv[2]);
const instance = Number(process.argv[3]);
const counted = Number(process.argv[4]);
const later = Number(process.argv[5]);
if (!Number.isInteger(port) || port <= 0 || port > 65535 || ![instance, counted, later].every(Number.isInteger)) {
  console.error('usage: bacnet-js-pulse-converter-client.js <udp port on 127.0.0.1> <instance> <count> <later pulses>');
  process.exit(2);
}

const client = new Bacnet({ transport: new RecordingTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
const CONVERTER = { type: 24, instance };

const PRESENT_VALUE = 85;
const ADJUST_VALUE = 176;
const COUNT = 177;
const COUNT_BEFORE_CHANGE = 178;
const COUNT_CHANGE_TIME = 179;
const SCALE_FACTOR = 188;
const UPDATE_TIME = 189;

const read = async (property) => values((await client.readProperty(server, CONVERTER, property)).values);
const writeReal = (property, value) => client.writeProperty(server, CONVERTER, property, [{ type: ApplicationTag.REAL, value }], {});

// Reads Count until it is the expected one or the seconds have passed; the last count read.
async function countReaching(expected, seconds) {
  let count = '';
  for (let waited = 0; waited < seconds * 10; waited += 1) {
    count = await read(COUNT);
    if (count === String(expected)) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return count;
}

// The date of a BACnetDateTime answer as year-month-day, in the local time of the script.
const dateOf = (answer) => {
  const date = answer.values.find((v) => v.type === ApplicationTag.DATE);
  if (!date) return 'none';
  const d = new Date(date.value);
  return `${d.getFullYear()}-${d.getMonth() + 1}-${d.getDate()}`;
};

async function main() {
  await step('count', async () => countReaching(counted, 10));
  await step('present-value', async () => read(PRESENT_VALUE));
  await step('update-time', async () => dateOf(await client.readProperty(server, CONVERTER, UPDATE_TIME)));
  await step('scale-factor', async () => { await writeReal(SCALE_FACTOR, 2); return `${await read(PRESENT_VALUE)} count ${await read(COUNT)}`; });
  await step('adjust-value', async () => { await writeReal(ADJUST_VALUE, 100); return `${await read(PRESENT_VALUE)} count ${await read(COUNT)}`; });
  await step('count-before-change', async () => read(COUNT_BEFORE_CHANGE));
  await step('count-change-time', async () => dateOf(await client.readProperty(server, CONVERTER, COUNT_CHANGE_TIME)));
  await step('adjust-value-read', async () => read(ADJUST_VALUE));
  await step('write-count', async () => {
    await client.writeProperty(server, CONVERTER, COUNT, [{ type: ApplicationTag.UNSIGNED_INTEGER, value: 5 }], {});
    return 'accepted';
  });
  print('adjusted', 'ok');
  await step('count-after-pulses', async () => countReaching(50 + later, 15));
  await step('present-value-after-pulses', async () => read(PRESENT_VALUE));
  print('done', 'ok');
}

runSteps(client, main);
