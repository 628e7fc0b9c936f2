//
// KemObjectCharacterStringValue.cpp
//

#include "Objects/KemObjectCharacterStringValue.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Turns the generic value object into a character string value by supplying its type and its test
// for command values.
KemObjectCharacterStringValue::KemObjectCharacterStringValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectCharacterStringValue::~KemObjectCharacterStringValue()
{
}


BACNET_OBJECT_TYPE KemObjectCharacterStringValue::getObjectType() const
{
	return OBJECT_CHARACTERSTRING_VALUE;
}


bool KemObjectCharacterStringValue::descValidateValue(const DataApplicationValue& value) const
{
	// Neither length nor encoding is examined, so an empty string passes this test like any other.
	return !value.isNull() && value.tag == BACNET_APPLICATION_TAG_CHARACTER_STRING;
}

} } } // namespace ZT::BACnet::Server
