//
// fuzz_value_container.cpp
//
// libFuzzer target for the value container's codec with the descriptors of the real property catalogue: a
// property value's octets as a peer or a REST body brings them, decoded for one property, then shown (display
// text, stored text, markup that must parse) and taken round: encoded and decoded again, and its stored text
// read back, must give the same stored text.
//
// Input: object type (1 octet), property (2 octets, most significant first), array index (1 octet, 0xFF for the
// whole property), then the value octets. A pair without a catalogue row takes the descriptor of a row chosen
// by the pair.
//

#include "DataModelFuzzing.h"

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Exception.h>

#include <cstring>

using DataModelFuzzing::require;
using ZT::BACnet::DataErrorRef;
using ZT::BACnet::ValueContainer;

namespace
{

const int MAX_APDU_OCTETS = 1476;

bool decodeValue(ValueContainer& container, const unsigned char* octets, int length,
	const ValueContainer::DataPropertyInObject& descriptor, int arrayIndex)
	/// The container's decoder; a type it cannot decode is a refusal like a negative result.
{
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	DataErrorRef error(errorClass, errorCode);
	try
	{
		return container.decode(octets, length, 0, descriptor, arrayIndex, error) >= 0;
	}
	catch (Poco::NotImplementedException&)
	{
		return false;
	}
}

std::string readBackText(const std::string& stored)
	/// The stored text that stored reads back as: an empty text, and an empty element of a list (an empty octet
	/// or bit string), read as NULL.
{
	std::string result;
	std::string::size_type start = 0;
	for (;;)
	{
		const std::string::size_type bar = stored.find('|', start);
		const std::string piece = stored.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
		result += piece.empty() ? "NULL" : piece;
		if (bar == std::string::npos)
			return result;
		result += '|';
		start = bar + 1;
	}
}

std::string storedText(const ValueContainer& container)
{
	std::string text;
	return container.getText(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	DataModelFuzzing::setUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 4 || size > 4 + MAX_APDU_OCTETS)
		return 0;
	const auto objectType = static_cast<BACNET_OBJECT_TYPE>(data[0]);
	const auto property = static_cast<BACNET_PROPERTY_ID>(data[1] << 8 | data[2]);
	const int arrayIndex = data[3] == 0xFF ? -1 : data[3];
	ValueContainer::DataPropertyInObject descriptor;
	if (!DataModelFuzzing::inCatalogue(objectType, property) ||
		!ValueContainer::getValueTypeAndStructure(objectType, property, descriptor))
		descriptor = DataModelFuzzing::descriptorFor(static_cast<unsigned>(data[0] << 16 | data[1] << 8 | data[2]));

	// A buffer of exactly the value's size, so that a read beyond it is caught.
	std::vector<unsigned char> octets(data + 4, data + size);
	ValueContainer container;
	if (!decodeValue(container, octets.data(), static_cast<int>(octets.size()), descriptor, arrayIndex))
		return 0;

	std::string text;
	container.getString(text, ";", false);
	container.getString(text, ";", true);
	const std::string stored = storedText(container);
	DataModelFuzzing::requireWellFormedMarkup([&](ZT::BACnet::WS::MarkupFactory& factory) {
		container.markup(factory, "value", false, container.getType());
	});

	// What was decoded encodes, and decodes again to the same value.
	if (container.getType() != BACNET_DT_NULL)
	{
		unsigned char encoded[MAX_APDU_OCTETS];
		std::memset(encoded, 0, sizeof(encoded));
		const int length = container.encode(encoded);
		if (length > 0)
		{
			ValueContainer again;
			require(decodeValue(again, encoded, length, container.getDescriptor(), -1), "an encoded value decodes");
			DataModelFuzzing::requireEqual(stored, storedText(again), "an encoded value decodes to the same stored text");
		}
	}

	// The stored text reads back into the same value; an empty text (an empty list) and empty elements read back
	// as NULL. Character strings lose their blanks at the ends, their character set and any "|" on reading, by
	// the form's definition.
	ValueContainer readBack;
	if (container.getTag() != BACNET_APPLICATION_TAG_CHARACTER_STRING &&
		readBack.setText(container.getType(), container.getTag(), stored, true))
		DataModelFuzzing::requireEqual(readBackText(stored), storedText(readBack),
			"a stored text reads back to itself");
	return 0;
}
