//
// KemObjectBinaryValue.cpp
//

#include "Objects/KemObjectBinaryValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Turns the generic value object into a binary value by supplying its type and its test for
// command values.
KemObjectBinaryValue::KemObjectBinaryValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectBinaryValue::~KemObjectBinaryValue()
{
}


BACNET_OBJECT_TYPE KemObjectBinaryValue::getObjectType() const
{
	return OBJECT_BINARY_VALUE;
}


bool KemObjectBinaryValue::descValidateValue(const DataApplicationValue& value) const
{
	// The tag is tested first because the enumerated union member has meaning only under that tag;
	// Enumerated 2 fails.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_ENUMERATED
		&& (value.value.enumerated == BINARY_INACTIVE || value.value.enumerated == BINARY_ACTIVE);
}

} } } // namespace ZT::BACnet::Server
