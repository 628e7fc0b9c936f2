//
// BACnetDeviceObjectPropertyReference.cpp
//

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"

#include "ComplexSupport.h"
#include "PropertyReferenceSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/records.h>

#include <Poco/NumberFormatter.h>

#include <cstdio>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// The object type reset() gives the object and the device: the largest 10-bit type.
const uint16_t RESET_OBJECT_TYPE = BACNET_MAX_OBJECT;

/// The context tag of the device identifier in the production.
const uint8_t DEVICE_TAG = 3;

void appendHex8(std::string& text, uint32_t value)
	/// Appends eight upper-case hexadecimal digits.
{
	// Eight digits and the terminating zero.
	char digits[9];
	// The leading zeros keep the width fixed, so that texts joined by getHexIdentifier() can be
	// split by position.
	std::snprintf(digits, sizeof(digits), "%08X", static_cast<unsigned>(value));
	text += digits;
}

} // namespace

BACnetDeviceObjectPropertyReference::BACnetDeviceObjectPropertyReference():
	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE{}
{
	// The order matters: init() overwrites the array index and the device that reset() writes,
	// while the object and the property keep their reset() values.
	reset();
	init();
}

// Sets all four fields from the arguments, so neither reset() nor init() is needed. A reference
// without a device has to be given a device identifier whose type is not OBJECT_DEVICE.
BACnetDeviceObjectPropertyReference::BACnetDeviceObjectPropertyReference(const ObjectIdentifier& object,
	BACNET_PROPERTY_ID property, uint32_t arrayIndex, const ObjectIdentifier& device):
	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE{}
{
	object_identifier = object;
	property_identifier = property;
	array_index = arrayIndex;
	device_identifier = device;
}

BACnetDeviceObjectPropertyReference::BACnetDeviceObjectPropertyReference(const DataApplicationValue& first,
	const DataApplicationValue** next): BACnetDeviceObjectPropertyReference()
{
	ComplexSupport::requireTag(first, BACNET_APPLICATION_TAG_OBJECT_ID, "tag == BACNET_APPLICATION_TAG_OBJECT_ID");
	object_identifier = first.value.object_id;
	// Tells whether a property identifier was found; without one, no device is looked for.
	bool property = false;
	const DataApplicationValue* examined = readPropertyAndIndex(ComplexSupport::nextOf(first), property_identifier,
		array_index, property);
	// The device is optional. If it is missing, the device fields keep the values from init() and
	// the value examined here is reported as the next one to read.
	if (property && ComplexSupport::isContextValue(examined, DEVICE_TAG, BACNET_APPLICATION_TAG_OBJECT_ID))
	{
		device_identifier = examined->value.object_id;
		examined = ComplexSupport::nextOf(*examined);
	}
	ComplexSupport::report(next, examined);
}

BACnetDeviceObjectPropertyReference::~BACnetDeviceObjectPropertyReference()
{
}

void BACnetDeviceObjectPropertyReference::reset()
{
	object_identifier.type = RESET_OBJECT_TYPE;
	object_identifier.instance = 0;
	// The largest 22-bit number, 4194303, fills the property field.
	property_identifier = static_cast<BACNET_PROPERTY_ID>(BACNET_MAX_INSTANCE);
	array_index = BACNET_ARRAY_ALL;
	// This type is not OBJECT_DEVICE, so hasDevice() is false after a reset.
	device_identifier.type = RESET_OBJECT_TYPE;
	device_identifier.instance = 0;
}

// Clears the two optional parts, array index and device. The object and the property stay as they
// are.
void BACnetDeviceObjectPropertyReference::init()
{
	array_index = BACNET_ARRAY_ALL;
	device_identifier.type = BACNET_NO_DEV_TYPE;
	device_identifier.instance = BACNET_NO_DEV_ID;
}

ObjectIdentifier BACnetDeviceObjectPropertyReference::getObjectIdentifier() const
{
	return ObjectIdentifier(ComplexSupport::packed(object_identifier));
}

BACNET_PROPERTY_ID BACnetDeviceObjectPropertyReference::getPropertyIdentifier() const
{
	return property_identifier;
}

uint32_t BACnetDeviceObjectPropertyReference::getArrayIndex() const
{
	return array_index;
}

ObjectIdentifier BACnetDeviceObjectPropertyReference::getDeviceIdentifier() const
{
	return ObjectIdentifier(ComplexSupport::packed(device_identifier));
}

bool BACnetDeviceObjectPropertyReference::hasDevice() const
{
	// The type alone decides; the instance number is not looked at.
	return device_identifier.type == OBJECT_DEVICE;
}

void BACnetDeviceObjectPropertyReference::setDeviceIdentifier(const ObjectIdentifier& device)
{
	// The type is not checked here: with another type than OBJECT_DEVICE, hasDevice() stays false.
	device_identifier = device;
}

int BACnetDeviceObjectPropertyReference::encode(unsigned char* buffer) const
{
	// The stack writes the array index unless it is BACNET_ARRAY_ALL, and the device if its type
	// is OBJECT_DEVICE. The values set by init() therefore leave both out.
	return bacapp_encode_device_obj_property_ref(buffer, this);
}

int BACnetDeviceObjectPropertyReference::decode(const unsigned char* buffer, unsigned int length)
{
	return bacapp_decode_device_obj_property_ref(buffer, length, this);
}

int BACnetDeviceObjectPropertyReference::decodeContext(const unsigned char* buffer, unsigned int length,
	unsigned char tagNumber)
{
	return bacapp_decode_context_device_obj_property_ref(buffer, length, tagNumber, this);
}

void BACnetDeviceObjectPropertyReference::markup(WS::MarkupFactory& factory, const std::string& name,
	bool array) const
{
	const ObjectIdentifier device = getDeviceIdentifier();
	markupPropertyReference(factory, name, array, BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE,
		getObjectIdentifier(), property_identifier, array_index, &device);
}

// Writes one string of the form device instance, semicolon, object type and instance with a comma
// between, semicolon, property. The array index is not part of it.
void BACnetDeviceObjectPropertyReference::markupForAzure(WS::MarkupFactory& factory, const std::string& name) const
{
	std::string text;
	std::string value = Poco::NumberFormatter::format(device_identifier.instance);
	value += ';';
	// The buffer text is used again for the property below, so the result is appended before the
	// next call.
	value += factory.markupEnumOrBitStringValue(BACNET_DT_OBJECT_TYPE, object_identifier.type, text);
	value += ',';
	Poco::NumberFormatter::append(value, object_identifier.instance);
	value += ';';
	value += factory.markupEnumOrBitStringValue(BACNET_DT_PROPERTY_IDENTIFIER,
		static_cast<int>(property_identifier), text);
	factory.markup(WS::MarkupFactory::BASE_STRING, name, value, true, false, BACNET_DT_NULL);
}

// Builds a text of 32 digits from device, object, property and array index. The default device
// fills in for a missing one, so a local reference gets the same text as one that names that
// device. Device 100, object type 0 instance 5, property 85 and no index give 02000064, 00000005,
// 00000055 and FFFFFFFF in a row.
std::string& BACnetDeviceObjectPropertyReference::getHexIdentifier(const ObjectIdentifier& defaultDevice,
	std::string& text) const
{
	text.clear();
	appendHex8(text, hasDevice() ? ComplexSupport::packed(device_identifier) : static_cast<uint32_t>(defaultDevice));
	appendHex8(text, ComplexSupport::packed(object_identifier));
	appendHex8(text, static_cast<uint32_t>(property_identifier));
	appendHex8(text, array_index);
	return text;
}

BACnetDataType BACnetDeviceObjectPropertyReference::getBACnetDataType() const
{
	return BACNET_DT_DEVICE_OBJECT_PROPERTY_REFERENCE;
}

} } } // namespace ZT::BACnet::DataType
