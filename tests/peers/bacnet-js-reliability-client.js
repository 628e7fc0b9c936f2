#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that watches one input of the controller served on
// 127.0.0.1:<port> (the first argument) as a polling client does: the object's type and instance are the second
// and third arguments. Every <interval> milliseconds (the fifth) for <seconds> (the fourth) it reads Reliability,
// Status_Flags and Present_Value, each with a ReadProperty of its own, or with "multiple" among the options that
// follow the fifth argument all three in one ReadPropertyMultiple, so that they are one answer of the object at one
// moment. With "until-good" among the options it stops at the first round whose Reliability is no-fault-detected.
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
const options = process.argv.slice(7);
const untilGood = options.includes('until-good');
const multiple = options.includes('multiple');
if (!Number.isInteger(port) || port <= 0 || port > 65535 || ![type, instance, seconds, interval].every(Number.isInteger)) {
  console.error('usage: bacnet-js-reliability-client.js <udp port on 127.0.0.1> <type> <instance> <seconds> <interval ms> [until-good] [multiple]');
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
    let reliability = null;
    let flags = null;
    let presentValue = null;
    if (multiple) {
      try {
        const answer = await client.readPropertyMultiple(server, [{ objectId: object,
          properties: [{ id: RELIABILITY }, { id: STATUS_FLAGS }, { id: PRESENT_VALUE }] }]);
        const of = (id) => {
          const found = answer.values[0].values.find((property) => property.id === id);
          const list = found ? found.value : null;
          // A property the object refused comes as an error in place of its value.
          if (list && list[0] && list[0].value && list[0].value.errorClass !== undefined) {
            errors.push(`property ${id}: error ${list[0].value.errorClass},${list[0].value.errorCode}`);
            return null;
          }
          return list;
        };
        reliability = of(RELIABILITY);
        flags = of(STATUS_FLAGS);
        presentValue = of(PRESENT_VALUE);
      } catch (err) {
        errors.push(err.message);
      }
    } else {
      // Reliability and Status_Flags first, as a client that watches the state of an input reads them.
      reliability = await read(RELIABILITY);
      flags = await read(STATUS_FLAGS);
      presentValue = await read(PRESENT_VALUE);
    }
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
