//
// ReadAccessResult.cpp
//

#include "ZT_BACnet/DataType/ReadAccessResult.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/Error.h"

#include <bacnet-stack/codec.h>

#include <vector>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

ValueContainer& takeValue(const BACnet_Read_Access_Data& record, const BACnet_Property_Reference& node,
	const ReadAccessResult::ValueOctets* octets, ValueContainer& container)
	/// Fills container with what the node answers for its property.
{
	if (!node.value)
	{
		// The stack marks a property whose value is an empty list with the "no error" class: that is a
		// read that succeeded, so it stays an empty (NULL) value instead of turning into an error.
		if (node.error_class != DataError::ERROR_CLASS_NONE)
			container.setValue(Error(node.error_class, node.error_code), nullptr);
		return container;
	}
	ReadAccessResult::readValue(container, record.object_type, node, octets);
	return container;
}

/// Moves position past the values enclosed by an opening tag of the number (position is just after it) and past
/// its closing tag, leaving where the closing tag starts in end. False when they do not close within length.
bool skipEnclosed(const unsigned char* octets, unsigned int length, unsigned int& position, uint8_t number,
	unsigned int& end)
{
	unsigned int depth = 0;
	while (position < length)
	{
		const unsigned char* at = octets + position;
		const uint32_t left = length - position;
		uint8_t tag = 0;
		uint32_t lengthValue = 0;
		const int header = decode_tag_number_and_value(at, left, &tag, &lengthValue);
		if (header <= 0 || static_cast<uint32_t>(header) > left)
			return false;
		if (decode_is_opening_tag(at, left))
		{
			++depth;
			position += static_cast<unsigned int>(header);
			continue;
		}
		if (decode_is_closing_tag(at, left))
		{
			if (depth == 0)
			{
				end = position;
				position += static_cast<unsigned int>(header);
				return tag == number;
			}
			--depth;
			position += static_cast<unsigned int>(header);
			continue;
		}
		// An application Boolean carries its value in the tag's length field and has no content octets.
		const bool inTag = !decode_is_context_specific(at, left) && tag == BACNET_APPLICATION_TAG_BOOLEAN;
		const uint32_t content = inTag ? 0 : lengthValue;
		if (content > left - static_cast<uint32_t>(header))
			return false;
		position += static_cast<unsigned int>(header) + content;
	}
	return false;
}

/// Moves position past a primitive context tag of the number and its content; false when there is none.
bool skipContextTag(const unsigned char* octets, unsigned int length, unsigned int& position, uint8_t number)
{
	if (position >= length || !decode_is_context_tag(octets + position, length - position, number))
		return false;
	uint32_t lengthValue = 0;
	const int header = decode_tag_number_and_value(octets + position, length - position, nullptr, &lengthValue);
	if (header <= 0 || lengthValue > length - position - static_cast<unsigned int>(header))
		return false;
	position += static_cast<unsigned int>(header) + lengthValue;
	return true;
}

/// Moves position past an opening tag of the number; false when there is none.
bool skipOpeningTag(const unsigned char* octets, unsigned int length, unsigned int& position, uint8_t number)
{
	if (position >= length || !decode_is_opening_tag_number(octets + position, length - position, number))
		return false;
	const int header = decode_tag_number_and_value(octets + position, length - position, nullptr, nullptr);
	if (header <= 0)
		return false;
	position += static_cast<unsigned int>(header);
	return true;
}

} // namespace

ReadAccessResult::ReadAccessResult()
{
}

ReadAccessResult::ReadAccessResult(const ObjectIdentifier& object): _objectIdentifier(object)
{
}

ReadAccessResult::ReadAccessResult(const DataApplicationValue&, const DataApplicationValue**)
{
}

ReadAccessResult::~ReadAccessResult()
{
}

const ObjectIdentifier& ReadAccessResult::getObjectIdentifier() const
{
	return _objectIdentifier;
}

const std::vector<BACnetPropertyValue>& ReadAccessResult::getResults() const
{
	return _results;
}

std::vector<BACnetPropertyValue>& ReadAccessResult::getResults()
{
	return _results;
}

BACnet_Read_Access_Data& ReadAccessResult::get(BACnet_Read_Access_Data& record) const
{
	return record;
}

ReadAccessResult& ReadAccessResult::operator = (const BACnet_Read_Access_Data& record)
{
	assign(record, nullptr);
	return *this;
}

void ReadAccessResult::assign(const BACnet_Read_Access_Data& record, const std::vector<ValueOctets>* octets)
{
	_objectIdentifier = ObjectIdentifier::createObjectIdentifier(record.object_type, record.object_instance);
	std::size_t nodes = 0;
	for (const BACnet_Property_Reference* node = record.listOfProperties; node; node = node->next)
		++nodes;
	const bool withOctets = octets && octets->size() == nodes;
	std::size_t index = 0;
	for (const BACnet_Property_Reference* node = record.listOfProperties; node; node = node->next, ++index)
	{
		ValueContainer container;
		takeValue(record, *node, withOctets ? &(*octets)[index] : nullptr, container);
		_results.emplace_back(BACnetPropertyReference(node->propertyIdentifier, node->propertyArrayIndex, 0),
			container, -1);
	}
}

std::vector<std::vector<ReadAccessResult::ValueOctets>> ReadAccessResult::valueOctets(const unsigned char* parameters,
	unsigned int length)
{
	// ReadAccessResult: [0] object identifier, [1] { [2] property, [3] array index (optional),
	// [4] { value } or [5] { error } ... }, object after object.
	std::vector<std::vector<ValueOctets>> objects;
	unsigned int position = 0;
	while (position < length)
	{
		if (!skipContextTag(parameters, length, position, 0) || !skipOpeningTag(parameters, length, position, 1))
			return {};
		std::vector<ValueOctets>& values = objects.emplace_back();
		while (position < length && !decode_is_closing_tag_number(parameters + position, length - position, 1))
		{
			if (!skipContextTag(parameters, length, position, 2))
				return {};
			skipContextTag(parameters, length, position, 3);
			const bool value = skipOpeningTag(parameters, length, position, 4);
			if (!value && !skipOpeningTag(parameters, length, position, 5))
				return {};
			const unsigned int start = position;
			unsigned int end = position;
			if (!skipEnclosed(parameters, length, position, value ? 4 : 5, end))
				return {};
			values.push_back(value ? ValueOctets{parameters + start, end - start} : ValueOctets{});
		}
		if (position >= length)
			return {};
		const int header = decode_tag_number_and_value(parameters + position, length - position, nullptr, nullptr);
		if (header <= 0)
			return {};
		position += static_cast<unsigned int>(header);
	}
	return objects;
}

void ReadAccessResult::readValue(ValueContainer& container, BACNET_OBJECT_TYPE objectType,
	const BACnet_Property_Reference& node, const ValueOctets* octets)
{
	ValueContainer::DataPropertyInObject descriptor;
	const bool typed = ValueContainer::getValueTypeAndStructure(objectType, node.propertyIdentifier, descriptor);
	if (octets && octets->octets)
		container.setReadValue(octets->octets, static_cast<int>(octets->length),
			node.propertyArrayIndex == BACNET_ARRAY_ALL ? -1 : static_cast<int>(node.propertyArrayIndex), node.value,
			typed ? &descriptor : nullptr);
	else
		container.setStackValue(node.value, typed ? &descriptor : nullptr);
}

int ReadAccessResult::encode(unsigned char*) const
{
	return -1;
}

int ReadAccessResult::decode(const unsigned char*, unsigned int)
{
	return -1;
}

void ReadAccessResult::markup(WS::MarkupFactory&, const std::string&, bool) const
{
}

BACnetDataType ReadAccessResult::getBACnetDataType() const
{
	return BACNET_DT_READ_ACCESS_RESULT;
}

} } } // namespace ZT::BACnet::DataType
