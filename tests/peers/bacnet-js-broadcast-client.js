#!/usr/bin/env node
// A BACnet client built with @bacnet-js/client that sends WriteProperty requests to the controller's stack layer,
// served on 127.0.0.1:<port> (the first argument) with the test device table, the ways a broadcast travels: as an
// Original-Broadcast-NPDU, as a Forwarded-NPDU from a BBMD, to all networks (DNET 0xFFFF) and to every station of
// the routed network (DNET 1001 without DADR). The second argument is the station address (hexadecimal) of the
// routed device behind network 1001.
//
// Local broadcasts go to the stack's own port: the stack tells a broadcast by its BVLC function, not by the address
// it reached.
//
// Each step prints one line "<step> <result>" on standard output: "answered", or the message the request ended
// with ("ERR_TIMEOUT" when nothing came back), or the values read.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const { LoopbackTransport } = require('./loopback-transport');
const { scriptArguments, step, runSteps } = require('./script-helpers');

const { port, routedMac } = scriptArguments({ routedMac: true });

const server = `127.0.0.1:${port}`;

class BroadcastsToTheServer extends LoopbackTransport {
  send(buffer, offset, receiver) {
    super.send(buffer, offset, receiver || server);
  }
}

const transport = new BroadcastsToTheServer();
const client = new Bacnet({ transport, apduTimeout: 1000 });

const ANY_DEVICE = { type: 8, instance: 4194303 };
const OBJECT_NAME = 77;
const CHARACTER_STRING = 7;
const adr = Array.from(Buffer.from(routedMac, 'hex'));

function rename(receiver, name) {
  return async () => {
    await client.writeProperty(receiver, ANY_DEVICE, OBJECT_NAME, [{ type: CHARACTER_STRING, value: name }], {});
    return 'answered';
  };
}

async function nameOf(receiver) {
  const answer = await client.readProperty(receiver, ANY_DEVICE, OBJECT_NAME);
  return answer.values.map((v) => v.value).join(',');
}

async function main() {
  await step('who-is-by-broadcast', () => new Promise((resolve) => {
    const heard = [];
    const listener = (content) => heard.push(content.payload.deviceId);
    client.on('iAm', listener);
    client.whoIs({});
    setTimeout(() => {
      client.removeListener('iAm', listener);
      resolve(heard.sort().join(' '));
    }, 1000);
  }));

  const me = `127.0.0.1:${transport._socket.address().port}`;
  await step('write-local-broadcast', rename({}, 'Local Broadcast'));
  await step('write-forwarded', rename({ address: server, forwardedFrom: me }, 'Forwarded'));
  await step('write-everywhere', rename({ address: server, net: 0xFFFF }, 'Everywhere'));
  await step('write-routed-network', rename({ address: server, net: 1001 }, 'Routed Network'));
  await step('names', async () => `${await nameOf({ address: server })}|${await nameOf({ address: server, net: 1001, adr })}`);

  // A request for one station is no broadcast, whichever way the data link carries it to the router.
  await step('write-routed-station-by-broadcast', rename({ net: 1001, adr }, 'Routed Station'));
  await step('routed-name', () => nameOf({ address: server, net: 1001, adr }));
}

runSteps(client, main);
