// Addresses, address bindings and recipients: their golden encodings, refusal of truncated or unfitting input,
// the readable text form in both directions, the chains they are built from and their markup (checked by
// xmllint and jq).

#include "ComplexValueCheck.h"
#include "MarkupCheck.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetAddressBinding.h"
#include "ZT_BACnet/DataType/BACnetRecipient.h"
#include "ZT_BACnet/DataType/OctetString.h"

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <string>

using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::BACnetAddressBinding;
using ZT::BACnet::DataType::BACnetRecipient;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Test::MarkupFormat;
using ZT::Test::ValueChain;
using ZT::Utility::OctetBuffer;

namespace {

// Checks address values against literal hexadecimal and literal text. The helpers reduce an
// address to its readable form, its MAC or its remote part, so a case can tell which part of the
// record changed. Encoders are compared with a literal, decoders are fed the octets of one, and
// several refusals run on an address that already holds a MAC, so that an unwanted change would
// show. The shared constants are not modified and each test builds its own addresses, so the order
// of the tests does not matter.
const ObjectIdentifier DEVICE_1234(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 1234));

/// 192.168.1.10, UDP port 47808.
const OctetBuffer LOCAL_BIP_MAC("c0a8010abac0");

/// 192.168.1.1, UDP port 47808: a router.
const OctetBuffer ROUTER_BIP_MAC("c0a80101bac0");

// The flag selects the readable form; without it getString() gives the hexadecimal encoding, as
// the binding test shows.
std::string readable(const BACnetAddress& address)
{
	std::string text;
	return address.getString(text, true);
}

// Gives the MAC as lower-case hexadecimal, cut at the record's own length, so an address without
// one yields an empty text.
std::string macOf(const BACnetAddress& address)
{
	const BACnet_Device_Address& record = address.getDeviceAddress();
	return OctetBuffer(record.mac, record.mac_len);
}

std::string remoteOf(const BACnetAddress& address)
{
	const BACnet_Device_Address& record = address.getDeviceAddress();
	return OctetBuffer(record.adr, record.adr_len);
}

// Returns what decode() returns: the octets consumed, or a negative number for refused input.
int decodeHex(BACnetAddress& address, const std::string& hex)
{
	const std::string octets = ZT::Test::octetsOf(hex);
	return address.decode(reinterpret_cast<const unsigned char*>(octets.data()), static_cast<unsigned int>(octets.size()));
}

} // namespace

TEST(Address, EncodesWhatTheNetworkNumberSelects)
{
	const OctetBuffer remote("07");
	// In 21 00 65 06, 21 is an unsigned of one octet and 65 an octet string whose length, 6,
	// follows in its own octet. Network 5 encodes the remote octet as 61 07 and leaves out the
	// router's MAC; network 65535 needs two octets, 22 ffff, and ends with the empty string 60.
	// The readable text shows the MAC and the remote address in both cases.
	const struct
	{
		const char* what;
		BACnetAddress address;
		const char* hex;
		const char* text;
	} cases[] = {
		{"local B/IP station", BACnetAddress(LOCAL_BIP_MAC, 0, nullptr), "21006506c0a8010abac0", "0:192.168.1.10:47808"},
		{"station behind a router", BACnetAddress(ROUTER_BIP_MAC, 5, &remote), "21056107",
			"5:192.168.1.1:47808 Router: 7"},
		{"global broadcast", BACnetAddress(ROUTER_BIP_MAC, 0xFFFF, &remote), "22ffff60",
			"65535:192.168.1.1:47808 Router: 7"},
		{"local broadcast", BACnetAddress(), "210060", "0:"},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.hex, ZT::Test::encodedHex(c.address));
		EXPECT_EQ(c.text, readable(c.address));
	}

	// A remote address is only taken for a remote network.
	EXPECT_EQ("", remoteOf(BACnetAddress(LOCAL_BIP_MAC, 0, &remote)));

	// From the stack's record, lengths beyond the record's 7 octets are cut to 7.
	BACnet_Device_Address record{};
	record.mac_len = 200;
	record.net = 3;
	record.adr_len = 1;
	record.adr[0] = 9;
	for (uint8_t i = 0; i < MAX_MAC_LEN; ++i)
		record.mac[i] = i + 1;
	// The octets are 1 to 7. Four make the dotted part, and the other three make one number: 5 *
	// 65536 + 6 * 256 + 7 = 329223.
	EXPECT_EQ("3:1.2.3.4:329223 Router: 9", readable(BACnetAddress(record)));
}

TEST(Address, DecodesIntoMacOrRemoteAddress)
{
	BACnetAddress local;
	// Two octets for the network number, two for the string's tag and length, and six for the MAC
	// make 10.
	ASSERT_EQ(10, decodeHex(local, "21006506c0a8010abac0"));
	EXPECT_EQ("c0a8010abac0", macOf(local));
	EXPECT_EQ("", remoteOf(local));
	EXPECT_EQ(0, local.getDeviceAddress().net);

	// Starts with a router's MAC to show that decoding a remote network fills the remote address
	// and leaves the MAC alone.
	BACnetAddress remote(ROUTER_BIP_MAC, 0, nullptr);
	ASSERT_EQ(4, decodeHex(remote, "21056107"));
	EXPECT_EQ("07", remoteOf(remote));
	EXPECT_EQ("c0a80101bac0", macOf(remote));
	EXPECT_EQ(5, remote.getDeviceAddress().net);

	// An empty mac-address leaves what the address had.
	ASSERT_EQ(3, decodeHex(local, "210060"));
	EXPECT_EQ("c0a8010abac0", macOf(local));

	// The stored text form is the hexadecimal encoding.
	BACnetAddress stored;
	// Upper-case digits are read as well, although the encoder's output is compared in lower case.
	ASSERT_TRUE(stored.setString("21006506C0A8010ABAC0"));
	EXPECT_EQ("0:192.168.1.10:47808", readable(stored));
}

TEST(Address, RefusesWrongAndUnfittingInput)
{
	BACnetAddress address(LOCAL_BIP_MAC, 0, nullptr);
	// 91 carries application tag 9, enumerated, where tag 2, unsigned, is expected.
	EXPECT_EQ(-2, decodeHex(address, "91006506c0a8010abac0")) << "an enumerated network number";
	EXPECT_EQ(-2, decodeHex(address, "21052107")) << "an unsigned mac-address";

	// An address longer than the record holds (a B/IPv6 MAC) must not become the empty address, which is a
	// broadcast.
	EXPECT_EQ(-2, decodeHex(address, "21006508010203040506070809"));
	EXPECT_EQ("c0a8010abac0", macOf(address));
	// The same excess length on network 5, where the octets would go into the remote address.
	EXPECT_EQ(-2, decodeHex(address, "2105650801020304050607" "08"));
	EXPECT_EQ("", remoteOf(address));

	EXPECT_TRUE(ZT::Test::refusesTruncation("21006506c0a8010abac0", [] { return new BACnetAddress(); }));
	EXPECT_TRUE(ZT::Test::refusesTruncation("22ffff60", [] { return new BACnetAddress(); }));
}

TEST(Address, ReadableFormOfOneAddress)
{
	// Six octets read as an IP address and a port: ba c0 is 186 * 256 + 192 = 47808. Port 0 is
	// left out, a single octet is a plain decimal number, and seven octets put three into the part
	// after the colon.
	const struct
	{
		const char* hex;
		const char* text;
	} cases[] = {
		{"c0a8010abac0", "192.168.1.10:47808"},
		{"05", "5"},
		{"", ""},
		{"c0a8010a0000", "192.168.1.10"},
		{"01020304050607", "1.2.3.4:329223"},
	};
	for (const auto& c: cases)
	{
		const OctetBuffer octets(c.hex);
		// Starts with other text to show that the result replaces it, even when there are no
		// octets.
		std::string text = "previous";
		EXPECT_EQ(c.text, BACnetAddress::getString(octets.begin(), static_cast<unsigned int>(octets.size()), text)) << c.hex;
	}
}

TEST(Address, MacIsSetFromItsReadableForm)
{
	// The number after the colon takes two octets where they suffice, so 80 becomes 0050, and
	// three for 329223, which becomes 050607.
	const struct
	{
		const char* text;
		const char* mac;
	} readableForms[] = {
		{"192.168.1.10:47808", "c0a8010abac0"},
		{"5", "05"},
		{"1.2.3.4:329223", "01020304050607"},
		{"10.0.0.1:80", "0a0000010050"},
		{"", ""},
	};
	for (const auto& c: readableForms)
	{
		// Starts with a MAC, so the empty text has to clear it to pass.
		BACnetAddress address(LOCAL_BIP_MAC, 0, nullptr);
		ASSERT_TRUE(address.setMAC(c.text)) << c.text;
		EXPECT_EQ(c.mac, macOf(address)) << c.text;
		// Reading the MAC back must give the same text, which ties setMAC() to the static
		// getString().
		std::string back;
		const BACnet_Device_Address& record = address.getDeviceAddress();
		EXPECT_EQ(c.text, BACnetAddress::getString(record.mac, record.mac_len, back));
	}

	// Text it cannot read is refused and changes nothing.
	const char* const refused[] = {"abc", "192.168.1.300:47808", "1.2:80", "192.168.1.10:", "1..2", "1.2.3.",
		"192.168.1.10:16777216", " 5", "5 ", "1.2.3.4.5", ":47808", "-1", "192.168.1.10:47808:1"};
	// The limits are covered as well as the syntax: 300 does not fit an octet, and 16777216 is one
	// more than three octets can hold.
	for (const char* text: refused)
	{
		BACnetAddress address(LOCAL_BIP_MAC, 0, nullptr);
		EXPECT_FALSE(address.setMAC(text)) << text;
		EXPECT_EQ("c0a8010abac0", macOf(address)) << text;
	}
}

TEST(Address, AddressIsBuiltFromChains)
{
	// The trailing unsigned belongs to no address. It is there to show where the constructor
	// stops.
	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setUInt(5); });
	chain.add([](DataApplicationValue& v) { v.setOctetString(ZT::BACnet::DataType::OctetString(ROUTER_BIP_MAC)); });
	chain.add([](DataApplicationValue& v) { v.setUInt(9); });
	const DataApplicationValue* next = nullptr;
	const BACnetAddress address(chain.first(), &next);
	EXPECT_EQ("c0a80101bac0", macOf(address));
	EXPECT_EQ(5, address.getDeviceAddress().net);
	// Unlike decode(), the chain constructor puts the octets into the MAC even for network 5, so
	// the remote address stays empty.
	EXPECT_EQ("", remoteOf(address));
	EXPECT_EQ(chain.at(2), next);

	ValueChain networkOnly;
	networkOnly.add([](DataApplicationValue& v) { v.setUInt(0); });
	const BACnetAddress empty(networkOnly.first(), &next);
	// next still pointed into the first chain, so null shows that the constructor reported the end
	// of this one.
	EXPECT_EQ(nullptr, next);
	EXPECT_EQ("", macOf(empty));

	ValueChain wrong;
	wrong.add([](DataApplicationValue& v) { v.setReal(1.0f); });
	// A first value that is not unsigned is reported by an exception, since a constructor has no
	// result to return.
	EXPECT_THROW(BACnetAddress(wrong.first(), &next), Poco::AssertionViolationException);
}

TEST(AddressBinding, ReadableFormAndChains)
{
	const BACnetAddressBinding binding(DEVICE_1234, BACnetAddress(LOCAL_BIP_MAC, 0, nullptr));
	std::string text;
	// 8 is the object type of a device and 1234 its instance.
	EXPECT_EQ("8,1234, 0:192.168.1.10:47808", binding.getString(text, true));

	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setObjectIdentifier(DEVICE_1234); });
	chain.add([](DataApplicationValue& v) { v.setUInt(0); });
	chain.add([](DataApplicationValue& v) { v.setOctetString(ZT::BACnet::DataType::OctetString(LOCAL_BIP_MAC)); });
	// One identifier too many, as if another binding followed; it must be left for the caller.
	chain.add([](DataApplicationValue& v) { v.setObjectIdentifier(ObjectIdentifier(0)); });
	const DataApplicationValue* next = nullptr;
	EXPECT_EQ("8,1234, 0:192.168.1.10:47808", BACnetAddressBinding(chain.first(), &next).getString(text, true));
	EXPECT_EQ(chain.at(3), next);

	// A chain that ends after the identifier binds it to the empty address.
	ValueChain identifierOnly;
	identifierOnly.add([](DataApplicationValue& v) { v.setObjectIdentifier(DEVICE_1234); });
	EXPECT_EQ("8,1234, 0:", BACnetAddressBinding(identifierOnly.first(), &next).getString(text, true));
	EXPECT_EQ(nullptr, next);

	// On the wire: the application-tagged identifier, then the address.
	const std::string hex = "c4020004d221006506c0a8010abac0";
	// c4 is application tag 12 with four octets. The identifier holds the type in its upper 10
	// bits: 8 * 4194304 + 1234 is 020004d2. The address follows from 21 on.
	EXPECT_EQ(hex, ZT::Test::encodedHex(binding));
	BACnetAddressBinding decoded;
	const std::string octets = ZT::Test::octetsOf(hex);
	// The whole input must be consumed, 5 octets for the identifier and 10 for the address.
	ASSERT_EQ(static_cast<int>(octets.size()), decoded.decode(reinterpret_cast<const unsigned char*>(octets.data()),
		static_cast<unsigned int>(octets.size())));
	EXPECT_EQ("8,1234, 0:192.168.1.10:47808", decoded.getString(text, true));
	EXPECT_EQ(hex, binding.getString(text));
	EXPECT_TRUE(ZT::Test::refusesTruncation(hex, [] { return new BACnetAddressBinding(); }));
}

TEST(Recipient, EncodesTheChosenMember)
{
	// The context tag tells the choices apart: 0c is tag 0 with four octets for a device, while 1e
	// and 1f open and close tag 1 around a whole address.
	const struct
	{
		const char* what;
		BACnetRecipient recipient;
		const char* hex;
		int choice;
	} cases[] = {
		{"device", BACnetRecipient(DEVICE_1234), "0c020004d2", BACnetRecipient::CHOICE_DEVICE},
		{"address", BACnetRecipient(BACnetAddress(LOCAL_BIP_MAC, 0, nullptr)), "1e21006506c0a8010abac01f",
			BACnetRecipient::CHOICE_ADDRESS},
	};
	for (const auto& c: cases)
	{
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.hex, ZT::Test::encodedHex(c.recipient));

		// Reads the encoding into a recipient without a choice, so the choice found afterwards
		// must come from the tag.
		BACnetRecipient read;
		ASSERT_TRUE(read.setString(c.hex));
		EXPECT_EQ(c.choice, read.getChoice());
		EXPECT_EQ(c.hex, ZT::Test::encodedHex(read));
	}

	// Without a choice there is nothing to encode, not even a tag.
	EXPECT_EQ("", ZT::Test::encodedHex(BACnetRecipient()));
	EXPECT_TRUE(ZT::Test::refusesTruncation("1e21006506c0a8010abac01f", [] { return new BACnetRecipient(); }, {0}));
	EXPECT_TRUE(ZT::Test::refusesTruncation("0c020004d2", [] { return new BACnetRecipient(); }, {0}));
}

TEST(Recipient, LeavesOtherTagsAlone)
{
	BACnetRecipient recipient(DEVICE_1234);
	// 3c is context tag 3, which is neither choice. The result is 0, meaning nothing consumed, and
	// not an error, and the device set before must survive.
	const std::string octets = ZT::Test::octetsOf("3c020004d2");
	EXPECT_EQ(0, recipient.decode(reinterpret_cast<const unsigned char*>(octets.data()),
		static_cast<unsigned int>(octets.size())));
	EXPECT_EQ(BACnetRecipient::CHOICE_DEVICE, recipient.getChoice());
	EXPECT_EQ(1234u, recipient.getDevice().getInstance());

	ValueChain chain;
	chain.add([](DataApplicationValue& v) { v.setObjectIdentifier(DEVICE_1234); });
	// Written as try and catch because the exception's message is checked along with its type.
	try
	{
		BACnetRecipient fromChain(chain.first(), nullptr);
		FAIL() << "a recipient was built from a chain";
	}
	catch (const Poco::NotImplementedException& e)
	{
		EXPECT_EQ("BACnetRecipient::BACnetRecipient()", e.message());
	}
}

// Carries the format as the test parameter, so the same documents are written once per format.
class AddressMarkup: public ::testing::TestWithParam<MarkupFormat>
{
};

TEST_P(AddressMarkup, DocumentsAreWellFormed)
{
	const OctetBuffer remote("07");
	// The first writer captures remote by reference, so remote has to stay in scope until the loop
	// below has run.
	const std::function<void(ZT::BACnet::WS::MarkupFactory&)> writes[] = {
		[&](ZT::BACnet::WS::MarkupFactory& f) { BACnetAddress(ROUTER_BIP_MAC, 5, &remote).markup(f, "address", false); },
		[](ZT::BACnet::WS::MarkupFactory& f) { BACnetRecipient(DEVICE_1234).markup(f, "recipient", false); },
		[](ZT::BACnet::WS::MarkupFactory& f) { BACnetRecipient().markup(f, "recipient", false); },
		[](ZT::BACnet::WS::MarkupFactory& f) {
			BACnetAddressBinding(DEVICE_1234, BACnetAddress()).markup(f, "binding", false); },
	};
	for (const auto& write: writes)
		EXPECT_TRUE(ZT::Test::isWellFormed(GetParam(), ZT::Test::markupDocument(GetParam(), write)));
}

INSTANTIATE_TEST_SUITE_P(Formats, AddressMarkup, ::testing::Values(MarkupFormat::XML, MarkupFormat::COMPACT_JSON));

TEST(AddressMarkupText, AddressShowsNetworkAndTheMacItIsReachedThrough)
{
	const OctetBuffer remote("07");
	const std::string json = ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON, [&](ZT::BACnet::WS::MarkupFactory& f) {
		BACnetAddress(ROUTER_BIP_MAC, 5, &remote).markup(f, "address", false);
	});
	// The remote octet 07 does not appear: the markup shows the network number and the router's
	// MAC.
	EXPECT_EQ("{\"address\":{\"network-number\":\"5\",\"mac-address\":\"192.168.1.1:47808\"}}", json);

	// Through its base, too: the value container writes recipients and addresses as constructed values.
	const BACnetRecipient recipient(DEVICE_1234);
	// Calling through the base reference shows that markup() is reached from there with the same
	// result as on the recipient itself.
	const ZT::BACnet::DataType::BACnetComplex& complex = recipient;
	EXPECT_EQ("{\"recipient\":{\"device\":\"8,1234\"}}",
		ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON, [&](ZT::BACnet::WS::MarkupFactory& f) {
			complex.markup(f, "recipient", false);
		}));

	// A recipient that is neither shows the (empty) address.
	EXPECT_EQ("{\"recipient\":{\"address\":{\"network-number\":\"0\",\"mac-address\":\"\"}}}",
		ZT::Test::markupDocument(MarkupFormat::COMPACT_JSON, [](ZT::BACnet::WS::MarkupFactory& f) {
			BACnetRecipient().markup(f, "recipient", false);
		}));
}
