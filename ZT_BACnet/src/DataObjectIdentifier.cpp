//
// DataObjectIdentifier.cpp
//

#include "ZT_BACnet/DataObjectIdentifier.h"

#include <bacnet-stack/config.h>

namespace ZT {
namespace BACnet {

// Converts between an object type with its instance and the packed 32-bit BACnet identifier, which
// keeps the instance in the low bits. Instances given directly or packed are masked to
// BACNET_MAX_INSTANCE.
DataObjectIdentifier::DataObjectIdentifier(BACNET_OBJECT_TYPE type_, unsigned int instance_):
	type(type_),
	instance(instance_ & BACNET_MAX_INSTANCE)
{
}

DataObjectIdentifier::DataObjectIdentifier(uint32_t packed):
	type(static_cast<BACNET_OBJECT_TYPE>(packed >> BACNET_INSTANCE_BITS)),
	instance(packed & BACNET_MAX_INSTANCE)
{
}

DataObjectIdentifier::DataObjectIdentifier(const BACnet_Object_Id& objectId):
	type(static_cast<BACNET_OBJECT_TYPE>(objectId.type)),
	instance(objectId.instance)
{
}

uint32_t DataObjectIdentifier::getObjectIdentifier() const
{
	// With 22 instance bits, type 8 and instance 5 give 0x02000005.
	return instance | (static_cast<uint32_t>(type) << BACNET_INSTANCE_BITS);
}

} } // namespace ZT::BACnet
