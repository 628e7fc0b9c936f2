// A transport for @bacnet-js/client on an ephemeral port of 127.0.0.1, so that a peer never competes for UDP
// 47808 with another test. Receivers are "address:port" strings.
'use strict';

const dgram = require('dgram');
const { EventEmitter } = require('events');

class LoopbackTransport extends EventEmitter {
  constructor() {
    super();
    this._socket = dgram.createSocket('udp4');
    this._socket.on('message', (msg, rinfo) => this.emit('message', msg, `${rinfo.address}:${rinfo.port}`));
    this._socket.on('error', (err) => this.emit('error', err));
  }
  getBroadcastAddress() { return '127.255.255.255'; }
  getMaxPayload() { return 1476; }
  send(buffer, offset, receiver) {
    const [address, target] = receiver.split(':');
    this._socket.send(buffer, 0, offset, Number(target), address);
  }
  open() { this._socket.bind(0, '127.0.0.1', () => this.emit('listening', this._socket.address())); }
  close() { this._socket.close(); }
}

// The transport with every datagram sent or received printed as "frame <out|in> <hex>", so that a test can have
// tshark dissect the whole conversation.
class RecordingTransport extends LoopbackTransport {
  constructor() {
    super();
    this._socket.on('message', (msg) => console.log(`frame in ${msg.toString('hex')}`));
  }
  send(buffer, offset, receiver) {
    console.log(`frame out ${Buffer.from(buffer.subarray(0, offset)).toString('hex')}`);
    super.send(buffer, offset, receiver);
  }
}

module.exports = { LoopbackTransport, RecordingTransport };
