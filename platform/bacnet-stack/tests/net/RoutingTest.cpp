//
// RoutingTest.cpp
//
// The gateway over real UDP on loopback: which device an APDU reaches for each kind of network address,
// what the gateway answers on the network layer itself, where replies of a routed device come from, and
// that malformed NPDUs and exceptions of the callbacks leave it in order.
//

#include "LinkTestSupport.h"
#include "OctetTestSupport.h"
#include "TestDeviceTable.h"

#include <arpa/inet.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/routing.h>
#include <cstring>
#include <gtest/gtest.h>

using namespace BACnetStackNetTest;
using BACnetStackTest::hex;
using BACnetStackTest::toHex;

namespace
{

// A peer socket sends BVLC datagrams to the stack on loopback, and the fixture hands what arrives
// to the gateway's handler or the plain network layer. The handlers registered in SetUp() record
// the current device and the sender in deliveries(), and the ReadProperty one also answers. Tests
// then compare three outlets: the devices reached, the broadcasts the socket hooks recorded, and
// the unicast datagrams the peer received. All of these accumulate until they are taken or
// cleared, so a test that looks at several messages reads or clears them in between.
struct Delivery
	/// One APDU as a handler saw it: the device current at that moment and the sender's address.
{
	uint32_t device;
	BACnet_Device_Address src;
};

// The handlers are plain functions without a context argument, so their records live in a static
// that outlasts each test; SetUp() empties it.
std::vector<Delivery>& deliveries()
{
	static std::vector<Delivery> theDeliveries;
	return theDeliveries;
}

// The device number is read during the call, so the order of the records is the order in which the
// gateway served the devices.
void recordWhoIs(uint8_t*, uint16_t, BACnet_Device_Address* src)
{
	deliveries().push_back({Device_Object_Instance_Number(), *src});
}

// Answers a ReadProperty with a SimpleACK, as the current device.
void ackReadProperty(uint8_t*, uint16_t, BACnet_Device_Address* src, BACnet_Confirmed_Service_Data* data)
{
	deliveries().push_back({Device_Object_Instance_Number(), *src});
	// A SimpleACK is exactly three octets: PDU type 20, invoke ID and service number. For
	// READ_PROPERTY this gives 20 01 0C, the ending of the replies expected below.
	uint8_t apdu[3];
	const int length = encode_simple_ack(apdu, data->invoke_id, SERVICE_CONFIRMED_READ_PROPERTY);
	apdu_send_reply(src, apdu, static_cast<unsigned>(length), data->priority);
}

Bytes concat(const Bytes& a, const Bytes& b)
{
	Bytes joined = a;
	joined.insert(joined.end(), b.begin(), b.end());
	return joined;
}

// Who-Is without a range, so it addresses no particular device. The case tables below are built
// from these two constants, which must therefore stay defined ahead of them.
const Bytes WHO_IS = {0x10, 0x08};
const Bytes READ_PROPERTY = hex("00 05 01 0C 0C 02 00 16 2E 19 4D"); // Device 5678, Object_Name

class Gateway : public ::testing::Test
{
protected:
	void SetUp() override
	{
		table.reset();
		deliveries().clear();
		apdu_init(0);
		apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_IS, recordWhoIs, 0);
		apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, ackReadProperty, 0);
		// Discards whatever was recorded while the fixture was built, so that broadcastNpdus()
		// starts from nothing.
		hooks.takeSent();
	}

	// Handler registrations don't belong to the fixture object, so the APDU layer is set up
	// afresh, also after a test that installed a handler of its own.
	void TearDown() override
	{
		apdu_init(0);
	}

	/// The peer sends the NPDU to the stack with that BVLC function (a Forwarded-NPDU names the peer as its
	/// original sender), and the stack receives it and hands it to the gateway, or to the plain network layer.
	void deliver(const Bytes& npdu, uint8_t function = BVLC_ORIGINAL_UNICAST_NPDU, bool routing = true)
	{
		// In a Forwarded-NPDU the originator's B/IP address stands between the BVLC header and the
		// NPDU, hence the peer's MAC in front.
		peer.sendTo(stack.port(), bvlc(function, function == BVLC_FORWARDED_NPDU ? concat(peer.mac(), npdu) : npdu));
		BACnet_Device_Address src{};
		Bytes received;
		// The node's own broadcasts (I-Am-Router-To-Network) come back first and are dropped.
		for (int datagrams = 0; datagrams < 4 && received.empty(); ++datagrams)
			stack.receive(src, received);
		// The BVLC part must be gone by now. If nothing arrived, the size is 0 and this fails; an
		// ASSERT here leaves only deliver(), and the calling test goes on.
		ASSERT_EQ(received.size(), npdu.size());
		if (routing)
			routing_npdu_handler(&src, table.dnetList(), received.data(), static_cast<uint16_t>(received.size()));
		else
			npdu_handler(&src, received.data(), static_cast<uint16_t>(received.size()));
	}

	std::vector<uint32_t> devicesReached() const
	{
		std::vector<uint32_t> devices;
		for (const Delivery& delivery : deliveries())
			devices.push_back(delivery.device);
		return devices;
	}

	/// The broadcasts the stack sent since the last call, as NPDUs.
	std::vector<std::string> broadcastNpdus()
	{
		// The BVLC header is four octets: type, function and a two-octet length. Taking the record
		// empties it, and unicast datagrams found in it are dropped here, though the peer can
		// still receive them.
		std::vector<std::string> npdus;
		for (const SentDatagram& sent : hooks.takeSent())
		{
			if (sent.data.size() > 4 && sent.data[1] == BVLC_ORIGINAL_BROADCAST_NPDU)
				npdus.push_back(toHex(Bytes(sent.data.begin() + 4, sent.data.end())));
		}
		return npdus;
	}

	/// What the peer received next, as an NPDU ("" when nothing came or it was not an Original-Unicast).
	std::string unicastNpdu(unsigned timeoutMs = 1000)
	{
		// An expected answer ends the wait as soon as it arrives, whereas a test for silence
		// always waits the full time; such tests therefore pass a short timeout.
		const auto datagram = peer.receive(timeoutMs);
		if (!datagram || datagram->size() <= 4 || (*datagram)[1] != BVLC_ORIGINAL_UNICAST_NPDU)
			return "";
		return toHex(Bytes(datagram->begin() + 4, datagram->end()));
	}

	TestDeviceTable& table = TestDeviceTable::instance();
	StackOnLoopback stack;
	RecordingHooks hooks;
	UdpPeer peer;
};

std::string routedMacHex()
{
	return toHex(TestDeviceTable::routedMac());
}

// Each header is completed with WHO_IS, and devices lists who must execute it, in the order of
// service.
struct DispatchCase
{
	const char* name;
	Bytes header;
	std::vector<uint32_t> devices;
};

class GatewayDispatch : public Gateway, public ::testing::WithParamInterface<DispatchCase>
{
};

TEST_P(GatewayDispatch, ReachesTheDevicesTheAddressNames)
{
	deliver(concat(GetParam().header, WHO_IS));
	EXPECT_EQ(devicesReached(), GetParam().devices);
	EXPECT_EQ(unicastNpdu(50), "") << "an unconfirmed request for an unknown network is dropped silently";
}

// 03 E9 is network 1001, the routed one, and 03 E7 is 999, which the gateway doesn't serve. With
// WHO_IS appended, the truncated destination reads 01 20 03 10 08: DNET 03 10, then a DLEN of 8
// with no address behind it.
const DispatchCase DISPATCH[] = {
	{"local network", hex("01 00"), {TestDeviceTable::GATEWAY_DEVICE}},
	{"all networks", hex("01 20 FF FF 00 FF"), {TestDeviceTable::GATEWAY_DEVICE, TestDeviceTable::ROUTED_DEVICE}},
	{"broadcast on the routed network", hex("01 20 03 E9 00 FF"), {TestDeviceTable::ROUTED_DEVICE}},
	{"routed station", concat(concat(hex("01 20 03 E9 06"), TestDeviceTable::routedMac()), hex("FF")),
	 {TestDeviceTable::ROUTED_DEVICE}},
	{"unknown station on the routed network", hex("01 20 03 E9 06 01 02 03 04 05 06 FF"), {}},
	{"network we do not reach", hex("01 20 03 E7 00 FF"), {}},
	{"protocol version 2", hex("02 00"), {}},
	{"truncated destination", hex("01 20 03"), {}},
};

INSTANTIATE_TEST_SUITE_P(Addresses, GatewayDispatch, ::testing::ValuesIn(DISPATCH),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
	                         // Only spaces are replaced, so a case name may otherwise hold just
	                         // letters and digits.
	                         std::string name;
	                         for (const char* c = info.param.name; *c; ++c)
		                         name += *c == ' ' ? '_' : *c;
	                         return name;
                         });

struct BroadcastCase
{
	const char* name;
	uint8_t function; ///< The BVLC function the datagram travels with.
	Bytes npdu;
	std::vector<uint32_t> devices;
	bool answered; ///< A device executed a confirmed request and answered it.
};

class GatewayBroadcast : public Gateway, public ::testing::WithParamInterface<BroadcastCase>
{
};

// A confirmed request expects one answer from one device, so executing it for a broadcast would
// make many devices act and reply at once.
TEST_P(GatewayBroadcast, OnlyUnconfirmedRequestsActOnBroadcasts)
{
	const BroadcastCase& c = GetParam();
	deliver(c.npdu, c.function);
	EXPECT_EQ(devicesReached(), c.devices);
	EXPECT_EQ(!unicastNpdu(c.answered ? 1000 : 50).empty(), c.answered);
}

/// An NPDU of a confirmed request for the routed device's station behind its network.
Bytes toRoutedStation(const Bytes& apdu)
{
	// Control 24 is destination plus reply expected; the hop count FF closes the header after the
	// station address.
	return concat(concat(concat(hex("01 24 03 E9 06"), TestDeviceTable::routedMac()), hex("FF")), apdu);
}

// Two things make a broadcast: the BVLC function and the destination address. A DNET with DLEN 0
// is one even inside a unicast datagram. A DADR naming the routed station outweighs a broadcast on
// the link, which only carried the request to the router, so those rows are executed and answered.
const BroadcastCase BROADCASTS[] = {
	{"confirmed unicast", BVLC_ORIGINAL_UNICAST_NPDU, concat(hex("01 04"), READ_PROPERTY),
	 {TestDeviceTable::GATEWAY_DEVICE}, true},
	{"confirmed local broadcast", BVLC_ORIGINAL_BROADCAST_NPDU, concat(hex("01 04"), READ_PROPERTY), {}, false},
	{"confirmed broadcast forwarded by a BBMD", BVLC_FORWARDED_NPDU, concat(hex("01 04"), READ_PROPERTY), {}, false},
	{"confirmed to all networks", BVLC_ORIGINAL_UNICAST_NPDU, concat(hex("01 24 FF FF 00 FF"), READ_PROPERTY), {},
	 false},
	{"confirmed to every station of the routed network", BVLC_ORIGINAL_UNICAST_NPDU,
	 concat(hex("01 24 03 E9 00 FF"), READ_PROPERTY), {}, false},
	{"confirmed to the routed station", BVLC_ORIGINAL_UNICAST_NPDU, toRoutedStation(READ_PROPERTY),
	 {TestDeviceTable::ROUTED_DEVICE}, true},
	{"confirmed to the routed station by local broadcast", BVLC_ORIGINAL_BROADCAST_NPDU,
	 toRoutedStation(READ_PROPERTY), {TestDeviceTable::ROUTED_DEVICE}, true},
	{"confirmed to the routed station, forwarded", BVLC_FORWARDED_NPDU, toRoutedStation(READ_PROPERTY),
	 {TestDeviceTable::ROUTED_DEVICE}, true},
	{"unconfirmed local broadcast", BVLC_ORIGINAL_BROADCAST_NPDU, concat(hex("01 00"), WHO_IS),
	 {TestDeviceTable::GATEWAY_DEVICE}, false},
	{"unconfirmed to all networks, forwarded", BVLC_FORWARDED_NPDU, concat(hex("01 20 FF FF 00 FF"), WHO_IS),
	 {TestDeviceTable::GATEWAY_DEVICE, TestDeviceTable::ROUTED_DEVICE}, false},
};

INSTANTIATE_TEST_SUITE_P(Broadcasts, GatewayBroadcast, ::testing::ValuesIn(BROADCASTS),
                         [](const ::testing::TestParamInfo<BroadcastCase>& info) {
	                         std::string name;
	                         // Commas are replaced too, so "station, forwarded" yields two
	                         // underscores in a row.
	                         for (const char* c = info.param.name; *c; ++c)
		                         name += (*c == ' ' || *c == ',') ? '_' : *c;
	                         return name;
                         });

TEST_F(Gateway, GivesHandlersTheSenderWithItsNetworkAndStation)
{
	// Control 08 announces a source: SNET 7, SLEN 1, SADR 2A. The link-level MAC must remain that
	// of the peer, since replies have to go back through it.
	deliver(concat(hex("01 08 00 07 01 2A"), WHO_IS));
	ASSERT_EQ(deliveries().size(), 1u);
	const BACnet_Device_Address& src = deliveries()[0].src;
	EXPECT_EQ(Bytes(src.mac, src.mac + src.mac_len), peer.mac()) << "the router it came through";
	EXPECT_EQ(src.net, 7);
	ASSERT_EQ(src.adr_len, 1);
	EXPECT_EQ(src.adr[0], 0x2A);
}

TEST_F(Gateway, ARoutedDeviceAnswersWithItsNetworkAndStationAsSource)
{
	deliver(concat(concat(concat(hex("01 24 03 E9 06"), TestDeviceTable::routedMac()), hex("FF")), READ_PROPERTY));
	EXPECT_EQ(devicesReached(), std::vector<uint32_t>{TestDeviceTable::ROUTED_DEVICE});
	// The requester sits on the local network, so the reply needs no destination, only SNET 1001
	// and the routed station as source.
	EXPECT_EQ(unicastNpdu(), "01 08 03 E9 06 " + routedMacHex() + " 20 01 0C");

	// The gateway's own device answers without a source network; a remote requester gets DNET and DADR.
	deliveries().clear();
	// Control 0C is source plus reply expected. The request's SNET 7 and SADR 2A return as DNET
	// and DADR, now with a hop count.
	deliver(concat(hex("01 0C 00 07 01 2A"), READ_PROPERTY));
	EXPECT_EQ(devicesReached(), std::vector<uint32_t>{TestDeviceTable::GATEWAY_DEVICE});
	EXPECT_EQ(unicastNpdu(), "01 20 00 07 01 2A FF 20 01 0C");
}

TEST_F(Gateway, RejectsAConfirmedRequestForANetworkItDoesNotReach)
{
	// The requester waits for an answer here, unlike with the Who-Is to the same network in the
	// dispatch table, which is dropped without a word.
	deliver(concat(hex("01 24 03 E7 00 FF"), READ_PROPERTY));
	EXPECT_TRUE(deliveries().empty());
	EXPECT_EQ(unicastNpdu(), "01 80 03 01 03 E7") << "Reject-Message-To-Network, no route, DNET 999";
}

TEST_F(Gateway, AnswersWhoIsRouterForItsNetworks)
{
	// Naming no network asks for all of them. Each broadcastNpdus() call empties the record, so
	// every expectation sees only the answer to the message just before it.
	deliver(hex("01 80 00"));
	EXPECT_EQ(broadcastNpdus(), std::vector<std::string>{"01 80 01 03 E9"});
	deliver(hex("01 80 00 03 E9"));
	EXPECT_EQ(broadcastNpdus(), std::vector<std::string>{"01 80 01 03 E9"});
	deliver(hex("01 80 00 03 E7"));
	EXPECT_TRUE(broadcastNpdus().empty()) << "another router may reach network 999";
	// One octet can't be a network number, and it must not be taken for the form without a number,
	// which would be answered.
	deliver(hex("01 80 00 03"));
	EXPECT_TRUE(broadcastNpdus().empty()) << "a network number cut short asks for no network";
	deliver(hex("01 A0 FF FF 00 FF 00"));
	EXPECT_EQ(broadcastNpdus(), std::vector<std::string>{"01 80 01 03 E9"}) << "asked on all networks";
	EXPECT_TRUE(deliveries().empty());
}

TEST_F(Gateway, TakesRouterAnnouncementsWithoutAnswer)
{
	// Silence is checked once after the whole list, since any answer would still be waiting then.
	// Rejecting a Reject-Message-To-Network (type 03) could set two routers answering each other
	// endlessly.
	for (const char* npdu : {"01 80 01 03 E9", "01 80 02 00 05 10", "01 80 03 01 00 05", "01 80 04 00 05",
	                         "01 80 05 00 05", "01 80 06 00", "01 80 07 00", "01 80 12", "01 80 13 00 05 00"})
		deliver(hex(npdu));
	EXPECT_TRUE(broadcastNpdus().empty());
	EXPECT_EQ(unicastNpdu(50), "");
}

TEST_F(Gateway, RejectsUnknownNetworkMessagesToTheirSender)
{
	deliver(hex("01 80 50"));
	EXPECT_EQ(unicastNpdu(), "01 80 03 03 00 00") << "Reject-Message-To-Network, unknown message type";
	// Type 90 is proprietary, so vendor 01 04 follows it. The source 7/2A becomes the destination
	// of the Reject, giving control 80 + 20 = A0.
	deliver(hex("01 88 00 07 01 2A 90 01 04"));
	EXPECT_EQ(unicastNpdu(), "01 A0 00 07 01 2A FF 03 03 00 00") << "back through the router it came from";
	deliver(hex("01 A0 03 E7 00 FF 50"));
	EXPECT_EQ(unicastNpdu(50), "") << "not meant for this node";
}

TEST_F(Gateway, AnnouncesItsNetworksAndAsksForRouters)
{
	// The list ends at -1, not at a count: 1001 and 1002 go out as 03 E9 03 EA.
	const int networks[] = {1001, 1002, -1};
	EXPECT_GT(Send_I_Am_Router_To_Network(networks), 0);
	// An empty list sends nothing and returns 0, which is why only three broadcasts are expected
	// below.
	const int none[] = {-1};
	EXPECT_EQ(Send_I_Am_Router_To_Network(none), 0);
	// Here -1 stands for no particular network, and the message goes out without a network number.
	EXPECT_GT(Send_Who_Is_Router_To_Network(nullptr, -1), 0);
	EXPECT_GT(Send_Who_Is_Router_To_Network(nullptr, 5), 0);
	EXPECT_EQ(broadcastNpdus(), (std::vector<std::string>{"01 80 01 03 E9 03 EA", "01 80 00", "01 80 00 00 05"}));

	// With a destination given, the question travels as a unicast to that node instead of a
	// broadcast.
	const BACnet_Device_Address to = localAddress(peer.mac());
	EXPECT_GT(Send_Who_Is_Router_To_Network(&to, 5), 0);
	EXPECT_EQ(unicastNpdu(), "01 80 00 00 05");
}

TEST_F(Gateway, ACallbackExceptionPassesThroughAndTheNextMessageIsServed)
{
	// recordWhoIs() asks for the device number before it stores anything, so the failed message
	// leaves no record. The test doesn't disarm the failure, so it relies on throwFrom() striking
	// only once.
	table.throwFrom("Device_Object_Instance_Number");
	// These are the steps of deliver() written out, because the handler call itself has to stand
	// inside EXPECT_THROW.
	peer.sendTo(stack.port(), bvlc(BVLC_ORIGINAL_UNICAST_NPDU, concat(hex("01 00"), WHO_IS)));
	BACnet_Device_Address src{};
	Bytes npdu;
	ASSERT_GT(stack.receive(src, npdu), 0);
	EXPECT_THROW(routing_npdu_handler(&src, table.dnetList(), npdu.data(), static_cast<uint16_t>(npdu.size())),
	             TestCallbackFailure);
	deliver(concat(hex("01 20 FF FF 00 FF"), WHO_IS));
	EXPECT_EQ(devicesReached(),
	          (std::vector<uint32_t>{TestDeviceTable::GATEWAY_DEVICE, TestDeviceTable::ROUTED_DEVICE}));
}

TEST_F(Gateway, AnApduCutShortByTheDatagramIsRefusedAndTheNextOneServed)
{
	// The datagram ends inside the ReadProperty's object identifier: the handler gets the APDU's true
	// length, reads nothing beyond it and answers with a Reject.
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, handler_read_property, 0);
	// Tag 0C announces four octets of object identifier, but only 02 00 follow.
	deliver(hex("01 04 00 05 01 0C 0C 02 00"));
	const std::string answer = unicastNpdu();
	ASSERT_FALSE(answer.empty());
	// Nine characters are three octets with their spaces: the plain header 01 00 and PDU type 60,
	// a Reject.
	EXPECT_EQ(answer.substr(0, 9), "01 00 60 ") << answer;
	// A complete request with invoke ID 2 for Device 1234 (04 D2), property 75 (4B). The answer
	// begins with 30 02, a ComplexACK to that invoke ID.
	deliver(concat(hex("01 04"), hex("00 05 02 0C 0C 02 00 04 D2 19 4B")));
	EXPECT_EQ(unicastNpdu().substr(0, 12), "01 00 30 02 ") << "Object_Identifier of the gateway's device";
}

TEST_F(Gateway, FollowsTheAddressOfTheDeviceServedOnTheLocalNetworkOnly)
{
	// Drops address updates from before this point, so that the next check sees only those this
	// request causes.
	hooks.takeAddressUpdates();
	deliver(concat(hex("01 00"), WHO_IS));
	EXPECT_EQ(hooks.takeAddressUpdates(), std::vector<uint32_t>{TestDeviceTable::GATEWAY_DEVICE});
	deliver(concat(hex("01 20 03 E9 00 FF"), WHO_IS));
	EXPECT_TRUE(hooks.takeAddressUpdates().empty()) << "a routed device's station address is no IP address";
}

TEST_F(Gateway, PlainNpduHandlerServesTheLocalNetworkOnly)
{
	// Only the first two headers reach the device: no DNET, and the global broadcast. DNET 1001 is
	// not the local network, and behind 01 80 the octet 10 of WHO_IS is read as a network message
	// type, not as an APDU.
	for (const char* header : {"01 00", "01 20 FF FF 00 FF", "01 20 03 E9 00 FF", "01 80"})
	{
		Bytes npdu = concat(hex(header), WHO_IS);
		BACnet_Device_Address src = localAddress(peer.mac());
		npdu_handler(&src, npdu.data(), static_cast<uint16_t>(npdu.size()));
	}
	EXPECT_EQ(devicesReached(),
	          (std::vector<uint32_t>{TestDeviceTable::GATEWAY_DEVICE, TestDeviceTable::GATEWAY_DEVICE}));
}

TEST_F(Gateway, PlainNpduHandlerExecutesNoConfirmedRequestThatCameAsABroadcast)
{
	// Three ways to be a broadcast: by BVLC function, by forwarding, and by the global DNET inside
	// a unicast datagram.
	deliver(concat(hex("01 04"), READ_PROPERTY), BVLC_ORIGINAL_BROADCAST_NPDU, false);
	deliver(concat(hex("01 04"), READ_PROPERTY), BVLC_FORWARDED_NPDU, false);
	deliver(concat(hex("01 24 FF FF 00 FF"), READ_PROPERTY), BVLC_ORIGINAL_UNICAST_NPDU, false);
	EXPECT_TRUE(deliveries().empty());
	EXPECT_EQ(unicastNpdu(50), "");
	// Counter-check with the same handlers: an unconfirmed broadcast and a confirmed unicast are
	// served, so the silence above is due to the combination of the two.
	deliver(concat(hex("01 00"), WHO_IS), BVLC_ORIGINAL_BROADCAST_NPDU, false);
	deliver(concat(hex("01 04"), READ_PROPERTY), BVLC_ORIGINAL_UNICAST_NPDU, false);
	EXPECT_EQ(devicesReached(),
	          (std::vector<uint32_t>{TestDeviceTable::GATEWAY_DEVICE, TestDeviceTable::GATEWAY_DEVICE}));
	EXPECT_NE(unicastNpdu(), "") << "the unicast request is answered";
}

} // namespace
