// What the peer scripts share: the arguments they start with, the "<step> <result>" lines of the scripts that
// ask step by step and the values and events they report, and the frames of the scripts that send datagrams one
// at a time.
'use strict';

const path = require('path');

// The UDP port on 127.0.0.1 (the first argument) and, when the script asks a routed device, the station address
// (hexadecimal) of the routed device behind network 1001 (the second). A wrong argument ends the script with its
// usage line and status 2.
function scriptArguments({ routedMac = false } = {}) {
  const port = Number(process.argv[2]);
  const mac = process.argv[3] || '';
  if (!Number.isInteger(port) || port <= 0 || port > 65535 || (routedMac && !/^([0-9a-fA-F]{2})+$/.test(mac))) {
    const usage = routedMac ? ' <station address of the routed device>' : '';
    console.error(`usage: ${path.basename(process.argv[1])} <udp port on 127.0.0.1>${usage}`);
    process.exit(2);
  }
  return { port, routedMac: mac };
}

function print(step, result) {
  console.log(`${step} ${result}`);
}

// Runs one step and prints what it returned, or the message it failed with.
async function step(name, action) {
  try {
    print(name, await action());
  } catch (err) {
    print(name, err.message);
  }
}

// Runs the steps of main, printing errors of the client and of the script as lines of their own, and closes the
// client when they are through.
function runSteps(client, main) {
  client.on('error', (err) => print('client-error', err.message));
  main()
    .catch((err) => print('script-error', err.stack))
    .finally(() => client.close());
}

// Once the client listens, calls each of the frames (each sends one datagram) on a turn of the event loop of its
// own, which keeps them in order on the receiving socket, then whenSent. An error of the client ends the script.
function sendInOrder(client, frames, whenSent) {
  function sendNext(index) {
    if (index >= frames.length) {
      whenSent();
      return;
    }
    frames[index]();
    setTimeout(() => sendNext(index + 1), 5);
  }
  client.on('listening', () => sendNext(0));
  client.on('error', (err) => {
    console.error(err);
    process.exit(1);
  });
}

// The values of an answer as one text, joined by ",": each as its text, objects as JSON, a missing value as null.
function values(list) {
  return (list || []).map((v) => {
    if (v.value === null || v.value === undefined) return 'null';
    return typeof v.value === 'object' ? JSON.stringify(v.value) : String(v.value);
  }).join(',');
}

// What the client reports as event within the milliseconds, each in the form format gives it.
function collect(client, event, milliseconds, format) {
  const seen = [];
  const listener = (content) => seen.push(format(content));
  client.on(event, listener);
  return new Promise((resolve) => setTimeout(() => {
    client.removeListener(event, listener);
    resolve(seen);
  }, milliseconds));
}

// A device's answers to Who-Is (its instance within the limits), ReadProperty and ReadPropertyMultiple, from
// read(objectId, propertyId), which gives { value } or { error: [class, code] }. intercept(objectId, sender,
// invokeId, property) may answer a ReadProperty itself first (true when it did), interceptMultiple(content) a
// ReadPropertyMultiple.
function serveReads(device, instance, vendorId, read, intercept = () => false, interceptMultiple = () => false) {
  const { ConfirmedServiceChoice, ASN1_ARRAY_ALL } = require('@bacnet-js/client');
  const NO_SEGMENTATION = 3;
  device.on('whoIs', (content) => {
    const { lowLimit, highLimit } = content.payload;
    if (lowLimit !== undefined && highLimit !== undefined && (instance < lowLimit || instance > highLimit)) return;
    device.iAmResponse(content.header.sender, instance, NO_SEGMENTATION, vendorId);
  });
  device.on('readProperty', (content) => {
    const { objectId, property } = content.payload;
    if (intercept(objectId, content.header.sender, content.invokeId, property)) return;
    const result = read(objectId, property.id);
    if (result.error) {
      device.errorResponse(content.header.sender, ConfirmedServiceChoice.READ_PROPERTY, content.invokeId, ...result.error);
      return;
    }
    device.readPropertyResponse(content.header.sender, content.invokeId, objectId, property, result.value);
  });
  device.on('readPropertyMultiple', (content) => {
    if (interceptMultiple(content)) return;
    const values = content.payload.properties.map((access) => ({
      objectId: access.objectId,
      values: access.properties.map((property) => {
        const result = read(access.objectId, property.id);
        return {
          property: { id: property.id, index: property.index === undefined ? ASN1_ARRAY_ALL : property.index },
          value: result.error
            ? [{ value: { type: 'BacnetError', errorClass: result.error[0], errorCode: result.error[1] } }]
            : result.value,
        };
      }),
    }));
    device.readPropertyMultipleResponse(content.header.sender, content.invokeId, values);
  });
}

// The reader of serveReads() over a table of objects ("type:instance" to property number to a function giving the
// value list): the value of a property, or the error it is refused with.
function tableReader(objects) {
  const { ErrorClass, ErrorCode } = require('@bacnet-js/client');
  return (objectId, propertyId) => {
    const object = objects[`${objectId.type}:${objectId.instance}`];
    if (!object) return { error: [ErrorClass.OBJECT, ErrorCode.UNKNOWN_OBJECT] };
    const property = object[propertyId];
    if (!property) return { error: [ErrorClass.PROPERTY, ErrorCode.UNKNOWN_PROPERTY] };
    return { value: property() };
  };
}

// One BACnetLogRecord into an encode buffer: [0] time stamp, [1] log datum (real-value [2]), [2] status flags.
function encodeLogRecord(buffer, time, value, statusFlags) {
  const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
  baAsn1.encodeOpeningTag(buffer, 0);
  baAsn1.encodeApplicationDate(buffer, time);
  baAsn1.encodeApplicationTime(buffer, time);
  baAsn1.encodeClosingTag(buffer, 0);
  baAsn1.encodeOpeningTag(buffer, 1);
  baAsn1.encodeContextReal(buffer, 2, value);
  baAsn1.encodeClosingTag(buffer, 1);
  baAsn1.encodeContextBitstring(buffer, 2, statusFlags);
}

// A ReadRange acknowledgement of a Log_Buffer to the sender: the records ({ sequence, time, value }, in sequence
// order) without status flags, the result flags (bit 0 first item, 1 last item, 2 more items) and, for a read by
// sequence number or by time, the first record's sequence number.
function sendReadRangeAck(device, sender, invokeId, objectId, requestType, records, flags) {
  const baNpdu = require('@bacnet-js/client/dist/lib/npdu');
  const baApdu = require('@bacnet-js/client/dist/lib/apdu');
  const services = require('@bacnet-js/client/dist/lib/services');
  const { PduType, NpduControlPriority, ConfirmedServiceChoice, ASN1_ARRAY_ALL } = require('@bacnet-js/client');
  const PROP_LOG_BUFFER = 131;
  const items = { buffer: Buffer.alloc(1476), offset: 0 };
  for (const record of records) encodeLogRecord(items, record.time, record.value, { bitsUsed: 4, value: [0] });
  const buffer = { buffer: Buffer.alloc(1476), offset: 4 };
  baNpdu.encode(buffer, NpduControlPriority.NORMAL_MESSAGE, sender);
  baApdu.encodeComplexAck(buffer, PduType.COMPLEX_ACK, ConfirmedServiceChoice.READ_RANGE, invokeId);
  services.ReadRange.encodeAcknowledge(buffer, objectId, PROP_LOG_BUFFER, ASN1_ARRAY_ALL, { bitsUsed: 3, value: [flags] },
    records.length, items.buffer.subarray(0, items.offset), requestType, records.length === 0 ? 0 : records[0].sequence);
  device.sendBvlc(sender, buffer);
}

// A ReadProperty acknowledgement of the whole property to the sender whose value encodeValue(buffer) writes
// itself (for the constructed values that the client library cannot encode).
function sendReadPropertyAck(device, sender, invokeId, objectId, propertyId, encodeValue) {
  const baNpdu = require('@bacnet-js/client/dist/lib/npdu');
  const baApdu = require('@bacnet-js/client/dist/lib/apdu');
  const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
  const { PduType, NpduControlPriority, ConfirmedServiceChoice } = require('@bacnet-js/client');
  const buffer = { buffer: Buffer.alloc(1476), offset: 4 };
  baNpdu.encode(buffer, NpduControlPriority.NORMAL_MESSAGE, sender);
  baApdu.encodeComplexAck(buffer, PduType.COMPLEX_ACK, ConfirmedServiceChoice.READ_PROPERTY, invokeId);
  baAsn1.encodeContextObjectId(buffer, 0, objectId.type, objectId.instance);
  baAsn1.encodeContextEnumerated(buffer, 1, propertyId);
  baAsn1.encodeOpeningTag(buffer, 3);
  encodeValue(buffer);
  baAsn1.encodeClosingTag(buffer, 3);
  device.sendBvlc(sender, buffer);
}

// The week of the peers' Schedule 1 "Heating week": Monday 06:30 REAL 21.5 and 22:00 Null, Wednesday 07:15 REAL 19,
// the other days empty (for encodeWeeklySchedule()).
function heatingWeek() {
  const { ApplicationTag } = require('@bacnet-js/client');
  const real = (value) => ({ type: ApplicationTag.REAL, value });
  return [
    [{ time: [6, 30], value: real(21.5) }, { time: [22, 0], value: { type: ApplicationTag.NULL, value: null } }],
    [],
    [{ time: [7, 15], value: real(19) }],
    [], [], [], [],
  ];
}

// A BACnetARRAY[7] of BACnetDailySchedule into an encode buffer: for each day from Monday its time/value pairs
// ({ time: [hour, minute], value }, value an application value such as { type, value }) inside [0].
function encodeWeeklySchedule(buffer, days) {
  const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
  for (const day of days) {
    baAsn1.encodeOpeningTag(buffer, 0);
    for (const { time, value } of day) {
      baAsn1.encodeApplicationTime(buffer, new Date(2024, 0, 1, time[0], time[1]));
      baAsn1.bacappEncodeApplicationData(buffer, value);
    }
    baAsn1.encodeClosingTag(buffer, 0);
  }
}

// A ReadPropertyMultiple-ACK: for each object ({ objectId, properties }) its results in order, each property
// ({ id, index, encodeValue(buffer) } or { id, index, error: [class, code] }) with its optional array index and its
// value written inside [4] by encodeValue, or its error inside [5].
function sendReadPropertyMultipleAck(device, sender, invokeId, objects) {
  const baNpdu = require('@bacnet-js/client/dist/lib/npdu');
  const baApdu = require('@bacnet-js/client/dist/lib/apdu');
  const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
  const { PduType, NpduControlPriority, ConfirmedServiceChoice } = require('@bacnet-js/client');
  const buffer = { buffer: Buffer.alloc(1476), offset: 4 };
  baNpdu.encode(buffer, NpduControlPriority.NORMAL_MESSAGE, sender);
  baApdu.encodeComplexAck(buffer, PduType.COMPLEX_ACK, ConfirmedServiceChoice.READ_PROPERTY_MULTIPLE, invokeId);
  for (const { objectId, properties } of objects) {
    baAsn1.encodeContextObjectId(buffer, 0, objectId.type, objectId.instance);
    baAsn1.encodeOpeningTag(buffer, 1);
    for (const property of properties) {
      baAsn1.encodeContextEnumerated(buffer, 2, property.id);
      if (property.index !== undefined) baAsn1.encodeContextUnsigned(buffer, 3, property.index);
      if (property.error) {
        baAsn1.encodeOpeningTag(buffer, 5);
        baAsn1.encodeApplicationEnumerated(buffer, property.error[0]);
        baAsn1.encodeApplicationEnumerated(buffer, property.error[1]);
        baAsn1.encodeClosingTag(buffer, 5);
      } else {
        baAsn1.encodeOpeningTag(buffer, 4);
        property.encodeValue(buffer);
        baAsn1.encodeClosingTag(buffer, 4);
      }
    }
    baAsn1.encodeClosingTag(buffer, 1);
  }
  device.sendBvlc(sender, buffer);
}

module.exports = {
  scriptArguments, print, step, runSteps, sendInOrder, values, collect, serveReads, tableReader, encodeLogRecord, sendReadRangeAck,
  sendReadPropertyAck, sendReadPropertyMultipleAck, encodeWeeklySchedule, heatingWeek,
};
