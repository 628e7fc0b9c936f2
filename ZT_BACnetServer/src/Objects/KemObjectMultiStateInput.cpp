//
// KemObjectMultiStateInput.cpp
//

#include "Objects/KemObjectMultiStateInput.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Gives KemObjectInput the Multi-state Input type; reads run unchanged through that base, and no
// check of the state number is added.
KemObjectMultiStateInput::KemObjectMultiStateInput(int idBnDeviceObject, int instance):
	KemObjectInput(idBnDeviceObject, instance)
{
}


KemObjectMultiStateInput::~KemObjectMultiStateInput()
{
}


BACNET_OBJECT_TYPE KemObjectMultiStateInput::getObjectType() const
{
	return OBJECT_MULTI_STATE_INPUT;
}

} } } // namespace ZT::BACnet::Server
