#!/usr/bin/env node
// Sends one datagram of each BACnet service the controller's stack layer decodes, built by @bacnet-js/client,
// to 127.0.0.1:<port> (the first argument). The frames go out in the order below, one at a time; the test that
// starts this script receives them on its own UDP socket and checks what the layer decodes. Confirmed requests
// get no answer, so their promises end in a time-out that is ignored.
//
// Services the client object can send go through its own methods; the rest (ReadRange by sequence number and by
// time, the ReadRange acknowledgement, Abort) are built with the package's encoders and sent with sendBvlc.
// Run with TZ=UTC: the package writes dates and times of a Date in local time.
'use strict';

const { LoopbackTransport } = require('./loopback-transport');
const { scriptArguments, sendInOrder } = require('./script-helpers');
const Bacnet = require('@bacnet-js/client').default;
const baNpdu = require('@bacnet-js/client/dist/lib/npdu');
const baApdu = require('@bacnet-js/client/dist/lib/apdu');
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const services = require('@bacnet-js/client/dist/lib/services');
const {
  PduType, ConfirmedServiceChoice, NpduControlPriority, NpduControlBit, ReadRangeType, ASN1_ARRAY_ALL,
  ApplicationTag,
} = require('@bacnet-js/client');

const { port } = scriptArguments();

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 200 });
const receiver = { address: `127.0.0.1:${port}` };
const confirmed = [];

function expectTimeout(promise) {
  confirmed.push(promise.catch(() => undefined));
}

// A frame the client has no method for: NPDU, the given APDU writer, BVLC, send.
function sendBuilt(expectingReply, writeApdu) {
  const buffer = { buffer: Buffer.alloc(1476), offset: 4 };
  const control = NpduControlPriority.NORMAL_MESSAGE | (expectingReply ? NpduControlBit.EXPECTING_REPLY : 0);
  baNpdu.encode(buffer, control, receiver);
  writeApdu(buffer);
  client.sendBvlc(receiver, buffer);
}

const frames = [
  () => client.iAmResponse(receiver, 1234, 3, 4242),
  () => client.whoIs(receiver),
  () => client.whoIs(receiver, { lowLimit: 100, highLimit: 200 }),
  () => client.timeSync(receiver, new Date(Date.UTC(2024, 1, 29, 13, 45, 30, 250))),
  () => client.timeSyncUTC(receiver, new Date(Date.UTC(2023, 11, 31, 23, 59, 59, 990))),
  () => expectTimeout(client.readProperty(receiver, { type: 0, instance: 7 }, 85, { invokeId: 11 })),
  () => expectTimeout(client.readProperty(receiver, { type: 2, instance: 3 }, 87, { invokeId: 12, arrayIndex: 8 })),
  () => expectTimeout(client.readPropertyMultiple(receiver, [
    { objectId: { type: 0, instance: 7 }, properties: [{ id: 85, index: ASN1_ARRAY_ALL }, { id: 111, index: ASN1_ARRAY_ALL }] },
    // The package leaves out an array index of 0, so the element read is number 2.
    { objectId: { type: 8, instance: 1234 }, properties: [{ id: 76, index: 2 }] },
  ], { invokeId: 13 })),
  () => expectTimeout(client.readRange(receiver, { type: 20, instance: 1 }, 5, 10, { invokeId: 14 })),
  () => sendBuilt(true, (buffer) => {
    baApdu.encodeConfirmedServiceRequest(buffer, PduType.CONFIRMED_REQUEST, ConfirmedServiceChoice.READ_RANGE, 0, 5, 15);
    services.ReadRange.encode(buffer, { type: 20, instance: 1 }, 131, ASN1_ARRAY_ALL,
      ReadRangeType.BY_SEQUENCE_NUMBER, 1000, new Date(0), -25);
  }),
  () => sendBuilt(true, (buffer) => {
    baApdu.encodeConfirmedServiceRequest(buffer, PduType.CONFIRMED_REQUEST, ConfirmedServiceChoice.READ_RANGE, 0, 5, 16);
    services.ReadRange.encode(buffer, { type: 20, instance: 1 }, 131, ASN1_ARRAY_ALL,
      ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT, 0, new Date(Date.UTC(2024, 5, 1, 12, 0, 0, 0)), 3);
  }),
  () => expectTimeout(client.writeProperty(receiver, { type: 2, instance: 3 }, 85,
    [{ type: ApplicationTag.REAL, value: 21.5 }], { priority: 8, invokeId: 17 })),
  () => expectTimeout(client.subscribeCov(receiver, { type: 0, instance: 7 }, 42, false, true, 300, { invokeId: 18 })),
  () => expectTimeout(client.subscribeCov(receiver, { type: 0, instance: 7 }, 42, true, false, 0, { invokeId: 19 })),
  // The package marks "no index" and "no priority" with explicit fields on the wire; both forms must decode.
  () => client.unconfirmedCOVNotification(receiver, 42, 1234, { type: 0, instance: 7 }, 120, [
    { property: { id: 85, index: ASN1_ARRAY_ALL }, value: [{ type: ApplicationTag.REAL, value: 21.5 }], priority: 0 },
    { property: { id: 111 }, value: [{ type: ApplicationTag.BIT_STRING, value: { bitsUsed: 4, value: [0x02] } }] },
  ]),
  () => expectTimeout(client.confirmedCOVNotification(receiver, { type: 3, instance: 9 }, 43, 1234, 60, [
    { property: { id: 85 }, value: [{ type: ApplicationTag.ENUMERATED, value: 1 }] },
  ], { invokeId: 20 })),
  () => client.readPropertyResponse(receiver, 21, { type: 0, instance: 7 }, { id: 85, index: ASN1_ARRAY_ALL },
    [{ type: ApplicationTag.REAL, value: 21.5 }]),
  () => client.readPropertyMultipleResponse(receiver, 22, [
    { objectId: { type: 0, instance: 7 }, values: [
      { property: { id: 85, index: ASN1_ARRAY_ALL }, value: [{ type: ApplicationTag.REAL, value: 21.5 }] },
      { property: { id: 77, index: ASN1_ARRAY_ALL }, value: [{ type: ApplicationTag.CHARACTER_STRING, value: 'Room' }] },
    ] },
    { objectId: { type: 8, instance: 1234 }, values: [
      { property: { id: 9999, index: ASN1_ARRAY_ALL },
        value: [{ value: { type: 'BacnetError', errorClass: 2, errorCode: 32 } }] },
    ] },
  ]),
  () => sendBuilt(false, (buffer) => {
    baApdu.encodeComplexAck(buffer, PduType.COMPLEX_ACK, ConfirmedServiceChoice.READ_RANGE, 23);
    const items = { buffer: Buffer.alloc(64), offset: 0 };
    baAsn1.encodeApplicationUnsigned(items, 7);
    baAsn1.encodeApplicationUnsigned(items, 8);
    services.ReadRange.encodeAcknowledge(buffer, { type: 20, instance: 1 }, 131, ASN1_ARRAY_ALL,
      { bitsUsed: 3, value: [0x01] }, 2, items.buffer.subarray(0, items.offset),
      ReadRangeType.BY_SEQUENCE_NUMBER, 1000);
  }),
  () => client.errorResponse(receiver, ConfirmedServiceChoice.READ_PROPERTY, 24, 2, 32),
  () => client.simpleAckResponse(receiver, ConfirmedServiceChoice.WRITE_PROPERTY, 25),
  () => sendBuilt(false, (buffer) => baApdu.encodeAbort(buffer, PduType.ABORT | 1, 26, 4)),
];

sendInOrder(client, frames, () => Promise.all(confirmed).then(() => client.close()));
