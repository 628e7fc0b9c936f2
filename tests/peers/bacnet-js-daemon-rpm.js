#!/usr/bin/env node
// ReadPropertyMultiple of one object of a running daemon with the special properties ALL (8), REQUIRED (105) and
// OPTIONAL (80), with @bacnet-js/client.
//
//   bacnet-js-daemon-rpm.js <ipv4 address> <udp port> <object type> <instance>
//
// Prints one JSON line per request: {"step": "all" | "required" | "optional", "result": [{"property": id,
// "index": array index, "values": [{type, value}, ...]}, ...]} (a property read with an error carries the
// package's error object as its value) or "error": the package's message.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { daemonArguments, jsonStep, runSteps, plainValues } = require('./script-helpers');

const { receiver, rest } = daemonArguments('<object type> <instance>', 2);
const objectId = { type: Number(rest[0]), instance: Number(rest[1]) };

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });

async function readMultiple(property) {
  const answer = await client.readPropertyMultiple(receiver,
    [{ objectId, properties: [{ id: property, index: 0xFFFFFFFF }] }]);
  return answer.values.flatMap((object) => object.values.map((p) => ({
    property: p.id, index: p.index, values: plainValues(p.value),
  })));
}

async function main() {
  await jsonStep('all', () => readMultiple(8));
  await jsonStep('required', () => readMultiple(105));
  await jsonStep('optional', () => readMultiple(80));
}

runSteps(client, main);
