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

} } } // namespace ZT::BACnet::Server
