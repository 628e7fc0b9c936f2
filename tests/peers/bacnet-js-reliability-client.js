#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that watches one input of the controller served on
// 127.0.0.1:<port> (the first argument) as a polling client does: the object's type and instance are the second
// and third arguments. Every <interval> milliseconds (the fifth) for <seconds> (the fourth) it reads Reliability,
// Status_Flags and Present_Value, each with a ReadProperty of its own. With "until-good" as the sixth argument it
// stops at the first round whose Reliability is no-fault-detected.
//
// Each round prints one line "read <present value> reliability <tag>:<value> flags <in-alarm><fault><overridden>
// <out-of-service>": the application tag the package decoded for Reliability (9 is Enumerated), "-" for a read
// that failed (its error follows as "error <message>"). Then "done ok".
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { print, runSteps, values } = require('./script-helpers');

const port = Number(process.argv[2]);
const type = Number(process.argv[3]);
const instance = Number(process.argv[4]);
const seconds = Number(process.argv[5]);
const interval = Number(process.argv[6]);
const untilGood = process.argv[7] === 'until-good';
if (!Number.isInteger(port) || port <= 0 || port > 65535 || ![type, instance, seconds, interval].every(Number.isInteger)) {
  console.error('usage: bacnet-js-reliability-client.js <udp port on 127.0.0.1> <type> <instance> <seconds> <interval ms> [until-good]');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
const object = { type, instance };
const PRESENT_VALUE = 85;
const RELIABILITY = 103;
const STATUS_FLAGS = 111;
const NO_FAULT_DETECTED = 0;

async function main() {
  const end = Date.now() + seconds * 1000;
  for (let round = 0; round === 0 || Date.now() < end; round += 1) {
    if (round > 0) await new Promise((resolve) => setTimeout(resolve, interval));
    const errors = [];
    const read = async (property) => {
      try {
        return (await client.readProperty(server, object, property)).values;
      } catch (err) {
        errors.push(err.message);
        return null;
      }
    };
    // Reliability and Status_Flags first, as a client that watches the state of an input reads them.
    const reliability = await read(RELIABILITY);
    const flags = await read(STATUS_FLAGS);
    const presentValue = await read(PRESENT_VALUE);
    const first = (list) => (list && list.length > 0 ? list[0] : null);
    const reliabilityText = first(reliability) ? `${first(reliability).type}:${first(reliability).value}` : '-';
    let flagText = '-';
    if (first(flags) && first(flags).value && Array.isArray(first(flags).value.value)) {
      const bits = first(flags).value.value[0];
      flagText = [0, 1, 2, 3].map((bit) => ((bits >> bit) & 1 ? '1' : '0')).join('');
    }
    print('read', `${presentValue ? values(presentValue) : '-'} reliability ${reliabilityText} flags ${flagText}`
      + (errors.length > 0 ? ` error ${errors.join('; ')}` : ''));
    if (untilGood && first(reliability) && first(reliability).value === NO_FAULT_DETECTED) break;
  }
  print('done', 'ok');
}

runSteps(client, main);
