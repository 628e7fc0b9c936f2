#!/usr/bin/env node
// SubscribeCOV on one object of a running daemon, with @bacnet-js/client: subscribes for unconfirmed
// notifications, captures the notification that follows the subscription, then writes each of the given
// Present_Values (Real, at priority 8) and captures the notifications each write brings within the waiting
// time; at the end the subscription is cancelled.
//
//   bacnet-js-daemon-cov.js <ipv4 address> <udp port> <object type> <instance> '<values as JSON array>'
//                           [waiting ms, 1000 by default] [value tag, 4 (Real) by default]
//
// Prints JSON lines: {"step": "subscribe", "result": [notification, ...]}, then {"step": "write <value>",
// "result": [notification, ...]} per value and {"step": "cancel", "result": "cancelled"}; a notification is
// {"process", "device", "object": {type, instance}, "timeRemaining", "values": [{"property", "value": [...]}]}.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { daemonArguments, parseArgument, jsonStep, runSteps, plainValues } = require('./script-helpers');

const { receiver, rest } = daemonArguments("<object type> <instance> '<values as JSON array>' [waiting ms] [tag]", 3);
const objectId = { type: Number(rest[0]), instance: Number(rest[1]) };
const values = parseArgument(rest[2], 'the values');
const waitMs = Number(rest[3] || 1000);
const tag = Number(rest[4] || 4);
const PROCESS = 4242;

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const notifications = [];
client.on('covNotifyUnconfirmed', (content) => {
  const p = content.payload;
  notifications.push({
    process: p.subscriberProcessId,
    device: p.initiatingDeviceId.instance,
    object: p.monitoredObjectId,
    timeRemaining: p.timeRemaining,
    values: p.values.map((v) => ({ property: v.property.id, value: plainValues(v.value) })),
  });
});

// What arrived while the action ran and within the waiting time after it.
async function captured(action) {
  notifications.length = 0;
  await action();
  await new Promise((resolve) => setTimeout(resolve, waitMs));
  return notifications.splice(0);
}

async function main() {
  await jsonStep('subscribe', () => captured(() => client.subscribeCov(receiver, objectId, PROCESS, false, false, 300)));
  for (const value of values) {
    await jsonStep(`write ${value}`, () => captured(() => client.writeProperty(receiver, objectId, 85,
      [{ type: tag, value }], { priority: 8 })));
  }
  await jsonStep('cancel', async () => {
    await client.subscribeCov(receiver, objectId, PROCESS, true, false, 0);
    return 'cancelled';
  });
}

runSteps(client, main);
