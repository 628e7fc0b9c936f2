//
// fuzz_application_value.cpp
//
// libFuzzer target for the primitive values and their text forms. The first input octet chooses:
//   0      the rest is one application-tagged value as a peer sends it: decoded, shown (text, markup that must
//          parse), encoded and decoded again to an equal value, and its text read back to the same text;
//   1..12  the rest is a text of that application tag as a REST body or the database brings it: read with
//          DataApplicationValue::setText (only Poco::BadCastException may refuse it), and a text that reads
//          must write a text that reads back to itself;
//   13     the rest is read by ConvertIt's BACnet text readers (dates, times, date-times, octet, bit and
//          character strings), which refuse with their documented results or Poco::SyntaxException only.
//

#include "DataModelFuzzing.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/Utility/ConvertIt.h"

#include <Poco/Exception.h>

#include <cstring>
#include <vector>

using DataModelFuzzing::require;
using ZT::BACnet::DataApplicationValue;
using ZT::BACnet::Utility::ConvertIt;

namespace
{

std::string textOf(const DataApplicationValue& value)
{
	std::string text;
	bool ok = false;
	value.getString(text, &ok);
	require(ok, "a decoded value has a text form");
	return text;
}

bool readsText(DataApplicationValue& value, BACNET_APPLICATION_TAG tag, const std::string& text)
{
	try
	{
		value.setText(tag, text, false);
		return true;
	}
	catch (Poco::BadCastException&)
	{
		return false;
	}
}

std::string readBackText(const DataApplicationValue& value, const std::string& text)
	/// The text that the text of the value reads back as: the empty text of an empty octet or bit string reads
	/// as NULL, as every empty text but that of a character string does.
{
	return text.empty() && value.tag != BACNET_APPLICATION_TAG_CHARACTER_STRING ? "NULL" : text;
}

void fuzzDecoded(const std::vector<uint8_t>& octets)
{
	DataApplicationValue value;
	if (value.decode(octets.data(), static_cast<unsigned int>(octets.size())) <= 0)
		return;
	const std::string text = textOf(value);
	DataModelFuzzing::requireWellFormedMarkup([&](ZT::BACnet::WS::MarkupFactory& factory) {
		value.markup(factory, "value", false, value.getBACnetDataType());
	});

	unsigned char encoded[1476];
	const int length = value.encode(encoded);
	require(length > 0, "a decoded value encodes");
	DataApplicationValue again;
	require(again.decode(encoded, static_cast<unsigned int>(length)) == length, "an encoded value decodes whole");
	DataModelFuzzing::requireEqual(text, textOf(again), "an encoded value decodes to the same text");

	if (value.isNull())
		return;
	DataApplicationValue readBack;
	if (readsText(readBack, static_cast<BACNET_APPLICATION_TAG>(value.tag), text))
		DataModelFuzzing::requireEqual(readBackText(value, text), textOf(readBack),
			"a value's text reads back to the same text");
}

void fuzzText(BACNET_APPLICATION_TAG tag, const std::string& text)
{
	DataApplicationValue value;
	if (!readsText(value, tag, text) || value.isNull())
		return;
	const std::string written = textOf(value);
	DataApplicationValue readBack;
	require(readsText(readBack, tag, written), "a written text reads");
	DataModelFuzzing::requireEqual(readBackText(value, written), textOf(readBack), "a written text reads back to itself");
}

void fuzzConversions(const std::string& text)
{
	BACnet_Octet_String octets{};
	ConvertIt::getBACnetOctetString(text, octets);
	BACnet_Bit_String bits{};
	ConvertIt::getBACnetBitString(text, bits);
	BACnet_Character_String characters{};
	ConvertIt::getBACnetCharacterString(text, characters);
	try
	{
		BACnet_Date date{};
		ConvertIt::getBACnetDate(text, date);
	}
	catch (Poco::SyntaxException&)
	{
	}
	try
	{
		BACnet_Time time{};
		ConvertIt::getBACnetTime(text, time);
	}
	catch (Poco::SyntaxException&)
	{
	}
	try
	{
		BACnet_DateTime dateTime{};
		ConvertIt::getBACnetDateTime(text, dateTime);
		std::string written;
		ConvertIt::setBACnetDateTime(dateTime, written);
	}
	catch (Poco::SyntaxException&)
	{
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	DataModelFuzzing::setUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1 || size > 1 + 1476)
		return 0;
	// A copy of exactly the rest's size, so that a read beyond it is caught.
	const std::vector<uint8_t> rest(data + 1, data + size);
	if (data[0] == 0)
		fuzzDecoded(rest);
	else if (data[0] <= BACNET_APPLICATION_TAG_OBJECT_ID)
		fuzzText(static_cast<BACNET_APPLICATION_TAG>(data[0]), std::string(rest.begin(), rest.end()));
	else if (data[0] == BACNET_APPLICATION_TAG_OBJECT_ID + 1)
		fuzzConversions(std::string(rest.begin(), rest.end()));
	return 0;
}
