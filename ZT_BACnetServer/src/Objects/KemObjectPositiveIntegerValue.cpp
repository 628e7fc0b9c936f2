//
// KemObjectPositiveIntegerValue.cpp
//

#include "Objects/KemObjectPositiveIntegerValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Adds to KemObjectValue the Positive Integer Value object type and a check on values, which
// accepts a value only if it is not null and carries the Unsigned tag, so a Real is refused.
KemObjectPositiveIntegerValue::KemObjectPositiveIntegerValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectPositiveIntegerValue::~KemObjectPositiveIntegerValue()
{
}


BACNET_OBJECT_TYPE KemObjectPositiveIntegerValue::getObjectType() const
{
	return OBJECT_POSITIVE_INTEGER_VALUE;
}


bool KemObjectPositiveIntegerValue::descValidateValue(const DataApplicationValue& value) const
{
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_UNSIGNED_INT;
}

} } } // namespace ZT::BACnet::Server
