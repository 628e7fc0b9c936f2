//
// AppManager.cpp
//

#include "ZT_BACnetApps/AppManager.h"

#include "ZT_BACnetApps/AppBase.h"

#include <Poco/AutoPtr.h>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	const int APP_POOL_MIN_THREADS = 2;
	const int APP_POOL_MAX_THREADS = 16;
	const int APP_POOL_IDLE_SECONDS = 60;
}

AppManager::AppManager(int idController, unsigned int bacnetServerDeviceInstance, Poco::NotificationQueue* pQueue, Poco::NotificationQueue* pQueueBACnet):
	NotificationQueueWorker(pQueue, nullptr),
	_pQueueBACnet(pQueueBACnet),
	_idController(idController),
	_bacnetServerDeviceInstance(bacnetServerDeviceInstance),
	_threadPool(APP_POOL_MIN_THREADS, APP_POOL_MAX_THREADS, APP_POOL_IDLE_SECONDS)
{
	AppBase::_pAppManager = this;
}

AppManager::~AppManager()
{
	AppBase::_pAppManager = nullptr;
}

void AppManager::run()
{
	workerStarted();
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
		// A queue woken up without a notification hands out null; there is nothing to handle.
		if (pNf.isNull())
			continue;
		if (handleNotification(pNf))
			return;
	}
}

void AppManager::waitForAllAppsToStop()
{
	_threadPool.joinAll();
}

} } } // namespace ZT::BACnet::App
