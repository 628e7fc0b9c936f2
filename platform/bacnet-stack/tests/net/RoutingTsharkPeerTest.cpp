//
// RoutingTsharkPeerTest.cpp
//
// What the gateway puts on the wire, dissected by tshark (an outside peer): its router announcement, the
// network-layer answers it gives itself, and a routed device's reply with its network and station address as
// source. The datagrams are the ones the stack handed to its socket hooks; no socket is open.
//

#include "LinkTestSupport.h"
#include "OctetTestSupport.h"
#include "TestDeviceTable.h"
#include "TsharkChecks.h"
#include "TsharkDissector.h"

#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/routing.h>
#include <gtest/gtest.h>

using namespace BACnetStackNetTest;
using BACnetStackTest::hex;

namespace
{

void ackReadProperty(uint8_t*, uint16_t, BACnet_Device_Address* src, BACnet_Confirmed_Service_Data* data)
{
	uint8_t apdu[3];
	const int length = encode_simple_ack(apdu, data->invoke_id, SERVICE_CONFIRMED_READ_PROPERTY);
	apdu_send_reply(src, apdu, static_cast<unsigned>(length), data->priority);
}

TEST(RoutingOnTheWire, DissectsAsTheStandardSays)
{
	TestDeviceTable& table = TestDeviceTable::instance();
	table.reset();
	StackOnLoopback stack;
	RecordingHooks hooks;
	bip_cleanup(); // nothing of this goes onto a network: the hooks record it and hand the requests in
	apdu_init(0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, ackReadProperty, 0);

	const Bytes requester = {192, 168, 5, 9, 0xBA, 0xC0};
	auto deliver = [&](const Bytes& npdu) {
		hooks.queueReceived(bvlc(BVLC_ORIGINAL_UNICAST_NPDU, npdu), requester);
		BACnet_Device_Address src{};
		uint8_t buffer[BIP_MPDU_MAX];
		const uint16_t length = bvlc_receive(&src, buffer, sizeof(buffer), 5);
		ASSERT_EQ(length, npdu.size());
		routing_npdu_handler(&src, table.dnetList(), buffer, length);
	};

	const int networks[] = {TestDeviceTable::ROUTED_NETWORK, 2002, -1};
	ASSERT_GT(Send_I_Am_Router_To_Network(networks), 0);
	ASSERT_GT(Send_Who_Is_Router_To_Network(nullptr, 77), 0);
	deliver(hex("01 24 03 E7 00 FF 00 05 01 0C 0C 02 00 16 2E 19 4D")); // confirmed request for network 999
	deliver(hex("01 80 50"));                                            // unknown network message
	Bytes routedRequest = hex("01 24 03 E9 06");
	for (uint8_t octet : TestDeviceTable::routedMac())
		routedRequest.push_back(octet);
	for (uint8_t octet : hex("FF 00 05 07 0C 0C 02 00 16 2E 19 4D"))
		routedRequest.push_back(octet);
	deliver(routedRequest);
	apdu_init(0);

	std::vector<BACnetTshark::Octets> frames;
	for (const SentDatagram& sent : hooks.takeSent())
		frames.push_back(sent.data);
	ASSERT_EQ(frames.size(), 5u);
	const std::vector<BACnetTshark::Packet> packets = BACnetTshark::dissect(frames);
	ASSERT_EQ(packets.size(), frames.size()) << "tshark and text2pcap must be installed";

	const std::vector<std::vector<BACnetTshark::ExpectedField>> expected = {
		{{"bvlc.function", "0x0b"}, {"bacnet.mesgtyp", "0x01"}, {"bacnet.dnet", "1001,2002"}},
		{{"bvlc.function", "0x0b"}, {"bacnet.mesgtyp", "0x00"}, {"bacnet.dnet", "77"}},
		{{"bvlc.function", "0x0a"}, {"bacnet.mesgtyp", "0x03"}, {"bacnet.rejectreason", "1"}, {"bacnet.dnet", "999"}},
		{{"bvlc.function", "0x0a"}, {"bacnet.mesgtyp", "0x03"}, {"bacnet.rejectreason", "3"}, {"bacnet.dnet", "0"}},
		{{"bvlc.function", "0x0a"},
		 {"bacnet.control_src", "1"},
		 {"bacnet.control_dest", "0"},
		 {"bacnet.snet", "1001"},
		 {"bacnet.slen", "6"},
		 {"bacnet.sadr_eth", "0a:00:00:01:ba:c0"},
		 {"bacapp.type", "2"},
		 {"bacapp.invoke_id", "7"}},
	};
	for (size_t i = 0; i < packets.size(); ++i)
	{
		SCOPED_TRACE("frame " + std::to_string(i));
		BACnetTshark::expectFields(packets[i], expected[i]);
		BACnetTshark::expectNoFault(packets[i]);
	}
}

} // namespace
