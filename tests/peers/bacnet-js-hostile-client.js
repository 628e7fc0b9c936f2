#!/usr/bin/env node
// Requests that a careless or hostile peer sends to the running daemon Tovak, served on 127.0.0.1:<port> (the
// first argument), built with @bacnet-js/client: array indexes sent as 4294967295, a ReadProperty without its
// property, a ReadPropertyMultiple with an empty list, WriteProperty values that are empty or two values, written
// text in other character sets, many COV subscriptions, and a flood of refused writes.
//
// What the client has no method for is encoded with the package's own encoders and sent through the client, whose
// request manager matches the answer by its invoke id. Each step prints one line "<step> <result>" (an error as
// the package decodes it: "BacnetError - Class:<c> - Code:<e>", a Reject as "BacnetAbort - Reason:<r>"), and every
// datagram is printed as "frame <out|in> <hex>" so that the test can have tshark dissect the conversation.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const {
  ApplicationTag, CharacterStringEncoding, ConfirmedServiceChoice, NpduControlBit, NpduControlPriority, PduType,
  ASN1_ARRAY_ALL,
} = require('@bacnet-js/client');
const baNpdu = require('@bacnet-js/client/dist/lib/npdu');
const baApdu = require('@bacnet-js/client/dist/lib/apdu');
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const services = require('@bacnet-js/client/dist/lib/services');
const { RecordingTransport } = require('./loopback-transport');
const { print, step, runSteps, values, scriptArguments } = require('./script-helpers');

const { port } = scriptArguments();
const flood = Number(process.argv[3] || 5000);

const client = new Bacnet({ transport: new RecordingTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };

const SETPOINT = { type: 2, instance: 1 };
const MODE = { type: 19, instance: 1 };
const DEVICE = { type: 8, instance: 4242 };
const MAX_APDU_1476 = 5;

// A confirmed request whose parameters write(buffer) encodes; resolves with the answer the request manager matched.
function ask(service, write) {
  const invokeId = client._getInvokeId();
  const buffer = { buffer: Buffer.alloc(1476), offset: 4 };
  baNpdu.encode(buffer, NpduControlPriority.NORMAL_MESSAGE | NpduControlBit.EXPECTING_REPLY, server);
  baApdu.encodeConfirmedServiceRequest(buffer, PduType.CONFIRMED_REQUEST, service, 0, MAX_APDU_1476, invokeId, 0, 0);
  write(buffer);
  const answer = client._requestManager.add(invokeId);
  client.sendBvlc(server, buffer);
  return answer;
}

// A ReadProperty with the array index 4294967295 on the wire (the package leaves that index out).
const readAllIndex = async (objectId, property) => {
  const answer = await ask(ConfirmedServiceChoice.READ_PROPERTY, (buffer) => {
    baAsn1.encodeContextObjectId(buffer, 0, objectId.type, objectId.instance);
    baAsn1.encodeContextEnumerated(buffer, 1, property);
    baAsn1.encodeContextUnsigned(buffer, 2, 0xFFFFFFFF);
  });
  return `answered ${answer.length} octets`;
};

const readName = async () => {
  const answer = await client.readProperty(server, DEVICE, 77);
  const [value] = answer.values;
  return `${value.value}/${value.encoding === undefined ? 0 : value.encoding}`;
};

const writeName = (text, encoding) =>
  client.writeProperty(server, DEVICE, 77, [{ type: ApplicationTag.CHARACTER_STRING, value: text, encoding }], {});

async function main() {
  await new Promise((resolve) => setTimeout(resolve, 100));

  // The whole array must not come back for an index that names no element.
  await step('rp-priority-array-all-index', () => readAllIndex(SETPOINT, 87));
  await step('rp-object-list-all-index', () => readAllIndex(DEVICE, 76));
  await step('rp-state-text-all-index', () => readAllIndex(MODE, 110));
  await step('rp-no-property', async () => {
    await ask(ConfirmedServiceChoice.READ_PROPERTY, (buffer) => {
      baAsn1.encodeContextObjectId(buffer, 0, SETPOINT.type, SETPOINT.instance);
    });
    return 'acknowledged';
  });
  await step('rpm-empty-list', async () => {
    await ask(ConfirmedServiceChoice.READ_PROPERTY_MULTIPLE, (buffer) => {
      baAsn1.encodeContextObjectId(buffer, 0, SETPOINT.type, SETPOINT.instance);
      baAsn1.encodeOpeningTag(buffer, 1);
      baAsn1.encodeClosingTag(buffer, 1);
    });
    return 'acknowledged';
  });
  await step('rpm-all-index', async () => {
    const answer = await ask(ConfirmedServiceChoice.READ_PROPERTY_MULTIPLE, (buffer) => {
      baAsn1.encodeContextObjectId(buffer, 0, SETPOINT.type, SETPOINT.instance);
      baAsn1.encodeOpeningTag(buffer, 1);
      baAsn1.encodeContextEnumerated(buffer, 0, 87);
      baAsn1.encodeContextUnsigned(buffer, 1, 0xFFFFFFFF);
      baAsn1.encodeContextEnumerated(buffer, 0, 85);
      baAsn1.encodeClosingTag(buffer, 1);
    });
    const decoded = services.ReadPropertyMultiple.decodeAcknowledge(answer.buffer, answer.offset, answer.length);
    return decoded.values[0].values.map((v) => `${v.id}:${values(v.value)}`).join(' ');
  });

  // Written values that are not one value of the property.
  await step('priority-array-before', async () => values((await client.readProperty(server, SETPOINT, 87)).values));
  await step('wp-empty', async () => {
    await client.writeProperty(server, SETPOINT, 85, [], { priority: 8 });
    return 'written';
  });
  await step('wp-two-values', async () => {
    await client.writeProperty(server, SETPOINT, 85,
      [{ type: ApplicationTag.REAL, value: 1 }, { type: ApplicationTag.REAL, value: 2 }], { priority: 8 });
    return 'written';
  });
  await step('wp-all-index', async () => {
    await ask(ConfirmedServiceChoice.WRITE_PROPERTY, (buffer) => {
      baAsn1.encodeContextObjectId(buffer, 0, SETPOINT.type, SETPOINT.instance);
      baAsn1.encodeContextEnumerated(buffer, 1, 87);
      baAsn1.encodeContextUnsigned(buffer, 2, 0xFFFFFFFF);
      baAsn1.encodeOpeningTag(buffer, 3);
      baAsn1.bacappEncodeApplicationData(buffer, { type: ApplicationTag.REAL, value: 5 });
      baAsn1.encodeClosingTag(buffer, 3);
    });
    return 'written';
  });
  await step('priority-array-after', async () => values((await client.readProperty(server, SETPOINT, 87)).values));

  // Written text arrives as UTF-8 whatever set it was sent in, or is refused.
  const original = await readName();
  await step('name-iso-8859-1', async () => {
    await writeName('Démo 4242 °C', CharacterStringEncoding.ISO_8859_1);
    return readName();
  });
  await step('name-ucs-2', async () => {
    await writeName('Zürich € 4242', CharacterStringEncoding.UCS_2);
    return readName();
  });
  await step('name-dbcs', async () => {
    await writeName('Name', CharacterStringEncoding.MICROSOFT_DBCS);
    return 'written';
  });
  await step('name-after', readName);
  await step('name-restored', async () => {
    await writeName(original.split('/')[0]);
    return readName();
  });

  // Active_COV_Subscriptions comes whole or as an Abort, never cut short.
  let subscribed = 0;
  for (let id = 1; id <= 100; id += 1) {
    try {
      await client.subscribeCov(server, SETPOINT, id, false, false, 600, {});
      subscribed += 1;
    } catch (err) {
      // A cap of the daemon may refuse some; the list then holds fewer.
    }
  }
  print('subscribed', subscribed);
  await step('active-cov-subscriptions', async () => {
    const answer = await client.readProperty(server, DEVICE, 152);
    return `${answer.values.length} values`;
  });

  // A flood of refused writes, 16 in flight: each must be answered, and the daemon stays responsive. Its frames
  // are not printed: they are all alike, and too many for a dissection.
  const log = console.log;
  console.log = (line, ...rest) => {
    if (!String(line).startsWith('frame ')) log(line, ...rest);
  };
  const started = Date.now();
  let refused = 0;
  let other = 0;
  let next = 0;
  const worker = async () => {
    while (next < flood) {
      next += 1;
      if (next % 1000 === 0) print('flood-progress', next);
      try {
        await client.writeProperty(server, SETPOINT, 85, [], { priority: 8 });
        other += 1;
      } catch (err) {
        if (err.message === 'BacnetError - Class:2 - Code:9') refused += 1;
        else other += 1;
      }
    }
  };
  await Promise.all(Array.from({ length: 16 }, worker));
  console.log = log;
  print('flood', `${refused} refused ${other} other in ${Date.now() - started} ms`);
  await step('alive-after-flood', async () => values((await client.readProperty(server, SETPOINT, 77)).values));
  print('done', 'ok');
}

runSteps(client, main);
