//
// DeviceTestSupport.h
//
// Helpers of the tests of the Device object and its time synchronisation: the stack's B/IP socket on a
// loopback port of its own, plain UDP sockets that play the devices the controller talks to, a clock that
// the test sets, a time zone for the test's duration and a stand-in NTP command first on the PATH.
//

#ifndef ZT_BACnetServer_DeviceTestSupport_INCLUDED
#define ZT_BACnetServer_DeviceTestSupport_INCLUDED

#include "ZT_BACnetServer/Objects/Device/KemTimeSync.h"

#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include <bacnet-stack/records.h>

#include <Poco/DateTime.h>
#include <Poco/Timespan.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DeviceTest {

using Bytes = std::vector<std::uint8_t>;

/// The six-octet B/IP MAC of 127.0.0.1 and that port (host byte order).
Bytes loopbackMac(std::uint16_t port);

/// A B/IP address on the local network of 127.0.0.1 and that port.
BACnet_Device_Address loopbackAddress(std::uint16_t port);

struct Apdu
	/// The APDU of a datagram, with the BVLC function it came with.
{
	std::uint8_t bvlcFunction = 0;
	Bytes apdu;
};

std::optional<Apdu> apduOf(const Bytes& datagram);
	/// The APDU behind the BVLC and NPDU headers; nothing when the datagram does not read or carries a
	/// network-layer message.

class StackOnLoopback
	/// The stack's B/IP socket on a free port of 127.0.0.1 with the broadcast address 127.255.255.255, so that
	/// what the stack broadcasts comes back to its own socket; an empty address cache and communication
	/// enabled. Closed again at the end.
{
public:
	StackOnLoopback();
	~StackOnLoopback();
	StackOnLoopback(const StackOnLoopback&) = delete;
	StackOnLoopback& operator = (const StackOnLoopback&) = delete;

	std::uint16_t port() const;

	std::optional<Bytes> receiveRaw(unsigned timeoutMs) const;
		/// The next datagram that reached the stack's socket as it came (the stack's own broadcasts
		/// included), without serving it.

	std::vector<Apdu> takeBroadcasts(unsigned quietMs) const;
		/// Every datagram until none comes for quietMs, as APDUs.

	bool serveOnce(unsigned timeoutMs) const;
		/// Receives one datagram and hands it to the network layer as a node that routes nothing does;
		/// true when one was served.

private:
	std::uint16_t _port;
};

class UdpPeer
	/// A plain UDP socket on 127.0.0.1 and a port of its own: a device the stack sends to.
{
public:
	UdpPeer();
	~UdpPeer();
	UdpPeer(const UdpPeer&) = delete;
	UdpPeer& operator = (const UdpPeer&) = delete;

	std::uint16_t port() const;

	BACnet_Device_Address address() const;
		/// The peer's B/IP address as the stack's address cache holds it.

	std::optional<Bytes> receive(unsigned timeoutMs) const;
		/// The next datagram, or nothing when none came within the time.

	std::vector<Bytes> receiveAll(unsigned quietMs) const;
		/// Every datagram until none comes for quietMs.

	void sendApdu(std::uint16_t toPort, const Bytes& apdu) const;
		/// Sends the APDU to 127.0.0.1:toPort as Original-Unicast-NPDU without network addresses.

private:
	int _socket;
	std::uint16_t _port;
};

class TestClock: public ZT::BACnet::Server::Object::Device::KemTimeSync::TimeSource
	/// A wall clock and a monotonic clock that move only when the test moves them.
{
public:
	explicit TestClock(const Poco::DateTime& utc);

	Poco::Timestamp now() const override;
	Poco::Clock::ClockVal monotonic() const override;

	void advance(const Poco::Timespan& span);
		/// Both clocks move on.

	void setWallClock(const Poco::DateTime& utc);
		/// The wall clock is set; the monotonic clock stays.

private:
	Poco::Timestamp _now;
	Poco::Clock::ClockVal _monotonic;
};

using ZT::Test::ScopedTimeZone;

class FakeNtpCommand
	/// An executable "ntpdate-debian" in a directory of the test's own, first on the PATH while the object
	/// lives, that prints the given output (and exits with the given code).
{
public:
	explicit FakeNtpCommand(const std::string& output, int exitCode = 0);
	~FakeNtpCommand();

	void setOutput(const std::string& output, int exitCode = 0);

	const std::string& directory() const;

private:
	ZT::Test::TempDir _dir;
	std::string _previousPath;
};

bool waitFor(const std::function<bool()>& done, unsigned timeoutMs);
	/// Checks done() every 5 ms until it holds (true) or the time ran out (false).

} // namespace DeviceTest

#endif // ZT_BACnetServer_DeviceTestSupport_INCLUDED
