//
// KemObjectMultiStateOutput.cpp
//

#include "Objects/KemObjectMultiStateOutput.h"

#include "MultiStateStates.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Adds to KemObjectOutput the Multi-state Output type and a range check on commanded states.
KemObjectMultiStateOutput::KemObjectMultiStateOutput(int idBnDeviceObject, int instance):
	KemObjectOutput(idBnDeviceObject, instance)
{
}


KemObjectMultiStateOutput::~KemObjectMultiStateOutput()
{
}


BACNET_OBJECT_TYPE KemObjectMultiStateOutput::getObjectType() const
{
	return OBJECT_MULTI_STATE_OUTPUT;
}


bool KemObjectMultiStateOutput::descValidateValue(const DataApplicationValue& value) const
{
	// The tag is tested before unsigned_int is read. States count from 1: with three states, 1 to
	// 3 pass, 0 and 4 fail.
	if (value.isNull() || value.tag != BACNET_APPLICATION_TAG_UNSIGNED_INT || value.value.unsigned_int < 1)
		return false;
	return value.value.unsigned_int <= numberOfStates(*this);
}

} } } // namespace ZT::BACnet::Server
