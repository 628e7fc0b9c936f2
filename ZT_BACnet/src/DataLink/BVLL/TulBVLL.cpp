//
// TulBVLL.cpp
//

#include "ZT_BACnet/DataLink/BVLL/TulBVLL.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"

#include <bacnet-stack/net/bip.h>

#include <Poco/Thread.h>

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

// The stack's data link is referenced weakly: libZT_BACnet serves processes that never load it (tools, the
// data model's own tests), and where the stack's data link is loaded these resolve to it.
#pragma weak bip_set_hooks
#pragma weak bip_socket
#pragma weak bip_get_addr
#pragma weak bip_get_port
#pragma weak bip_get_broadcast_addr
#pragma weak bip_set_addr
#pragma weak bip_set_broadcast_addr

namespace ZT {
namespace BACnet {
namespace DataLink {
namespace BVLL {

namespace {

/// The source length reported for a looped-back datagram.
const unsigned int LOOPED_BACK_SOURCE_LENGTH = 10;

// A weak symbol that nothing in the process defines has a null address, so testing one function
// tells whether the data link is present. The other bip_ functions may be called only after such a
// test.
bool stackLoaded()
{
	return bip_get_addr != nullptr;
}

// Gives -1 without the data link, which wait() treats like a socket that is not open.
int stackSocket()
{
	return bip_socket ? bip_socket() : -1;
}

const sockaddr_in* internetAddress(const sockaddr* address, int length)
{
	// The length and family are checked before the cast, so a short or non-IPv4 address is never
	// read as a sockaddr_in.
	if (!address || length < static_cast<int>(sizeof(sockaddr_in)) || address->sa_family != AF_INET)
		return nullptr;
	return reinterpret_cast<const sockaddr_in*>(address);
}

} // namespace

// The one instance behind the C hooks, so they all share its loop-back queue. What snd and sndMany
// find addressed to the controller itself is queued here, and rcv and rcvMany hand it out again
// without any socket.
TulBVLL TulBVLL::staticSocket;
// While this is null, updateBipAddress declines every device. It is atomic, so it can be set while
// another thread reads it.
std::atomic<TulBVLL::ServedDeviceLookup> TulBVLL::_servedDeviceLookup{nullptr};

TulBVLL::TulBVLL()
{
}

// The port must be the stack's own in either case. Port and addresses are compared in the form the
// stack returns them, without any byte swapping.
bool TulBVLL::isForMe(int socket, const sockaddr* destination, int destinationLength) const
{
	const sockaddr_in* internet = internetAddress(destination, destinationLength);
	if (!internet || !stackLoaded() || internet->sin_port != bip_get_port())
		return false;
	if (internet->sin_addr.s_addr == bip_get_addr())
		return true;
	// With an open socket a broadcast goes out through that socket. Only with a negative one is it
	// queued, which lets the controller still receive it.
	return socket < 0 && internet->sin_addr.s_addr == bip_get_broadcast_addr();
}

int TulBVLL::snd(int socket, const unsigned char* data, int length, int flags, const sockaddr* destination,
	int destinationLength)
{
	// A negative length would become a huge size_t in sendto, so it is refused in the way a failed
	// socket call reports an error.
	if (length < 0)
	{
		errno = EINVAL;
		return -1;
	}
	if (!isForMe(socket, destination, destinationLength))
		return static_cast<int>(sendto(socket, data, static_cast<size_t>(length), flags, destination,
			static_cast<socklen_t>(destinationLength)));
	_loopBack.emplace_back(data, static_cast<unsigned int>(length));
	// Reports the full length, as sendto does on success, so the caller sees no difference between
	// a queued and a sent datagram.
	return length;
}

// Works through the batch in order and returns how many leading messages were handled, as sendmmsg
// does. With five messages of which 0 and 3 are for the controller, 0 is queued, 1 and 2 go out in
// one call, 3 is queued, 4 goes out alone and the result is 5.
int TulBVLL::sndMany(int socket, mmsghdr* messages, unsigned int count, int flags)
{
	unsigned int done = 0;
	while (done < count)
	{
		const msghdr& header = messages[done].msg_hdr;
		if (isForMe(socket, static_cast<const sockaddr*>(header.msg_name), static_cast<int>(header.msg_namelen)))
		{
			// Only the first vector is queued, so a datagram for the controller has to lie in one
			// buffer. Without a vector an empty datagram is queued.
			const iovec* vector = header.msg_iovlen > 0 ? header.msg_iov : nullptr;
			_loopBack.emplace_back(vector ? static_cast<const unsigned char*>(vector->iov_base) : nullptr,
				vector ? static_cast<unsigned int>(vector->iov_len) : 0u);
			messages[done].msg_len = vector ? static_cast<unsigned int>(vector->iov_len) : 0u;
			++done;
			continue;
		}
		// The run of datagrams for others up to the next one for the controller itself goes out with one call.
		unsigned int run = done + 1;
		while (run < count && !isForMe(socket, static_cast<const sockaddr*>(messages[run].msg_hdr.msg_name),
			static_cast<int>(messages[run].msg_hdr.msg_namelen)))
			++run;
		const int sent = sendmmsg(socket, messages + done, run - done, flags);
		// An error is returned only if nothing was handled before it. Otherwise the count is
		// returned, so the caller does not send the handled messages again.
		if (sent <= 0)
			return done > 0 ? static_cast<int>(done) : sent;
		done += static_cast<unsigned int>(sent);
		// A short send ends the batch, because going on would leave a gap that the returned count
		// cannot express.
		if (done < run)
			break;
	}
	return static_cast<int>(done);
}

// Empties the queue before it reads the socket. With an empty queue and no socket it returns 0 at
// once.
int TulBVLL::rcv(int socket, unsigned char* buffer, int size, int flags, sockaddr* source, unsigned int* sourceLength)
{
	if (_loopBack.empty())
	{
		if (socket < 0)
			return 0;
		socklen_t length = sourceLength ? static_cast<socklen_t>(*sourceLength) : 0;
		const ssize_t received = recvfrom(socket, buffer, static_cast<size_t>(std::max(size, 0)), flags, source,
			sourceLength ? &length : nullptr);
		if (sourceLength)
			*sourceLength = static_cast<unsigned int>(length);
		return static_cast<int>(received);
	}
	return takeLoopedBack(buffer, static_cast<std::size_t>(std::max(size, 0)), source, sourceLength);
}

// The queue must not be empty, which rcv and rcvMany check before the call. The sender is reported
// as the controller's own address and port.
int TulBVLL::takeLoopedBack(unsigned char* buffer, std::size_t size, sockaddr* source, unsigned int* sourceLength)
{
	// A datagram is received whole or cut: what does not fit the buffer is dropped, as UDP does it.
	const ZT::Utility::OctetBuffer& datagram = _loopBack.front();
	// A datagram of 100 octets read into a buffer of 60 gives 60, and the other 40 are lost.
	const std::size_t copied = std::min<std::size_t>(datagram.size(), size);
	if (copied > 0)
		std::memcpy(buffer, datagram.begin(), copied);
	// The reference datagram is invalid from here on, so only the saved count is used below.
	_loopBack.pop_front();
	if (source)
	{
		sockaddr_in own{};
		own.sin_family = AF_INET;
		own.sin_addr.s_addr = bip_get_addr();
		own.sin_port = bip_get_port();
		// Writes a whole sockaddr_in, so source needs room for one. rcvMany passes null when the
		// name buffer is smaller.
		std::memcpy(source, &own, sizeof(own));
	}
	if (sourceLength)
		*sourceLength = LOOPED_BACK_SOURCE_LENGTH;
	return static_cast<int>(copied);
}

// Fills the first messages from the queue and asks the socket only for the rest.
int TulBVLL::rcvMany(int socket, mmsghdr* messages, unsigned int count, int flags)
{
	unsigned int taken = 0;
	for (; taken < count && !_loopBack.empty(); ++taken)
	{
		msghdr& header = messages[taken].msg_hdr;
		const iovec* vector = header.msg_iovlen > 0 ? header.msg_iov : nullptr;
		unsigned int nameLength = header.msg_namelen;
		messages[taken].msg_len = static_cast<unsigned int>(takeLoopedBack(
			vector ? static_cast<unsigned char*>(vector->iov_base) : nullptr, vector ? vector->iov_len : 0,
			nameLength >= sizeof(sockaddr_in) ? static_cast<sockaddr*>(header.msg_name) : nullptr, &nameLength));
		header.msg_namelen = nameLength;
	}
	if (taken == count || socket < 0)
		return static_cast<int>(taken);
	const int received = recvmmsg(socket, messages + taken, count - taken, flags, nullptr);
	if (received > 0)
		return static_cast<int>(taken) + received;
	// A socket error is not reported once queued datagrams were taken: they have already left the
	// queue, and the caller would lose them.
	return taken > 0 ? static_cast<int>(taken) : received;
}

// A queued datagram counts as one ready descriptor, so the caller goes on to receive without
// waiting. The write and exception sets are not used.
int TulBVLL::wait(int count, fd_set* readSet, fd_set*, fd_set*, timeval* timeout)
{
	if (!_loopBack.empty())
		return 1;
	if (stackSocket() >= 0)
		return select(count, readSet, nullptr, nullptr, timeout);
	// There is no descriptor to select on, so the timeout is slept through: 2 s and 500000 us give
	// 2500 ms. A null timeout returns at once.
	if (timeout)
		Poco::Thread::sleep(static_cast<long>(timeout->tv_sec * 1000 + timeout->tv_usec / 1000));
	return 0;
}

bool TulBVLL::bacnetToInternetAddress(const DataType::BACnetAddress& address, sockaddr_in& internet)
{
	const BACnet_Device_Address& device = address.getDeviceAddress();
	if (device.mac_len != 6)
		return false;
	internet = sockaddr_in{};
	internet.sin_family = AF_INET;
	std::memcpy(&internet.sin_addr.s_addr, device.mac, 4);
	std::memcpy(&internet.sin_port, device.mac + 4, 2);
	return true;
}

// Moves the data link to a new IP address if the device is one served here. The result is 0 if it
// is not, or if no lookup or data link exists, and 1 otherwise, even when nothing had to change.
// The port in the address is not applied.
int TulBVLL::updateBipAddress(unsigned int deviceInstance, const DataType::BACnetAddress& address)
{
	// Loaded once, so that the null test and the call see the same pointer even if it is replaced
	// meanwhile.
	const ServedDeviceLookup served = _servedDeviceLookup.load();
	if (!served || !served(deviceInstance) || !stackLoaded())
		return 0;
	sockaddr_in internet{};
	if (!bacnetToInternetAddress(address, internet))
		return 1;
	const uint32_t wanted = internet.sin_addr.s_addr;
	const uint32_t current = bip_get_addr();
	if (wanted == current)
		return 1;

	ifaddrs* interfaces = nullptr;
	if (getifaddrs(&interfaces) == 0)
	{
		for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
		{
			// getifaddrs may list an entry without an address, so the pointer is tested before the
			// family is read.
			if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || entry->ifa_flags == 0 ||
				reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr != wanted)
				continue;
			const bool hasBroadcast = (entry->ifa_flags & IFF_BROADCAST) && entry->ifa_broadaddr;
			const uint32_t broadcast =
				hasBroadcast ? reinterpret_cast<const sockaddr_in*>(entry->ifa_broadaddr)->sin_addr.s_addr : 0;
			std::cout << std::uppercase << std::hex << "BVLL ADDRESS CHANGE from: " << current << ", to: " << wanted
				<< ", broadcast addr. from: " << bip_get_broadcast_addr() << ", to: " << broadcast << std::dec
				<< std::nouppercase << std::endl;
			bip_set_addr(wanted);
			// An interface without a broadcast address leaves the stack's current one in place
			// instead of setting it to 0.
			if (hasBroadcast)
				bip_set_broadcast_addr(broadcast);
			freeifaddrs(interfaces);
			return 1;
		}
		freeifaddrs(interfaces);
	}
	// Reached when no interface has the address or the list could not be read. The address is
	// still taken over, but the broadcast address stays as it was.
	bip_set_addr(wanted);
	return 1;
}

void TulBVLL::debugPrintAddress(const sockaddr* address, int length, const std::string& prefix) const
{
	if (!address)
		return;
	// The length includes the family field, which is not part of sa_data. The result is held
	// between 0 and the size of sa_data, so no octets beyond the array are printed.
	const int dataLength = std::min(std::max(length - static_cast<int>(sizeof(address->sa_family)), 0),
		static_cast<int>(sizeof(address->sa_data)));
	std::string data;
	ZT::Utility::OctetBuffer(reinterpret_cast<const unsigned char*>(address->sa_data),
		static_cast<unsigned int>(dataLength)).getHexString(data, true);
	const sockaddr_in* internet = reinterpret_cast<const sockaddr_in*>(address);
	std::cout << prefix << " pAddr->sa_data=" << data << ", sa_family=" << std::hex << address->sa_family << "\n"
		<< "          pSin->sin_addr=" << internet->sin_addr.s_addr << ", pSin->sin_port=" << internet->sin_port
		<< ", addrLen=" << length << "\n";
	if (stackLoaded())
		std::cout << "          bip_get_addr()=" << bip_get_addr() << ", bip_get_port()=" << bip_get_port() << "\n"
			<< "          bip_get_broadcast_addr()=" << bip_get_broadcast_addr() << "\n";
	std::cout << std::dec << std::flush;
}

std::size_t TulBVLL::queued() const
{
	return _loopBack.size();
}

void TulBVLL::setServedDeviceLookup(ServedDeviceLookup lookup)
{
	_servedDeviceLookup.store(lookup);
}

} } } } // namespace ZT::BACnet::DataLink::BVLL

// The hooks the stack's data link calls in place of its socket calls.

extern "C" int bvllSndToSocket(int socket, const unsigned char* data, int length, int flags,
	const struct sockaddr* destination, int destinationLength)
{
	return ZT::BACnet::DataLink::BVLL::TulBVLL::staticSocket.snd(socket, data, length, flags, destination,
		destinationLength);
}

extern "C" int bvllRcvFromSocket(int socket, unsigned char* buffer, int size, int flags, struct sockaddr* source,
	unsigned int* sourceLength)
{
	return ZT::BACnet::DataLink::BVLL::TulBVLL::staticSocket.rcv(socket, buffer, size, flags, source, sourceLength);
}

extern "C" int bvllSndManyToSocket(int socket, struct mmsghdr* messages, unsigned int count, int flags)
{
	return ZT::BACnet::DataLink::BVLL::TulBVLL::staticSocket.sndMany(socket, messages, count, flags);
}

extern "C" int bvllRcvManyFromSocket(int socket, struct mmsghdr* messages, unsigned int count, int flags)
{
	return ZT::BACnet::DataLink::BVLL::TulBVLL::staticSocket.rcvMany(socket, messages, count, flags);
}

extern "C" int bvllWaitForData(int count, fd_set* readSet, fd_set* writeSet, fd_set* exceptionSet,
	struct timeval* timeout)
{
	return ZT::BACnet::DataLink::BVLL::TulBVLL::staticSocket.wait(count, readSet, writeSet, exceptionSet, timeout);
}

extern "C" int bvllUpdateBipAddress(uint32_t deviceInstance, BACnet_Device_Address* address)
{
	// Gives the same answer as for a device that is not served here.
	if (!address)
		return 0;
	return ZT::BACnet::DataLink::BVLL::TulBVLL::staticSocket.updateBipAddress(deviceInstance,
		ZT::BACnet::DataType::BACnetAddress(*address));
}

namespace {

struct HookInstaller
	/// Installs the hooks in the stack's data link when the library is loaded into a process that has it.
{
	// Runs during static initialisation. staticSocket is defined earlier in this file and is
	// therefore constructed before a hook can reach it.
	HookInstaller()
	{
		if (!bip_set_hooks)
			return;
		// The stack's own wait serves the loop-back queue through the receive hooks before it waits.
		const BIP_Hooks hooks{bvllSndToSocket, bvllRcvFromSocket, nullptr, bvllUpdateBipAddress, bvllRcvManyFromSocket,
			bvllSndManyToSocket};
		bip_set_hooks(&hooks);
	}
} hookInstaller;

} // namespace
