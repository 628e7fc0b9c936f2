// What the peer scripts share: the arguments they start with, the "<step> <result>" lines of the scripts that
// ask the stack step by step, and the frames of the scripts that send datagrams one at a time.
'use strict';

const path = require('path');

// The UDP port on 127.0.0.1 (the first argument) and, when the script asks a routed device, the station address
// (hexadecimal) of the routed device behind network 1001 (the second). A wrong argument ends the script with its
// usage line and status 2.
function scriptArguments({ routedMac = false } = {}) {
  const port = Number(process.argv[2]);
  const mac = process.argv[3] || '';
  if (!Number.isInteger(port) || port <= 0 || port > 65535 || (routedMac && !/^([0-9a-fA-F]{2})+$/.test(mac))) {
    const usage = routedMac ? ' <station address of the routed device>' : '';
    console.error(`usage: ${path.basename(process.argv[1])} <udp port on 127.0.0.1>${usage}`);
    process.exit(2);
  }
  return { port, routedMac: mac };
}

function print(step, result) {
  console.log(`${step} ${result}`);
}

// Runs one step and prints what it returned, or the message it failed with.
async function step(name, action) {
  try {
    print(name, await action());
  } catch (err) {
    print(name, err.message);
  }
}

// Runs the steps of main, printing errors of the client and of the script as lines of their own, and closes the
// client when they are through.
function runSteps(client, main) {
  client.on('error', (err) => print('client-error', err.message));
  main()
    .catch((err) => print('script-error', err.stack))
    .finally(() => client.close());
}

// Once the client listens, calls each of the frames (each sends one datagram) on a turn of the event loop of its
// own, which keeps them in order on the receiving socket, then whenSent. An error of the client ends the script.
function sendInOrder(client, frames, whenSent) {
  function sendNext(index) {
    if (index >= frames.length) {
      whenSent();
      return;
    }
    frames[index]();
    setTimeout(() => sendNext(index + 1), 5);
  }
  client.on('listening', () => sendNext(0));
  client.on('error', (err) => {
    console.error(err);
    process.exit(1);
  });
}

// The arguments of the scripts that ask a running daemon (bacnet-js-daemon-*.js): its IPv4 address and UDP port,
// then the script's own, named in usage. A wrong address or port, or a missing argument, ends the script with
// its usage line and status 2.
function daemonArguments(usage, count = 0) {
  const [address, portText, ...rest] = process.argv.slice(2);
  const port = Number(portText);
  if (!/^\d{1,3}(\.\d{1,3}){3}$/.test(address || '') || !Number.isInteger(port) || port <= 0 || port > 65535 ||
      rest.length < count) {
    console.error(`usage: ${path.basename(process.argv[1])} <ipv4 address> <udp port>${usage ? ` ${usage}` : ''}`);
    process.exit(2);
  }
  return { address, port, receiver: { address: `${address}:${port}` }, rest };
}

// Parses a numeric or JSON argument, ending the script with status 2 when it does not parse.
function parseArgument(text, what) {
  try {
    return JSON.parse(text);
  } catch (err) {
    console.error(`${path.basename(process.argv[1])}: ${what} is no JSON: ${text}`);
    process.exit(2);
  }
}

// One result line of a daemon script: {"step": ..., "result": ...} or {"step": ..., "error": ...}.
function printJson(name, outcome) {
  console.log(JSON.stringify({ step: name, ...outcome }));
}

// Runs one step of a daemon script and prints its result, or the message it failed with (the package's
// "BacnetError - Class:<c> - Code:<e>", "BacnetAbort - Reason:<r>" or its time-out).
async function jsonStep(name, action) {
  try {
    printJson(name, { result: await action() });
    return true;
  } catch (err) {
    printJson(name, { error: err.message });
    return false;
  }
}

// The values of an answer as plain JSON: the application tag and the value of each.
function plainValues(list) {
  return (list || []).map((v) => ({ type: v.type, value: v.value }));
}

module.exports = {
  scriptArguments, print, step, runSteps, sendInOrder, daemonArguments, parseArgument, printJson, jsonStep,
  plainValues,
};
