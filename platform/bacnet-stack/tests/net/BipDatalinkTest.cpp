//
// BipDatalinkTest.cpp
//
// Start-up of the data link from the environment (dlenv_init): port, interface, APDU time-out and retries,
// and values that are not usable.
//

#include "LinkTestSupport.h"

#include <arpa/inet.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/datalink.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace BACnetStackNetTest;

namespace
{

class Datalink : public ::testing::Test
{
protected:
	void TearDown() override
	{
		for (const char* name : {"BACNET_IFACE", "BACNET_IP_PORT", "BACNET_APDU_TIMEOUT", "BACNET_APDU_RETRIES"})
			unsetenv(name);
		bip_cleanup();
		apdu_timeout_set(APDU_TIMEOUT_DEFAULT);
		apdu_retries_set(APDU_RETRIES_DEFAULT);
	}
};

TEST_F(Datalink, TakesPortInterfaceTimeOutAndRetriesFromTheEnvironment)
{
	const uint16_t port = freeUdpPort();
	setenv("BACNET_IFACE", "lo", 1);
	setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
	setenv("BACNET_APDU_TIMEOUT", "1234", 1);
	setenv("BACNET_APDU_RETRIES", "5", 1);
	ASSERT_TRUE(dlenv_init());
	EXPECT_TRUE(bip_valid());
	EXPECT_EQ(ntohs(bip_get_port()), port);
	EXPECT_EQ(bip_get_addr(), loopbackAddress());
	EXPECT_EQ(apdu_timeout(), 1234);
	EXPECT_EQ(apdu_retries(), 5);

	// The socket really listens on that port.
	UdpPeer peer;
	peer.sendTo(port, bvlc(0x0A, {0x01, 0x00, 0x10, 0x08}));
	uint8_t buffer[64];
	uint8_t mac[6];
	EXPECT_EQ(bip_receive_mpdu(mac, buffer, sizeof(buffer), 1000), 8);
}

TEST_F(Datalink, IgnoresValuesThatAreNotWholeNumbersInRange)
{
	const uint16_t port = freeUdpPort();
	setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
	apdu_timeout_set(2500);
	apdu_retries_set(2);
	for (const char* bad : {"", "abc", "12x", "-1", "0", "70000", "99999999999999999999"})
	{
		setenv("BACNET_APDU_TIMEOUT", bad, 1);
		setenv("BACNET_APDU_RETRIES", std::string(bad) == "0" ? "256" : bad, 1);
		ASSERT_TRUE(dlenv_init()) << bad;
		EXPECT_EQ(apdu_timeout(), 2500) << bad;
		EXPECT_EQ(apdu_retries(), 2) << bad;
	}
	// A port that cannot be a port keeps the last one.
	setenv("BACNET_IP_PORT", "65536", 1);
	ASSERT_TRUE(dlenv_init());
	EXPECT_EQ(ntohs(bip_get_port()), port);
}

TEST_F(Datalink, ANamedInterfaceIsTheOnlyOneTheSocketTakesAndItsBroadcastsStillArrive)
{
	const uint16_t port = freeUdpPort();
	setenv("BACNET_IP_PORT", std::to_string(port).c_str(), 1);
	const auto device = []
	{
		char name[IFNAMSIZ + 1] = {};
		socklen_t length = sizeof(name) - 1;
		return getsockopt(bip_socket(), SOL_SOCKET, SO_BINDTODEVICE, name, &length) == 0 ? std::string(name)
			: std::string("(unreadable)");
	};

	setenv("BACNET_IFACE", "lo", 1);
	ASSERT_TRUE(dlenv_init());
	EXPECT_EQ(device(), "lo");
	// The loopback's broadcast address, as a Who-Is on it is sent.
	const int sender = ::socket(AF_INET, SOCK_DGRAM, 0);
	ASSERT_GE(sender, 0);
	const int on = 1;
	setsockopt(sender, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
	sockaddr_in broadcast{};
	broadcast.sin_family = AF_INET;
	broadcast.sin_port = htons(port);
	broadcast.sin_addr.s_addr = htonl(0x7FFFFFFF);
	const Bytes whoIs = bvlc(0x0B, {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF, 0x10, 0x08});
	EXPECT_EQ(::sendto(sender, whoIs.data(), whoIs.size(), 0, reinterpret_cast<const sockaddr*>(&broadcast),
		sizeof(broadcast)), static_cast<ssize_t>(whoIs.size()));
	::close(sender);
	uint8_t buffer[64];
	uint8_t mac[6];
	EXPECT_GT(bip_receive_mpdu(mac, buffer, sizeof(buffer), 1000), 0);

	// No name: every interface, as before.
	unsetenv("BACNET_IFACE");
	ASSERT_TRUE(dlenv_init());
	EXPECT_EQ(device(), "");

	// A name that no interface has opens nothing rather than every interface.
	setenv("BACNET_IFACE", "no-such-if0", 1);
	EXPECT_FALSE(dlenv_init());
	EXPECT_FALSE(bip_valid());
}

TEST_F(Datalink, ReportsASocketThatCannotBeOpened)
{
	UdpPeer holder; // holds the port without address reuse
	setenv("BACNET_IP_PORT", std::to_string(holder.port()).c_str(), 1);
	EXPECT_FALSE(dlenv_init());
	EXPECT_FALSE(bip_valid());
}

} // namespace
