//
// KemObjectDevice.cpp
//

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

namespace ZT {
namespace BACnet {
namespace Server {

KemObjectDevice::KemObjectDevice(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance)
{
}

KemObjectDevice::~KemObjectDevice()
{
}

BACNET_OBJECT_TYPE KemObjectDevice::getObjectType() const
{
	return OBJECT_DEVICE;
}


bool KemObjectDevice::isDeviceInApduGateway() const
{
	return false;
}


int KemObjectDevice::getIdDvBusApduGateway() const
{
	return 0;
}


int KemObjectDevice::getObjectList(std::string& text) const
{
	text.clear();
	return 0;
}


bool KemObjectDevice::objectNameChanged(unsigned, const std::string&)
{
	return false;
}

} } } // namespace ZT::BACnet::Server
