#!/usr/bin/env node
// A small BACnet device served by @bacnet-js/client on an ephemeral port of 127.0.0.1, for the tests in which
// the controller's stack is the client. Usage: bacnet-js-device.js <device instance>. Once it listens it
// prints "listening <port>" on a line of its own; it runs until it is terminated.
//
// Objects: the Device object (Object_Name "Peer Device", Vendor_Identifier 999), Analog Value 1 "Setpoint"
// (Present_Value 42.5, commandable: a write goes into its priority array at the priority sent, 16 when none;
// writing NULL relinquishes that slot, Relinquish_Default 42.5) and Analog Input 2 "Outside" (Present_Value
// 7.25, read-only). It answers Who-Is (to the sender alone), ReadProperty, ReadPropertyMultiple and
// WriteProperty; unknown objects and properties get the standard errors.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { ApplicationTag, ErrorClass, ErrorCode, ConfirmedServiceChoice } = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { serveReads, tableReader } = require('./script-helpers');

const instance = Number(process.argv[2]);
if (!Number.isInteger(instance) || instance < 0 || instance > 4194302) {
  console.error('usage: bacnet-js-device.js <device instance>');
  process.exit(2);
}

const OBJECT_ANALOG_INPUT = 0;
const OBJECT_ANALOG_VALUE = 2;
const OBJECT_DEVICE = 8;
const PROP_OBJECT_NAME = 77;
const PROP_PRESENT_VALUE = 85;
const PROP_PRIORITY_ARRAY = 87;
const PROP_RELINQUISH_DEFAULT = 104;
const PROP_VENDOR_IDENTIFIER = 120;
const VENDOR_ID = 999;

const real = (value) => ({ type: ApplicationTag.REAL, value });
const text = (value) => ({ type: ApplicationTag.CHARACTER_STRING, value });
const setpointSlots = new Array(16).fill(null);
const SETPOINT_DEFAULT = 42.5;

function setpoint() {
  const commanded = setpointSlots.find((slot) => slot !== null);
  return commanded === undefined ? SETPOINT_DEFAULT : commanded;
}

const objects = {
  [`${OBJECT_DEVICE}:${instance}`]: {
    [PROP_OBJECT_NAME]: () => [text('Peer Device')],
    [PROP_VENDOR_IDENTIFIER]: () => [{ type: ApplicationTag.UNSIGNED_INTEGER, value: VENDOR_ID }],
  },
  [`${OBJECT_ANALOG_VALUE}:1`]: {
    [PROP_OBJECT_NAME]: () => [text('Setpoint')],
    [PROP_PRESENT_VALUE]: () => [real(setpoint())],
    [PROP_RELINQUISH_DEFAULT]: () => [real(SETPOINT_DEFAULT)],
    [PROP_PRIORITY_ARRAY]: () => setpointSlots.map((slot) => (slot === null
      ? { type: ApplicationTag.NULL, value: null } : real(slot))),
  },
  [`${OBJECT_ANALOG_INPUT}:2`]: {
    [PROP_OBJECT_NAME]: () => [text('Outside')],
    [PROP_PRESENT_VALUE]: () => [real(7.25)],
  },
};

const read = tableReader(objects);

const transport = new LoopbackTransport();
transport.on('listening', (address) => console.log(`listening ${address.port}`));
const device = new Bacnet({ transport, apduTimeout: 1000 });

serveReads(device, instance, VENDOR_ID, read);

device.on('writeProperty', (content) => {
  const { objectId, value } = content.payload;
  const reply = (error) => {
    if (error) {
      device.errorResponse(content.header.sender, ConfirmedServiceChoice.WRITE_PROPERTY, content.invokeId, ...error);
    } else {
      device.simpleAckResponse(content.header.sender, ConfirmedServiceChoice.WRITE_PROPERTY, content.invokeId);
    }
  };
  const target = read(objectId, value.property.id);
  if (target.error) return reply(target.error);
  if (objectId.type !== OBJECT_ANALOG_VALUE || value.property.id !== PROP_PRESENT_VALUE) {
    return reply([ErrorClass.PROPERTY, ErrorCode.WRITE_ACCESS_DENIED]);
  }
  const written = value.value[0];
  const priority = value.priority >= 1 && value.priority <= 16 ? value.priority : 16;
  if (written.type === ApplicationTag.NULL) {
    setpointSlots[priority - 1] = null;
  } else if (written.type === ApplicationTag.REAL) {
    setpointSlots[priority - 1] = written.value;
  } else {
    return reply([ErrorClass.PROPERTY, ErrorCode.INVALID_DATA_TYPE]);
  }
  return reply(null);
});

process.on('SIGTERM', () => {
  device.close();
  process.exit(0);
});
