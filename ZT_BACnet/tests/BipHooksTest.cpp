// The B/IP hooks on real UDP sockets on loopback: the stack's data link (bacnet_stack_net) is loaded into this
// process, so libZT_BACnet has installed its hooks there, and the stack's own send and receive go through them.
// A datagram to the controller's own address and port comes back without reaching the network; any other goes
// out. The address move is tried in a network namespace that the test makes, with an interface of its own.

#include "ZT_BACnet/DataLink/BVLL/TulBVLL.h"
#include "ZT_BACnet/DataType/BACnetAddress.h"

#include <bacnet-stack/net/bip.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using ZT::BACnet::DataLink::BVLL::TulBVLL;

namespace {

using Octets = std::vector<unsigned char>;

class UdpSocket
	/// A UDP socket of the test on 127.0.0.1 and an ephemeral port.
{
public:
	UdpSocket(): _fd(socket(AF_INET, SOCK_DGRAM, 0))
	{
		sockaddr_in address{};
		address.sin_family = AF_INET;
		address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
		socklen_t length = sizeof(address);
		getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
		_port = address.sin_port;
	}

	~UdpSocket()
	{
		close(_fd);
	}

	uint16_t port() const
	{
		return _port;
	}

	Octets receive(int timeoutMs) const
		/// One datagram, or nothing when none comes within the time.
	{
		pollfd ready{_fd, POLLIN, 0};
		if (poll(&ready, 1, timeoutMs) <= 0)
			return Octets();
		unsigned char buffer[2048];
		const ssize_t received = recv(_fd, buffer, sizeof(buffer), 0);
		return received > 0 ? Octets(buffer, buffer + received) : Octets();
	}

private:
	int _fd;
	uint16_t _port;
};

sockaddr_in addressOf(uint32_t address, uint16_t port)
{
	sockaddr_in internet{};
	internet.sin_family = AF_INET;
	internet.sin_addr.s_addr = address;
	internet.sin_port = port;
	return internet;
}

int sendTo(int socket, const Octets& datagram, const sockaddr_in& destination)
{
	return bvllSndToSocket(socket, datagram.data(), static_cast<int>(datagram.size()), 0,
		reinterpret_cast<const sockaddr*>(&destination), sizeof(destination));
}

/// Sends the datagram to the target from a socket of its own, as a peer on the network; the octets sent.
ssize_t sendFromOutside(const Octets& datagram, const sockaddr_in& target)
{
	const int fd = socket(AF_INET, SOCK_DGRAM, 0);
	const ssize_t sent = sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&target),
		sizeof(target));
	close(fd);
	return sent;
}

Octets pattern(size_t size)
{
	Octets octets(size);
	for (size_t index = 0; index < size; ++index)
		octets[index] = static_cast<unsigned char>(index * 7 + 1);
	return octets;
}

unsigned int servedInstance = 0;

bool servesOnlyTheTestDevice(unsigned int deviceInstance)
{
	return deviceInstance == servedInstance;
}

BACnet_Device_Address bipMac(const char* address, uint16_t port)
{
	BACnet_Device_Address device{};
	device.mac_len = 6;
	const uint32_t internet = inet_addr(address);
	std::memcpy(device.mac, &internet, 4);
	std::memcpy(device.mac + 4, &port, 2);
	return device;
}

class BipHooks: public ::testing::Test
	/// The stack's data link open on 127.0.0.1 and a port of its own; the loop-back queue drained after each
	/// test.
{
protected:
	void SetUp() override
	{
		const UdpSocket probe; // a port that was free a moment ago
		_port = probe.port();
	}

	void open()
	{
		bip_set_addr(htonl(INADDR_LOOPBACK));
		bip_set_broadcast_addr(inet_addr("127.255.255.255"));
		bip_set_port(_port);
		ASSERT_TRUE(bip_init("lo"));
	}

	void TearDown() override
	{
		bip_cleanup();
		unsigned char buffer[2048];
		while (TulBVLL::staticSocket.queued() > 0)
			bvllRcvFromSocket(-1, buffer, sizeof(buffer), 0, nullptr, nullptr);
		TulBVLL::setServedDeviceLookup(nullptr);
	}

	sockaddr_in own() const
	{
		return addressOf(htonl(INADDR_LOOPBACK), _port);
	}

	uint16_t _port = 0;
};

TEST_F(BipHooks, ADatagramToItselfIsLoopedBackWithoutTheNetwork)
{
	open();
	const Octets datagram = pattern(40);
	ASSERT_EQ(40, sendTo(bip_socket(), datagram, own()));

	// Nothing went out: the socket the datagram was addressed to has nothing to read.
	unsigned char buffer[1500];
	EXPECT_EQ(-1, recv(bip_socket(), buffer, sizeof(buffer), MSG_DONTWAIT));
	EXPECT_EQ(EAGAIN, errno);

	fd_set readSet;
	FD_ZERO(&readSet);
	timeval timeout{5, 0};
	EXPECT_EQ(1, bvllWaitForData(bip_socket() + 1, &readSet, nullptr, nullptr, &timeout));
	sockaddr_in source{};
	unsigned int sourceLength = sizeof(source);
	ASSERT_EQ(40, bvllRcvFromSocket(bip_socket(), buffer, sizeof(buffer), 0,
		reinterpret_cast<sockaddr*>(&source), &sourceLength));
	EXPECT_EQ(datagram, Octets(buffer, buffer + 40));
	EXPECT_EQ(AF_INET, source.sin_family);
	EXPECT_EQ(htonl(INADDR_LOOPBACK), source.sin_addr.s_addr);
	EXPECT_EQ(_port, source.sin_port);
	EXPECT_EQ(10u, sourceLength);
	EXPECT_EQ(0u, TulBVLL::staticSocket.queued());
}

TEST_F(BipHooks, TheStackSendsAndReceivesThroughTheHooks)
{
	open();
	// The stack's own send to its own MAC lands in the queue, and its receive takes it from there.
	uint8_t mac[6];
	const uint32_t address = bip_get_addr();
	std::memcpy(mac, &address, 4);
	std::memcpy(mac + 4, &_port, 2);
	const Octets mpdu = pattern(24);
	ASSERT_EQ(24, bip_send_mpdu(mac, 6, mpdu.data(), static_cast<unsigned>(mpdu.size())));
	EXPECT_EQ(1u, TulBVLL::staticSocket.queued());
	uint8_t source[6] = {};
	uint8_t buffer[1500];
	ASSERT_EQ(24, bip_receive_mpdu(source, buffer, sizeof(buffer), 1000));
	EXPECT_EQ(mpdu, Octets(buffer, buffer + 24));
	EXPECT_EQ(0, std::memcmp(source, mac, 6));

	// A datagram from outside still arrives through the real socket.
	const Octets hello = pattern(12);
	ASSERT_EQ(12, sendFromOutside(hello, own()));
	ASSERT_EQ(12, bip_receive_mpdu(source, buffer, sizeof(buffer), 5000));
	EXPECT_EQ(hello, Octets(buffer, buffer + 12));
}

TEST_F(BipHooks, ABatchTakesTheLoopedBackDatagramsFirstThenTheSocket)
{
	open();
	const Octets first = pattern(40);
	const Octets second = pattern(8);
	ASSERT_EQ(40, sendTo(bip_socket(), first, own()));
	ASSERT_EQ(8, sendTo(bip_socket(), second, own()));
	const Octets outside = pattern(12);
	ASSERT_EQ(12, sendFromOutside(outside, own()));
	pollfd ready{bip_socket(), POLLIN, 0};
	ASSERT_EQ(1, poll(&ready, 1, 5000));

	// Buffers of 32 octets: the first looped-back datagram is cut like UDP; the senders are the own address
	// and the peer.
	struct Message
	{
		unsigned char data[32];
		sockaddr_in from;
		iovec vector;
	} messages[4];
	mmsghdr headers[4] = {};
	for (int i = 0; i < 4; ++i)
	{
		messages[i].vector = iovec{messages[i].data, sizeof(messages[i].data)};
		headers[i].msg_hdr.msg_name = &messages[i].from;
		headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
		headers[i].msg_hdr.msg_iov = &messages[i].vector;
		headers[i].msg_hdr.msg_iovlen = 1;
	}
	// One message only: a looped-back datagram, the rest stays queued.
	ASSERT_EQ(1, bvllRcvManyFromSocket(bip_socket(), headers, 1, MSG_DONTWAIT));
	EXPECT_EQ(32u, headers[0].msg_len);
	EXPECT_EQ(Octets(first.begin(), first.begin() + 32), Octets(messages[0].data, messages[0].data + 32));
	EXPECT_EQ(_port, messages[0].from.sin_port);
	EXPECT_EQ(1u, TulBVLL::staticSocket.queued());

	ASSERT_EQ(2, bvllRcvManyFromSocket(bip_socket(), headers, 4, MSG_DONTWAIT));
	EXPECT_EQ(second, Octets(messages[0].data, messages[0].data + headers[0].msg_len));
	EXPECT_EQ(htonl(INADDR_LOOPBACK), messages[0].from.sin_addr.s_addr);
	EXPECT_EQ(outside, Octets(messages[1].data, messages[1].data + headers[1].msg_len));
	EXPECT_NE(_port, messages[1].from.sin_port);

	// Nothing left: the result of recvmmsg on an empty socket.
	EXPECT_EQ(-1, bvllRcvManyFromSocket(bip_socket(), headers, 4, MSG_DONTWAIT));
	EXPECT_EQ(EAGAIN, errno);
	EXPECT_EQ(0, bvllRcvManyFromSocket(-1, headers, 4, MSG_DONTWAIT)) << "no socket, nothing looped back";
}

TEST_F(BipHooks, ABatchSentKeepsTheDatagramsToItselfAndSendsTheRest)
{
	open();
	const UdpSocket peer;
	const Octets datagrams[] = {pattern(10), pattern(20), pattern(30)};
	sockaddr_in destinations[] = {own(), addressOf(htonl(INADDR_LOOPBACK), peer.port()), own()};
	iovec vectors[3];
	mmsghdr headers[3] = {};
	for (int i = 0; i < 3; ++i)
	{
		vectors[i] = iovec{const_cast<unsigned char*>(datagrams[i].data()), datagrams[i].size()};
		headers[i].msg_hdr.msg_name = &destinations[i];
		headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
		headers[i].msg_hdr.msg_iov = &vectors[i];
		headers[i].msg_hdr.msg_iovlen = 1;
	}
	ASSERT_EQ(3, bvllSndManyToSocket(bip_socket(), headers, 3, 0));
	EXPECT_EQ(datagrams[1], peer.receive(5000));
	ASSERT_EQ(2u, TulBVLL::staticSocket.queued());
	unsigned char buffer[64];
	ASSERT_EQ(10, bvllRcvFromSocket(bip_socket(), buffer, sizeof(buffer), 0, nullptr, nullptr));
	EXPECT_EQ(datagrams[0], Octets(buffer, buffer + 10));
	ASSERT_EQ(30, bvllRcvFromSocket(bip_socket(), buffer, sizeof(buffer), 0, nullptr, nullptr));
	EXPECT_EQ(datagrams[2], Octets(buffer, buffer + 30));
}

TEST_F(BipHooks, OtherDestinationsGoOut)
{
	open();
	const UdpSocket peer;
	const Octets datagram = pattern(30);
	// The own address with another port is someone else on this host.
	ASSERT_EQ(30, sendTo(bip_socket(), datagram, addressOf(htonl(INADDR_LOOPBACK), peer.port())));
	EXPECT_EQ(0u, TulBVLL::staticSocket.queued());
	EXPECT_EQ(datagram, peer.receive(5000));

	// A negative length is refused, whatever the destination.
	const sockaddr_in self = own();
	EXPECT_EQ(-1, bvllSndToSocket(bip_socket(), datagram.data(), -1, 0, reinterpret_cast<const sockaddr*>(&self),
		sizeof(self)));
	EXPECT_EQ(0u, TulBVLL::staticSocket.queued());

	// A broadcast to the own port while the socket is open goes to the network (and so back to the socket).
	ASSERT_EQ(30, sendTo(bip_socket(), datagram, addressOf(bip_get_broadcast_addr(), _port)));
	EXPECT_EQ(0u, TulBVLL::staticSocket.queued());
	pollfd ready{bip_socket(), POLLIN, 0};
	ASSERT_EQ(1, poll(&ready, 1, 5000));
	unsigned char buffer[64];
	EXPECT_EQ(30, bvllRcvFromSocket(bip_socket(), buffer, sizeof(buffer), 0, nullptr, nullptr));
}

TEST_F(BipHooks, WithoutSocketBroadcastsComeBackAndNothingWaits)
{
	bip_set_addr(htonl(INADDR_LOOPBACK));
	bip_set_broadcast_addr(inet_addr("127.255.255.255"));
	bip_set_port(_port);
	ASSERT_LT(bip_socket(), 0);
	const Octets datagram = pattern(16);
	EXPECT_EQ(16, sendTo(-1, datagram, addressOf(bip_get_broadcast_addr(), _port)));
	EXPECT_EQ(1u, TulBVLL::staticSocket.queued());
	unsigned char buffer[64];
	EXPECT_EQ(16, bvllRcvFromSocket(-1, buffer, sizeof(buffer), 0, nullptr, nullptr));

	// To another port, and without a socket, sendto reports the system's error.
	EXPECT_LT(sendTo(-1, datagram, addressOf(bip_get_broadcast_addr(), htons(9))), 0);
	EXPECT_EQ(0, bvllRcvFromSocket(-1, buffer, sizeof(buffer), 0, nullptr, nullptr));
	timeval timeout{0, 20000};
	fd_set readSet;
	FD_ZERO(&readSet);
	EXPECT_EQ(0, bvllWaitForData(1, &readSet, nullptr, nullptr, &timeout));
	EXPECT_EQ(0, bvllWaitForData(1, &readSet, nullptr, nullptr, nullptr));
}

TEST_F(BipHooks, ADatagramLongerThanTheBufferIsCutLikeUdp)
{
	open();
	const Octets datagram = pattern(600);
	ASSERT_EQ(600, sendTo(bip_socket(), datagram, own()));
	unsigned char buffer[500];
	ASSERT_EQ(500, bvllRcvFromSocket(bip_socket(), buffer, sizeof(buffer), 0, nullptr, nullptr));
	EXPECT_EQ(Octets(datagram.begin(), datagram.begin() + 500), Octets(buffer, buffer + 500));
	// The rest is gone: it does not come back as a datagram of its own.
	EXPECT_EQ(0u, TulBVLL::staticSocket.queued());
	EXPECT_EQ(-1, recv(bip_socket(), buffer, sizeof(buffer), MSG_DONTWAIT));
}

TEST_F(BipHooks, AddressOfADeviceThatIsNotServedStays)
{
	open();
	BACnet_Device_Address moved = bipMac("192.0.2.7", _port);
	EXPECT_EQ(0, bvllUpdateBipAddress(77, &moved)) << "no lookup registered";
	servedInstance = 77;
	TulBVLL::setServedDeviceLookup(servesOnlyTheTestDevice);
	EXPECT_EQ(0, bvllUpdateBipAddress(78, &moved));
	EXPECT_EQ(0, bvllUpdateBipAddress(77, nullptr));
	EXPECT_EQ(htonl(INADDR_LOOPBACK), bip_get_addr());

	BACnet_Device_Address same = bipMac("127.0.0.1", htons(1));
	EXPECT_EQ(1, bvllUpdateBipAddress(77, &same));
	BACnet_Device_Address mstp{};
	mstp.mac_len = 1;
	mstp.mac[0] = 5;
	EXPECT_EQ(1, bvllUpdateBipAddress(77, &mstp));
	EXPECT_EQ(htonl(INADDR_LOOPBACK), bip_get_addr());
	EXPECT_EQ(_port, bip_get_port());

	// An address no local interface has: only the address moves, the port never does.
	EXPECT_EQ(1, bvllUpdateBipAddress(77, &moved));
	EXPECT_EQ(inet_addr("192.0.2.7"), bip_get_addr());
	EXPECT_EQ(inet_addr("127.255.255.255"), bip_get_broadcast_addr());
	EXPECT_EQ(_port, bip_get_port());
}

int run(const std::string& command)
{
	return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST_F(BipHooks, MovesToALocalInterfaceInANetworkNamespace)
{
	servedInstance = 4001;
	TulBVLL::setServedDeviceLookup(servesOnlyTheTestDevice);
	bip_set_addr(htonl(INADDR_LOOPBACK));
	bip_set_broadcast_addr(inet_addr("127.255.255.255"));

	// A thread of its own enters a new network namespace with a veth pair of its own, so that the process's
	// other threads and the host's interfaces are never touched.
	std::string skipped;
	int result = -1;
	std::thread inNamespace([&] {
		const int home = ::open("/proc/thread-self/ns/net", O_RDONLY);
		if (home < 0 || unshare(CLONE_NEWNET) != 0)
		{
			skipped = "cannot make a network namespace here";
			if (home >= 0)
				close(home);
			return;
		}
		if (run("ip link add ztbip0 type veth peer name ztbip1") != 0 ||
			run("ip addr add 10.213.7.5/24 brd + dev ztbip0") != 0 || run("ip link set ztbip0 up") != 0)
			skipped = "cannot make a veth interface (iproute2)";
		else
		{
			BACnet_Device_Address routed = bipMac("10.213.7.5", htons(47809));
			result = bvllUpdateBipAddress(4001, &routed);
		}
		setns(home, CLONE_NEWNET);
		close(home);
	});
	inNamespace.join();
	if (!skipped.empty())
		GTEST_SKIP() << skipped;
	EXPECT_EQ(1, result);
	EXPECT_EQ(inet_addr("10.213.7.5"), bip_get_addr());
	EXPECT_EQ(inet_addr("10.213.7.255"), bip_get_broadcast_addr());
}

} // namespace
