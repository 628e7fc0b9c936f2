//
// bip.cpp
//

#include <bacnet-stack/net/bip.h>

#include <algorithm>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// The layer's own socket operations: what the hooks of libZT_BACnet do, without its loop-back queue.
int plainSend(int socket, const unsigned char* data, int length, int flags, const struct sockaddr* destination,
              int destination_length)
{
	return static_cast<int>(
		sendto(socket, data, static_cast<size_t>(length), flags, destination, static_cast<socklen_t>(destination_length)));
}

int plainReceive(int socket, unsigned char* buffer, int size, int flags, struct sockaddr* source,
                 unsigned int* source_length)
{
	if (socket < 0)
		return 0;
	socklen_t length = source_length ? *source_length : 0;
	const ssize_t received =
		recvfrom(socket, buffer, static_cast<size_t>(size), flags, source, source ? &length : nullptr);
	if (source_length)
		*source_length = length;
	return static_cast<int>(received);
}

int plainWait(int count, fd_set* read_set, fd_set*, fd_set*, struct timeval* timeout)
{
	if (count > 0)
		return select(count, read_set, nullptr, nullptr, timeout);
	// No socket: keep the caller's pace instead of spinning.
	if (timeout)
		usleep(static_cast<useconds_t>(timeout->tv_sec * 1000000 + timeout->tv_usec));
	return 0;
}

int plainUpdateAddress(uint32_t, BACnet_Device_Address*)
{
	return 0;
}

struct BipLink
	/// The state of the data link: socket, addresses and the socket operations in use.
{
	int socket = -1;
	uint32_t address = 0;
	bool addressSet = false;
	uint32_t broadcast = 0;
	bool broadcastSet = false;
	uint16_t port = htons(BIP_DEFAULT_PORT);
	BIP_Hooks hooks{plainSend, plainReceive, plainWait, plainUpdateAddress};
};

/// The event that ends a wait for a datagram early; made once, kept for the life of the process (-1 when the
/// system refuses one: waits then run to their time-out).
int wakeEvent()
{
	static const int event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	return event;
}

/// A wake-up is written and not yet taken: further ones need no system call, the next wait ends anyway.
std::atomic<bool> wakePending{false};

BipLink& link()
{
	static BipLink theLink;
	return theLink;
}

void toSockaddr(const uint8_t* mac, sockaddr_in& sin)
{
	std::memset(&sin, 0, sizeof(sin));
	sin.sin_family = AF_INET;
	std::memcpy(&sin.sin_addr.s_addr, mac, 4);
	std::memcpy(&sin.sin_port, mac + 4, 2);
}

void toMac(uint32_t address, uint16_t port, uint8_t* mac)
{
	std::memcpy(mac, &address, 4);
	std::memcpy(mac + 4, &port, 2);
}

/// One datagram from the socket (or the hooks' own queue) with its sender's B/IP MAC; 0 when none.
int receiveOne(BipLink& bip, uint8_t* source_mac, uint8_t* buffer, unsigned max, int flags)
{
	sockaddr_in sin{};
	unsigned int sinLength = sizeof(sin);
	const int received = bip.hooks.receive(bip.socket, buffer, static_cast<int>(max), flags,
	                                       reinterpret_cast<sockaddr*>(&sin), &sinLength);
	if (received <= 0 || sin.sin_family != AF_INET)
		return 0;
	toMac(sin.sin_addr.s_addr, sin.sin_port, source_mac);
	return received;
}

bool isIPv4(const ifaddrs* ifa)
{
	return ifa->ifa_addr && ifa->ifa_addr->sa_family == AF_INET && (ifa->ifa_flags & IFF_UP);
}

// Takes address and broadcast address of the named interface, or of the first one that is up and not a
// loopback, or of the loopback. Values set by hand stay.
void takeInterfaceAddress(const char* ifname)
{
	BipLink& bip = link();
	ifaddrs* list = nullptr;
	if (getifaddrs(&list) != 0)
		return;
	const ifaddrs* chosen = nullptr;
	const ifaddrs* loopback = nullptr;
	for (const ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next)
	{
		if (!isIPv4(ifa))
			continue;
		if (ifname && *ifname)
		{
			if (std::strcmp(ifa->ifa_name, ifname) == 0)
			{
				chosen = ifa;
				break;
			}
		}
		else if (ifa->ifa_flags & IFF_LOOPBACK)
		{
			if (!loopback)
				loopback = ifa;
		}
		else if (!chosen)
			chosen = ifa;
	}
	if (!chosen && !(ifname && *ifname))
		chosen = loopback;
	if (chosen)
	{
		const uint32_t address = reinterpret_cast<const sockaddr_in*>(chosen->ifa_addr)->sin_addr.s_addr;
		uint32_t broadcast = INADDR_BROADCAST;
		if ((chosen->ifa_flags & IFF_BROADCAST) && chosen->ifa_broadaddr)
			broadcast = reinterpret_cast<const sockaddr_in*>(chosen->ifa_broadaddr)->sin_addr.s_addr;
		else if (chosen->ifa_netmask)
			broadcast = address | ~reinterpret_cast<const sockaddr_in*>(chosen->ifa_netmask)->sin_addr.s_addr;
		if (!bip.addressSet)
			bip.address = address;
		if (!bip.broadcastSet)
			bip.broadcast = broadcast;
	}
	freeifaddrs(list);
}

} // namespace

void bip_set_hooks(const BIP_Hooks* hooks)
{
	BIP_Hooks& current = link().hooks;
	current.send = hooks && hooks->send ? hooks->send : plainSend;
	current.receive = hooks && hooks->receive ? hooks->receive : plainReceive;
	current.wait = hooks && hooks->wait ? hooks->wait : plainWait;
	current.update_address = hooks && hooks->update_address ? hooks->update_address : plainUpdateAddress;
}

bool bip_init(const char* ifname)
{
	BipLink& bip = link();
	bip_cleanup();
	takeInterfaceAddress(ifname);
	const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
	if (sock < 0)
		return false;
	// Bound to the device rather than to the interface's address: a socket bound to a unicast address
	// receives none of the broadcasts (Who-Is) that BACnet/IP lives on.
	if (ifname && *ifname
		&& setsockopt(sock, SOL_SOCKET, SO_BINDTODEVICE, ifname, static_cast<socklen_t>(std::strlen(ifname))) != 0)
	{
		close(sock);
		return false;
	}
	const int on = 1;
	setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
	setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
	sockaddr_in sin{};
	sin.sin_family = AF_INET;
	sin.sin_addr.s_addr = htonl(INADDR_ANY);
	sin.sin_port = bip.port;
	if (bind(sock, reinterpret_cast<const sockaddr*>(&sin), sizeof(sin)) != 0)
	{
		close(sock);
		return false;
	}
	bip.socket = sock;
	return true;
}

void bip_cleanup(void)
{
	BipLink& bip = link();
	if (bip.socket >= 0)
		close(bip.socket);
	bip.socket = -1;
}

int bip_socket(void)
{
	return link().socket;
}

bool bip_valid(void)
{
	return link().socket >= 0;
}

void bip_set_addr(uint32_t net_address)
{
	link().address = net_address;
	link().addressSet = true;
}

uint32_t bip_get_addr(void)
{
	return link().address;
}

void bip_set_port(uint16_t port)
{
	link().port = port;
}

uint16_t bip_get_port(void)
{
	return link().port;
}

void bip_set_broadcast_addr(uint32_t net_address)
{
	link().broadcast = net_address;
	link().broadcastSet = true;
}

uint32_t bip_get_broadcast_addr(void)
{
	return link().broadcast;
}

void bip_get_my_address(BACnet_Device_Address* my_address)
{
	if (!my_address)
		return;
	*my_address = BACnet_Device_Address{};
	my_address->mac_len = BIP_ADDRESS_MAX;
	toMac(link().address, link().port, my_address->mac);
}

void bip_get_broadcast_address(BACnet_Device_Address* dest)
{
	if (!dest)
		return;
	*dest = BACnet_Device_Address{};
	dest->mac_len = BIP_ADDRESS_MAX;
	toMac(link().broadcast, link().port, dest->mac);
	dest->net = BACNET_BROADCAST_NETWORK;
}

int bip_send_mpdu(const uint8_t* mac, uint8_t mac_len, const uint8_t* mpdu, unsigned mpdu_len)
{
	BipLink& bip = link();
	uint8_t target[BIP_ADDRESS_MAX];
	if (mac_len == 0)
		toMac(bip.broadcast, bip.port, target);
	else if (mac_len == BIP_ADDRESS_MAX && mac)
		std::memcpy(target, mac, BIP_ADDRESS_MAX);
	else
		return -1;
	sockaddr_in sin;
	toSockaddr(target, sin);
	return bip.hooks.send(bip.socket, mpdu, static_cast<int>(mpdu_len), 0, reinterpret_cast<const sockaddr*>(&sin),
	                      sizeof(sin));
}

int bip_receive_mpdu(uint8_t* source_mac, uint8_t* buffer, unsigned max, unsigned timeout_ms)
{
	BipLink& bip = link();
	// Without a time-out nothing is waited for: a loop that drains the datagrams of a burst takes each with one
	// system call, and a wake-up stays for the next wait.
	if (timeout_ms == 0)
		return receiveOne(bip, source_mac, buffer, max, MSG_DONTWAIT);
	fd_set readSet;
	FD_ZERO(&readSet);
	int count = 0;
	if (bip.socket >= 0)
	{
		FD_SET(bip.socket, &readSet);
		count = bip.socket + 1;
	}
	const int wake = wakeEvent();
	if (wake >= 0)
	{
		FD_SET(wake, &readSet);
		count = std::max(count, wake + 1);
	}
	timeval timeout{static_cast<time_t>(timeout_ms / 1000), static_cast<suseconds_t>((timeout_ms % 1000) * 1000)};
	if (bip.hooks.wait(count, &readSet, nullptr, nullptr, &timeout) <= 0)
		return 0;
	if (wake >= 0 && FD_ISSET(wake, &readSet))
	{
		// The event is emptied before the flag is cleared: cleared first, a wake-up written in between would be
		// read here and leave the flag set over an empty event, and no later wake-up would end a wait again. A
		// wake-up that comes between the two is taken by this return: its work was posted before it, and the
		// caller looks for work before it waits again.
		uint64_t wakeUps = 0;
		const bool taken = read(wake, &wakeUps, sizeof(wakeUps)) >= 0 || errno == EAGAIN;
		wakePending.store(false);
		if (!taken)
			return 0;
		if (bip.socket >= 0 && !FD_ISSET(bip.socket, &readSet))
			return 0;
	}
	return receiveOne(bip, source_mac, buffer, max, 0);
}

void bip_wake(void)
{
	const int wake = wakeEvent();
	if (wake < 0 || wakePending.exchange(true))
		return;
	const uint64_t one = 1;
	if (write(wake, &one, sizeof(one)) < 0)
		return; // only a counter at its limit refuses, and that wakes the wait as well
}

int bip_update_address(uint32_t device_instance, BACnet_Device_Address* address)
{
	return link().hooks.update_address(device_instance, address);
}
