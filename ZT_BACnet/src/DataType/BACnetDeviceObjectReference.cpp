//
// BACnetDeviceObjectReference.cpp
//

#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"

#include <bacnet-stack/config.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// The high half of a key that names no device.
const Poco::UInt32 NO_DEVICE_KEY = 0xFFFFFFFFu;

/// The object type of the default reference's object identifier: one past the 10-bit object types.
const uint16_t NO_OBJECT_TYPE = 1024;

/// The context tag of the device identifier in the production.
const uint8_t DEVICE_IDENTIFIER_TAG = 0;

} // namespace

BACnetDeviceObjectReference::BACnetDeviceObjectReference(): BACNET_DEVICE_OBJECT_REFERENCE{}
{
	// Type 0 is not OBJECT_DEVICE, so hasDevice() is false for a default reference.
	device_identifier.type = 0;
	device_identifier.instance = 0;
	object_identifier.type = NO_OBJECT_TYPE;
	object_identifier.instance = BACNET_MAX_INSTANCE;
}

BACnetDeviceObjectReference::BACnetDeviceObjectReference(const ObjectIdentifier& object,
	const ObjectIdentifier& device): BACNET_DEVICE_OBJECT_REFERENCE{}
{
	object_identifier = object;
	device_identifier = device;
}

BACnetDeviceObjectReference::BACnetDeviceObjectReference(Poco::UInt64 key): BACnetDeviceObjectReference()
{
	// Replaces both identifiers set by the default constructor.
	setKey(key);
}

BACnetDeviceObjectReference::BACnetDeviceObjectReference(const DataApplicationValue& first,
	const DataApplicationValue** next): BACnetDeviceObjectReference()
{
	const DataApplicationValue* examined = &first;
	// The device comes first and is optional; its context tag tells it from the object identifier.
	if (first.context_specific && first.context_tag == DEVICE_IDENTIFIER_TAG)
	{
		if (first.tag != BACNET_APPLICATION_TAG_OBJECT_ID)
		{
			// Nothing was consumed, so the first value itself is reported and the default
			// reference stays.
			ComplexSupport::report(next, &first);
			return;
		}
		device_identifier = first.value.object_id;
		examined = ComplexSupport::nextOf(first);
	}
	// If no object identifier follows, the default one stays and the examined value is left for
	// the caller.
	if (examined && examined->tag == BACNET_APPLICATION_TAG_OBJECT_ID)
	{
		object_identifier = examined->value.object_id;
		examined = ComplexSupport::nextOf(*examined);
	}
	ComplexSupport::report(next, examined);
}

BACnetDeviceObjectReference::~BACnetDeviceObjectReference()
{
}

Poco::UInt64 BACnetDeviceObjectReference::getKey() const
{
	// The device fills the high half and the object the low half: device 100 with object type 0
	// instance 5 gives 0x0200006400000005. The cast has to come before the shift, since a 32-bit
	// value cannot be shifted by 32.
	return (static_cast<Poco::UInt64>(ComplexSupport::packed(device_identifier)) << 32) |
		ComplexSupport::packed(object_identifier);
}

void BACnetDeviceObjectReference::setKey(Poco::UInt64 key)
{
	// The cast drops the device half of the key.
	object_identifier = ObjectIdentifier(static_cast<uint32_t>(key));
	const Poco::UInt32 device = static_cast<Poco::UInt32>(key >> 32);
	if (device == NO_DEVICE_KEY)
	{
		device_identifier.type = 0;
		device_identifier.instance = 0;
	}
	else
	{
		// The type bits of the device half are not used: the type is set to OBJECT_DEVICE and the
		// mask keeps the 22 instance bits, so 0x02000064 gives instance 100.
		device_identifier.type = OBJECT_DEVICE;
		device_identifier.instance = device & BACNET_MAX_INSTANCE;
	}
}

ObjectIdentifier BACnetDeviceObjectReference::getObjectIdentifier() const
{
	return ObjectIdentifier(ComplexSupport::packed(object_identifier));
}

ObjectIdentifier BACnetDeviceObjectReference::getDeviceIdentifier() const
{
	return ObjectIdentifier(ComplexSupport::packed(device_identifier));
}

bool BACnetDeviceObjectReference::hasDevice() const
{
	return device_identifier.type == OBJECT_DEVICE;
}

bool BACnetDeviceObjectReference::operator == (const BACnetDeviceObjectReference& other) const
{
	// Two references are equal if both the packed device and the packed object match.
	return getKey() == other.getKey();
}

bool BACnetDeviceObjectReference::operator != (const BACnetDeviceObjectReference& other) const
{
	return !(*this == other);
}

int BACnetDeviceObjectReference::encode(unsigned char* buffer) const
{
	// The stack writes the device identifier if its type is OBJECT_DEVICE and the object
	// identifier alone otherwise.
	return bacapp_encode_device_obj_ref(buffer, this);
}

int BACnetDeviceObjectReference::decode(const unsigned char* buffer, unsigned int length)
{
	return bacapp_decode_device_obj_ref(buffer, length, this);
}

int BACnetDeviceObjectReference::decodeContext(const unsigned char* buffer, unsigned int length,
	unsigned char tagNumber)
{
	return bacapp_decode_context_device_obj_ref(buffer, length, tagNumber, this);
}

BACnetDataType BACnetDeviceObjectReference::getBACnetDataType() const
{
	return BACNET_DT_DEVICE_OBJECT_REFERENCE;
}

} } } // namespace ZT::BACnet::DataType
