#!/usr/bin/env node
// Sends the acknowledgements that the data model's object-access records read, as @bacnet-js/client builds them,
// to 127.0.0.1:<port> (the first argument), one datagram each, in this order:
//   0  ReadPropertyMultiple-ACK (invoke id 30): analog-input 7 (present-value, object-name, status-flags), device
//      1234 (object-list, and property 9999 answered with the error property / unknown-property), trend-log 1
//      (start-time, a date-time);
//   1  ReadRange-ACK (invoke id 31) of trend-log 1's log-buffer by sequence number: two log records of a real
//      value with status flags, first and last item, first sequence number 1000.
// The test that starts this script receives them on its own UDP socket and reads them with the records.
// Run with TZ=UTC: the package writes dates and times of a Date in local time.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const baNpdu = require('@bacnet-js/client/dist/lib/npdu');
const baApdu = require('@bacnet-js/client/dist/lib/apdu');
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const services = require('@bacnet-js/client/dist/lib/services');
const { LoopbackTransport } = require('./loopback-transport');
const { scriptArguments, sendInOrder, encodeLogRecord } = require('./script-helpers');
const {
  PduType, ConfirmedServiceChoice, NpduControlPriority, ReadRangeType, ASN1_ARRAY_ALL, ApplicationTag, TimeStamp,
} = require('@bacnet-js/client');

const { port } = scriptArguments();

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 200 });
const receiver = { address: `127.0.0.1:${port}` };

const frames = [
  () => client.readPropertyMultipleResponse(receiver, 30, [
    { objectId: { type: 0, instance: 7 }, values: [
      { property: { id: 85, index: ASN1_ARRAY_ALL }, value: [{ type: ApplicationTag.REAL, value: 21.5 }] },
      { property: { id: 77, index: ASN1_ARRAY_ALL }, value: [{ type: ApplicationTag.CHARACTER_STRING, value: 'Room' }] },
      { property: { id: 111, index: ASN1_ARRAY_ALL },
        value: [{ type: ApplicationTag.BIT_STRING, value: { bitsUsed: 4, value: [0x02] } }] },
    ] },
    { objectId: { type: 8, instance: 1234 }, values: [
      { property: { id: 76, index: ASN1_ARRAY_ALL }, value: [
        { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: 8, instance: 1234 } },
        { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: 0, instance: 7 } },
        { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: 20, instance: 1 } },
      ] },
      { property: { id: 9999, index: ASN1_ARRAY_ALL },
        value: [{ value: { type: 'BacnetError', errorClass: 2, errorCode: 32 } }] },
    ] },
    { objectId: { type: 20, instance: 1 }, values: [
      { property: { id: 142, index: ASN1_ARRAY_ALL },
        value: [{ type: ApplicationTag.DATETIME, value: new Date(Date.UTC(2024, 5, 1, 12, 0, 0, 0)) }] },
    ] },
  ]),
  () => {
    const buffer = { buffer: Buffer.alloc(1476), offset: 4 };
    baNpdu.encode(buffer, NpduControlPriority.NORMAL_MESSAGE, receiver);
    baApdu.encodeComplexAck(buffer, PduType.COMPLEX_ACK, ConfirmedServiceChoice.READ_RANGE, 31);
    const items = { buffer: Buffer.alloc(256), offset: 0 };
    encodeLogRecord(items, new Date(Date.UTC(2024, 5, 1, 12, 0, 0, 0)), 21.5, { bitsUsed: 4, value: [0x00] });
    encodeLogRecord(items, new Date(Date.UTC(2024, 5, 1, 12, 15, 0, 0)), 22.25, { bitsUsed: 4, value: [0x02] });
    services.ReadRange.encodeAcknowledge(buffer, { type: 20, instance: 1 }, 131, ASN1_ARRAY_ALL,
      { bitsUsed: 3, value: [0x03] }, 2, items.buffer.subarray(0, items.offset),
      ReadRangeType.BY_SEQUENCE_NUMBER, 1000);
    client.sendBvlc(receiver, buffer);
  },
  () => {
    const buffer = { buffer: Buffer.alloc(1476), offset: 4 };
    baNpdu.encode(buffer, NpduControlPriority.NORMAL_MESSAGE, receiver);
    baApdu.encodeComplexAck(buffer, PduType.COMPLEX_ACK, ConfirmedServiceChoice.READ_RANGE, 32);
    baAsn1.encodeContextObjectId(buffer, 0, 20, 1);
    baAsn1.encodeContextEnumerated(buffer, 1, 131);
    baAsn1.encodeContextBitstring(buffer, 3, { bitsUsed: 3, value: [0x03] });
    baAsn1.encodeContextUnsigned(buffer, 4, 0);
    baAsn1.encodeOpeningTag(buffer, 5);
    encodeLogRecord(buffer, new Date(Date.UTC(2024, 5, 1, 12, 0, 0, 0)), 21.5, { bitsUsed: 4, value: [0x00] });
    baAsn1.encodeClosingTag(buffer, 5);
    client.sendBvlc(receiver, buffer);
  },
  () => client.readPropertyResponse(receiver, 33, { type: 1, instance: 2 }, { id: 130, index: ASN1_ARRAY_ALL }, [
    { type: ApplicationTag.TIMESTAMP,
      value: { type: TimeStamp.DATETIME, value: new Date(Date.UTC(2024, 5, 1, 12, 0, 0, 0)) } },
    { type: ApplicationTag.TIMESTAMP, value: { type: TimeStamp.SEQUENCE_NUMBER, value: 7 } },
    { type: ApplicationTag.TIMESTAMP,
      value: { type: TimeStamp.TIME, value: new Date(Date.UTC(2024, 5, 1, 8, 30, 0, 0)) } },
  ]),
  () => client.readPropertyResponse(receiver, 34, { type: 8, instance: 1234 }, { id: 152, index: ASN1_ARRAY_ALL }, [
    { type: ApplicationTag.COV_SUBSCRIPTION, value: {
      recipient: { network: 0, address: [192, 168, 1, 10, 0xba, 0xc0] },
      subscriptionProcessId: 9,
      monitoredObjectId: { type: 0, instance: 7 },
      monitoredProperty: { id: 85, index: ASN1_ARRAY_ALL },
      issueConfirmedNotifications: true,
      timeRemaining: 300,
      covIncrement: 0.5,
    } },
  ]),
  () => client.readPropertyResponse(receiver, 35, { type: 17, instance: 1 }, { id: 85, index: ASN1_ARRAY_ALL },
    [{ type: ApplicationTag.REAL, value: 21.5 }]),
];

sendInOrder(client, frames, () => client.close());
