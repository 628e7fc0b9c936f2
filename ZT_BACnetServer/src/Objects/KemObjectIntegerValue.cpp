//
// KemObjectIntegerValue.cpp
//

#include "Objects/KemObjectIntegerValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Narrows KemObjectValue to the Integer Value type and to Signed commands.
KemObjectIntegerValue::KemObjectIntegerValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectIntegerValue::~KemObjectIntegerValue()
{
}


BACNET_OBJECT_TYPE KemObjectIntegerValue::getObjectType() const
{
	return OBJECT_INTEGER_VALUE;
}


bool KemObjectIntegerValue::descValidateValue(const DataApplicationValue& value) const
{
	// No conversion is tried, so an Unsigned 5 is refused; KemObjectOutput::descWriteProperty()
	// handles NULL before it validates.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_SIGNED_INT;
}

} } } // namespace ZT::BACnet::Server
