//
// NotificationCreateDevice.cpp
//

#include "ZT_Peripherals/NotificationCreateDevice.h"

namespace ZT {
namespace Peripherals {

// Gives port entries and creation notifications defined starting ids of 0, unless a port is built
// with its own name and id.
NotificationCreateDevice::Port::Port():
	idPort(0)
{
}

NotificationCreateDevice::Port::Port(const std::string& name, int idPort):
	name(name),
	idPort(idPort)
{
}

NotificationCreateDevice::NotificationCreateDevice():
	idTemplateBus(0),
	idBus(0)
{
}

NotificationCreateDevice::~NotificationCreateDevice()
{
}

} } // namespace ZT::Peripherals
