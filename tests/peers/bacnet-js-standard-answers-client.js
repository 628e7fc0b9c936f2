#!/usr/bin/env node
// Requests to the running daemon Tovak, served on 127.0.0.1:<port> (the first argument), whose answers the standard
// fixes, made with @bacnet-js/client. The second argument picks the group: "commands" reads the device's
// Active_COV_Subscriptions as the package decodes them, where the test's own subscriber (its UDP port the third
// argument) must stand, then writes a value and relinquishes it without a priority (slot 16); "refusals" writes
// NULL to a value that is not commandable and a REAL to a trend log's Log_DeviceObjectProperty.
//
// Each step prints one line "<step> <result>" (an error as the package decodes it: "BacnetError - Class:<c> -
// Code:<e>"), and every datagram is printed as "frame <out|in> <hex>" so that the test can have tshark dissect
// the conversation.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag } = require('@bacnet-js/client');
const { RecordingTransport } = require('./loopback-transport');
const { print, step, runSteps, values, scriptArguments } = require('./script-helpers');

const { port } = scriptArguments();
const group = process.argv[3];
const subscriberPort = Number(process.argv[4]);

const client = new Bacnet({ transport: new RecordingTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };

const SETPOINT = { type: 2, instance: 1 };
const OUTDOOR = { type: 2, instance: 2 };
const TREND_LOG = { type: 20, instance: 1 };
const DEVICE = { type: 8, instance: 4242 };
const PRESENT_VALUE = 85;
const PRIORITY_ARRAY = 87;
const LOG_DEVICE_OBJECT_PROPERTY = 132;
const ACTIVE_COV_SUBSCRIPTIONS = 152;

const read = async (objectId, property, options = {}) =>
  values((await client.readProperty(server, objectId, property, options)).values);

// Writes without a priority: the package then sends none.
const write = async (objectId, property, value) => {
  await client.writeProperty(server, objectId, property, [value], {});
  return 'ok';
};

const REAL = (value) => ({ type: ApplicationTag.REAL, value });
const NULL = { type: ApplicationTag.NULL, value: null };

async function commands() {
  // The test's subscription, as the package reads the list: recipient port, process, kind, time remaining.
  await step('active-cov-subscriptions', async () => {
    const answer = await client.readProperty(server, DEVICE, ACTIVE_COV_SUBSCRIPTIONS);
    // The recipient's address is a B/IP address: four octets of IP address, two of UDP port.
    const portOf = (s) => (s && s.recipient.address.length === 6 ? s.recipient.address[4] * 256 + s.recipient.address[5] : -1);
    const ours = answer.values.map((v) => v.value).filter((s) => portOf(s) === subscriberPort);
    if (!ours.length) return `none of port ${subscriberPort} in ${JSON.stringify(answer.values)}`;
    return ours.map((s) => `process ${s.subscriptionProcessId} ${s.monitoredObjectId.type}:${s.monitoredObjectId.instance}`
      + ` property ${s.monitoredProperty.id} confirmed ${s.issueConfirmedNotifications} remaining ${s.timeRemaining}`)
      .join(' ');
  });

  await step('write-without-priority', async () => {
    await write(SETPOINT, PRESENT_VALUE, REAL(30));
    return `${await read(SETPOINT, PRESENT_VALUE)} slot 16 ${await read(SETPOINT, PRIORITY_ARRAY, { arrayIndex: 16 })}`;
  });
  await step('relinquish-without-priority', async () => {
    await write(SETPOINT, PRESENT_VALUE, NULL);
    return `${await read(SETPOINT, PRESENT_VALUE)} slot 16 ${await read(SETPOINT, PRIORITY_ARRAY, { arrayIndex: 16 })}`;
  });
}

async function refusals() {
  await step('null-not-commandable', () => write(OUTDOOR, PRESENT_VALUE, NULL));
  await step('outdoor-after', () => read(OUTDOOR, PRESENT_VALUE));
  await step('real-log-device-object-property', () => write(TREND_LOG, LOG_DEVICE_OBJECT_PROPERTY, REAL(1)));
}

async function main() {
  await new Promise((resolve) => setTimeout(resolve, 100));
  await (group === 'commands' ? commands : refusals)();
  print('done', 'ok');
}

runSteps(client, main);
