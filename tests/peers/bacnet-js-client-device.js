#!/usr/bin/env node
// A remote device for the BACnet client's tests, served by @bacnet-js/client on an ephemeral port of 127.0.0.1.
// Usage: bacnet-js-client-device.js <device instance> <controller port>. It announces itself with an I-Am to the
// controller at 127.0.0.1:<controller port>, hears the broadcasts to 127.255.255.255:<controller port> as a device
// on the controller's network does (and answers a Who-Is with an I-Am to its sender), prints "listening <port>"
// and runs until it is terminated.
//
// Analog Value 1: Present_Value 42.5, writable with a REAL; Analog Value 2 never answers; Analog Value 3 is
// read with a Reject (reason 9), Analog Value 4 with an Abort (reason 4), Analog Value 5 with an acknowledgement
// that does not decode; Analog Value 6 reads 6.5, answered only after DELAY_MS, as a slow device does; Analog
// Value 7 is answered with a simple acknowledgement of AddListElement (a service the controller never asks for),
// Analog Value 8 with a ReadPropertyMultiple acknowledgement (a reply of another kind than the request), Analog
// Value 11 with an acknowledgement (ReadProperty and ReadPropertyMultiple alike) that names Analog Value 99 and
// Analog Value 12 with a ReadProperty acknowledgement that names Object_Name (answers to another question); unknown
// objects get the standard errors. ReadPropertyMultiple reads as ReadProperty does, but is refused with an Error
// when it names an unknown object. SubscribeCOV is acknowledged
// and followed by a ConfirmedCOVNotification of Present_Value and Status_Flags; each confirmation prints "cov-ack".
//
// Schedule 1 answers a ReadPropertyMultiple of it (whatever properties it names) with its Object_Name "Heating
// week" and its Weekly_Schedule, seven days: Monday 06:30 21.5 and 22:00 Null, Wednesday 07:15 19, the others empty.
//
// Trend Log 1 serves a Log_Buffer of five REAL records through ReadRange by position and by sequence number (the
// first record has sequence number 101; a range of Trend Log 2 is answered as one of Trend Log 1): record n (1..5) was logged at 2024-06-01 12:00 plus 15 (n - 1) minutes,
// in the local time of the process, with the value 20 + n and no status flags.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag, ErrorClass, ErrorCode, ConfirmedServiceChoice, ASN1_ARRAY_ALL } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const {
  serveReads, sendReadRangeAck, sendReadPropertyMultipleAck, encodeWeeklySchedule, heatingWeek,
} = require('./script-helpers');
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const { ReadRangeType } = require('@bacnet-js/client');

const instance = Number(process.argv[2]);
const controllerPort = Number(process.argv[3]);
const controller = `127.0.0.1:${controllerPort}`;
const OBJECT_ANALOG_VALUE = 2;
const PROP_PRESENT_VALUE = 85;
const PROP_STATUS_FLAGS = 111;
const VENDOR_ID = 999;
const NO_SEGMENTATION = 3;
const OBJECT_TREND_LOG = 20;
const PROP_LOG_BUFFER = 131;
const DELAY_MS = 200;
const FIRST_SEQUENCE = 101;
const LOG = [1, 2, 3, 4, 5].map((n) => ({ time: new Date(2024, 5, 1, 12, 15 * (n - 1)), value: 20 + n }));

let setpoint = 42.5;

const transport = new LoopbackTransport({ broadcastPort: controllerPort });
const device = new Bacnet({ transport, apduTimeout: 1000 });

// A Reject or an Abort, which the package has no call for: BVLC, NPDU, then the PDU.
function sendRaw(receiver, apdu) {
  const frame = Buffer.from([0x81, 0x0a, 0x00, 6 + apdu.length, 0x01, 0x00, ...apdu]);
  transport.send(frame, frame.length, receiver.address || receiver);
}

function read(objectId, propertyId) {
  if (objectId.type !== OBJECT_ANALOG_VALUE || objectId.instance !== 1) {
    return { error: [ErrorClass.OBJECT, ErrorCode.UNKNOWN_OBJECT] };
  }
  if (propertyId !== PROP_PRESENT_VALUE) return { error: [ErrorClass.PROPERTY, ErrorCode.UNKNOWN_PROPERTY] };
  return { value: [{ type: ApplicationTag.REAL, value: setpoint }] };
}

function readSlow(objectId, propertyId) {
  return propertyId === PROP_PRESENT_VALUE ? { value: [{ type: ApplicationTag.REAL, value: 6.5 }] }
    : { error: [ErrorClass.PROPERTY, ErrorCode.UNKNOWN_PROPERTY] };
}

// Whether a request for the object is answered unusually; true when it was handled (or ignored).
function special(objectId, sender, invokeId) {
  if (objectId.type !== OBJECT_ANALOG_VALUE) return false;
  if (objectId.instance === 2) return true;
  if (objectId.instance === 3) { sendRaw(sender, [0x60, invokeId, 9]); return true; }
  if (objectId.instance === 4) { sendRaw(sender, [0x71, invokeId, 4]); return true; }
  // A complex acknowledgement of ReadProperty whose parameters break off inside the object identifier.
  if (objectId.instance === 5) { sendRaw(sender, [0x30, invokeId, 12, 0x0c, 0x00]); return true; }
  if (objectId.instance === 7) { sendRaw(sender, [0x20, invokeId, 8]); return true; }
  if (objectId.instance === 8) {
    // Analog Value 8, Present_Value: 8.5 (object identifier, opening 1, property 85, opening 4, REAL, closings).
    sendRaw(sender, [0x30, invokeId, 14, 0x0c, 0x00, 0x80, 0x00, 0x08, 0x1e, 0x29, 0x55, 0x4e, 0x44, 0x41, 0x08, 0x00,
      0x00, 0x4f, 0x1f]);
    return true;
  }
  if (objectId.instance === 11 || objectId.instance === 12) {
    const named = objectId.instance === 11 ? { type: OBJECT_ANALOG_VALUE, instance: 99 } : objectId;
    device.readPropertyResponse(sender, invokeId, named,
      { id: objectId.instance === 11 ? PROP_PRESENT_VALUE : PROP_OBJECT_NAME, index: ASN1_ARRAY_ALL },
      [{ type: ApplicationTag.REAL, value: 21.5 }]);
    return true;
  }
  if (objectId.instance === 6) {
    setTimeout(() => device.readPropertyResponse(sender, invokeId, objectId, { id: PROP_PRESENT_VALUE, index: ASN1_ARRAY_ALL },
      readSlow(objectId, PROP_PRESENT_VALUE).value), DELAY_MS);
    return true;
  }
  return false;
}

// The indexes (0-based) of the log records a ReadRange selects: from the reference position or sequence number
// onwards for a positive count, backwards from it for a negative one.
function selectRecords(requestType, position, count) {
  const reference = position - (requestType === ReadRangeType.BY_SEQUENCE_NUMBER ? FIRST_SEQUENCE : 1);
  if (reference < 0 || reference >= LOG.length || count === 0) return [];
  const first = count > 0 ? reference : Math.max(0, reference + count + 1);
  const last = count > 0 ? Math.min(LOG.length - 1, reference + count - 1) : reference;
  return LOG.map((record, index) => index).filter((index) => index >= first && index <= last);
}

function answerReadRange(content) {
  const { objectId, property, requestType, position, count } = content.payload;
  const sender = content.header.sender;
  // Trend Log 2's range is answered as one of Trend Log 1: an acknowledgement that names another object.
  const answered = objectId.type === OBJECT_TREND_LOG && objectId.instance === 2 ? { type: OBJECT_TREND_LOG, instance: 1 }
    : objectId;
  if (answered.type !== OBJECT_TREND_LOG || answered.instance !== 1 || property.id !== PROP_LOG_BUFFER
    || requestType === ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT) {
    device.errorResponse(sender, ConfirmedServiceChoice.READ_RANGE, content.invokeId, ErrorClass.OBJECT,
      ErrorCode.UNKNOWN_OBJECT);
    return;
  }
  const selected = selectRecords(requestType, position, count);
  const flags = selected.length === 0 ? 0
    : (selected[0] === 0 ? 1 : 0) | (selected[selected.length - 1] === LOG.length - 1 ? 2 : 0)
      | ((count > 0 ? selected[selected.length - 1] < LOG.length - 1 : selected[0] > 0) ? 4 : 0);
  sendReadRangeAck(device, sender, content.invokeId, answered, requestType,
    selected.map((index) => ({ sequence: FIRST_SEQUENCE + index, time: LOG[index].time, value: LOG[index].value })), flags);
}

transport.on('listening', (address) => {
  device.iAmResponse({ address: controller }, instance, NO_SEGMENTATION, VENDOR_ID);
  console.log(`listening ${address.port}`);
});

const OBJECT_SCHEDULE = 17;
const PROP_OBJECT_NAME = 77;
const PROP_WEEKLY_SCHEDULE = 123;

// Schedule 1's answer, which the package cannot encode: the week is written by its own encoder.
function answerSchedule(content) {
  const accesses = content.payload.properties;
  if (accesses.length !== 1 || accesses[0].objectId.type !== OBJECT_SCHEDULE || accesses[0].objectId.instance !== 1) {
    return false;
  }
  sendReadPropertyMultipleAck(device, content.header.sender, content.invokeId, [{
    objectId: accesses[0].objectId,
    properties: [
      {
        id: PROP_OBJECT_NAME,
        encodeValue: (buffer) => baAsn1.bacappEncodeApplicationData(buffer,
          { type: ApplicationTag.CHARACTER_STRING, value: 'Heating week' }),
      },
      { id: PROP_WEEKLY_SCHEDULE, encodeValue: (buffer) => encodeWeeklySchedule(buffer, heatingWeek()) },
    ],
  }]);
  return true;
}

// A ReadPropertyMultiple that names an object the device does not have is refused as a whole with an Error.
function refuseUnknownObjects(content) {
  const unknown = content.payload.properties.some((access) => {
    const result = read(access.objectId, PROP_PRESENT_VALUE);
    return result.error && result.error[0] === ErrorClass.OBJECT;
  });
  if (unknown) {
    device.errorResponse(content.header.sender, ConfirmedServiceChoice.READ_PROPERTY_MULTIPLE, content.invokeId,
      ErrorClass.OBJECT, ErrorCode.UNKNOWN_OBJECT);
  }
  return unknown;
}

// A ReadPropertyMultiple of Analog Value 11 is answered for Analog Value 99.
function answerForAnotherObject(content) {
  const asked = content.payload.properties;
  if (!asked.some((access) => access.objectId.type === OBJECT_ANALOG_VALUE && access.objectId.instance === 11)) return false;
  device.readPropertyMultipleResponse(content.header.sender, content.invokeId, asked.map((access) => ({
    objectId: { type: OBJECT_ANALOG_VALUE, instance: 99 },
    values: access.properties.map((property) => ({
      property: { id: property.id, index: ASN1_ARRAY_ALL }, value: [{ type: ApplicationTag.REAL, value: 21.5 }] })),
  })));
  return true;
}

serveReads(device, instance, VENDOR_ID, read, special,
  (content) => answerSchedule(content) || answerForAnotherObject(content) || refuseUnknownObjects(content));

device.on('readRange', answerReadRange);

device.on('writeProperty', (content) => {
  const { objectId, value } = content.payload;
  if (special(objectId, content.header.sender, content.invokeId)) return;
  const target = read(objectId, value.property.id);
  const written = value.value[0];
  if (target.error || written.type !== ApplicationTag.REAL) {
    const error = target.error || [ErrorClass.PROPERTY, ErrorCode.INVALID_DATA_TYPE];
    device.errorResponse(content.header.sender, ConfirmedServiceChoice.WRITE_PROPERTY, content.invokeId, ...error);
    return;
  }
  setpoint = written.value;
  device.simpleAckResponse(content.header.sender, ConfirmedServiceChoice.WRITE_PROPERTY, content.invokeId);
});

device.on('subscribeCov', (content) => {
  const { monitoredObjectId, subscriberProcessId, lifetime } = content.payload;
  if (special(monitoredObjectId, content.header.sender, content.invokeId)) return;
  device.simpleAckResponse(content.header.sender, ConfirmedServiceChoice.SUBSCRIBE_COV, content.invokeId);
  const values = [
    { property: { id: PROP_PRESENT_VALUE, index: ASN1_ARRAY_ALL }, value: [{ type: ApplicationTag.REAL, value: setpoint }] },
    { property: { id: PROP_STATUS_FLAGS, index: ASN1_ARRAY_ALL },
      value: [{ type: ApplicationTag.BIT_STRING, value: Bacnet.createBitstring([]) }] },
  ];
  device.confirmedCOVNotification(content.header.sender, monitoredObjectId, subscriberProcessId, instance, lifetime || 0,
    values).then(() => console.log('cov-ack'), (error) => console.log(`cov-failed ${error.message}`));
});

process.on('SIGTERM', () => {
  device.close();
  process.exit(0);
});
