//
// BACnetComplex.cpp
//

#include "ZT_BACnet/DataType/BACnetComplex.h"

#include "ZT_BACnet/WS/MarkupFactory.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/codec.h>

#include <Poco/Exception.h>

namespace ZT {
namespace BACnet {
namespace DataType {

// Supplies shared conversions for data types made of several parts, all built on the encode() and
// decode() of the concrete type. The context forms put one pair of opening and closing tags around
// that encoding. The text form is the same encoding written as hexadecimal digits, and setString()
// reads such digits back through decode().
BACnetComplex::~BACnetComplex()
{
}

int BACnetComplex::encodeContext(unsigned char* buffer, unsigned char tagNumber)
{
	if (!buffer)
		return 0;
	int length = encode_opening_tag(buffer, tagNumber);
	const int production = encode(buffer + length);
	if (production < 0)
		return production;
	length += production;
	return length + encode_closing_tag(buffer + length, tagNumber);
}

int BACnetComplex::decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber)
{
	if (!buffer || length < 2 || !decode_is_opening_tag_number(buffer, length, tagNumber))
		return -1;
	const int production = decode(buffer + 1, length - 1);
	if (production < 0)
		return -1;
	// A production of 5 octets puts the closing tag at index 6, so at least 7 octets are needed
	// and 7 is returned.
	const unsigned int closing = 1u + static_cast<unsigned int>(production);
	if (closing >= length || !decode_is_closing_tag_number(buffer + closing, length - closing, tagNumber))
		return -1;
	return production + 2;
}

std::string& BACnetComplex::getString(std::string& text) const
{
	// encode() is not told the buffer size, so MAX_ENCODING has to cover the longest encoding of a
	// derived type.
	unsigned char buffer[MAX_ENCODING];
	const int length = encode(buffer);
	if (length < 0)
	{
		text.clear();
		return text;
	}
	return ZT::Utility::OctetBuffer(buffer, static_cast<unsigned int>(length)).getHexString(text, false);
}

bool BACnetComplex::setString(const std::string& text)
{
	if (text.empty())
		return false;
	ZT::Utility::OctetBuffer octets;
	try
	{
		octets.setHexString(text);
	}
	catch (Poco::SyntaxException&)
	{
		return false;
	}
	if (octets.size() == 0)
		return false;
	int result = decode(octets.begin(), static_cast<unsigned int>(octets.size()));
	// The digits may also hold the tagged form. The tag number is then the high half of the first
	// octet: 0x3E opens tag 3.
	if (result < 0)
		result = decodeContext(octets.begin(), static_cast<unsigned int>(octets.size()), static_cast<unsigned char>(octets[0] >> 4));
	return result > 0;
}

void BACnetComplex::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	factory.markup(WS::MarkupFactory::BASE_ANY, name, std::string(), true, array, BACNET_DT_NULL, false,
		std::string(), 0, "Not implemented");
}

} } } // namespace ZT::BACnet::DataType
