//
// BACnetPropertyReference.cpp
//

#include "ZT_BACnet/DataType/BACnetPropertyReference.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/records.h>

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

// Codes a property identifier and an optional array index as two neighbouring context-tagged
// elements with no enclosing tags. The property's context tag is chosen at construction, and the
// index is written and sought one number higher, so encode, decode and the constructor that reads
// a value chain agree: with tag 4 for the property, the index is under 5. In memory a missing
// index is BACNET_ARRAY_ALL. Both readers leave whatever follows the reference to the caller,
// decode through its returned length and the constructor through next.
uint8_t indexTag(unsigned int contextTag)
	/// The array index travels one context tag above the property (8-bit arithmetic).
{
	return static_cast<uint8_t>(contextTag + 1);
}

} // namespace

BACnetPropertyReference::BACnetPropertyReference(BACNET_PROPERTY_ID property, unsigned int arrayIndex,
	unsigned int contextTag):
	_propertyIdentifier(property),
	_arrayIndex(arrayIndex),
	_contextTag(contextTag)
{
}

BACnetPropertyReference::BACnetPropertyReference(unsigned int contextTag):
	_propertyIdentifier(static_cast<BACNET_PROPERTY_ID>(0)),
	_arrayIndex(BACNET_ARRAY_ALL),
	_contextTag(contextTag)
{
}

BACnetPropertyReference::BACnetPropertyReference(const DataApplicationValue& first,
	const DataApplicationValue** next, unsigned int contextTag):
	BACnetPropertyReference(contextTag)
{
	// The identifier may arrive as an enumerated or an unsigned value; another tag is a broken
	// precondition and ends in an assertion, not in an error result.
	if (first.tag != BACNET_APPLICATION_TAG_ENUMERATED && first.tag != BACNET_APPLICATION_TAG_UNSIGNED_INT)
		Poco::Bugcheck::assertion("tag == BACNET_APPLICATION_TAG_ENUMERATED || tag == BACNET_APPLICATION_TAG_UNSIGNED_INT",
			__FILE__, __LINE__);
	// The number is read from the member that belongs to the tag.
	_propertyIdentifier = static_cast<BACNET_PROPERTY_ID>(
		first.tag == BACNET_APPLICATION_TAG_ENUMERATED ? first.value.enumerated : first.value.unsigned_int);
	const DataApplicationValue* following = ComplexSupport::nextOf(first);
	// The successor is dereferenced only after this test has accepted it. A value that is not the
	// index stays current and is reported to the caller as the next one.
	if (ComplexSupport::isContextValue(following, indexTag(contextTag), BACNET_APPLICATION_TAG_UNSIGNED_INT))
	{
		_arrayIndex = following->value.unsigned_int;
		following = ComplexSupport::nextOf(*following);
	}
	ComplexSupport::report(next, following);
}

BACnetPropertyReference::~BACnetPropertyReference()
{
}

BACNET_PROPERTY_ID BACnetPropertyReference::getPropertyIdentifier() const
{
	return _propertyIdentifier;
}

unsigned int BACnetPropertyReference::getArrayIndex() const
{
	return _arrayIndex;
}

unsigned int BACnetPropertyReference::getContextTag() const
{
	return _contextTag;
}

int BACnetPropertyReference::encode(unsigned char* buffer) const
{
	int length = encode_context_enumerated(buffer, static_cast<uint8_t>(_contextTag),
		static_cast<uint32_t>(_propertyIdentifier));
	// A property that could not be encoded is reported unchanged, and a reference to the whole
	// property ends here.
	if (length <= 0 || _arrayIndex == BACNET_ARRAY_ALL)
		return length;
	const int index = encode_context_unsigned(ComplexSupport::at(buffer, length), indexTag(_contextTag), _arrayIndex);
	// A failed index replaces the whole result, so a partial length is not returned. Property 85
	// with index 3 under tag 0 gives 09 55 and 19 03, thus 2 + 2 = 4.
	return index <= 0 ? index : length + index;
}

int BACnetPropertyReference::decode(const unsigned char* buffer, unsigned int length)
{
	uint32_t property = 0;
	const int consumed = decode_context_enumerated(buffer, length, static_cast<uint8_t>(_contextTag), &property);
	if (consumed < 0)
		return -1;
	_propertyIdentifier = static_cast<BACNET_PROPERTY_ID>(property);
	const unsigned int rest = length - static_cast<unsigned int>(consumed);
	// The remaining length is tested first, so the tag check is not made at the end of the buffer.
	// A reference without an index also clears one left from an earlier decode.
	if (rest == 0 || !decode_is_context_tag(buffer + consumed, rest, indexTag(_contextTag)))
	{
		_arrayIndex = BACNET_ARRAY_ALL;
		return consumed;
	}
	// Decoding into a local keeps the old array index if this element is malformed; the property
	// has already been replaced by then.
	uint32_t index = 0;
	const int indexLength = decode_context_unsigned(buffer + consumed, rest, indexTag(_contextTag), &index);
	if (indexLength < 0)
		return -1;
	_arrayIndex = index;
	return consumed + indexLength;
}

int BACnetPropertyReference::decodeContext(const unsigned char* buffer, unsigned int length,
	unsigned char tagNumber)
{
	return BACnetComplex::decodeContext(buffer, length, tagNumber);
}

void BACnetPropertyReference::markup(WS::MarkupFactory&, const std::string&, bool) const
{
	throw Poco::NotImplementedException("BACnetPropertyReference::markup");
}

BACnetDataType BACnetPropertyReference::getBACnetDataType() const
{
	return BACNET_DT_PROPERTY_REFERENCE;
}

} } } // namespace ZT::BACnet::DataType
