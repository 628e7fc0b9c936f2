#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that reads Present_Value of one object of the controller served
// on 127.0.0.1:<port> (the first argument). The second and third arguments are the object's type and instance;
// the fourth is the value that Present_Value is awaited to reach: it is read again 200 ms after each answer until
// it is that value or the seconds of the fifth have passed.
//
// It prints one line "present-value <result>": the last value read, or the error the package decoded for the last
// read ("BacnetError - Class:<c> - Code:<e>"), then "done ok".
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { print, step, runSteps, values } = require('./script-helpers');

const port = Number(process.argv[2]);
const type = Number(process.argv[3]);
const instance = Number(process.argv[4]);
const awaited = process.argv[5];
const seconds = Number(process.argv[6]);
if (!Number.isInteger(port) || port <= 0 || port > 65535 || ![type, instance, seconds].every(Number.isInteger) || awaited === undefined) {
  console.error('usage: bacnet-js-present-value-client.js <udp port on 127.0.0.1> <type> <instance> <awaited value> <seconds>');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
const object = { type, instance };
const PRESENT_VALUE = 85;


async function main() {
  // The last answer, or the error of the last read, once the awaited value came or the time ran out.
  await step('present-value', async () => {
    const end = Date.now() + seconds * 1000;
    let last = '';
    for (let attempt = 0; attempt === 0 || Date.now() < end; attempt += 1) {
      if (attempt > 0) await new Promise((resolve) => setTimeout(resolve, 200));
      try {
        last = values((await client.readProperty(server, object, PRESENT_VALUE)).values);
      } catch (err) {
        last = err.message;
      }
      if (last === awaited) break;
    }
    return last;
  });
  print('done', 'ok');
}

runSteps(client, main);
