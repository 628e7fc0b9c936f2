//
// LinkTestSupport.cpp
//

#include "LinkTestSupport.h"

#include <arpa/inet.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <algorithm>
#include <cstring>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace BACnetStackNetTest
{

namespace
{

// Provides both ends of a loopback link and a way to watch or replace the stack's socket traffic.
// StackOnLoopback opens the stack's real socket and UdpPeer is the other end, while RecordingHooks
// puts functions between the stack and its socket that share one process-wide Recording. Create
// RecordingHooks after StackOnLoopback, whose constructor resets the hooks. Ports are in host byte
// order in the helpers' parameters and results, but in network byte order inside socket addresses,
// MACs and SentDatagram.
sockaddr_in loopbackSockaddr(uint16_t port)
{
	sockaddr_in sin{};
	sin.sin_family = AF_INET;
	sin.sin_addr.s_addr = loopbackAddress();
	sin.sin_port = htons(port);
	return sin;
}

// sourceMac must hold at least six octets, four of address and two of port in network byte order,
// because queuedReceive copies that many without looking at the size.
struct QueuedDatagram
{
	Bytes data;
	Bytes sourceMac;
};

struct Recording
{
	std::vector<SentDatagram> sent;
	std::deque<QueuedDatagram> received;
	std::vector<uint32_t> addressUpdates;
};

// The hooks are plain functions without a context argument, so they find their state here. There
// is one per process, hence one RecordingHooks at a time.
Recording& recording()
{
	static Recording theRecording;
	return theRecording;
}

int recordSend(int socket, const unsigned char* data, int length, int flags, const sockaddr* destination,
               int destinationLength)
{
	const auto* sin = reinterpret_cast<const sockaddr_in*>(destination);
	// Recorded before the send, so the entry exists even when the network refuses the datagram.
	recording().sent.push_back({sin->sin_addr.s_addr, sin->sin_port, Bytes(data, data + length)});
	// Without an open socket the send counts as complete, which lets a test look at the output
	// with no network at all.
	if (socket < 0)
		return length;
	return static_cast<int>(sendto(socket, data, static_cast<size_t>(length), flags, destination,
	                               static_cast<socklen_t>(destinationLength)));
}

int queuedReceive(int socket, unsigned char* buffer, int size, int flags, sockaddr* source, unsigned int* sourceLength)
{
	auto& queue = recording().received;
	// Queued datagrams go first; the network is asked only when the queue is empty.
	if (queue.empty())
	{
		if (socket < 0)
			return 0;
		socklen_t length = sourceLength ? *sourceLength : 0;
		const ssize_t got = recvfrom(socket, buffer, static_cast<size_t>(size), flags, source, source ? &length : nullptr);
		if (sourceLength)
			*sourceLength = length;
		return static_cast<int>(got);
	}
	QueuedDatagram next = queue.front();
	queue.pop_front();
	// A datagram longer than the buffer is cut and the rest is lost, as with a UDP socket: of 1600
	// octets, a buffer of 1506 gets the first 1506.
	const size_t copied = std::min(next.data.size(), static_cast<size_t>(size));
	std::memcpy(buffer, next.data.data(), copied);
	if (source)
	{
		sockaddr_in sin{};
		sin.sin_family = AF_INET;
		std::memcpy(&sin.sin_addr.s_addr, next.sourceMac.data(), 4);
		std::memcpy(&sin.sin_port, next.sourceMac.data() + 4, 2);
		std::memcpy(source, &sin, sizeof(sin));
	}
	if (sourceLength)
		*sourceLength = sizeof(sockaddr_in);
	return static_cast<int>(copied);
}

// A queued datagram counts as ready at once. readSet is then left as the caller filled it, so the
// caller's own descriptor still reads as set.
int queuedWait(int count, fd_set* readSet, fd_set*, fd_set*, timeval* timeout)
{
	if (!recording().received.empty())
		return 1;
	// No descriptor to watch: reports a time-out immediately instead of sleeping in select.
	if (count <= 0)
		return 0;
	return select(count, readSet, nullptr, nullptr, timeout);
}

int recordAddressUpdate(uint32_t deviceInstance, BACnet_Device_Address*)
{
	recording().addressUpdates.push_back(deviceInstance);
	return 1;
}

} // namespace

uint32_t loopbackAddress()
{
	return htonl(INADDR_LOOPBACK);
}

uint16_t freeUdpPort()
{
	const int probe = socket(AF_INET, SOCK_DGRAM, 0);
	// Port 0 lets the system choose; getsockname then puts the chosen port into sin.
	sockaddr_in sin = loopbackSockaddr(0);
	socklen_t length = sizeof(sin);
	if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) != 0 ||
	    getsockname(probe, reinterpret_cast<sockaddr*>(&sin), &length) != 0)
		throw std::runtime_error("no free UDP port");
	close(probe);
	return ntohs(sin.sin_port);
}

// Port 47808 (0xBAC0), for example, gives 7F 00 00 01 BA C0.
Bytes loopbackMac(uint16_t port)
{
	const uint32_t address = loopbackAddress();
	const uint16_t netPort = htons(port);
	Bytes mac(6);
	std::memcpy(mac.data(), &address, 4);
	std::memcpy(mac.data() + 4, &netPort, 2);
	return mac;
}

BACnet_Device_Address localAddress(const Bytes& mac)
{
	// The network number stays 0, which marks the address as local; the MAC has to fit the fixed
	// array of the record.
	BACnet_Device_Address address{};
	address.mac_len = static_cast<uint8_t>(mac.size());
	std::copy(mac.begin(), mac.end(), address.mac);
	return address;
}

UdpPeer::UdpPeer()
{
	// Close-on-exec keeps the socket out of programs that the test process starts.
	_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_in sin = loopbackSockaddr(0);
	socklen_t length = sizeof(sin);
	if (_socket < 0 || bind(_socket, reinterpret_cast<sockaddr*>(&sin), sizeof(sin)) != 0 ||
	    getsockname(_socket, reinterpret_cast<sockaddr*>(&sin), &length) != 0)
		throw std::runtime_error("cannot open the UDP peer");
	_port = ntohs(sin.sin_port);
}

UdpPeer::~UdpPeer()
{
	if (_socket >= 0)
		close(_socket);
}

uint16_t UdpPeer::port() const
{
	return _port;
}

Bytes UdpPeer::mac() const
{
	return loopbackMac(_port);
}

void UdpPeer::sendTo(uint16_t port, const Bytes& datagram) const
{
	const sockaddr_in sin = loopbackSockaddr(port);
	// A short or failed send throws here, so a test does not go on to wait for an answer to a
	// datagram that never left.
	if (sendto(_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&sin), sizeof(sin)) !=
	    static_cast<ssize_t>(datagram.size()))
		throw std::runtime_error("the UDP peer cannot send");
}

std::optional<Bytes> UdpPeer::receive(unsigned timeoutMs) const
{
	pollfd descriptor{_socket, POLLIN, 0};
	if (poll(&descriptor, 1, static_cast<int>(timeoutMs)) <= 0)
		return std::nullopt;
	// Larger than any UDP payload, so nothing is cut. A datagram without content gives an empty
	// Bytes, which differs from the nullopt of a time-out or error.
	Bytes buffer(65536);
	const ssize_t got = recv(_socket, buffer.data(), buffer.size(), 0);
	if (got < 0)
		return std::nullopt;
	buffer.resize(static_cast<size_t>(got));
	return buffer;
}

StackOnLoopback::StackOnLoopback()
{
	// Hooks left from before are removed first, so that the socket is opened with the layer's own
	// operations.
	bip_set_hooks(nullptr);
	_port = freeUdpPort();
	// Port and addresses have to be set before bip_init, which opens the socket with them.
	bip_set_port(htons(_port));
	bip_set_addr(loopbackAddress());
	bip_set_broadcast_addr(htonl(0x7FFFFFFF)); // 127.255.255.255
	if (!bip_init("lo"))
		throw std::runtime_error("cannot open the stack's B/IP socket");
}

StackOnLoopback::~StackOnLoopback()
{
	bip_cleanup();
	bip_set_hooks(nullptr);
}

uint16_t StackOnLoopback::port() const
{
	return _port;
}

Bytes StackOnLoopback::mac() const
{
	return loopbackMac(_port);
}

uint16_t StackOnLoopback::receive(BACnet_Device_Address& src, Bytes& npdu, unsigned timeoutMs) const
{
	// Wait for the datagram first, so that a datagram the BVLC drops reads as 0 and not as "not yet there".
	pollfd descriptor{bip_socket(), POLLIN, 0};
	// Datagrams the layer already holds would not wake poll, so the wait is skipped for them.
	if (bip_held_datagrams() == 0 && poll(&descriptor, 1, static_cast<int>(timeoutMs)) <= 0)
		return 0;
	uint8_t buffer[BIP_MPDU_MAX];
	const uint16_t length = bvlc_receive(&src, buffer, sizeof(buffer), 0);
	// A length of 0 empties npdu, so nothing of an earlier call remains in it.
	npdu.assign(buffer, buffer + length);
	return length;
}

RecordingHooks::RecordingHooks()
{
	// Cleared before the hooks go in, so the recording starts with this object's own traffic.
	recording() = Recording{};
	BIP_Hooks hooks{recordSend, queuedReceive, queuedWait, recordAddressUpdate, nullptr, nullptr};
	bip_set_hooks(&hooks);
}

RecordingHooks::~RecordingHooks()
{
	bip_set_hooks(nullptr);
	recording() = Recording{};
}

std::vector<SentDatagram> RecordingHooks::takeSent()
{
	std::vector<SentDatagram> sent;
	// The swap hands over the list and leaves an empty one, so the next call reports only what
	// came after.
	sent.swap(recording().sent);
	return sent;
}

void RecordingHooks::queueReceived(const Bytes& datagram, const Bytes& sourceMac)
{
	recording().received.push_back({datagram, sourceMac});
}

std::vector<uint32_t> RecordingHooks::takeAddressUpdates()
{
	std::vector<uint32_t> updates;
	updates.swap(recording().addressUpdates);
	return updates;
}

Bytes bvlc(uint8_t function, const Bytes& payload)
{
	// The length counts the four header octets and goes out high octet first: 300 octets of
	// payload give 304, sent as 01 30.
	const size_t length = payload.size() + 4;
	Bytes datagram{0x81, function, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
	datagram.insert(datagram.end(), payload.begin(), payload.end());
	return datagram;
}

} // namespace BACnetStackNetTest
