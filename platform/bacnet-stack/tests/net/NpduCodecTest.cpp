//
// NpduCodecTest.cpp
//
// The network header (clause 6.2): what npdu_encode_pdu writes for each kind of addressing, that npdu_decode
// reads it back, and that malformed headers are refused without reading beyond their end.
//

#include "OctetTestSupport.h"

#include <bacnet-stack/net/npdu.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>

using namespace BACnetStackTest;

namespace
{

// These tests drive the network header codec from a table of addressing cases. Each case is
// encoded, compared with its expected octets and decoded back into cleared structures, and then
// its truncated prefixes are fed to the decoder. The remaining tests cover what the table can't
// express: headers the decoder must refuse, arguments the encoder must refuse, and a source the
// encoder must leave out. remote() builds the addresses for all of this from a network number and
// a station address, where an empty station address means a broadcast when used as destination.
BACnet_Device_Address remote(uint16_t net, const Octets& adr)
{
	BACnet_Device_Address address{};
	address.net = net;
	address.adr_len = static_cast<uint8_t>(adr.size());
	// The copy checks no bound, so a station address passed in must fit into address.adr.
	std::copy(adr.begin(), adr.end(), address.adr);
	return address;
}

// hasDest and hasSrc decide whether the encoder gets the address or a null pointer; messageType
// and vendor count only when networkMessage is set.
struct HeaderCase
{
	const char* name;
	bool hasDest;
	BACnet_Device_Address dest;
	bool hasSrc;
	BACnet_Device_Address src;
	bool networkMessage;
	uint8_t messageType;
	uint16_t vendor;
	bool expectingReply;
	BACNET_MESSAGE_PRIORITY priority;
	const char* wire;
};

// The second octet of each wire string is the control octet, the sum of its flags: 80 network
// message, 20 destination, 08 source, 04 reply expected, and the priority in the low two bits.
// "remote station" is 20 + 04 = 24, followed by DNET 1001 (03 E9), the address length and the
// address. The hop count FF appears only with a destination and stands after the source, if there
// is one.
const HeaderCase HEADERS[] = {
	{"local APDU", false, {}, false, {}, false, 0, 0, false, MESSAGE_PRIORITY_NORMAL, "01 00"},
	{"local confirmed, urgent", false, {}, false, {}, false, 0, 0, true, MESSAGE_PRIORITY_URGENT, "01 05"},
	{"remote station", true, remote(1001, {0x0A, 0x0B, 0x0C, 0x01, 0xBA, 0xC0}), false, {}, false, 0, 0, true,
	 MESSAGE_PRIORITY_NORMAL, "01 24 03 E9 06 0A 0B 0C 01 BA C0 FF"},
	{"remote broadcast", true, remote(1001, {}), false, {}, false, 0, 0, false, MESSAGE_PRIORITY_NORMAL,
	 "01 20 03 E9 00 FF"},
	{"global broadcast", true, remote(0xFFFF, {}), false, {}, false, 0, 0, false, MESSAGE_PRIORITY_LIFE_SAFETY,
	 "01 23 FF FF 00 FF"},
	{"reply from a routed device", true, remote(7, {0x2A}), true, remote(1001, {1, 2, 3, 4, 5, 6}), false, 0, 0,
	 false, MESSAGE_PRIORITY_NORMAL, "01 28 00 07 01 2A 03 E9 06 01 02 03 04 05 06 FF"},
	{"source only", false, {}, true, remote(5, {0x10, 0x20}), false, 0, 0, false, MESSAGE_PRIORITY_NORMAL,
	 "01 08 00 05 02 10 20"},
	{"I-Am-Router-To-Network", false, {}, false, {}, true, NETWORK_MESSAGE_I_AM_ROUTER_TO_NETWORK, 0, false,
	 MESSAGE_PRIORITY_NORMAL, "01 80 01"},
	{"proprietary message with vendor", true, remote(0xFFFF, {}), false, {}, true, 0x80, 260, false,
	 MESSAGE_PRIORITY_NORMAL, "01 A0 FF FF 00 FF 80 01 04"},
};

class NpduHeader : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P(NpduHeader, EncodesAsTheStandardSaysAndDecodesBack)
{
	const HeaderCase& c = GetParam();
	BACnet_NPDU_Data data{};
	if (c.networkMessage)
	{
		npdu_encode_npdu_network(&data, static_cast<BACNET_NETWORK_MESSAGE_TYPE>(c.messageType), c.expectingReply,
		                         c.priority);
		// The encoding helper takes no vendor, so it is set afterwards; 260 goes out as 01 04
		// behind message type 80.
		data.vendor_id = c.vendor;
	}
	else
		npdu_encode_npdu_data(&data, c.expectingReply, c.priority);

	uint8_t npdu[NPDU_HEADER_MAX];
	const int length = npdu_encode_pdu(npdu, c.hasDest ? &c.dest : nullptr, c.hasSrc ? &c.src : nullptr, &data);
	ASSERT_GT(length, 0);
	EXPECT_EQ(toHex(npdu, static_cast<size_t>(length)), toHex(hex(c.wire)));
	// Without a buffer the encoder must still return the same length, so callers can measure a
	// header first.
	EXPECT_EQ(npdu_encode_pdu(nullptr, c.hasDest ? &c.dest : nullptr, c.hasSrc ? &c.src : nullptr, &data), length);

	BACnet_Device_Address dest{};
	BACnet_Device_Address src{};
	src.mac_len = 6; // the MAC the data link filled in stays
	src.mac[0] = 0x7F;
	BACnet_NPDU_Data decoded{};
	// The result is the header's length, which is also the offset where the APDU starts.
	ASSERT_EQ(npdu_decode(npdu, static_cast<uint16_t>(length), &dest, &src, &decoded), length);
	EXPECT_EQ(decoded.protocol_version, BACNET_PROTOCOL_VERSION);
	EXPECT_EQ(decoded.data_expecting_reply, c.expectingReply);
	EXPECT_EQ(decoded.priority, c.priority);
	EXPECT_EQ(decoded.network_layer_message, c.networkMessage);
	if (c.networkMessage)
	{
		EXPECT_EQ(decoded.network_message_type, c.messageType);
		EXPECT_EQ(decoded.vendor_id, c.vendor);
	}
	EXPECT_EQ(dest.net, c.hasDest ? c.dest.net : 0);
	EXPECT_EQ(dest.adr_len, c.hasDest ? c.dest.adr_len : 0);
	EXPECT_EQ(0, std::memcmp(dest.adr, c.dest.adr, dest.adr_len));
	EXPECT_EQ(src.net, c.hasSrc ? c.src.net : 0);
	EXPECT_EQ(src.adr_len, c.hasSrc ? c.src.adr_len : 0);
	EXPECT_EQ(0, std::memcmp(src.adr, c.src.adr, src.adr_len));
	EXPECT_EQ(src.mac_len, 6);
	EXPECT_EQ(src.mac[0], 0x7F);

	// Every proper prefix of the header is truncated and must be refused.
	expectPrefixesSafe(hex(c.wire),
	                   [](const uint8_t* octets, uint32_t size) {
		                   return npdu_decode(octets, static_cast<uint16_t>(size), nullptr, nullptr, nullptr);
	                   },
	                   true);
}

INSTANTIATE_TEST_SUITE_P(Addressing, NpduHeader, ::testing::ValuesIn(HEADERS),
                         [](const ::testing::TestParamInfo<HeaderCase>& info) {
	                         // GoogleTest accepts only letters, digits and underscores in these
	                         // names, so "local confirmed, urgent" becomes
	                         // local_confirmed__urgent. Two cases must not end up with the same
	                         // name.
	                         std::string name;
	                         for (const char* c = info.param.name; *c; ++c)
		                         name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
	                         return name;
                         });

TEST(NpduDecode, RefusesMalformedHeaders)
{
	// Where 10 08 ends a row, a complete Who-Is follows the header, so the refusal has to come
	// from the field named and not from missing octets. The DLEN 8 row likewise supplies all eight
	// address octets and a hop count.
	const struct
	{
		const char* what;
		const char* wire;
	} malformed[] = {
		{"protocol version 0", "00 00 10 08"},
		{"protocol version 2", "02 00 10 08"},
		{"SNET of a broadcast", "01 08 FF FF 01 05 10 08"},
		{"SNET 0", "01 08 00 00 01 05 10 08"},
		{"SLEN 0", "01 08 00 05 00 10 08"},
		{"DLEN beyond what an address holds", "01 20 00 05 08 01 02 03 04 05 06 07 08 FF 10 08"},
		{"DADR beyond the end", "01 20 00 05 06 01 02"},
		{"no hop count", "01 20 00 05 00"},
		{"network message without type", "01 80"},
		{"proprietary message without vendor", "01 80 90 01"},
	};
	for (const auto& m : malformed)
	{
		const Octets npdu = hex(m.wire);
		EXPECT_EQ(npdu_decode(npdu.data(), static_cast<uint16_t>(npdu.size()), nullptr, nullptr, nullptr),
		          BACNET_STATUS_ERROR)
			<< m.what;
	}
}

TEST(NpduEncode, RefusesAddressesLongerThanAnAddressHolds)
{
	BACnet_NPDU_Data data{};
	npdu_encode_npdu_data(&data, false, MESSAGE_PRIORITY_NORMAL);
	BACnet_Device_Address tooLong = remote(5, {1, 2, 3});
	// Only the length is overstated. The encoder has to judge adr_len before it copies, both for a
	// destination and for a source.
	tooLong.adr_len = MAX_MAC_LEN + 1;
	uint8_t npdu[NPDU_HEADER_MAX];
	EXPECT_EQ(npdu_encode_pdu(npdu, &tooLong, nullptr, &data), BACNET_STATUS_ERROR);
	EXPECT_EQ(npdu_encode_pdu(npdu, nullptr, &tooLong, &data), BACNET_STATUS_ERROR);
	EXPECT_EQ(npdu_encode_pdu(npdu, nullptr, nullptr, nullptr), BACNET_STATUS_ERROR);
}

TEST(NpduEncode, LeavesOutASourceWithoutStationAddress)
{
	// A device on the local network (network 0) or an address without station address has no SNET to give.
	BACnet_NPDU_Data data{};
	npdu_encode_npdu_data(&data, false, MESSAGE_PRIORITY_NORMAL);
	const BACnet_Device_Address noStation = remote(5, {});
	uint8_t npdu[NPDU_HEADER_MAX];
	// Two octets are version and control alone; the control octet checked next must not carry the
	// source flag 08 either.
	ASSERT_EQ(npdu_encode_pdu(npdu, nullptr, &noStation, &data), 2);
	EXPECT_EQ(npdu[1], 0x00);
}

} // namespace
