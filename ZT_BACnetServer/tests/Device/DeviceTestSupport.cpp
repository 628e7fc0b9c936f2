//
// DeviceTestSupport.cpp
//

#include "DeviceTestSupport.h"

#include "TestSupport.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/npdu.h>

#include <Poco/Environment.h>
#include <Poco/File.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace DeviceTest {

namespace {

// Both a timeout (0) and a failed poll (-1) count as not readable, so callers cannot tell them
// apart.
bool readable(int socket, unsigned timeoutMs)
{
	pollfd descriptor{socket, POLLIN, 0};
	return poll(&descriptor, 1, static_cast<int>(timeoutMs)) > 0;
}

} // namespace

Bytes loopbackMac(std::uint16_t port)
{
	// The port goes high octet first on any machine: 47808 becomes 186, 192.
	return {127, 0, 0, 1, static_cast<std::uint8_t>(port >> 8), static_cast<std::uint8_t>(port & 0xFF)};
}

BACnet_Device_Address loopbackAddress(std::uint16_t port)
{
	// The zeroed fields matter: network number 0 stands for the local network, so only the MAC has
	// to be filled in.
	BACnet_Device_Address address{};
	const Bytes mac = loopbackMac(port);
	address.mac_len = static_cast<std::uint8_t>(mac.size());
	std::copy(mac.begin(), mac.end(), address.mac);
	return address;
}

std::optional<Apdu> apduOf(const Bytes& datagram)
{
	std::uint8_t function = 0;
	if (bvlc_decode_header(datagram.data(), static_cast<unsigned>(datagram.size()), &function, nullptr) < 0)
		return std::nullopt;
	// A Forwarded-NPDU carries the six-octet address of its origin after the usual four octets, so
	// its NPDU starts at octet 10 instead of 4.
	const std::size_t header = function == BVLC_FORWARDED_NPDU ? BVLC_FORWARDED_HEADER_LEN : BVLC_HEADER_LEN;
	// Keeps the subtraction below from reaching zero or wrapping around on a short datagram.
	if (datagram.size() <= header)
		return std::nullopt;
	BACnet_NPDU_Data npdu{};
	const int npduLength = npdu_decode(datagram.data() + header, static_cast<std::uint16_t>(datagram.size() - header),
	                                   nullptr, nullptr, &npdu);
	if (npduLength < 0 || npdu.network_layer_message)
		return std::nullopt;
	Apdu apdu;
	apdu.bvlcFunction = function;
	// The NPDU varies in length, so its decoded length locates the APDU. With the datagrams of
	// sendApdu() that is 4 + 2, so the APDU starts at octet 6.
	apdu.apdu.assign(datagram.begin() + static_cast<long>(header) + npduLength, datagram.end());
	return apdu;
}

// ---- StackOnLoopback -------------------------------------------------------------------------------------

StackOnLoopback::StackOnLoopback():
	_port(static_cast<std::uint16_t>(ZT::Test::reservedPort()))
{
	bip_set_hooks(nullptr);
	// Port and addresses are set before bip_init() opens the socket with them. The stack takes
	// them in network byte order, while _port stays in host order.
	bip_set_port(htons(_port));
	bip_set_addr(htonl(INADDR_LOOPBACK));
	bip_set_broadcast_addr(htonl(0x7FFFFFFF)); // 127.255.255.255
	if (!bip_init("lo"))
		throw std::runtime_error("cannot open the stack's B/IP socket");
	// The stack keeps this state for the whole process, so handlers, address cache and
	// communication state are reset here and do not depend on the test that ran before.
	apdu_init(0);
	address_init();
	dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
}

// Resets the handlers and the address cache again, so that nothing a test registered outlives its
// socket.
StackOnLoopback::~StackOnLoopback()
{
	apdu_init(0);
	address_init();
	bip_cleanup();
}

std::uint16_t StackOnLoopback::port() const
{
	return _port;
}

// Takes the datagram off the socket past the stack, so serveOnce() will not see it any more. An
// empty datagram still counts as received and gives empty Bytes.
std::optional<Bytes> StackOnLoopback::receiveRaw(unsigned timeoutMs) const
{
	if (!readable(bip_socket(), timeoutMs))
		return std::nullopt;
	Bytes datagram(1506);
	const ssize_t length = recv(bip_socket(), datagram.data(), datagram.size(), 0);
	if (length < 0)
		return std::nullopt;
	datagram.resize(static_cast<std::size_t>(length));
	return datagram;
}

// The quiet time starts anew after each datagram, including those that apduOf() rejects and that
// are missing from the result. The last wait lasts the full quietMs, so a long value slows each
// call.
std::vector<Apdu> StackOnLoopback::takeBroadcasts(unsigned quietMs) const
{
	std::vector<Apdu> apdus;
	while (std::optional<Bytes> datagram = receiveRaw(quietMs))
		if (std::optional<Apdu> apdu = apduOf(*datagram))
			apdus.push_back(*apdu);
	return apdus;
}

bool StackOnLoopback::serveOnce(unsigned timeoutMs) const
{
	// Datagrams the stack already holds do not make the socket readable, so they are checked
	// first; polling alone would wait in vain for them.
	if (bip_held_datagrams() == 0 && !readable(bip_socket(), timeoutMs))
		return false;
	BACnet_Device_Address source{};
	std::uint8_t pdu[1506];
	const std::uint16_t length = bvlc_receive(&source, pdu, sizeof(pdu), 0);
	// Something arrived but left no NPDU to hand on, so the call reports false although the socket
	// was readable.
	if (length == 0)
		return false;
	npdu_handler(&source, pdu, length);
	return true;
}

// ---- UdpPeer ---------------------------------------------------------------------------------------------

UdpPeer::UdpPeer():
	_socket(socket(AF_INET, SOCK_DGRAM, 0)),
	_port(0)
{
	// The port is left at 0, so the system picks a free one; getsockname() then reads back which
	// it was.
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if (_socket < 0 || bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
	    getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
		throw std::runtime_error("cannot open the peer's UDP socket");
	_port = ntohs(address.sin_port);
}

UdpPeer::~UdpPeer()
{
	close(_socket);
}

std::uint16_t UdpPeer::port() const
{
	return _port;
}

BACnet_Device_Address UdpPeer::address() const
{
	return loopbackAddress(_port);
}

std::optional<Bytes> UdpPeer::receive(unsigned timeoutMs) const
{
	if (!readable(_socket, timeoutMs))
		return std::nullopt;
	Bytes datagram(1506);
	const ssize_t length = recv(_socket, datagram.data(), datagram.size(), 0);
	if (length < 0)
		return std::nullopt;
	datagram.resize(static_cast<std::size_t>(length));
	return datagram;
}

// Ends only after a full quietMs of silence, so this is also the time it takes to show that
// nothing was sent.
std::vector<Bytes> UdpPeer::receiveAll(unsigned quietMs) const
{
	std::vector<Bytes> datagrams;
	while (std::optional<Bytes> datagram = receive(quietMs))
		datagrams.push_back(*datagram);
	return datagrams;
}

void UdpPeer::sendApdu(std::uint16_t toPort, const Bytes& apdu) const
{
	Bytes datagram = {BVLL_TYPE_BACNET_IP, BVLC_ORIGINAL_UNICAST_NPDU, 0, 0, BACNET_PROTOCOL_VERSION, 0};
	datagram.insert(datagram.end(), apdu.begin(), apdu.end());
	// The BVLC length counts the whole datagram with its own four octets, so it can be filled in
	// only now: a 12-octet APDU gives 4 + 2 + 12 = 18, sent as 00 12.
	datagram[2] = static_cast<std::uint8_t>(datagram.size() >> 8);
	datagram[3] = static_cast<std::uint8_t>(datagram.size() & 0xFF);
	sockaddr_in to{};
	to.sin_family = AF_INET;
	to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	to.sin_port = htons(toPort);
	sendto(_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}

// ---- TestClock -------------------------------------------------------------------------------------------

TestClock::TestClock(const Poco::DateTime& utc):
	_now(utc.timestamp()),
	_monotonic(1000000000)
{
}

Poco::Timestamp TestClock::now() const
{
	return _now;
}

Poco::Clock::ClockVal TestClock::monotonic() const
{
	return _monotonic;
}

// Both clocks count microseconds, so five seconds add 5000000 to each and they stay in step.
void TestClock::advance(const Poco::Timespan& span)
{
	_now += span;
	_monotonic += span.totalMicroseconds();
}

// Acts like a clock being corrected: the date jumps, but intervals measured on the monotonic clock
// do not change.
void TestClock::setWallClock(const Poco::DateTime& utc)
{
	_now = utc.timestamp();
}

// ---- FakeNtpCommand --------------------------------------------------------------------------------------

FakeNtpCommand::FakeNtpCommand(const std::string& output, int exitCode):
	_previousPath(Poco::Environment::get("PATH", ""))
{
	// The script is in place before the PATH leads to it. The previous PATH stays behind the new
	// directory because the script itself still needs cat.
	setOutput(output, exitCode);
	Poco::Environment::set("PATH", _dir.path() + ":" + _previousPath);
}

// Runs before _dir is destroyed, so the PATH no longer names the directory when that goes.
FakeNtpCommand::~FakeNtpCommand()
{
	Poco::Environment::set("PATH", _previousPath);
}

// The output goes through a file and cat, so quotes, dollar signs or line breaks in it need no
// escaping in the script. It can be called again while the object lives, to change the answer of
// the next run.
void FakeNtpCommand::setOutput(const std::string& output, int exitCode)
{
	const std::string outputFile = _dir.write("output", output);
	const std::string script = _dir.write(ZT::BACnet::Server::Object::Device::KemTimeSync::SyncSelfNTP::NTP_COMMAND,
	                                      "#!/bin/sh\ncat '" + outputFile + "'\nexit " + std::to_string(exitCode) + "\n");
	Poco::File(script).setExecutable(true);
}

const std::string& FakeNtpCommand::directory() const
{
	return _dir.path();
}

// ---- waitFor ---------------------------------------------------------------------------------------------

bool waitFor(const std::function<bool()>& done, unsigned timeoutMs)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	// The condition is checked before the deadline, so even a timeout of 0 checks once, and a
	// condition that comes true during the last sleep still counts.
	while (!done())
	{
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

} // namespace DeviceTest
