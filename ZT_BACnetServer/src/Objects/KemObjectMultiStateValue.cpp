//
// KemObjectMultiStateValue.cpp
//

#include "Objects/KemObjectMultiStateValue.h"

#include "MultiStateStates.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Adds to KemObjectValue the Multi-state Value type and a range check on commanded states.
KemObjectMultiStateValue::KemObjectMultiStateValue(int idBnDeviceObject, int instance):
	KemObjectValue(idBnDeviceObject, instance)
{
}


KemObjectMultiStateValue::~KemObjectMultiStateValue()
{
}


BACNET_OBJECT_TYPE KemObjectMultiStateValue::getObjectType() const
{
	return OBJECT_MULTI_STATE_VALUE;
}


bool KemObjectMultiStateValue::descValidateValue(const DataApplicationValue& value) const
{
	// The tag decides whether unsigned_int may be read, so it comes first. With four states, 4
	// passes, while 0 and 5 are refused.
	if (value.isNull() || value.tag != BACNET_APPLICATION_TAG_UNSIGNED_INT || value.value.unsigned_int < 1)
		return false;
	return value.value.unsigned_int <= numberOfStates(*this);
}

} } } // namespace ZT::BACnet::Server
