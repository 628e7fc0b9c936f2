#!/usr/bin/env node
// A remote device with a trend log, served by @bacnet-js/client on an ephemeral port of 127.0.0.1, for reading a
// log buffer through the controller's web service. Usage: bacnet-js-trendlog-device.js <device instance>
// <controller port> [<records per answer>]. It announces itself with an I-Am to the controller at
// 127.0.0.1:<controller port>, hears the broadcasts to 127.255.255.255 on that port (and answers a Who-Is to its
// sender), prints "listening <port>" and runs until it is terminated.
//
// Trend Log 1 "Remote log" holds 30 REAL records with the sequence numbers 1 to 30: record n was logged at
// 2024-06-01 12:00 plus n minutes in the local time of the process (run it with TZ=UTC) with the value n + 0.5.
// Its Buffer_Size is 100 and its Total_Record_Count 30. ReadRange is answered by position, by sequence number
// and by time (records newer than the reference for a positive count, older for a negative one), with at most
// <records per answer> records (all by default) and More_Items set when the count asked for more.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag, ErrorClass, ErrorCode, ConfirmedServiceChoice, ReadRangeType } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { serveReads, tableReader, sendReadRangeAck } = require('./script-helpers');

const instance = Number(process.argv[2]);
const controllerPort = Number(process.argv[3]);
const perAnswer = process.argv[4] === undefined ? Infinity : Number(process.argv[4]);
if (!Number.isInteger(instance) || !Number.isInteger(controllerPort) || !(perAnswer > 0)) {
  console.error('usage: bacnet-js-trendlog-device.js <device instance> <controller port> [<records per answer>]');
  process.exit(2);
}

const OBJECT_DEVICE = 8;
const OBJECT_TREND_LOG = 20;
const PROP_OBJECT_LIST = 76;
const PROP_OBJECT_NAME = 77;
const PROP_BUFFER_SIZE = 126;
const PROP_LOG_BUFFER = 131;
const PROP_TOTAL_RECORD_COUNT = 145;
const VENDOR_ID = 999;
const NO_SEGMENTATION = 3;
const RECORDS = 30;
const LOG = Array.from({ length: RECORDS }, (_, i) => ({
  sequence: i + 1, time: new Date(2024, 5, 1, 12, i + 1), value: i + 1.5,
}));

const unsigned = (value) => [{ type: ApplicationTag.UNSIGNED_INTEGER, value }];
const text = (value) => [{ type: ApplicationTag.CHARACTER_STRING, value }];
const objects = {
  [`${OBJECT_DEVICE}:${instance}`]: {
    [PROP_OBJECT_NAME]: () => text('Remote Device'),
    [PROP_OBJECT_LIST]: () => [
      { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: OBJECT_DEVICE, instance } },
      { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: OBJECT_TREND_LOG, instance: 1 } },
    ],
  },
  [`${OBJECT_TREND_LOG}:1`]: {
    [PROP_OBJECT_NAME]: () => text('Remote log'),
    [PROP_BUFFER_SIZE]: () => unsigned(100),
    [PROP_TOTAL_RECORD_COUNT]: () => unsigned(RECORDS),
  },
};

const read = tableReader(objects);

// The records a ReadRange selects, in sequence order: |count| of them from the reference on (count > 0) or up to
// it (count < 0).
function select(requestType, position, time, count) {
  let matching;
  if (requestType === ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT) {
    matching = LOG.filter((record) => (count > 0 ? record.time > time : record.time < time));
  } else {
    const key = (record, index) => (requestType === ReadRangeType.BY_SEQUENCE_NUMBER ? record.sequence : index + 1);
    matching = LOG.filter((record, index) => (count > 0 ? key(record, index) >= position : key(record, index) <= position));
  }
  return count > 0 ? matching.slice(0, count) : matching.slice(Math.max(0, matching.length + count));
}

// The package reads a reference date with an unspecified day of the week (as the controller sends it) as no date
// at all, so the reference time of a read by time is taken from the request's octets: the last datagram received,
// seen before the package handles it, holds [7] Date Time Count [7].
let lastDatagram = Buffer.alloc(0);
function referenceTime() {
  const at = lastDatagram.indexOf(Buffer.from([0x7e, 0xa4]));
  if (at < 0 || at + 12 > lastDatagram.length || lastDatagram[at + 6] !== 0xb4) return undefined;
  const d = lastDatagram.subarray(at + 2, at + 6);
  const t = lastDatagram.subarray(at + 7, at + 11);
  return new Date(1900 + d[0], d[1] - 1, d[2], t[0], t[1], t[2], t[3] * 10);
}

const transport = new LoopbackTransport({ broadcastPort: controllerPort });
transport.on('message', (message) => { lastDatagram = Buffer.from(message); });
const device = new Bacnet({ transport, apduTimeout: 1000 });

serveReads(device, instance, VENDOR_ID, read);

device.on('readRange', (content) => {
  const { objectId, property, requestType, position, count } = content.payload;
  const time = requestType === ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT ? referenceTime() : undefined;
  const sender = content.header.sender;
  if (objectId.type !== OBJECT_TREND_LOG || objectId.instance !== 1 || property.id !== PROP_LOG_BUFFER) {
    device.errorResponse(sender, ConfirmedServiceChoice.READ_RANGE, content.invokeId, ErrorClass.OBJECT,
      ErrorCode.UNKNOWN_OBJECT);
    return;
  }
  const selected = select(requestType, position, time, count);
  const sent = count > 0 ? selected.slice(0, perAnswer) : selected.slice(Math.max(0, selected.length - perAnswer));
  const more = sent.length < selected.length;
  const flags = sent.length === 0 ? 0
    : (sent[0].sequence === 1 ? 1 : 0) | (sent[sent.length - 1].sequence === RECORDS ? 2 : 0) | (more ? 4 : 0);
  console.log(`read-range type=${requestType} reference=${requestType === ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT
    ? time.getTime() : position} count=${count} sent=${sent.length}`);
  sendReadRangeAck(device, sender, content.invokeId, objectId, requestType, sent, flags);
});

transport.on('listening', (address) => {
  device.iAmResponse({ address: `127.0.0.1:${controllerPort}` }, instance, NO_SEGMENTATION, VENDOR_ID);
  console.log(`listening ${address.port}`);
});

process.on('SIGTERM', () => {
  device.close();
  process.exit(0);
});
