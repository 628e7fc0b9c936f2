//
// KemObjectBitStringValue.cpp
//

#include "Objects/KemObjectBitStringValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Turns the generic value object into a bit string value by supplying its type and its test for
// command values.
KemObjectBitStringValue::KemObjectBitStringValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectBitStringValue::~KemObjectBitStringValue()
{
}


BACNET_OBJECT_TYPE KemObjectBitStringValue::getObjectType() const
{
	return OBJECT_BITSTRING_VALUE;
}


bool KemObjectBitStringValue::descValidateValue(const DataApplicationValue& value) const
{
	// The number of bits is not examined, so a string of any length passes.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_BIT_STRING;
}

} } } // namespace ZT::BACnet::Server
