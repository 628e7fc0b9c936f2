#!/usr/bin/env node
// A remote device with a trend log, served by @bacnet-js/client on an ephemeral port of 127.0.0.1, for reading a
// log buffer through the controller's web service or for the controller's trend-log pusher to collect. Usage:
// bacnet-js-trendlog-device.js <device instance> <controller port> [<records per answer> [<records> [<delay ms>]]].
// It announces itself with an I-Am to the controller at
// 127.0.0.1:<controller port>, hears the broadcasts to 127.255.255.255 on that port (and answers a Who-Is to its
// sender), prints "listening <port>" and runs until it is terminated.
//
// Trend Log 1 "Remote log" holds <records> (30 by default) REAL records with the sequence numbers 1 to <records>:
// record n was logged at 2024-06-01 12:00 plus n minutes in the local time of the process (run it with TZ=UTC)
// with the value n + 0.5. Its Buffer_Size is 100 (or <records> when larger) and its Total_Record_Count and
// Record_Count are <records>; it is enabled and logs Present_Value of Analog Input 1 "Remote input" (degrees
// Celsius) of the device. ReadRange is answered by position, by sequence number and by time (records newer than
// the reference for a positive count, older for a negative one), with at most <records per answer> records (all by
// default) and More_Items set when the count asked for more; each answer <delay ms> after the request (none by
// default). Every answer to a ReadRange is printed as a "read-range" line.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag, ErrorClass, ErrorCode, ConfirmedServiceChoice, ReadRangeType } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { serveReads, tableReader, sendReadRangeAck } = require('./script-helpers');

const instance = Number(process.argv[2]);
const controllerPort = Number(process.argv[3]);
const perAnswer = process.argv[4] === undefined || process.argv[4] === 'all' ? Infinity : Number(process.argv[4]);
const RECORDS = process.argv[5] === undefined ? 30 : Number(process.argv[5]);
const delayMs = process.argv[6] === undefined ? 0 : Number(process.argv[6]);
if (!Number.isInteger(instance) || !Number.isInteger(controllerPort) || !(perAnswer > 0) || !Number.isInteger(RECORDS)
  || RECORDS < 0 || !(delayMs >= 0)) {
  console.error('usage: bacnet-js-trendlog-device.js <device instance> <controller port> [<records per answer> '
    + '[<records> [<delay ms>]]]');
  process.exit(2);
}

const OBJECT_ANALOG_INPUT = 0;
const OBJECT_DEVICE = 8;
const OBJECT_TREND_LOG = 20;
const PROP_OBJECT_LIST = 76;
const PROP_OBJECT_NAME = 77;
const PROP_BUFFER_SIZE = 126;
const PROP_LOG_BUFFER = 131;
const PROP_LOG_DEVICE_OBJECT_PROPERTY = 132;
const PROP_ENABLE = 133;
const PROP_MODEL_NAME = 70;
const PROP_PRESENT_VALUE = 85;
const PROP_RECORD_COUNT = 141;
const PROP_SYSTEM_STATUS = 112;
const PROP_TOTAL_RECORD_COUNT = 145;
const PROP_UNITS = 117;
const PROP_VENDOR_IDENTIFIER = 120;
const PROP_VENDOR_NAME = 121;
const DEGREES_CELSIUS = 62;
const VENDOR_ID = 999;
const NO_SEGMENTATION = 3;
const LOG = Array.from({ length: RECORDS }, (_, i) => ({
  sequence: i + 1, time: new Date(2024, 5, 1, 12, i + 1), value: i + 1.5,
}));

const unsigned = (value) => [{ type: ApplicationTag.UNSIGNED_INTEGER, value }];
const text = (value) => [{ type: ApplicationTag.CHARACTER_STRING, value }];
const enumerated = (value) => [{ type: ApplicationTag.ENUMERATED, value }];

// The package has no application encoding of a BACnetDeviceObjectPropertyReference (which Log_DeviceObjectProperty
// holds): values of the type DEVICE_OBJECT_PROPERTY_REFERENCE are encoded here, everything else as the package does.
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const encodeApplicationData = baAsn1.bacappEncodeApplicationData;
baAsn1.bacappEncodeApplicationData = (buffer, value) => {
  if (value.type !== ApplicationTag.DEVICE_OBJECT_PROPERTY_REFERENCE) return encodeApplicationData(buffer, value);
  baAsn1.encodeContextObjectId(buffer, 0, value.value.objectId.type, value.value.objectId.instance);
  baAsn1.encodeContextEnumerated(buffer, 1, value.value.id);
  baAsn1.encodeContextObjectId(buffer, 3, OBJECT_DEVICE, value.value.device);
  return undefined;
};

const objects = {
  [`${OBJECT_DEVICE}:${instance}`]: {
    [PROP_OBJECT_NAME]: () => text('Remote Device'),
    [PROP_OBJECT_LIST]: () => [
      { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: OBJECT_DEVICE, instance } },
      { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: OBJECT_TREND_LOG, instance: 1 } },
      { type: ApplicationTag.OBJECTIDENTIFIER, value: { type: OBJECT_ANALOG_INPUT, instance: 1 } },
    ],
    [PROP_SYSTEM_STATUS]: () => enumerated(0),
    [PROP_VENDOR_NAME]: () => text('Remote Vendor'),
    [PROP_VENDOR_IDENTIFIER]: () => unsigned(VENDOR_ID),
    [PROP_MODEL_NAME]: () => text('Remote Model'),
  },
  [`${OBJECT_TREND_LOG}:1`]: {
    [PROP_OBJECT_NAME]: () => text('Remote log'),
    [PROP_ENABLE]: () => [{ type: ApplicationTag.BOOLEAN, value: true }],
    [PROP_LOG_DEVICE_OBJECT_PROPERTY]: () => [{
      type: ApplicationTag.DEVICE_OBJECT_PROPERTY_REFERENCE,
      value: { objectId: { type: OBJECT_ANALOG_INPUT, instance: 1 }, id: PROP_PRESENT_VALUE, device: instance },
    }],
    [PROP_BUFFER_SIZE]: () => unsigned(Math.max(100, RECORDS)),
    [PROP_RECORD_COUNT]: () => unsigned(RECORDS),
    [PROP_TOTAL_RECORD_COUNT]: () => unsigned(RECORDS),
  },
  [`${OBJECT_ANALOG_INPUT}:1`]: {
    [PROP_OBJECT_NAME]: () => text('Remote input'),
    [PROP_UNITS]: () => enumerated(DEGREES_CELSIUS),
  },
};

const read = tableReader(objects);

// The records a ReadRange selects, in sequence order: |count| of them from the reference on (count > 0) or up to
// it (count < 0). Records are in sequence order, sequence number n at position n, and in time order: the boundary is
// found by index (or by halving for a time), so that a log of 100,000 records pages quickly.
function select(requestType, position, time, count) {
  if (requestType === ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT) {
    let low = 0;
    let high = RECORDS;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (count > 0 ? LOG[middle].time <= time : LOG[middle].time < time) low = middle + 1;
      else high = middle;
    }
    // Records [0, low) lie before (or at) the reference, [low, RECORDS) after it.
    return count > 0 ? LOG.slice(low, low + count) : LOG.slice(Math.max(0, low + count), low);
  }
  const first = Math.min(Math.max(position - 1, 0), RECORDS);
  const last = Math.min(Math.max(position, 0), RECORDS);
  return count > 0 ? LOG.slice(first, first + count) : LOG.slice(Math.max(0, last + count), last);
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
  const answer = () => {
    console.log(`read-range type=${requestType} reference=${requestType === ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT
      ? time.getTime() : position} count=${count} sent=${sent.length}`);
    sendReadRangeAck(device, sender, content.invokeId, objectId, requestType, sent, flags);
  };
  if (delayMs > 0) setTimeout(answer, delayMs);
  else answer();
});

transport.on('listening', (address) => {
  device.iAmResponse({ address: `127.0.0.1:${controllerPort}` }, instance, NO_SEGMENTATION, VENDOR_ID);
  console.log(`listening ${address.port}`);
});

process.on('SIGTERM', () => {
  device.close();
  process.exit(0);
});
