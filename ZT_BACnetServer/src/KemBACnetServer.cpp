//
// KemBACnetServer.cpp
//

#include "ZT_BACnetServer/KemBACnetServer.h"

#include "ZT_BACnetServer/KemDeviceManager.h"
#include "ZT_BACnetServer/Objects/KemObject.h"

#include <Poco/AutoPtr.h>

namespace ZT {
namespace BACnet {
namespace Server {

KemBACnetServer::KemBACnetServer(int idBnDevice, Poco::NotificationQueue* queue, bool clientEnabled, std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_idBnDevice(idBnDevice),
	_clientEnabled(clientEnabled)
{
	if (_idBnDevice < 0)
		return;
	KemObject::_idBnDevice = _idBnDevice;
	KemObject::_pQueueBACnetClient = _pReadQueue;
}

KemBACnetServer::~KemBACnetServer()
{
	KemDeviceManager::clearAll();
}

void KemBACnetServer::run()
{
	workerStarted();
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
		if (pNf.isNull())
			continue;
		if (handleNotification(pNf))
			return;
	}
}

} } } // namespace ZT::BACnet::Server
