//
// ServiceReader.cpp
//

#include "ServiceReader.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/enums.h>

namespace BACnetStackServices
{

namespace
{

// Reads service parameters front to back through a cursor over the encoded octets, handing the
// octets that remain to the codec's decoders. The first failure sticks: the tag tests then answer
// false and the result stays negative, so a caller can chain steps and ask for the outcome once at
// the end. Enclosed values are not decoded here but measured, by walking their tags one at a time
// while a small stack matches opening tags with closing ones.
constexpr uint8_t CONTEXT_CLASS = 0x08;
constexpr uint8_t OPENING_LVT = 6;
constexpr uint8_t CLOSING_LVT = 7;

} // namespace

// A null buffer counts as length 0, so nothing is left to read and the null pointer is never
// offset.
ServiceReader::ServiceReader(const uint8_t* apdu, uint32_t length) : _apdu(apdu), _length(apdu ? length : 0)
{
}

bool ServiceReader::isContextTag(uint8_t tag) const
{
	return !_failed && decode_is_context_tag(here(), left(), tag);
}

bool ServiceReader::isOpeningTag(uint8_t tag) const
{
	return !_failed && decode_is_opening_tag_number(here(), left(), tag);
}

bool ServiceReader::isClosingTag(uint8_t tag) const
{
	return !_failed && decode_is_closing_tag_number(here(), left(), tag);
}

bool ServiceReader::openingTag(uint8_t tag)
{
	if (!isOpeningTag(tag))
		return fail();
	return take([](const uint8_t* at, uint32_t left) { return decode_tag_number_and_value(at, left, nullptr, nullptr); });
}

bool ServiceReader::closingTag(uint8_t tag)
{
	if (!isClosingTag(tag))
		return fail();
	return take([](const uint8_t* at, uint32_t left) { return decode_tag_number_and_value(at, left, nullptr, nullptr); });
}

bool ServiceReader::enclosed(uint8_t tag, const uint8_t** content, uint32_t* length)
{
	if (!openingTag(tag))
		return false;
	// Measured once the opening tag is consumed, so the length covers the content alone, nested
	// pairs included, and the closing tag remains for the last step.
	const int inner = enclosedLength(here(), left(), tag);
	if (inner < 0)
		return fail();
	*content = here();
	*length = static_cast<uint32_t>(inner);
	_position += static_cast<uint32_t>(inner);
	return closingTag(tag);
}

bool ServiceReader::objectIdentifier(uint8_t tag, BACNET_OBJECT_TYPE* type, uint32_t* instance)
{
	uint16_t decodedType = 0;
	if (!take([&](const uint8_t* at, uint32_t left) { return decode_context_object_id(at, left, tag, &decodedType, instance); }))
		return false;
	*type = static_cast<BACNET_OBJECT_TYPE>(decodedType);
	return true;
}

bool ServiceReader::propertyIdentifier(uint8_t tag, BACNET_PROPERTY_ID* property)
{
	uint32_t value = 0;
	if (!take([&](const uint8_t* at, uint32_t left) { return decode_context_enumerated(at, left, tag, &value); }))
		return false;
	*property = static_cast<BACNET_PROPERTY_ID>(value);
	return true;
}

bool ServiceReader::optionalUnsigned(uint8_t tag, uint32_t* value, uint32_t absent)
{
	if (!isContextTag(tag))
	{
		*value = absent;
		// The tag test is also false after a failure, so success here depends on ok(); otherwise
		// an earlier failure would pass as an absent parameter.
		return ok();
	}
	return take([&](const uint8_t* at, uint32_t left) { return decode_context_unsigned(at, left, tag, value); });
}

bool ServiceReader::optionalArrayIndex(uint8_t tag, uint32_t* arrayIndex)
{
	// Tested before the read moves past the tag. Afterwards an absent index and a sent 4294967295
	// both leave BACNET_ARRAY_ALL, and only this flag tells them apart.
	const bool sent = isContextTag(tag);
	if (!optionalUnsigned(tag, arrayIndex, BACNET_ARRAY_ALL))
		return false;
	if (sent && *arrayIndex == BACNET_ARRAY_ALL)
		_sentAllIndex = true;
	return true;
}

bool ServiceReader::objectProperty(uint8_t tag, BACNET_OBJECT_TYPE* type, uint32_t* instance,
                                   BACNET_PROPERTY_ID* property, uint32_t* arrayIndex)
{
	// Uses three consecutive context tags: with tag 0, the object is tag 0, the property tag 1 and
	// the optional index tag 2.
	return objectIdentifier(tag, type, instance) && propertyIdentifier(static_cast<uint8_t>(tag + 1), property) &&
	       optionalArrayIndex(static_cast<uint8_t>(tag + 2), arrayIndex);
}

bool ServiceReader::skip(uint32_t octets)
{
	if (_failed || octets > left())
		return fail();
	_position += octets;
	return true;
}

bool ServiceReader::fail()
{
	// Only the first failure sets the reason: with no octets left, result() gives
	// BACNET_STATUS_MISSING_PARAMETER, with some left BACNET_STATUS_ERROR.
	if (!_failed)
		_missing = left() == 0;
	_failed = true;
	return false;
}

bool ServiceReader::ok() const
{
	return !_failed;
}

bool ServiceReader::atEnd() const
{
	return _position == _length;
}

const uint8_t* ServiceReader::here() const
{
	return _apdu ? _apdu + _position : nullptr;
}

uint32_t ServiceReader::left() const
{
	return _length - _position;
}

uint32_t ServiceReader::consumed() const
{
	return _position;
}

int ServiceReader::result() const
{
	if (_failed)
		return _missing ? BACNET_STATUS_MISSING_PARAMETER : BACNET_STATUS_ERROR;
	return static_cast<int>(_position);
}

bool ServiceReader::sentAllIndex() const
{
	return _sentAllIndex;
}

bool readTagElement(const uint8_t* apdu, uint32_t length, TagElement& element)
{
	if (!apdu || length == 0)
		return false;
	uint32_t lengthValue = 0;
	const int tagLength = decode_tag_number_and_value(apdu, length, &element.number, &lengthValue);
	if (tagLength <= 0)
		return false;
	element.context = (apdu[0] & CONTEXT_CLASS) != 0;
	// The low three bits hold length, value or type. For 0x3E the class bit is set and they are 6,
	// an opening tag 3; 0x3F closes it.
	const uint8_t lvt = apdu[0] & 0x07;
	element.opening = element.context && lvt == OPENING_LVT;
	element.closing = element.context && lvt == CLOSING_LVT;
	element.length = static_cast<uint32_t>(tagLength);
	// Opening and closing tags have no content; an application boolean carries its value in the tag.
	if (element.opening || element.closing || (!element.context && element.number == BACNET_APPLICATION_TAG_BOOLEAN))
		return true;
	// Subtracting avoids the wrap that adding a large encoded length could cause.
	if (lengthValue > length - element.length)
		return false;
	element.length += lengthValue;
	return true;
}

bool TagNesting::enter(const TagElement& element)
{
	if (element.opening)
	{
		if (_depth == DEEPEST)
			return false;
		_open[_depth++] = element.number;
		return true;
	}
	if (element.closing)
	{
		// A closing tag must match the innermost open one, so crossed pairs are refused.
		if (_depth == 0 || _open[_depth - 1] != element.number)
			return false;
		--_depth;
	}
	return true;
}

bool TagNesting::balanced() const
{
	return _depth == 0;
}

int enclosedLength(const uint8_t* apdu, uint32_t length, uint8_t tag)
{
	TagNesting nesting;
	uint32_t position = 0;
	while (position < length)
	{
		TagElement element;
		if (!readTagElement(apdu + position, length - position, element))
			return BACNET_STATUS_ERROR;
		// Tested before enter(), which refuses a closing tag when none is open. For tag 2, the
		// octets 3E 21 05 3F 2F move position through 1, 3 and 4, and 4 is returned at 2F.
		if (element.closing && nesting.balanced())
			return element.number == tag ? static_cast<int>(position) : BACNET_STATUS_ERROR;
		if (!nesting.enter(element))
			return BACNET_STATUS_ERROR;
		position += element.length;
	}
	// The octets ended before the enclosing closing tag appeared.
	return BACNET_STATUS_ERROR;
}

} // namespace BACnetStackServices
