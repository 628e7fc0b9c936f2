//
// BACnetObjectPropertyReference.cpp
//

#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"

#include "ComplexSupport.h"
#include "PropertyReferenceSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/records.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// Context tags of the production.
const uint8_t OBJECT_TAG = 0;
// The index tag follows this one and is optional on the wire, while the object and this property
// are mandatory.
const uint8_t PROPERTY_TAG = 1;
const uint8_t ARRAY_INDEX_TAG = 2;

/// The property of a reference that was not given one.
const BACNET_PROPERTY_ID NO_PROPERTY = static_cast<BACNET_PROPERTY_ID>(BACNET_MAX_INSTANCE);

/// The error class with which the stack's ReadProperty and ReadRange records say "no error".
const BACNET_ERROR_CLASS NO_ERROR_CLASS = static_cast<BACNET_ERROR_CLASS>(8);

} // namespace

// The property starts at NO_PROPERTY and not at 0, because 0 is itself a valid BACnet property
// identifier.
BACnetObjectPropertyReference::BACnetObjectPropertyReference():
	_objectIdentifier(0),
	_propertyIdentifier(NO_PROPERTY),
	_arrayIndex(BACNET_ARRAY_ALL)
{
}

BACnetObjectPropertyReference::BACnetObjectPropertyReference(const ObjectIdentifier& object,
	BACNET_PROPERTY_ID property, uint32_t arrayIndex):
	_objectIdentifier(object),
	_propertyIdentifier(property),
	_arrayIndex(arrayIndex)
{
}

// Takes over only the object, the property and the array index, so a device named by the source is
// not kept here.
BACnetObjectPropertyReference::BACnetObjectPropertyReference(const BACnetDeviceObjectPropertyReference& reference):
	_objectIdentifier(reference.getObjectIdentifier()),
	_propertyIdentifier(reference.getPropertyIdentifier()),
	_arrayIndex(reference.getArrayIndex())
{
}

// Reads the reference from a chain of application values: the first one gives the object, and
// readPropertyAndIndex goes on from its successor. Property and index get their defaults in the
// initialiser list, so both are defined before the helper receives them.
BACnetObjectPropertyReference::BACnetObjectPropertyReference(const DataApplicationValue& first,
	const DataApplicationValue** next):
	_objectIdentifier(first, nullptr),
	_propertyIdentifier(NO_PROPERTY),
	_arrayIndex(BACNET_ARRAY_ALL)
{
	bool property = false;
	// The place where the helper stopped is handed to the caller through next, so that the caller
	// can go on with the rest of the chain.
	ComplexSupport::report(next, readPropertyAndIndex(ComplexSupport::nextOf(first), _propertyIdentifier, _arrayIndex,
		property));
}

BACnetObjectPropertyReference::~BACnetObjectPropertyReference()
{
}

void BACnetObjectPropertyReference::init()
{
	_arrayIndex = BACNET_ARRAY_ALL;
}

const ObjectIdentifier& BACnetObjectPropertyReference::getObjectIdentifier() const
{
	return _objectIdentifier;
}

BACNET_PROPERTY_ID BACnetObjectPropertyReference::getPropertyIdentifier() const
{
	return _propertyIdentifier;
}

uint32_t BACnetObjectPropertyReference::getArrayIndex() const
{
	return _arrayIndex;
}

// One template serves both stack records because they share these field names. Members that are
// not assigned here keep what the caller put in them.
template <class Record>
Record& BACnetObjectPropertyReference::fill(Record& data) const
{
	data.object_type = _objectIdentifier.getObjectType();
	data.object_instance = _objectIdentifier.getInstance();
	data.object_property = _propertyIdentifier;
	data.array_index = _arrayIndex;
	// The record describes a request at this point, so it carries no property value yet.
	data.application_data_len = 0;
	// Zero would not do for the class, since 0 is the device error class in the stack's
	// enumeration.
	data.error_class = NO_ERROR_CLASS;
	data.error_code = static_cast<BACNET_ERROR_CODE>(0);
	return data;
}

// Counterpart of fill: it reads back the four addressing fields and ignores payload and error.
// BACNET_ARRAY_ALL passes through unchanged in both directions.
template <class Record>
void BACnetObjectPropertyReference::take(const Record& data)
{
	_objectIdentifier = ObjectIdentifier::createObjectIdentifier(data.object_type, data.object_instance);
	_propertyIdentifier = data.object_property;
	_arrayIndex = data.array_index;
}

// Returns the caller's own record, so the call can be used directly as an argument.
BACnet_Read_Property_Data& BACnetObjectPropertyReference::get(BACnet_Read_Property_Data& data) const
{
	return fill(data);
}

BACnet_Read_Range_Data& BACnetObjectPropertyReference::get(BACnet_Read_Range_Data& data) const
{
	return fill(data);
}

BACnetObjectPropertyReference& BACnetObjectPropertyReference::operator = (const BACnet_Read_Property_Data& data)
{
	take(data);
	return *this;
}

BACnetObjectPropertyReference& BACnetObjectPropertyReference::operator = (const BACnet_Read_Range_Data& data)
{
	take(data);
	return *this;
}

// Writes the elements one after the other without enclosing tags and returns the total length.
// Instance 5 of object type 0 with property 85 and index 3 gives 0C 00 00 00 05, 19 55 and 29 03,
// which is 9 octets; without an index it is 7.
int BACnetObjectPropertyReference::encode(unsigned char* buffer) const
{
	int length = encode_context_object_id(buffer, OBJECT_TAG, _objectIdentifier.getObjectType(),
		_objectIdentifier.getInstance());
	length += encode_context_enumerated(ComplexSupport::at(buffer, length), PROPERTY_TAG, _propertyIdentifier);
	// BACNET_ARRAY_ALL is the in-memory mark for "no index"; it is expressed on the wire by
	// leaving the element out.
	if (_arrayIndex != BACNET_ARRAY_ALL)
		length += encode_context_unsigned(ComplexSupport::at(buffer, length), ARRAY_INDEX_TAG, _arrayIndex);
	return length;
}

// Returns the number of octets consumed, or -1. Members are stored as soon as they are read, so
// after -1 the object may hold a mix of new and old parts.
int BACnetObjectPropertyReference::decode(const unsigned char* buffer, unsigned int length)
{
	if (!buffer)
		return -1;
	int consumed = _objectIdentifier.decodeContext(buffer, length, OBJECT_TAG);
	// Zero counts as a failure too, because the production cannot start without its object.
	if (consumed <= 0)
		return -1;

	uint32_t property = 0;
	int part = decode_context_enumerated(buffer + consumed, length - consumed, PROPERTY_TAG, &property);
	if (part <= 0)
		return -1;
	_propertyIdentifier = static_cast<BACNET_PROPERTY_ID>(property);
	consumed += part;

	// The object may be decoded into repeatedly, so an index from an earlier value has to be
	// cleared before the optional element is looked for.
	_arrayIndex = BACNET_ARRAY_ALL;
	// Octets that follow with a different tag are not an error; they stay unconsumed for the
	// caller.
	if (decode_is_context_tag(buffer + consumed, length - consumed, ARRAY_INDEX_TAG))
	{
		part = decode_context_unsigned(buffer + consumed, length - consumed, ARRAY_INDEX_TAG, &_arrayIndex);
		if (part <= 0)
			return -1;
		consumed += part;
	}
	return consumed;
}

void BACnetObjectPropertyReference::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	markupPropertyReference(factory, name, array, BACNET_DT_OBJECT_PROPERTY_REFERENCE, _objectIdentifier,
		_propertyIdentifier, _arrayIndex, nullptr);
}

BACnetDataType BACnetObjectPropertyReference::getBACnetDataType() const
{
	return BACNET_DT_OBJECT_PROPERTY_REFERENCE;
}

} } } // namespace ZT::BACnet::DataType
