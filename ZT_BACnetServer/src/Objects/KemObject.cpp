//
// KemObject.cpp
//

#include "ZT_BACnetServer/Objects/KemObject.h"

namespace ZT {
namespace BACnet {
namespace Server {

int KemObject::_idBnDevice = -1;
Poco::NotificationQueue* KemObject::_pQueueBACnetClient = nullptr;

KemObject::KemObject(int idBnDeviceObject, int instance):
	_pParentDeviceObject(nullptr),
	_idBnDeviceObject(idBnDeviceObject),
	_instance(instance)
{
}

KemObject::~KemObject()
{
}

unsigned int KemObject::getObjectIdentifier() const
{
	return (static_cast<unsigned int>(getObjectType()) << 22) | (static_cast<unsigned int>(_instance) & 0x3FFFFFu);
}

} } } // namespace ZT::BACnet::Server
