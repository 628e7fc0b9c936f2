//
// KemObjectAnalogValue.cpp
//

#include "Objects/KemObjectAnalogValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Turns the generic value object into an analog value by supplying its type and its test for
// command values.
KemObjectAnalogValue::KemObjectAnalogValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectAnalogValue::~KemObjectAnalogValue()
{
}


BACNET_OBJECT_TYPE KemObjectAnalogValue::getObjectType() const
{
	return OBJECT_ANALOG_VALUE;
}


bool KemObjectAnalogValue::descValidateValue(const DataApplicationValue& value) const
{
	// Null and other tags fail, even a numeric one; the Real's range is not examined.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_REAL;
}

} } } // namespace ZT::BACnet::Server
