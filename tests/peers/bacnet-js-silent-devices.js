#!/usr/bin/env node
// Devices that announce themselves and then answer nothing, served by @bacnet-js/client in a test's own network
// namespace (next to a controller on 127.0.0.1 and the same port), each on a loopback address of its own (an address
// is one device's): the n-th device (from 0) on the first address with n added to its last octet, all on one port,
// each hearing the broadcasts to 127.255.255.255 on that port. Each device answers a Who-Is whose limits take in its
// instance (or that has none) with an I-Am, so that the controller binds its address; every confirmed request that
// reaches them goes unanswered. Each ReadPropertyMultiple is printed as "rpm <device instance> <invoke id>" (the
// instance of the first Device object it asks for, "-" without one); a request sent again after the asker's
// time-out prints its line again.
// Usage: bacnet-js-silent-devices.js <first address> <port> <device instance>... Once every device listens it prints
// "listening <port>"; it runs until it is terminated.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');

const address = process.argv[2];
const port = Number(process.argv[3]);
const instances = process.argv.slice(4).map(Number);
if (!address || !Number.isInteger(port) || instances.length === 0 || !instances.every(Number.isInteger)) {
  console.error('usage: bacnet-js-silent-devices.js <first address> <port> <device instance>...');
  process.exit(2);
}

const OBJECT_DEVICE = 8;
const NO_SEGMENTATION = 3;
const VENDOR_ID = 999;

const octets = address.split('.').map(Number);
let listening = 0;
const devices = instances.map((instance, n) => {
  const own = [...octets.slice(0, 3), octets[3] + n].join('.');
  const transport = new LoopbackTransport({ broadcastPort: port, address: own, port });
  transport.on('listening', (bound) => {
    if (++listening === instances.length) console.log(`listening ${bound.port}`);
  });
  const device = new Bacnet({ transport, apduTimeout: 1000 });
  device.on('whoIs', (content) => {
    const { lowLimit, highLimit } = content.payload;
    if (lowLimit !== undefined && highLimit !== undefined && (instance < lowLimit || instance > highLimit)) return;
    device.iAmResponse(content.header.sender, instance, NO_SEGMENTATION, VENDOR_ID);
  });
  device.on('readPropertyMultiple', (content) => {
    const asked = content.payload.properties.find((access) => access.objectId.type === OBJECT_DEVICE);
    console.log(`rpm ${asked ? asked.objectId.instance : '-'} ${content.invokeId}`);
  });
  return device;
});

process.on('SIGTERM', () => {
  devices.forEach((device) => device.close());
  process.exit(0);
});
