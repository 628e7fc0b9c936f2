//
// KemObjectAnalogInput.cpp
//

#include "Objects/KemObjectAnalogInput.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Gives the generic input object its analog input type; construction goes straight to the base and
// no state is added here.
KemObjectAnalogInput::KemObjectAnalogInput(int idBnDeviceObject, int instance):
	KemObjectInput(idBnDeviceObject, instance)
{
}


KemObjectAnalogInput::~KemObjectAnalogInput()
{
}


BACNET_OBJECT_TYPE KemObjectAnalogInput::getObjectType() const
{
	return OBJECT_ANALOG_INPUT;
}

} } } // namespace ZT::BACnet::Server
