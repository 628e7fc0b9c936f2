#!/usr/bin/env node
// A table of WriteProperty requests to a running daemon, with @bacnet-js/client, each followed by a read of the
// object's Present_Value (and, when asked, of its Priority_Array) so that the effect shows.
//
//   bacnet-js-daemon-write.js <ipv4 address> <udp port> '<writes as JSON>'
//
// The writes are an array of {"name": step name, "type": object type, "instance": n, "property": id,
// "tag": application tag of the value (0 for NULL, 4 Real, 9 Enumerated, ...), "value": the value (omitted for
// NULL), "priority": 1..16 (omitted: none), "index": array index (omitted: none), "priorityArray": true to read
// it back too}. Prints one JSON line per write: {"step": name, "result": {"presentValue": [...],
// "priorityArray": [...]}} or "error": the package's message for the write.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { daemonArguments, parseArgument, jsonStep, runSteps, plainValues } = require('./script-helpers');

const { receiver, rest } = daemonArguments("'<writes as JSON>'", 1);
const writes = parseArgument(rest[0], 'the writes');
const PRESENT_VALUE = 85;
const PRIORITY_ARRAY = 87;

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });

async function main() {
  for (const [number, w] of writes.entries()) {
    const objectId = { type: w.type, instance: w.instance };
    const value = w.tag === 0 ? { type: 0, value: null } : { type: w.tag, value: w.value };
    const options = {};
    if (w.priority !== undefined) options.priority = w.priority;
    if (w.index !== undefined) options.arrayIndex = w.index;
    await jsonStep(w.name || `write-${number + 1}`, async () => {
      await client.writeProperty(receiver, objectId, w.property, [value], options);
      const result = {
        presentValue: plainValues((await client.readProperty(receiver, objectId, PRESENT_VALUE)).values),
      };
      if (w.priorityArray) {
        result.priorityArray = plainValues((await client.readProperty(receiver, objectId, PRIORITY_ARRAY)).values);
      }
      return result;
    });
  }
}

runSteps(client, main);
