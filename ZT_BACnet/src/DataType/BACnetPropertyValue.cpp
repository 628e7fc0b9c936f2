//
// BACnetPropertyValue.cpp
//

#include "ZT_BACnet/DataType/BACnetPropertyValue.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"

#include <Poco/Exception.h>

#include <vector>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// The context tag of the value in the production.
const uint8_t VALUE_TAG = 2;

/// The context tag of the priority in the production.
const uint8_t PRIORITY_TAG = 3;

} // namespace

// A priority of -1 stands for "none", which cannot clash with the BACnet priorities 1 to 16. The
// base gets context tag 0, which puts the index at 1 and leaves 2 and 3 to the value and the
// priority.
BACnetPropertyValue::BACnetPropertyValue(): BACnetPropertyReference(0), _priority(-1)
{
}

BACnetPropertyValue::BACnetPropertyValue(const BACnetPropertyReference& reference, const ValueContainer& value,
	int priority):
	BACnetPropertyReference(reference.getPropertyIdentifier(), reference.getArrayIndex(), 0),
	_value(value),
	_priority(priority)
{
}

// Splits a chain into reference, value and priority. Property 85, a real 21.5 and an unsigned 8
// under context tag 3 give one value and priority 8. Without next, only the reference is read.
BACnetPropertyValue::BACnetPropertyValue(const DataApplicationValue& first, const DataApplicationValue** next):
	BACnetPropertyReference(0),
	_priority(-1)
{
	const DataApplicationValue* examined = nullptr;
	// Only the base part is assigned, and examined then points behind the property and its index.
	BACnetPropertyReference::operator = (BACnetPropertyReference(first, &examined, 0));
	if (!next)
		return;
	std::vector<DataApplicationValue> values;
	// The value may span several elements; the first context-specific one ends it.
	while (examined && !examined->context_specific)
	{
		values.push_back(*examined);
		// The copy still links into the source chain, so the link is cut to make each element
		// stand alone.
		values.back().next = nullptr;
		examined = ComplexSupport::nextOf(*examined);
	}
	// An empty run leaves the container as it was constructed.
	if (!values.empty())
		_value.setValue(values, nullptr);
	// Only an unsigned value under the priority tag is consumed; anything else stays for the
	// caller.
	if (ComplexSupport::isContextValue(examined, PRIORITY_TAG, BACNET_APPLICATION_TAG_UNSIGNED_INT))
	{
		_priority = static_cast<int>(examined->value.unsigned_int);
		examined = ComplexSupport::nextOf(*examined);
	}
	*next = examined;
}

BACnetPropertyValue::~BACnetPropertyValue()
{
}

const ValueContainer& BACnetPropertyValue::getValue() const
{
	return _value;
}

ValueContainer& BACnetPropertyValue::getValue()
{
	return _value;
}

int BACnetPropertyValue::getPriority() const
{
	return _priority;
}

int BACnetPropertyValue::encode(unsigned char* buffer) const
{
	// The length of the reference is also the offset of the value, so a failure or an empty result
	// must stop here.
	const int length = BACnetPropertyReference::encode(buffer);
	if (length <= 0)
		return -1;
	return length + _value.encodeContext(ComplexSupport::at(buffer, length), VALUE_TAG);
}

int BACnetPropertyValue::decode(const unsigned char*, unsigned int)
{
	return 0;
}

int BACnetPropertyValue::decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber)
{
	return BACnetComplex::decodeContext(buffer, length, tagNumber);
}

void BACnetPropertyValue::markup(WS::MarkupFactory&, const std::string&, bool) const
{
	throw Poco::NotImplementedException("BACnetPropertyValue::markup");
}

BACnetDataType BACnetPropertyValue::getBACnetDataType() const
{
	return BACNET_DT_PROPERTY_VALUE;
}

} } } // namespace ZT::BACnet::DataType
