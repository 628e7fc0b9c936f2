#!/usr/bin/env node
// Sends property values that the stack layer's decoders turn into chains of value records, as @bacnet-js/client
// builds them, to 127.0.0.1:<port> (the first argument), one datagram each, in this order:
//   0  ReadProperty-ACK (invoke id 40): device 1234 object-list, three object identifiers;
//   1  ReadProperty-ACK (invoke id 41): analog-output 1 priority-array, sixteen slots, NULL but for 42.5 in slot 8;
//   2  ReadProperty-ACK (invoke id 42): trend-log 1 start-time, a date-time;
//   3  ReadProperty-ACK (invoke id 43): trend-log 1 log-device-object-property, analog-input 7 present-value of
//      device 1234 (context-tagged, built with the package's encoders);
//   4  ReadProperty-ACK (invoke id 44): device 1234 time-synchronization-recipients, the devices 100 and 200;
//   5  UnconfirmedCOVNotification: process 5, device 1234, analog-output 1, 300 s left, present-value 42.5,
//      status-flags in-alarm and the priority-array of frame 1;
//   6  ReadProperty-ACK (invoke id 45): analog-value 3 present-value, one REAL 7.25;
//   7  ReadProperty-ACK (invoke id 46): schedule 1 weekly-schedule, Monday 06:30 21.5 and 22:00 Null, Wednesday
//      07:15 19, the other days empty;
//   8  ReadProperty-ACK (invoke id 47): schedule 1 weekly-schedule answered with one REAL 3.5, as a faulty device
//      may;
//   9  ReadProperty-ACK (invoke id 48): schedule 1 present-value (of any type), one REAL 21.5;
//  10  ReadPropertyMultiple-ACK (invoke id 49): schedule 1 object-name "Heating week", out-of-service TRUE (an
//      application Boolean, whose value is its tag), description refused with property/unknown-property,
//      weekly-schedule the week of frame 7, present-value REAL 21.5; analog-output 1 priority-array element 8, REAL 42.5.
// The test that starts this script receives them on its own UDP socket and reads them with the stack's decoders.
// Run with TZ=UTC: the package writes dates and times of a Date in local time.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const { LoopbackTransport } = require('./loopback-transport');
const { ASN1_ARRAY_ALL, ApplicationTag } = require('@bacnet-js/client');
const {
  sendReadPropertyAck, sendReadPropertyMultipleAck, encodeWeeklySchedule, heatingWeek,
} = require('./script-helpers');

const port = Number(process.argv[2]);
if (!Number.isInteger(port) || port <= 0 || port > 65535) {
  console.error('usage: bacnet-js-value-chains.js <udp port on 127.0.0.1>');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 200 });
const receiver = { address: `127.0.0.1:${port}` };
const all = { index: ASN1_ARRAY_ALL };

const priorities = [];
for (let slot = 1; slot <= 16; slot++) {
  priorities.push(slot === 8 ? { type: ApplicationTag.REAL, value: 42.5 } : { type: ApplicationTag.NULL, value: null });
}

const PROPERTY_ERROR_CLASS = 2;
const UNKNOWN_PROPERTY = 32;

const frames = [
  () => client.readPropertyResponse(receiver, 40, { type: 8, instance: 1234 }, { id: 76, ...all }, [
    { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: 8, instance: 1234 } },
    { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: 0, instance: 7 } },
    { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: 20, instance: 1 } },
  ]),
  () => client.readPropertyResponse(receiver, 41, { type: 1, instance: 1 }, { id: 87, ...all }, priorities),
  () => client.readPropertyResponse(receiver, 42, { type: 20, instance: 1 }, { id: 142, ...all },
    [{ type: ApplicationTag.DATETIME, value: new Date(Date.UTC(2024, 5, 1, 12, 0, 0, 0)) }]),
  () => sendReadPropertyAck(client, receiver, 43, { type: 20, instance: 1 }, 132, (buffer) => {
    baAsn1.encodeContextObjectId(buffer, 0, 0, 7);
    baAsn1.encodeContextEnumerated(buffer, 1, 85);
    baAsn1.encodeContextObjectId(buffer, 3, 8, 1234);
  }),
  () => sendReadPropertyAck(client, receiver, 44, { type: 8, instance: 1234 }, 116, (buffer) => {
    baAsn1.encodeContextObjectId(buffer, 0, 8, 100);
    baAsn1.encodeContextObjectId(buffer, 0, 8, 200);
  }),
  () => client.unconfirmedCOVNotification(receiver, 5, 1234, { type: 1, instance: 1 }, 300, [
    { property: { id: 85 }, value: [{ type: ApplicationTag.REAL, value: 42.5 }] },
    { property: { id: 111 }, value: [{ type: ApplicationTag.BIT_STRING, value: { bitsUsed: 4, value: [0x01] } }] },
    { property: { id: 87 }, value: priorities },
  ]),
  () => client.readPropertyResponse(receiver, 45, { type: 2, instance: 3 }, { id: 85, ...all },
    [{ type: ApplicationTag.REAL, value: 7.25 }]),
  () => sendReadPropertyAck(client, receiver, 46, { type: 17, instance: 1 }, 123, (buffer) => encodeWeeklySchedule(buffer, heatingWeek())),
  () => client.readPropertyResponse(receiver, 47, { type: 17, instance: 1 }, { id: 123, ...all },
    [{ type: ApplicationTag.REAL, value: 3.5 }]),
  () => client.readPropertyResponse(receiver, 48, { type: 17, instance: 1 }, { id: 85, ...all },
    [{ type: ApplicationTag.REAL, value: 21.5 }]),
  () => sendReadPropertyMultipleAck(client, receiver, 49, [
    {
      objectId: { type: 17, instance: 1 },
      properties: [
        { id: 77, encodeValue: (buffer) => baAsn1.bacappEncodeApplicationData(buffer, { type: ApplicationTag.CHARACTER_STRING, value: 'Heating week' }) },
        { id: 81, encodeValue: (buffer) => baAsn1.bacappEncodeApplicationData(buffer, { type: ApplicationTag.BOOLEAN, value: true }) },
        { id: 28, error: [PROPERTY_ERROR_CLASS, UNKNOWN_PROPERTY] },
        { id: 123, encodeValue: (buffer) => encodeWeeklySchedule(buffer, heatingWeek()) },
        { id: 85, encodeValue: (buffer) => baAsn1.bacappEncodeApplicationData(buffer, { type: ApplicationTag.REAL, value: 21.5 }) },
      ],
    },
    {
      objectId: { type: 1, instance: 1 },
      properties: [
        { id: 87, index: 8, encodeValue: (buffer) => baAsn1.bacappEncodeApplicationData(buffer, { type: ApplicationTag.REAL, value: 42.5 }) },
      ],
    },
  ]),
];

function sendNext(index) {
  if (index >= frames.length) {
    client.close();
    return;
  }
  frames[index]();
  // One frame per turn of the event loop keeps them in order on the receiving socket.
  setTimeout(() => sendNext(index + 1), 5);
}

client.on('listening', () => sendNext(0));
client.on('error', (err) => {
  console.error(err);
  process.exit(1);
});
