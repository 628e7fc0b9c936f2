//
// KemObjectOctetStringValue.cpp
//

#include "Objects/KemObjectOctetStringValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Narrows KemObjectValue to the OctetString Value type and to octet string commands.
KemObjectOctetStringValue::KemObjectOctetStringValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectOctetStringValue::~KemObjectOctetStringValue()
{
}


BACNET_OBJECT_TYPE KemObjectOctetStringValue::getObjectType() const
{
	return OBJECT_OCTETSTRING_VALUE;
}


bool KemObjectOctetStringValue::descValidateValue(const DataApplicationValue& value) const
{
	// Only NULL and the tag are tested, so a character string is refused, and length and content
	// are not checked here.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_OCTET_STRING;
}

} } } // namespace ZT::BACnet::Server
