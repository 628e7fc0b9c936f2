// A transport for @bacnet-js/client on an ephemeral port of 127.0.0.1, so that a peer never competes for UDP
// 47808 with another test. Receivers are "address:port" strings.
//
// In a network namespace of its own a peer may instead take a fixed address and port (a second loopback address
// with the standard port, next to a controller on 127.0.0.1): the port is then shared with the controller's socket.
//
// With a broadcast port it also hears the broadcasts to 127.255.255.255 on that port (a socket bound to the
// broadcast address shares the port with the station that owns it and takes none of its unicasts), as a device on
// that station's network would; it still sends and answers from its own port.
'use strict';

const dgram = require('dgram');
const { EventEmitter } = require('events');

class LoopbackTransport extends EventEmitter {
  constructor({ broadcastPort, address = '127.0.0.1', port = 0 } = {}) {
    super();
    this._address = address;
    this._port = port;
    this._socket = this._listen(dgram.createSocket({ type: 'udp4', reuseAddr: port !== 0 }));
    this._broadcastPort = broadcastPort;
    if (broadcastPort) this._broadcasts = this._listen(dgram.createSocket({ type: 'udp4', reuseAddr: true }));
  }
  _listen(socket) {
    socket.on('message', (msg, rinfo) => this.emit('message', msg, `${rinfo.address}:${rinfo.port}`));
    socket.on('error', (err) => this.emit('error', err));
    return socket;
  }
  getBroadcastAddress() { return '127.255.255.255'; }
  getMaxPayload() { return 1476; }
  send(buffer, offset, receiver) {
    const [address, target] = receiver.split(':');
    this._socket.send(buffer, 0, offset, Number(target), address);
  }
  open() {
    const opened = () => this._socket.bind(this._port, this._address, () => this.emit('listening', this._socket.address()));
    if (this._broadcasts) this._broadcasts.bind(this._broadcastPort, this.getBroadcastAddress(), opened);
    else opened();
  }
  close() {
    this._socket.close();
    if (this._broadcasts) this._broadcasts.close();
  }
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
