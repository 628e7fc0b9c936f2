//
// LinkTestSupport.h
//
// Helpers of the data-link, network-layer and routing tests: a plain UDP peer on loopback, the stack's B/IP
// socket on a port of its own, and hooks that record what the stack sends.
//

#ifndef BACnetStackNetTest_LinkTestSupport_INCLUDED
#define BACnetStackNetTest_LinkTestSupport_INCLUDED

#include <bacnet-stack/records.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace BACnetStackNetTest
{

using Bytes = std::vector<uint8_t>;

/// 127.0.0.1 in network byte order.
uint32_t loopbackAddress();

/// A UDP port on loopback that nothing used a moment ago (host byte order).
uint16_t freeUdpPort();

/// The six-octet B/IP MAC of 127.0.0.1 and that port (host byte order).
Bytes loopbackMac(uint16_t port);

/// A B/IP address on the local network with that MAC.
BACnet_Device_Address localAddress(const Bytes& mac);

class UdpPeer
	/// A plain UDP socket on 127.0.0.1 and a port of its own: the other end of the stack's B/IP socket.
{
public:
	UdpPeer();
	~UdpPeer();
	UdpPeer(const UdpPeer&) = delete;
	UdpPeer& operator=(const UdpPeer&) = delete;

	uint16_t port() const;
		/// The peer's port (host byte order).

	Bytes mac() const;
		/// The peer's B/IP MAC.

	void sendTo(uint16_t port, const Bytes& datagram) const;
		/// Sends a datagram to 127.0.0.1 and that port.

	std::optional<Bytes> receive(unsigned timeoutMs) const;
		/// The next datagram, or nothing when none came within the time.

private:
	int _socket = -1;
	uint16_t _port = 0;
};

class StackOnLoopback
	/// The stack's B/IP socket for one test: address 127.0.0.1, a free port, the layer's own socket operations.
	/// The socket is closed again when the test ends.
{
public:
	StackOnLoopback();
	~StackOnLoopback();
	StackOnLoopback(const StackOnLoopback&) = delete;
	StackOnLoopback& operator=(const StackOnLoopback&) = delete;

	uint16_t port() const;
		/// The stack's port (host byte order).

	Bytes mac() const;
		/// The stack's B/IP MAC.

	uint16_t receive(BACnet_Device_Address& src, Bytes& npdu, unsigned timeoutMs = 1000) const;
		/// bvlc_receive into a buffer of 1506 octets; the NPDU goes to npdu. Waits until a datagram was
		/// taken (or timeoutMs passed), so that a dropped one reads as 0.

private:
	uint16_t _port = 0;
};

struct SentDatagram
	/// A datagram the stack handed to its send hook.
{
	uint32_t address; ///< Destination IPv4 address (network byte order).
	uint16_t port;    ///< Destination port (network byte order).
	Bytes data;       ///< The datagram.
};

class RecordingHooks
	/// Installs socket operations that record every datagram the stack sends (and pass it on to the network)
	/// and that hand the stack datagrams queued by the test before anything from the network. Restores the
	/// layer's own operations when destroyed.
{
public:
	RecordingHooks();
	~RecordingHooks();
	RecordingHooks(const RecordingHooks&) = delete;
	RecordingHooks& operator=(const RecordingHooks&) = delete;

	std::vector<SentDatagram> takeSent();
		/// What was sent since the last call.

	void queueReceived(const Bytes& datagram, const Bytes& sourceMac);
		/// A datagram the stack's next receive takes, as if sourceMac had sent it.

	std::vector<uint32_t> takeAddressUpdates();
		/// The device instances the stack asked to follow with its address since the last call.
};

/// A BVLC datagram: type 0x81, the function and the length, then the payload.
Bytes bvlc(uint8_t function, const Bytes& payload);

} // namespace BACnetStackNetTest

#endif // BACnetStackNetTest_LinkTestSupport_INCLUDED
