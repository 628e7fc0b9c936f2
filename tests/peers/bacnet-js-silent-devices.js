#!/usr/bin/env node
// Devices that announce themselves and then answer nothing, served by @bacnet-js/client on one fixed address and
// port in a test's own network namespace (next to a controller on 127.0.0.1 and the same port), hearing the
// broadcasts to 127.255.255.255 on that port. Each device answers a Who-Is whose limits take in its instance (or
// that has none) with an I-Am, so that the controller binds its address; every confirmed request that reaches them
// goes unanswered. Each ReadPropertyMultiple is printed as "rpm <device instance> <invoke id>" (the instance of
// the first Device object it asks for, "-" without one); a request sent again after the asker's time-out prints
// its line again.
// Usage: bacnet-js-silent-devices.js <address> <port> <device instance>... Once it listens it prints
// "listening <port>"; it runs until it is terminated.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');

const address = process.argv[2];
const port = Number(process.argv[3]);
const instances = process.argv.slice(4).map(Number);
if (!address || !Number.isInteger(port) || instances.length === 0 || !instances.every(Number.isInteger)) {
  console.error('usage: bacnet-js-silent-devices.js <address> <port> <device instance>...');
  process.exit(2);
}

const OBJECT_DEVICE = 8;
const NO_SEGMENTATION = 3;
const VENDOR_ID = 999;

const transport = new LoopbackTransport({ broadcastPort: port, address, port });
transport.on('listening', (bound) => console.log(`listening ${bound.port}`));
const devices = new Bacnet({ transport, apduTimeout: 1000 });

devices.on('whoIs', (content) => {
  const { lowLimit, highLimit } = content.payload;
  for (const instance of instances) {
    if (lowLimit !== undefined && highLimit !== undefined && (instance < lowLimit || instance > highLimit)) continue;
    devices.iAmResponse(content.header.sender, instance, NO_SEGMENTATION, VENDOR_ID);
  }
});

devices.on('readPropertyMultiple', (content) => {
  const device = content.payload.properties.find((access) => access.objectId.type === OBJECT_DEVICE);
  console.log(`rpm ${device ? device.objectId.instance : '-'} ${content.invokeId}`);
});

process.on('SIGTERM', () => {
  devices.close();
  process.exit(0);
});
