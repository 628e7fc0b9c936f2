#!/usr/bin/env node
// Who-Is against a running daemon, with @bacnet-js/client: sent to the daemon's address, to the local broadcast
// address on its port, and with device ranges that take in and leave out the device instance given. Every
// I-Am heard within the listening time is reported, and every I-Am-Router-To-Network with its networks (the
// package itself drops network layer messages; they are read from the datagrams).
//
//   bacnet-js-daemon-who-is.js <ipv4 address> <udp port> <device instance> [listening ms, 1000 by default]
//
// Prints one JSON line per step: {"step": "who-is" | "who-is-broadcast" | "who-is-in-range" |
// "who-is-out-of-range", "result": {"iAm": [{device, maxApdu, segmentation, vendor, sender, net}],
// "iAmRouterToNetwork": [[network, ...], ...]}}.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { daemonArguments, jsonStep, runSteps } = require('./script-helpers');

const { port, receiver, rest } = daemonArguments('<device instance> [listening ms]', 1);
const instance = Number(rest[0]);
const listenMs = Number(rest[1] || 1000);

const transport = new LoopbackTransport();
const client = new Bacnet({ transport, apduTimeout: 2000 });

// I-Am-Router-To-Network (network layer message 1) in a datagram: the networks it names, or null.
function routerNetworks(message) {
  if (message.length < 6 || message[0] !== 0x81 || message[4] !== 0x01) return null;
  const control = message[5];
  if (!(control & 0x80)) return null;
  let at = 6;
  if (control & 0x20) at += 3 + message[at + 2];
  if (control & 0x08) at += 3 + message[at + 2];
  if (control & 0x20) at += 1;
  if (message[at] !== 0x01) return null;
  const networks = [];
  for (at += 1; at + 1 < message.length; at += 2) networks.push(message.readUInt16BE(at));
  return networks;
}

function listen(send) {
  const iAm = [];
  const routers = [];
  const onIAm = (content) => iAm.push({
    device: content.payload.deviceId,
    maxApdu: content.payload.maxApdu,
    segmentation: content.payload.segmentation,
    vendor: content.payload.vendorId,
    sender: content.header.sender.address,
    net: content.header.sender.net || 0,
  });
  const onMessage = (message) => {
    const networks = routerNetworks(message);
    if (networks) routers.push(networks);
  };
  client.on('iAm', onIAm);
  transport.on('message', onMessage);
  send();
  return new Promise((resolve) => setTimeout(() => {
    client.removeListener('iAm', onIAm);
    transport.removeListener('message', onMessage);
    resolve({ iAm, iAmRouterToNetwork: routers });
  }, listenMs));
}

async function main() {
  await jsonStep('who-is', () => listen(() => client.whoIs(receiver)));
  await jsonStep('who-is-broadcast', () => listen(() => client.whoIs({ address: `127.255.255.255:${port}` })));
  await jsonStep('who-is-in-range', () => listen(() => client.whoIs(receiver, { lowLimit: instance, highLimit: instance })));
  await jsonStep('who-is-out-of-range', () => listen(() => client.whoIs(receiver,
    { lowLimit: instance + 1, highLimit: instance + 1 })));
}

runSteps(client, main);
