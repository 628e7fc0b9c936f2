#!/usr/bin/env node
// TimeSynchronization and UTCTimeSynchronization to a running daemon, with @bacnet-js/client. Both services are
// unconfirmed: the script reports what it sent; whether the time reached the clock is for the caller to see.
//
//   bacnet-js-daemon-time-sync.js <ipv4 address> <udp port> <local | utc> [ISO 8601 time, now by default]
//
// Prints one JSON line: {"step": "time-sync" | "utc-time-sync", "result": the ISO 8601 time sent}.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { daemonArguments, jsonStep, runSteps } = require('./script-helpers');

const { receiver, rest } = daemonArguments('<local | utc> [ISO 8601 time]', 1);
const utc = rest[0] === 'utc';
const time = rest[1] ? new Date(rest[1]) : new Date();
if (!['local', 'utc'].includes(rest[0]) || Number.isNaN(time.getTime())) {
  console.error('bacnet-js-daemon-time-sync.js: expected local or utc and an ISO 8601 time');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });

async function main() {
  await jsonStep(utc ? 'utc-time-sync' : 'time-sync', async () => {
    if (utc) client.timeSyncUTC(receiver, time);
    else client.timeSync(receiver, time);
    // Let the datagram leave before the client closes.
    await new Promise((resolve) => setTimeout(resolve, 100));
    return time.toISOString();
  });
}

runSteps(client, main);
