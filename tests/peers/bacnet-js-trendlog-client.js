#!/usr/bin/env node
// Reads the log buffer of a Trend Log on the controller's stack layer, served on 127.0.0.1:<port> (the first
// argument), with @bacnet-js/client: by position through the client's own method, by sequence number and by time
// with the package's encoders (the client has no method for them). The second argument is the trend log's
// instance, then follow the requests, each "position:<index>:<count>", "sequence:<number>:<count>" or
// "time:<milliseconds since 1970>:<count>"; a position request may end with ":<max APDU>" (50, 128, 206, 480, 1024
// or 1476), the longest answer the client says it takes (1476 otherwise). "multiple:<instance>:<count>" reads positions 1
// to count of the Trend Log Multiple of that instance, whose records the package does not decode: it prints the
// acknowledgement's service data as "service-data=<hex>", for a dissector to judge.
//
// Each request prints one line "<request> flags=<first>,<last>,<more> items=<n> first-sequence=<n or none>
// records=<value>@<milliseconds>;..." or the error the package decoded. Run with TZ=UTC: the package writes and
// reads dates and times of a Date in local time.
'use strict';

const Bacnet = require('@bacnet-js/client').default;
const baNpdu = require('@bacnet-js/client/dist/lib/npdu');
const baApdu = require('@bacnet-js/client/dist/lib/apdu');
const baAsn1 = require('@bacnet-js/client/dist/lib/asn1');
const services = require('@bacnet-js/client/dist/lib/services');
const {
  PduType, ConfirmedServiceChoice, NpduControlPriority, NpduControlBit, ReadRangeType, ASN1_ARRAY_ALL,
  MaxSegmentsAccepted, MaxApduLengthAccepted, PropertyIdentifier,
} = require('@bacnet-js/client');
const { LoopbackTransport } = require('./loopback-transport');
const { print, step, runSteps } = require('./script-helpers');

const port = Number(process.argv[2]);
const instance = Number(process.argv[3]);
const requests = process.argv.slice(4);
if (!Number.isInteger(port) || !Number.isInteger(instance) || requests.length === 0) {
  console.error('usage: bacnet-js-trendlog-client.js <udp port on 127.0.0.1> <trend log instance> <request>...');
  process.exit(2);
}

const client = new Bacnet({ transport: new LoopbackTransport(), apduTimeout: 3000 });
const server = { address: `127.0.0.1:${port}` };
const LOG = { type: 20, instance };
const TREND_LOG_MULTIPLE = 27;

// A ReadRange the client object cannot send: the request built as its readRange method builds one, the
// acknowledgement decoded with the package's decoder; the first sequence number, which that decoder skips, is
// read from the octets after the items.
const MAX_APDU_CODES = {
  50: MaxApduLengthAccepted.OCTETS_50, 128: MaxApduLengthAccepted.OCTETS_128, 206: MaxApduLengthAccepted.OCTETS_206,
  480: MaxApduLengthAccepted.OCTETS_480, 1024: MaxApduLengthAccepted.OCTETS_1024, 1476: MaxApduLengthAccepted.OCTETS_1476,
};

async function rawReadRange(requestType, position, time, count, maxApdu = 1476, object = LOG) {
  if (MAX_APDU_CODES[maxApdu] === undefined) throw new Error(`no max APDU code for ${maxApdu}`);
  const invokeId = client._getInvokeId();
  const buffer = client._getApduBuffer(server);
  baNpdu.encode(buffer, NpduControlPriority.NORMAL_MESSAGE | NpduControlBit.EXPECTING_REPLY, server);
  baApdu.encodeConfirmedServiceRequest(buffer, PduType.CONFIRMED_REQUEST, ConfirmedServiceChoice.READ_RANGE,
    MaxSegmentsAccepted.SEGMENTS_0, MAX_APDU_CODES[maxApdu], invokeId, 0, 0);
  services.ReadRange.encode(buffer, object, PropertyIdentifier.LOG_BUFFER, ASN1_ARRAY_ALL, requestType, position, time, count);
  client.sendBvlc(server, buffer);
  const data = await client._requestManager.add(invokeId);
  if (object !== LOG) {
    return { serviceData: data.buffer.subarray(data.offset, data.offset + data.length).toString('hex') };
  }
  const result = services.ReadRange.decodeAcknowledge(data.buffer, data.offset, data.length);
  if (!result) throw new Error('INVALID_DECODING');
  const after = data.offset + result.len + result.rangeBuffer.length + 1;
  if (after < data.offset + data.length && baAsn1.decodeIsContextTag(data.buffer, after, 6)) {
    const tag = baAsn1.decodeTagNumberAndValue(data.buffer, after);
    result.firstSequence = baAsn1.decodeUnsigned(data.buffer, after + tag.len, tag.value).value;
  }
  return result;
}

function describe(result) {
  const bits = result.resultFlag.value[0] || 0;
  const flags = [0, 1, 2].map((bit) => (bits >> bit) & 1).join(',');
  const records = (result.values || []).map((r) => {
    const value = typeof r.value === 'object' ? JSON.stringify(r.value) : String(r.value);
    return `${value}@${r.timestamp.getTime()}`;
  }).join(';');
  const sequence = result.firstSequence === undefined ? 'none' : String(result.firstSequence);
  return `flags=${flags} items=${result.itemCount} first-sequence=${sequence} records=${records}`;
}

async function main() {
  for (const request of requests) {
    const [kind, reference, count, maxApdu] = request.split(':');
    await step(request, async () => {
      if (kind === 'multiple') {
        const answer = await rawReadRange(ReadRangeType.BY_POSITION, 1, new Date(0), Number(count), 1476,
          { type: TREND_LOG_MULTIPLE, instance: Number(reference) });
        return `service-data=${answer.serviceData}`;
      }
      if (kind === 'position' && maxApdu !== undefined) {
        return describe(await rawReadRange(ReadRangeType.BY_POSITION, Number(reference), new Date(0), Number(count),
          Number(maxApdu)));
      }
      if (kind === 'position') {
        return describe(await client.readRange(server, LOG, Number(reference), Number(count)));
      }
      if (kind === 'sequence') {
        return describe(await rawReadRange(ReadRangeType.BY_SEQUENCE_NUMBER, Number(reference), new Date(0), Number(count)));
      }
      if (kind === 'time') {
        return describe(await rawReadRange(ReadRangeType.BY_TIME_REFERENCE_TIME_COUNT, 0, new Date(Number(reference)), Number(count)));
      }
      throw new Error(`unknown request ${request}`);
    });
  }
  print('done', requests.length);
}

runSteps(client, main);
