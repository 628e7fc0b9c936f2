//
// KemObjectLargeAnalogValue.cpp
//

#include "Objects/KemObjectLargeAnalogValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Narrows KemObjectValue to the Large Analog Value type and to Double commands.
KemObjectLargeAnalogValue::KemObjectLargeAnalogValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectLargeAnalogValue::~KemObjectLargeAnalogValue()
{
}


BACNET_OBJECT_TYPE KemObjectLargeAnalogValue::getObjectType() const
{
	return OBJECT_LARGE_ANALOG_VALUE;
}


bool KemObjectLargeAnalogValue::descValidateValue(const DataApplicationValue& value) const
{
	// The tag must match exactly, so a Real 2.5 is refused rather than widened; the number itself
	// is not limited here.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_DOUBLE;
}

} } } // namespace ZT::BACnet::Server
