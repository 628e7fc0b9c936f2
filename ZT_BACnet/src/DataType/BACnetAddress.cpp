//
// BACnetAddress.cpp
//

#include "ZT_BACnet/DataType/BACnetAddress.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/OctetString.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/strings.h>

#include <Poco/NumberFormatter.h>
#include <Poco/StringTokenizer.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// The octets of an address that the readable form writes in dotted decimal.
const unsigned int DOTTED_OCTETS = 4;

/// The application tags of the two fields.
const uint8_t NETWORK_NUMBER_TAG = BACNET_APPLICATION_TAG_UNSIGNED_INT;
const uint8_t MAC_ADDRESS_TAG = BACNET_APPLICATION_TAG_OCTET_STRING;

/// The result of decode() for a field of the wrong type or a mac-address that does not fit.
const int DECODE_MISMATCH = -2;

uint8_t copyAddress(uint8_t* dest, const unsigned char* octets, unsigned int length)
	/// Copies at most MAX_MAC_LEN octets into dest and returns how many.
{
	const unsigned int count = std::min<unsigned int>(length, MAX_MAC_LEN);
	// A length of 0 may come with a null pointer, which memcpy must not be given.
	if (count > 0)
		std::memcpy(dest, octets, count);
	return static_cast<uint8_t>(count);
}

bool readDecimal(const std::string& text, unsigned long long limit, unsigned long long& value)
	/// Reads a plain decimal number (digits only) of at most limit.
{
	if (text.empty() || text.size() > 20)
		return false;
	value = 0;
	for (char c: text)
	{
		if (c < '0' || c > '9')
			return false;
		value = value * 10 + static_cast<unsigned>(c - '0');
		// Checked after every digit, so value cannot overflow with the small limits used here: for
		// 255, the text "256" fails at its third digit.
		if (value > limit)
			return false;
	}
	return true;
}

bool readReadableForm(const std::string& text, std::vector<uint8_t>& octets)
	/// Reads the readable form of an address written by BACnetAddress::getString (see setMAC).
{
	octets.clear();
	// Empty text is valid and stands for an address without octets.
	if (text.empty())
		return true;

	std::string dotted = text;
	std::string tail;
	const std::string::size_type colon = text.find(':');
	if (colon != std::string::npos)
	{
		dotted = text.substr(0, colon);
		tail = text.substr(colon + 1);
	}

	const Poco::StringTokenizer parts(dotted, ".");
	// The count is tested first because back() needs a non-empty string. A trailing dot, as in
	// "1.2.", is refused too.
	if (parts.count() == 0 || parts.count() > DOTTED_OCTETS || dotted.back() == '.')
		return false;
	for (const std::string& part: parts)
	{
		unsigned long long octet = 0;
		if (!readDecimal(part, 0xFF, octet))
			return false;
		octets.push_back(static_cast<uint8_t>(octet));
	}

	if (colon == std::string::npos)
		return true;
	// The readable form writes the remaining octets only behind all four dotted ones.
	unsigned long long number = 0;
	if (parts.count() != DOTTED_OCTETS || !readDecimal(tail, 0xFFFFFF, number))
		return false;
	// The tail is one number that holds all octets behind the fourth. It fills at least two, so
	// 47808 gives BA C0 and 5 gives 00 05; only a number above 0xFFFF needs three.
	const unsigned int width = number > 0xFFFF ? 3 : 2;
	// Appends the highest octet first, the order in which getString adds them up.
	for (unsigned int i = width; i > 0; --i)
		octets.push_back(static_cast<uint8_t>(number >> (8 * (i - 1))));
	return true;
}

} // namespace

BACnetAddress::BACnetAddress(): BACnet_Device_Address{}
{
}

// The lengths are limited during the copy, so the new object never claims more octets than its
// arrays hold. The base is zeroed first, which leaves unused octets at 0.
BACnetAddress::BACnetAddress(const BACnet_Device_Address& address): BACnet_Device_Address{}
{
	mac_len = copyAddress(mac, address.mac, address.mac_len);
	net = address.net;
	adr_len = copyAddress(adr, address.adr, address.adr_len);
}

BACnetAddress::BACnetAddress(const ZT::Utility::OctetBuffer& macAddress, uint16_t network,
	const ZT::Utility::OctetBuffer* remote): BACnet_Device_Address{}
{
	setMAC(macAddress.begin(), static_cast<unsigned int>(macAddress.size()));
	net = network;
	// Network 0 is the local network, where the MAC alone is the address, so remote is ignored for
	// it.
	if (network != 0 && remote)
		setAddr(remote->begin(), static_cast<unsigned int>(remote->size()));
}

// Reads the network number from the first value and the octets from the one behind it, if there is
// one. The first value not used is reported through next, so that a caller can go on reading
// there.
BACnetAddress::BACnetAddress(const DataApplicationValue& first, const DataApplicationValue** next):
	BACnet_Device_Address{}
{
	ComplexSupport::requireTag(first, BACNET_APPLICATION_TAG_UNSIGNED_INT,
		"tag == BACNET_APPLICATION_TAG_UNSIGNED_INT");
	net = static_cast<uint16_t>(first.value.unsigned_int);
	const DataApplicationValue* following = ComplexSupport::nextOf(first);
	if (following)
	{
		OctetString octets;
		following->getOctetString(octets);
		setMAC(octets.begin(), static_cast<unsigned int>(octets.size()));
		following = ComplexSupport::nextOf(*following);
	}
	ComplexSupport::report(next, following);
}

BACnetAddress::~BACnetAddress()
{
}

const BACnet_Device_Address& BACnetAddress::getDeviceAddress() const
{
	return *this;
}

// Cuts octets beyond MAX_MAC_LEN, whereas the overload for text refuses an address that is too
// long.
void BACnetAddress::setMAC(const unsigned char* octets, unsigned int length)
{
	mac_len = copyAddress(mac, octets, length);
}

// Parses and checks everything before it touches the object, so a refused text leaves the old MAC
// in place.
bool BACnetAddress::setMAC(const std::string& text)
{
	std::vector<uint8_t> octets;
	if (!readReadableForm(text, octets))
		return false;
	BACnet_Octet_String value{};
	if (!octetstring_init(&value, octets.data(), octets.size()))
		return false;
	uint8_t copied[MAX_MAC_LEN];
	const size_t count = octetstring_copy_value(copied, sizeof(copied), &value);
	// The stack copies all or nothing: 0 for a non-empty MAC means that it does not fit.
	if (count != octets.size())
		return false;
	setMAC(copied, static_cast<unsigned int>(count));
	return true;
}

void BACnetAddress::setAddr(const unsigned char* octets, unsigned int length)
{
	adr_len = copyAddress(adr, octets, length);
}

// Writes the network number and then one octet string, and returns the length of both. The network
// selects the octets: none for the broadcast network, adr for a remote network and mac for network
// 0.
int BACnetAddress::encode(unsigned char* buffer) const
{
	BACnet_Octet_String octets{};
	if (net == BACNET_BROADCAST_NETWORK)
		octetstring_init(&octets, nullptr, 0);
	else if (net != 0)
		octetstring_init(&octets, adr, adr_len);
	else
		octetstring_init(&octets, mac, mac_len);
	const int length = encode_application_unsigned(buffer, net);
	return length + encode_application_octet_string(ComplexSupport::at(buffer, length), &octets);
}

// Returns the number of octets read, or a negative value: the stack's own error or
// DECODE_MISMATCH. Each step starts at consumed and sees only what is left of length.
int BACnetAddress::decode(const unsigned char* buffer, unsigned int length)
{
	uint8_t tag = 0;
	uint32_t lengthValue = 0;
	int consumed = decode_tag_number_and_value(buffer, length, &tag, &lengthValue);
	if (consumed < 0)
		return consumed;
	if (tag != NETWORK_NUMBER_TAG)
		return DECODE_MISMATCH;
	uint32_t network = 0;
	int part = decode_unsigned(buffer + consumed, length - consumed, lengthValue, &network);
	if (part < 0)
		return part;
	// Stored before the second field is read, so a later failure leaves the object partly changed.
	// A caller that needs all or nothing decodes into a temporary, as BACnetAddressBinding does.
	net = static_cast<uint16_t>(network);
	consumed += part;

	part = decode_tag_number_and_value(buffer + consumed, length - consumed, &tag, &lengthValue);
	if (part < 0)
		return part;
	if (tag != MAC_ADDRESS_TAG)
		return DECODE_MISMATCH;
	consumed += part;
	BACnet_Octet_String octets{};
	part = decode_octet_string(buffer + consumed, length - consumed, lengthValue, &octets);
	if (part < 0)
		return part;
	consumed += part;

	// An empty octet string is valid and copies nothing. The stored lengths then keep their
	// values, which are 0 in a new object.
	if (octetstring_length(&octets) > 0)
	{
		// The same choice as in encode: remote octets belong in adr, local ones in mac.
		uint8_t* dest = net != 0 ? adr : mac;
		uint8_t& destLength = net != 0 ? adr_len : mac_len;
		// The stack copies all or nothing; an address that does not fit must not turn into the empty
		// address, which would be a broadcast.
		const size_t copied = octetstring_copy_value(dest, MAX_MAC_LEN, &octets);
		if (copied == 0)
			return DECODE_MISMATCH;
		destLength = static_cast<uint8_t>(copied);
	}
	return consumed;
}

std::string& BACnetAddress::getString(const unsigned char* octets, unsigned int length, std::string& text)
{
	text.clear();
	unsigned long long number = 0;
	for (unsigned int i = 0; i < length; ++i)
	{
		if (i < DOTTED_OCTETS)
		{
			if (i > 0)
				text += '.';
			Poco::NumberFormatter::append(text, static_cast<unsigned>(octets[i]));
		}
		else
			number = number * 256 + octets[i];
	}
	if (number != 0)
	{
		text += ':';
		Poco::NumberFormatter::append(text, static_cast<Poco::UInt64>(number));
	}
	return text;
}

std::string& BACnetAddress::getString(std::string& text, bool) const
{
	// A separate string is needed because the static getString clears the one it is given.
	std::string address;
	text = Poco::NumberFormatter::format(static_cast<unsigned>(net));
	text += ':';
	text += getString(mac, mac_len, address);
	if (net != 0)
	{
		text += " Router: ";
		text += getString(adr, adr_len, address);
	}
	return text;
}

void BACnetAddress::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	using WS::MarkupFactory;

	std::string macText;
	factory.markup(MarkupFactory::BASE_SEQUENCE, name, false, array, BACNET_DT_NULL);
	factory.markup(MarkupFactory::BASE_UNSIGNED, "network-number",
		Poco::NumberFormatter::format(static_cast<unsigned>(net)), true, false, BACNET_DT_NULL);
	// The octets appear in the dotted form of getString, not in hexadecimal.
	factory.markup(MarkupFactory::BASE_OCTET_STRING, "mac-address", getString(mac, mac_len, macText), true, false,
		BACNET_DT_NULL);
	factory.closeOpenMarkup();
}

BACnetDataType BACnetAddress::getBACnetDataType() const
{
	return BACNET_DT_ADDRESS;
}

} } } // namespace ZT::BACnet::DataType
