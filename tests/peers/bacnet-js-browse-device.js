#!/usr/bin/env node
// A BACnet device served by @bacnet-js/client for the browsing of the controller's .bacnet tree: a device object
// with its object-list, protocol-services-supported and property-list, and two objects with their property lists.
// Usage: bacnet-js-browse-device.js <device instance> <profile> <address> <port> [broadcast address]
//
// It binds <address>:<port> and, with a broadcast address, also hears the broadcasts to that address on the same
// port, as a device on the controller's network does. Once it listens it prints "listening <port>"; it runs until it
// is terminated, printing "served <service> <object type>:<instance> <property>" for every request it answers.
//
// Profiles:
//   rpm    ReadPropertyMultiple supported (protocol-services-supported bit 14); the device's object-name holds the
//          characters that markup must escape: Tree <Peer> & "Co".
//   plain  ReadProperty only: ReadPropertyMultiple is refused, the whole object-list is refused (it can only be read
//          element by element), Analog Value 1 answers its object-name with an Unsigned instead of a character
//          string, and Analog Input 2 has no property-list.
//   garbled  ReadProperty only; its object-list holds an Unsigned among the object identifiers, as a faulty
//          device may send it.
//   endless  as plain, but its object-list announces 4194303 elements when its length (element 0) is read, and
//          element n is Analog Value n.
//   schedule  ReadPropertyMultiple supported; its objects are the device and Schedule 1 "Heating week", whose
//          Weekly_Schedule holds Monday 06:30 21.5 and 22:00 Null, Wednesday 07:15 19 and five empty days. Its
//          ReadPropertyMultiple answers are encoded here (the package cannot encode a weekly schedule).
'use strict';

const dgram = require('dgram');
const { EventEmitter } = require('events');
const Bacnet = require('@bacnet-js/client').default;
const {
  ApplicationTag, ErrorClass, ErrorCode, ConfirmedServiceChoice, ServicesSupported, ServicesSupportedBitString,
} = require('@bacnet-js/client');
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const {
  sendReadPropertyAck, sendReadPropertyMultipleAck, encodeWeeklySchedule, heatingWeek,
} = require('./script-helpers');

const [instanceText, profile, address, portText, broadcast] = process.argv.slice(2);
const instance = Number(instanceText);
const port = Number(portText);
if (!Number.isInteger(instance) || !['rpm', 'plain', 'garbled', 'endless', 'schedule'].includes(profile) || !address
  || !Number.isInteger(port)) {
  console.error('usage: bacnet-js-browse-device.js <device instance> <rpm|plain|garbled|endless|schedule> <address> <port> [broadcast address]');
  process.exit(2);
}
const schedule = profile === 'schedule';
const rpm = profile === 'rpm' || schedule;
const endless = profile === 'endless';
const plain = profile === 'plain' || endless;
const ENDLESS_LENGTH = 4194303;

const OBJECT_ANALOG_INPUT = 0;
const OBJECT_ANALOG_VALUE = 2;
const OBJECT_DEVICE = 8;
const OBJECT_SCHEDULE = 17;
const PROP_ALL = 8;
const PROP_OBJECT_IDENTIFIER = 75;
const PROP_OBJECT_LIST = 76;
const PROP_OBJECT_NAME = 77;
const PROP_OBJECT_TYPE = 79;
const PROP_PRESENT_VALUE = 85;
const PROP_PROTOCOL_SERVICES_SUPPORTED = 97;
const PROP_VENDOR_IDENTIFIER = 120;
const PROP_PROPERTY_LIST = 371;
const PROP_WEEKLY_SCHEDULE = 123;
const VENDOR_ID = 999;
const ARRAY_ALL = 0xFFFFFFFF;

const text = (value) => ({ type: ApplicationTag.CHARACTER_STRING, value });
const real = (value) => ({ type: ApplicationTag.REAL, value });
const unsigned = (value) => ({ type: ApplicationTag.UNSIGNED_INTEGER, value });
const enumerated = (value) => ({ type: ApplicationTag.ENUMERATED, value });
const objectId = (type, number) => ({ type: ApplicationTag.OBJECTIDENTIFIER, value: { type, instance: number } });

const services = rpm
  ? new ServicesSupportedBitString(ServicesSupported.READ_PROPERTY, ServicesSupported.READ_PROPERTY_MULTIPLE, ServicesSupported.WHO_IS)
  : new ServicesSupportedBitString(ServicesSupported.READ_PROPERTY, ServicesSupported.WHO_IS);

const objectList = schedule ? [objectId(OBJECT_DEVICE, instance), objectId(OBJECT_SCHEDULE, 1)]
  : [objectId(OBJECT_DEVICE, instance), objectId(OBJECT_ANALOG_VALUE, 1), objectId(OBJECT_ANALOG_INPUT, 2)];
if (profile === 'garbled') objectList.splice(1, 0, { type: ApplicationTag.UNSIGNED_INTEGER, value: 5 });

// Every object: its properties by number, each a function giving the value list.
const objects = {
  [`${OBJECT_DEVICE}:${instance}`]: {
    [PROP_OBJECT_IDENTIFIER]: () => [objectId(OBJECT_DEVICE, instance)],
    [PROP_OBJECT_NAME]: () => [text(rpm ? 'Tree <Peer> & "Co"' : `${profile} peer`)],
    [PROP_OBJECT_TYPE]: () => [enumerated(OBJECT_DEVICE)],
    [PROP_OBJECT_LIST]: () => objectList,
    [PROP_PROTOCOL_SERVICES_SUPPORTED]: () => [{ type: ApplicationTag.BIT_STRING, value: services }],
    [PROP_VENDOR_IDENTIFIER]: () => [unsigned(VENDOR_ID)],
  },
  [`${OBJECT_ANALOG_VALUE}:1`]: {
    [PROP_OBJECT_IDENTIFIER]: () => [objectId(OBJECT_ANALOG_VALUE, 1)],
    [PROP_OBJECT_NAME]: () => [plain ? unsigned(17) : text('Setpoint')],
    [PROP_OBJECT_TYPE]: () => [enumerated(OBJECT_ANALOG_VALUE)],
    [PROP_PRESENT_VALUE]: () => [real(42.5)],
  },
  [`${OBJECT_ANALOG_INPUT}:2`]: {
    [PROP_OBJECT_IDENTIFIER]: () => [objectId(OBJECT_ANALOG_INPUT, 2)],
    [PROP_OBJECT_NAME]: () => [text('Outside')],
    [PROP_OBJECT_TYPE]: () => [enumerated(OBJECT_ANALOG_INPUT)],
    [PROP_PRESENT_VALUE]: () => [real(7.25)],
  },
};
if (schedule) {
  delete objects[`${OBJECT_ANALOG_VALUE}:1`];
  delete objects[`${OBJECT_ANALOG_INPUT}:2`];
  objects[`${OBJECT_SCHEDULE}:1`] = {
    [PROP_OBJECT_IDENTIFIER]: () => [objectId(OBJECT_SCHEDULE, 1)],
    [PROP_OBJECT_NAME]: () => [text('Heating week')],
    [PROP_OBJECT_TYPE]: () => [enumerated(OBJECT_SCHEDULE)],
    // A value of its own encoder, which only the ReadPropertyMultiple answers of this profile carry.
    [PROP_WEEKLY_SCHEDULE]: () => [{ encode: (buffer) => encodeWeeklySchedule(buffer, heatingWeek()) }],
  };
}
// The property-list of an object names its properties but the four every object has.
for (const [key, properties] of Object.entries(objects)) {
  if (plain && key === `${OBJECT_ANALOG_INPUT}:2`) continue;
  const listed = Object.keys(properties).map(Number)
    .filter((p) => ![PROP_OBJECT_IDENTIFIER, PROP_OBJECT_NAME, PROP_OBJECT_TYPE, PROP_PROPERTY_LIST].includes(p));
  properties[PROP_PROPERTY_LIST] = () => listed.map(enumerated);
}

// The value of a property (element index for arrays, ARRAY_ALL for all), or the error it is refused with.
function read(id, property, index) {
  const object = objects[`${id.type}:${id.instance}`];
  if (!object) return { error: [ErrorClass.OBJECT, ErrorCode.UNKNOWN_OBJECT] };
  const values = object[property];
  if (!values) return { error: [ErrorClass.PROPERTY, ErrorCode.UNKNOWN_PROPERTY] };
  const all = values();
  const isArray = property === PROP_OBJECT_LIST || property === PROP_PROPERTY_LIST;
  if (index === undefined || index === ARRAY_ALL) {
    if (plain && property === PROP_OBJECT_LIST) return { error: [ErrorClass.SERVICES, ErrorCode.ABORT_SEGMENTATION_NOT_SUPPORTED] };
    return { value: all };
  }
  if (!isArray) return { error: [ErrorClass.PROPERTY, ErrorCode.PROPERTY_IS_NOT_AN_ARRAY] };
  if (endless && property === PROP_OBJECT_LIST) {
    if (index > ENDLESS_LENGTH) return { error: [ErrorClass.PROPERTY, ErrorCode.INVALID_ARRAY_INDEX] };
    return { value: [index === 0 ? unsigned(ENDLESS_LENGTH) : objectId(OBJECT_ANALOG_VALUE, index)] };
  }
  if (index === 0) return { value: [unsigned(all.length)] };
  if (index > all.length) return { error: [ErrorClass.PROPERTY, ErrorCode.INVALID_ARRAY_INDEX] };
  return { value: [all[index - 1]] };
}

// UDP on the given address and port; the broadcasts of the network arrive on a second socket bound to the
// broadcast address (sharing the port), and everything is sent from the first.
class Transport extends EventEmitter {
  constructor() {
    super();
    this._socket = this._listen(dgram.createSocket({ type: 'udp4', reuseAddr: true }));
    if (broadcast) this._broadcasts = this._listen(dgram.createSocket({ type: 'udp4', reuseAddr: true }));
  }
  _listen(socket) {
    socket.on('message', (msg, rinfo) => this.emit('message', msg, `${rinfo.address}:${rinfo.port}`));
    socket.on('error', (err) => this.emit('error', err));
    return socket;
  }
  getBroadcastAddress() { return broadcast || '255.255.255.255'; }
  getMaxPayload() { return 1476; }
  send(buffer, offset, receiver) {
    const [host, target] = receiver.split(':');
    this._socket.send(buffer, 0, offset, Number(target), host);
  }
  open() {
    const opened = () => this._socket.bind(port, address, () => this.emit('listening', this._socket.address()));
    if (this._broadcasts) this._broadcasts.bind(port, broadcast, opened);
    else opened();
  }
  close() {
    this._socket.close();
    if (this._broadcasts) this._broadcasts.close();
  }
}

const transport = new Transport();
transport.on('listening', (bound) => console.log(`listening ${bound.port}`));
const device = new Bacnet({ transport, apduTimeout: 1000 });
const served = (service, id, property) => console.log(`served ${service} ${id.type}:${id.instance} ${property}`);

device.on('whoIs', (content) => {
  const { lowLimit, highLimit } = content.payload;
  if (lowLimit !== undefined && highLimit !== undefined && (instance < lowLimit || instance > highLimit)) return;
  device.iAmResponse(content.header.sender, instance, 3, VENDOR_ID);
});

device.on('readProperty', (content) => {
  const { objectId: id, property } = content.payload;
  served('rp', id, property.id);
  const result = read(id, property.id, property.index);
  if (result.error) {
    device.errorResponse(content.header.sender, ConfirmedServiceChoice.READ_PROPERTY, content.invokeId, ...result.error);
    return;
  }
  if (result.value.some((v) => v.encode)) {
    sendReadPropertyAck(device, content.header.sender, content.invokeId, id, property.id,
      (buffer) => result.value.forEach((v) => v.encode(buffer)));
    return;
  }
  device.readPropertyResponse(content.header.sender, content.invokeId, id, property, result.value);
});

device.on('readPropertyMultiple', (content) => {
  if (!rpm) {
    device.errorResponse(content.header.sender, ConfirmedServiceChoice.READ_PROPERTY_MULTIPLE, content.invokeId,
      ErrorClass.SERVICES, ErrorCode.SERVICE_REQUEST_DENIED);
    return;
  }
  const values = content.payload.properties.map((access) => {
    served('rpm', access.objectId, access.properties.map((p) => p.id).join(','));
    const object = objects[`${access.objectId.type}:${access.objectId.instance}`] || {};
    const wanted = access.properties.flatMap((p) => (p.id === PROP_ALL
      ? Object.keys(object).map((id) => ({ id: Number(id), index: ARRAY_ALL })) : [p]));
    return {
      objectId: access.objectId,
      values: wanted.map((property) => {
        const result = read(access.objectId, property.id, property.index);
        return {
          property: { id: property.id, index: property.index === undefined ? ARRAY_ALL : property.index },
          value: result.error
            ? [{ value: { type: 'BacnetError', errorClass: result.error[0], errorCode: result.error[1] } }]
            : result.value,
        };
      }),
    };
  });
  if (schedule) {
    sendReadPropertyMultipleAck(device, content.header.sender, content.invokeId, values.map((object) => ({
      objectId: object.objectId,
      properties: object.values.map(({ property, value }) => ({
        id: property.id,
        index: property.index === ARRAY_ALL ? undefined : property.index,
        error: value[0].value && value[0].value.type === 'BacnetError' ? [value[0].value.errorClass, value[0].value.errorCode]
          : undefined,
        encodeValue: (buffer) => value.forEach((v) => (v.encode ? v.encode(buffer) : baAsn1.bacappEncodeApplicationData(buffer, v))),
      })),
    })));
    return;
  }
  device.readPropertyMultipleResponse(content.header.sender, content.invokeId, values);
});

process.on('SIGTERM', () => {
  device.close();
  process.exit(0);
});
