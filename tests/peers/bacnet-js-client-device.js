#!/usr/bin/env node
// A remote device for the BACnet client's tests, served by @bacnet-js/client on an ephemeral port of 127.0.0.1.
// Usage: bacnet-js-client-device.js <device instance> <controller port>. It announces itself with an I-Am to the
// controller at 127.0.0.1:<controller port> (and again to whoever sends it a Who-Is), prints "listening <port>"
// and runs until it is terminated.
//
// Analog Value 1: Present_Value 42.5, writable with a REAL; Analog Value 2 never answers; Analog Value 3 is
// read with a Reject (reason 9), Analog Value 4 with an Abort (reason 4), Analog Value 5 with an acknowledgement
// that does not decode; unknown objects get the standard
// errors. ReadPropertyMultiple reads as ReadProperty does. SubscribeCOV is acknowledged and followed by a
// ConfirmedCOVNotification of Present_Value and Status_Flags; each confirmation prints "cov-ack".
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag, ErrorClass, ErrorCode, ConfirmedServiceChoice, ASN1_ARRAY_ALL } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { serveReads } = require('./script-helpers');

const instance = Number(process.argv[2]);
const controller = `127.0.0.1:${Number(process.argv[3])}`;
const OBJECT_ANALOG_VALUE = 2;
const PROP_PRESENT_VALUE = 85;
const PROP_STATUS_FLAGS = 111;
const VENDOR_ID = 999;
const NO_SEGMENTATION = 3;

let setpoint = 42.5;

const transport = new LoopbackTransport();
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

// Whether a request for the object is answered unusually; true when it was handled (or ignored).
function special(objectId, sender, invokeId) {
  if (objectId.type !== OBJECT_ANALOG_VALUE) return false;
  if (objectId.instance === 2) return true;
  if (objectId.instance === 3) { sendRaw(sender, [0x60, invokeId, 9]); return true; }
  if (objectId.instance === 4) { sendRaw(sender, [0x71, invokeId, 4]); return true; }
  // A complex acknowledgement of ReadProperty whose parameters break off inside the object identifier.
  if (objectId.instance === 5) { sendRaw(sender, [0x30, invokeId, 12, 0x0c, 0x00]); return true; }
  return false;
}

transport.on('listening', (address) => {
  device.iAmResponse({ address: controller }, instance, NO_SEGMENTATION, VENDOR_ID);
  console.log(`listening ${address.port}`);
});

serveReads(device, instance, VENDOR_ID, read, special);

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
