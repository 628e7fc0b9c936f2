//
// ClientTestSupport.h
//
// Helpers of the tests of the requesting side (APDU dispatch, transactions, client sends): the process's stack
// on a loopback port of its own, driven by the test's thread the way the server loop drives it, and a plain
// UDP socket that plays a remote BACnet device by hand at the level of APDUs.
//

#ifndef BACnetStackNetTest_ClientTestSupport_INCLUDED
#define BACnetStackNetTest_ClientTestSupport_INCLUDED

#include "LinkTestSupport.h"

#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/records.h>
#include <cstdint>
#include <functional>
#include <memory>

namespace BACnetStackNetTest
{

struct PeerApdu
	/// An APDU a peer received, with what its network header said.
{
	Bytes apdu;                   /// The APDU.
	BACnet_NPDU_Data npdu{};      /// The network header's flags and priority.
	BACnet_Device_Address dest{}; /// DNET/DADR of the network header (network 0 when absent).
	BACnet_Device_Address src{};  /// SNET/SADR of the network header (network 0 when absent).
	bool broadcast = false;       /// Sent as Original-Broadcast-NPDU.
};

class PeerDevice
	/// A remote device played by hand: a UDP socket on loopback that sees the APDUs the stack sends it and
	/// sends hand-made APDUs back.
{
public:
	uint16_t port() const;
		/// The peer's port (host byte order).

	BACnet_Device_Address address() const;
		/// The peer's B/IP address, as the stack's address cache holds it.

	bool receive(PeerApdu& received, unsigned timeoutMs);
		/// Waits at most timeoutMs for the next datagram that carries an APDU; false when none came.

	unsigned count(unsigned quietMs);
		/// Takes every datagram until none comes for quietMs; how many of them carried an APDU.

	void send(uint16_t toPort, const Bytes& apdu, bool expectingReply = false,
	          const BACnet_Device_Address* source = nullptr);
		/// Sends the APDU to 127.0.0.1:toPort as Original-Unicast-NPDU, from SNET/SADR when source is given.

protected:
	void sendNpdu(uint16_t toPort, const Bytes& apdu, bool expectingReply, const BACnet_Device_Address* dest,
	              const BACnet_Device_Address* source);
		/// Sends the APDU to 127.0.0.1:toPort as Original-Unicast-NPDU, to DNET/DADR when dest is given and from
		/// SNET/SADR when source is given.

private:
	UdpPeer _socket;
};

class StackUnderTest
	/// The stack of this process on a free loopback port, freshly set up: no handlers, no transactions, an
	/// empty address cache, communication enabled with no passwords, the default APDU time-out and retries,
	/// and the test device table reset with the gateway current.
{
public:
	StackUnderTest();
	~StackUnderTest();

	uint16_t port() const;
		/// The stack's port (host byte order).

	BACnet_Device_Address address() const;
		/// The stack's own B/IP address.

	bool serveOnce(unsigned timeoutMs);
		/// Receives at most one datagram (waiting at most timeoutMs) and serves it as the server loop does,
		/// through the gateway's routing; true when one was served.

	bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs);
		/// Serves datagrams and advances the transactions' time by the time that passes, until done() holds
		/// (true) or timeoutMs ran out (false).

	void pump(unsigned milliseconds);
		/// Serves datagrams and advances the transactions' time for that long.

private:
	std::unique_ptr<StackOnLoopback> _link;
};

/// A Complex-ACK APDU: the header for invoke id and service, then the service parameters.
Bytes complexAck(uint8_t invokeId, uint8_t service, const Bytes& parameters);

} // namespace BACnetStackNetTest

#endif // BACnetStackNetTest_ClientTestSupport_INCLUDED
