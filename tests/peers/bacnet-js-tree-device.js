#!/usr/bin/env node
// A remote device for the process tests of the web service's .bacnet tree, served by @bacnet-js/client on a fixed
// address and port in the test's own network namespace (next to the controller, which listens on the same port
// of 127.0.0.1), hearing the broadcasts to 127.255.255.255 on that port as a device of the controller's network.
// Usage: bacnet-js-tree-device.js <device instance> <address> <port>. Once it listens it prints "listening <port>";
// each WriteProperty it takes is printed as "write <type>,<instance> <property> <priority> <values as JSON>"; it
// runs until it is terminated. It takes SubscribeCOV for Analog Values 1 and 3 (printed as "cov-subscribe <process id>
// <type>,<instance> <cancel> <lifetime> invoke <invoke id>": a request sent again after its time-out comes with the
// same invoke id), answers the first notification at once and sends one unconfirmed COV
// notification to each subscriber whenever a write changes the object.
//
// Objects: the Device object (Object_Name "Tree peer", a Description and a Vendor_Name with markup characters,
// quotes, a tab, a line feed and a control character; Object_List, APDU settings), Analog Value 1 "Setpoint"
// (Present_Value 42.5, commandable through its priority array with Relinquish_Default 42.5; Event_Enable, a
// writable bit string of three bits, at to-fault only; Out_Of_Service writable; Status_Flags; Units degrees
// Celsius), Analog Value 2, about which nothing is ever answered, and Analog Value 3, whose Present_Value comes as
// a character string and whose Object_Name comes as a REAL, as a faulty device may send them; a REAL written to its
// Present_Value turns it into the text '<value> "quoted" \\ back' with a line feed and "slash" after it. A read of
// Analog Value 4, which no object list names, is answered as one of Analog Value 1 (21.5). It answers Who-Is,
// ReadProperty, ReadPropertyMultiple and WriteProperty; unknown objects and properties get the standard errors.
//
// Started as device 266771 (the device the diagnostic apps AppRPM and AppRR read), it also holds Trend Log 22
// "Hall log" with three REAL records (sequence numbers 1 to 3, logged 2024-06-01 12:01 to 12:03 in the local time
// of the process, values 1.5 to 3.5): a ReadPropertyMultiple of all its properties is answered with each of them,
// and a ReadRange of its Log_Buffer with all three records whatever the range asks (printed as "read-range <type
// name> <count>").
//
// Schedule 1 "Heating week" answers its Weekly_Schedule with seven days: Monday 06:30 21.5 and 22:00 Null,
// Wednesday 07:15 19, the other days empty. The device announces ReadProperty, WriteProperty, SubscribeCOV and
// Who-Is among its services, so that objects are browsed property by property.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const {
  ApplicationTag, ErrorClass, ErrorCode, ConfirmedServiceChoice, ASN1_ARRAY_ALL, ReadRangeType, ServicesSupported,
  ServicesSupportedBitString,
} = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const {
  serveReads, sendReadRangeAck, sendReadPropertyAck, encodeWeeklySchedule, heatingWeek,
} = require('./script-helpers');

const instance = Number(process.argv[2]);
const address = process.argv[3];
const port = Number(process.argv[4]);
if (!Number.isInteger(instance) || !address || !Number.isInteger(port)) {
  console.error('usage: bacnet-js-tree-device.js <device instance> <address> <port>');
  process.exit(2);
}

const OBJECT_ANALOG_VALUE = 2;
const OBJECT_DEVICE = 8;
const PROP = {
  APDU_TIMEOUT: 11, DESCRIPTION: 28, EVENT_ENABLE: 35, MAX_APDU_LENGTH_ACCEPTED: 62, MODEL_NAME: 70,
  NUMBER_OF_APDU_RETRIES: 73, OBJECT_IDENTIFIER: 75, OBJECT_LIST: 76, OBJECT_NAME: 77, OBJECT_TYPE: 79,
  OUT_OF_SERVICE: 81, PRESENT_VALUE: 85, PRIORITY_ARRAY: 87, RELINQUISH_DEFAULT: 104, SEGMENTATION_SUPPORTED: 107,
  PROTOCOL_SERVICES_SUPPORTED: 97, PROPERTY_LIST: 371, STATUS_FLAGS: 111, SYSTEM_STATUS: 112, UNITS: 117, VENDOR_IDENTIFIER: 120, VENDOR_NAME: 121, BUFFER_SIZE: 126,
  LOG_BUFFER: 131, ENABLE: 133, RECORD_COUNT: 141, ALL: 8,
};
const OBJECT_TREND_LOG = 20;
const OBJECT_SCHEDULE = 17;
const PROP_WEEKLY_SCHEDULE = 123;
const APPS_DEVICE = 266771;
const APPS_TREND_LOG = 22;
const LOG = [1, 2, 3].map((n) => ({ sequence: n, time: new Date(2024, 5, 1, 12, n), value: n + 0.5 }));
const VENDOR_ID = 999;
const DEGREES_CELSIUS = 62;
const SILENT = 2;
const GARBLED = 3;
const ANSWERED_AS_SETPOINT = 4;

const real = (value) => ({ type: ApplicationTag.REAL, value });
const text = (value) => ({ type: ApplicationTag.CHARACTER_STRING, value });
const unsigned = (value) => ({ type: ApplicationTag.UNSIGNED_INTEGER, value });
const enumerated = (value) => ({ type: ApplicationTag.ENUMERATED, value });
const boolean = (value) => ({ type: ApplicationTag.BOOLEAN, value });
const objectId = (type, number) => ({ type: ApplicationTag.OBJECTIDENTIFIER, value: { type, instance: number } });
const bits = (bitsUsed, byte) => ({ type: ApplicationTag.BIT_STRING, value: { bitsUsed, value: [byte] } });

const SETPOINT_DEFAULT = 42.5;
const setpointSlots = new Array(16).fill(null);
let eventEnable = bits(3, 0x02);
let outOfService = false;
let garbledText = 'not a number';

function setpoint() {
  const commanded = setpointSlots.find((slot) => slot !== null);
  return commanded === undefined ? SETPOINT_DEFAULT : commanded;
}

const objects = {
  [`${OBJECT_DEVICE}:${instance}`]: {
    [PROP.OBJECT_IDENTIFIER]: () => [objectId(OBJECT_DEVICE, instance)],
    [PROP.OBJECT_NAME]: () => [text('Tree peer')],
    [PROP.OBJECT_TYPE]: () => [enumerated(OBJECT_DEVICE)],
    [PROP.OBJECT_LIST]: () => [objectId(OBJECT_DEVICE, instance), objectId(OBJECT_ANALOG_VALUE, 1),
      objectId(OBJECT_ANALOG_VALUE, SILENT), objectId(OBJECT_ANALOG_VALUE, GARBLED), objectId(OBJECT_SCHEDULE, 1)],
    [PROP.DESCRIPTION]: () => [text('Line one\nline "two"\twith a tab, a bell \u0007 and <b>&amp;</b>')],
    [PROP.VENDOR_NAME]: () => [text('Peer & Co <"lab"> \'quoted\'')],
    [PROP.VENDOR_IDENTIFIER]: () => [unsigned(VENDOR_ID)],
    [PROP.MODEL_NAME]: () => [text('Tree')],
    [PROP.SYSTEM_STATUS]: () => [enumerated(0)],
    [PROP.MAX_APDU_LENGTH_ACCEPTED]: () => [unsigned(1476)],
    [PROP.SEGMENTATION_SUPPORTED]: () => [enumerated(3)],
    [PROP.APDU_TIMEOUT]: () => [unsigned(1000)],
    [PROP.NUMBER_OF_APDU_RETRIES]: () => [unsigned(1)],
    // ReadPropertyMultiple is served for the apps but not announced: the tree reads objects property by property.
    [PROP.PROTOCOL_SERVICES_SUPPORTED]: () => [{
      type: ApplicationTag.BIT_STRING,
      value: new ServicesSupportedBitString(ServicesSupported.READ_PROPERTY, ServicesSupported.WRITE_PROPERTY,
        ServicesSupported.SUBSCRIBE_COV, ServicesSupported.WHO_IS),
    }],
  },
  [`${OBJECT_ANALOG_VALUE}:1`]: {
    [PROP.OBJECT_IDENTIFIER]: () => [objectId(OBJECT_ANALOG_VALUE, 1)],
    [PROP.OBJECT_NAME]: () => [text('Setpoint')],
    [PROP.OBJECT_TYPE]: () => [enumerated(OBJECT_ANALOG_VALUE)],
    [PROP.PRESENT_VALUE]: () => [real(setpoint())],
    [PROP.STATUS_FLAGS]: () => [bits(4, 0x00)],
    [PROP.EVENT_ENABLE]: () => [eventEnable],
    [PROP.OUT_OF_SERVICE]: () => [boolean(outOfService)],
    [PROP.UNITS]: () => [enumerated(DEGREES_CELSIUS)],
    [PROP.RELINQUISH_DEFAULT]: () => [real(SETPOINT_DEFAULT)],
    [PROP.PRIORITY_ARRAY]: () => setpointSlots.map((slot) => (slot === null
      ? { type: ApplicationTag.NULL, value: null } : real(slot))),
  },
  [`${OBJECT_ANALOG_VALUE}:${GARBLED}`]: {
    [PROP.OBJECT_IDENTIFIER]: () => [objectId(OBJECT_ANALOG_VALUE, GARBLED)],
    [PROP.OBJECT_NAME]: () => [real(3.5)],
    [PROP.OBJECT_TYPE]: () => [enumerated(OBJECT_ANALOG_VALUE)],
    [PROP.PRESENT_VALUE]: () => [text(garbledText)],
  },
  [`${OBJECT_SCHEDULE}:1`]: {
    [PROP.OBJECT_IDENTIFIER]: () => [objectId(OBJECT_SCHEDULE, 1)],
    [PROP.OBJECT_NAME]: () => [text('Heating week')],
    [PROP.OBJECT_TYPE]: () => [enumerated(OBJECT_SCHEDULE)],
    [PROP.PRESENT_VALUE]: () => [real(21.5)],
    [PROP.PROPERTY_LIST]: () => [enumerated(PROP.PRESENT_VALUE), enumerated(PROP_WEEKLY_SCHEDULE)],
    // Weekly_Schedule is answered by weeklySchedule(): the client library cannot encode it.
  },
};

if (instance === APPS_DEVICE) {
  objects[`${OBJECT_DEVICE}:${instance}`][PROP.OBJECT_LIST] = () => [objectId(OBJECT_DEVICE, instance),
    objectId(OBJECT_TREND_LOG, APPS_TREND_LOG)];
  objects[`${OBJECT_TREND_LOG}:${APPS_TREND_LOG}`] = {
    [PROP.OBJECT_IDENTIFIER]: () => [objectId(OBJECT_TREND_LOG, APPS_TREND_LOG)],
    [PROP.OBJECT_NAME]: () => [text('Hall log')],
    [PROP.OBJECT_TYPE]: () => [enumerated(OBJECT_TREND_LOG)],
    [PROP.ENABLE]: () => [boolean(true)],
    [PROP.BUFFER_SIZE]: () => [unsigned(100)],
    [PROP.RECORD_COUNT]: () => [unsigned(LOG.length)],
  };
}
const isAppsLog = (id) => instance === APPS_DEVICE && id.type === OBJECT_TREND_LOG && id.instance === APPS_TREND_LOG;

// The value of a property, or the error it is refused with.
function read(id, propertyId) {
  const object = objects[`${id.type}:${id.instance}`];
  if (!object) return { error: [ErrorClass.OBJECT, ErrorCode.UNKNOWN_OBJECT] };
  const property = object[propertyId];
  if (!property) return { error: [ErrorClass.PROPERTY, ErrorCode.UNKNOWN_PROPERTY] };
  return { value: property() };
}

const isSilent = (id) => id.type === OBJECT_ANALOG_VALUE && id.instance === SILENT;
const transport = new LoopbackTransport({ broadcastPort: port, address, port });
transport.on('listening', (bound) => console.log(`listening ${bound.port}`));
const device = new Bacnet({ transport, apduTimeout: 1000 });

// All properties of the trend log, as a device that knows ALL answers them.
function allOfAppsLog(content) {
  const accesses = content.payload.properties;
  if (!accesses.every((access) => isAppsLog(access.objectId) && access.properties.every((p) => p.id === PROP.ALL))) {
    return false;
  }
  const log = objects[`${OBJECT_TREND_LOG}:${APPS_TREND_LOG}`];
  device.readPropertyMultipleResponse(content.header.sender, content.invokeId, accesses.map((access) => ({
    objectId: access.objectId,
    values: Object.keys(log).map((id) => ({ property: { id: Number(id), index: ASN1_ARRAY_ALL }, value: log[id]() })),
  })));
  return true;
}

// The weekly schedule, encoded here.
function weeklySchedule(id, sender, invokeId, property) {
  if (id.type !== OBJECT_SCHEDULE || id.instance !== 1 || property.id !== PROP_WEEKLY_SCHEDULE
    || (property.index !== undefined && property.index !== ASN1_ARRAY_ALL)) return false;
  sendReadPropertyAck(device, sender, invokeId, id, PROP_WEEKLY_SCHEDULE, (buffer) => encodeWeeklySchedule(buffer, heatingWeek()));
  return true;
}

// A read of Analog Value 4 (in no object list) is answered as one of Analog Value 1: an answer to another question.
function answeredAsSetpoint(id, sender, invokeId, property) {
  if (id.type !== OBJECT_ANALOG_VALUE || id.instance !== ANSWERED_AS_SETPOINT) return false;
  device.readPropertyResponse(sender, invokeId, { type: OBJECT_ANALOG_VALUE, instance: 1 },
    { id: property.id, index: ASN1_ARRAY_ALL }, [{ type: ApplicationTag.REAL, value: 21.5 }]);
  return true;
}

serveReads(device, instance, VENDOR_ID, read, (id, sender, invokeId, property) => isSilent(id)
  || weeklySchedule(id, sender, invokeId, property) || answeredAsSetpoint(id, sender, invokeId, property),
  (content) => content.payload.properties.some((access) => isSilent(access.objectId)) || allOfAppsLog(content));

device.on('readRange', (content) => {
  const { objectId: id, property, requestType, count } = content.payload;
  const sender = content.header.sender;
  if (!isAppsLog(id) || property.id !== PROP.LOG_BUFFER) {
    device.errorResponse(sender, ConfirmedServiceChoice.READ_RANGE, content.invokeId, ErrorClass.OBJECT,
      ErrorCode.UNKNOWN_OBJECT);
    return;
  }
  console.log(`read-range ${ReadRangeType[requestType]} ${count}`);
  // First and last item: the whole log.
  sendReadRangeAck(device, sender, content.invokeId, id, requestType, LOG, 3);
});

// What a write may store: the setpoint at a priority (or its relinquish), the event bits and the service flag.
function write(id, property, priority, written) {
  if (id.type === OBJECT_ANALOG_VALUE && id.instance === GARBLED && property === PROP.PRESENT_VALUE
    && written.type === ApplicationTag.REAL) {
    garbledText = `${written.value} "quoted" \\ back\nslash`;
    return null;
  }
  if (id.type !== OBJECT_ANALOG_VALUE || id.instance !== 1) return [ErrorClass.PROPERTY, ErrorCode.WRITE_ACCESS_DENIED];
  if (property === PROP.PRESENT_VALUE) {
    if (written.type === ApplicationTag.NULL) setpointSlots[priority - 1] = null;
    else if (written.type === ApplicationTag.REAL) setpointSlots[priority - 1] = written.value;
    else return [ErrorClass.PROPERTY, ErrorCode.INVALID_DATA_TYPE];
    return null;
  }
  if (property === PROP.EVENT_ENABLE && written.type === ApplicationTag.BIT_STRING) {
    eventEnable = bits(written.value.bitsUsed, written.value.value[0] || 0);
    return null;
  }
  if (property === PROP.OUT_OF_SERVICE && written.type === ApplicationTag.BOOLEAN) {
    outOfService = written.value;
    return null;
  }
  return [ErrorClass.PROPERTY, ErrorCode.WRITE_ACCESS_DENIED];
}

device.on('writeProperty', (content) => {
  const { objectId: id, value } = content.payload;
  if (isSilent(id)) return;
  const target = read(id, value.property.id);
  const priority = value.priority >= 1 && value.priority <= 16 ? value.priority : 16;
  const error = target.error || write(id, value.property.id, priority, value.value[0]);
  console.log(`write ${id.type},${id.instance} ${value.property.id} ${priority} ${JSON.stringify(value.value)}`);
  if (error) {
    device.errorResponse(content.header.sender, ConfirmedServiceChoice.WRITE_PROPERTY, content.invokeId, ...error);
  } else {
    device.simpleAckResponse(content.header.sender, ConfirmedServiceChoice.WRITE_PROPERTY, content.invokeId);
    notifySubscribers(id);
  }
});

// COV subscriptions by subscriber address, process id and object; each holds its lifetime's end (0: none).
const subscriptions = new Map();
const COV_PROPERTIES = { 1: [PROP.PRESENT_VALUE, PROP.STATUS_FLAGS], [GARBLED]: [PROP.PRESENT_VALUE] };

function notify(subscription) {
  const { receiver, processId, objectId: id, end } = subscription;
  const left = end === 0 ? 0 : Math.max(0, Math.round((end - Date.now()) / 1000));
  const values = COV_PROPERTIES[id.instance].map((property) => ({ property: { id: property }, value: read(id, property).value }));
  device.unconfirmedCOVNotification(receiver, processId, instance, id, left, values);
}

function notifySubscribers(id) {
  for (const subscription of subscriptions.values()) {
    if (subscription.objectId.type === id.type && subscription.objectId.instance === id.instance
      && (subscription.end === 0 || subscription.end > Date.now())) notify(subscription);
  }
}

device.on('subscribeCov', (content) => {
  const { subscriberProcessId: processId, monitoredObjectId: id, cancellationRequest: cancel, lifetime } = content.payload;
  const sender = content.header.sender;
  console.log(`cov-subscribe ${processId} ${id.type},${id.instance} ${cancel} ${lifetime || 0} invoke ${content.invokeId}`);
  if (id.type !== OBJECT_ANALOG_VALUE || !COV_PROPERTIES[id.instance]) {
    device.errorResponse(sender, ConfirmedServiceChoice.SUBSCRIBE_COV, content.invokeId, ErrorClass.OBJECT,
      ErrorCode.UNKNOWN_OBJECT);
    return;
  }
  const key = `${sender.address}/${processId}/${id.type},${id.instance}`;
  device.simpleAckResponse(sender, ConfirmedServiceChoice.SUBSCRIBE_COV, content.invokeId);
  if (cancel) {
    subscriptions.delete(key);
    return;
  }
  const subscription = { receiver: sender, processId, objectId: id, end: lifetime ? Date.now() + lifetime * 1000 : 0 };
  subscriptions.set(key, subscription);
  notify(subscription);
});

process.on('SIGTERM', () => {
  device.close();
  process.exit(0);
});
