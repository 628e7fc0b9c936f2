#!/usr/bin/env node
// ReinitializeDevice to a running daemon, with @bacnet-js/client.
//
//   bacnet-js-daemon-reinitialize.js <ipv4 address> <udp port> <state> [password]
//
// state as ASHRAE 135 numbers it (0 cold start, 1 warm start, ...). Prints one JSON line: {"step":
// "reinitialize", "result": "acknowledged"} or "error": the package's message (a refused password comes back as
// "BacnetError - Class:4 - Code:26", security / password-failure).
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { daemonArguments, jsonStep, runSteps } = require('./script-helpers');

const { receiver, rest } = daemonArguments('<state> [password]', 1);
const state = Number(rest[0]);
const password = rest[1];

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });

async function main() {
  await jsonStep('reinitialize', async () => {
    await client.reinitializeDevice(receiver, state, password === undefined ? {} : { password });
    return 'acknowledged';
  });
}

runSteps(client, main);
