//
// AppManager.cpp
//

#include "ZT_BACnetApps/AppManager.h"

#include "ZT_BACnetApps/AppBase.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/AutoPtr.h>
#include <Poco/Stopwatch.h>

#include <iostream>

namespace ZT {
namespace BACnet {
namespace App {

namespace
{
	const int APP_POOL_MIN_THREADS = 2;
	const int APP_POOL_MAX_THREADS = 16;
	const int APP_POOL_IDLE_SECONDS = 60;

	const long STOP_POLL_MS = 100;
	const int STOP_POLLS = 100;
		/// stopApps waits 100 times 100 ms for the app threads, 10 s in all.

	const long STOP_MARGIN_MS = 5000;
		/// What waitForAllAppsToStop allows beyond the 10 s of stopApps before it gives up on its own:
		/// enough for the app manager's thread to reach stopApps and to name the threads afterwards.

	const unsigned int LOG_THREAD_BUSY = 102;
}

AppManager::AppManager(int idController, unsigned int bacnetServerDeviceInstance, Poco::NotificationQueue* pQueue, Poco::NotificationQueue* pQueueBACnet):
	NotificationQueueWorker(pQueue, nullptr),
	_pQueueBACnet(pQueueBACnet),
	_idController(idController),
	_bacnetServerDeviceInstance(bacnetServerDeviceInstance),
	_threadPool(APP_POOL_MIN_THREADS, APP_POOL_MAX_THREADS, APP_POOL_IDLE_SECONDS),
	_appsGivenUp(false)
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
		{
			stopApps();
			return;
		}
	}
}

void AppManager::startAppThread(Poco::Runnable& app, const std::string& threadName)
{
	// A pool none of whose threads is busy gets one more, so that a new app never waits for a thread.
	if (_threadPool.capacity() == _threadPool.available())
		_threadPool.addCapacity(1);
	_threadPool.startWithPriority(Poco::Thread::PRIO_NORMAL, app, threadName);
}

void AppManager::stopApps()
{
	for (int poll = 0; poll < STOP_POLLS; ++poll)
	{
		Poco::Thread::sleep(STOP_POLL_MS);
		if (_threadPool.used() == 0)
			break;
	}
	const std::vector<std::string> busy = _threadPool.busyThreadNames();
	for (const std::string& name: busy)
	{
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_THREAD_BUSY, name));
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " APP Thread \"" << name << "\" did not stop gracefully" << std::endl;
	}
	// Poco's own stop would wait 10 s for each busy thread in turn and leave it running all the same: the
	// pool's threads are stopped only when none is busy; busy ones are given up and stay with the pool.
	_threadPool.stopAll(0);
	_appsGivenUp = true;
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " AppManager::stopApps(), all apps stopped. APP manager will exit" << std::endl;
}

bool AppManager::waitForAllAppsToStop()
{
	const long limitMs = STOP_POLLS * STOP_POLL_MS + STOP_MARGIN_MS;
	Poco::Stopwatch waited;
	waited.start();
	while (_threadPool.used() > 0 && !_appsGivenUp && waited.elapsed() / 1000 < limitMs)
		Poco::Thread::sleep(STOP_POLL_MS / 10);
	return !appsRunning();
}

Poco::NotificationQueue* AppManager::getQueue() const
{
	return _pReadQueue;
}

Poco::NotificationQueue* AppManager::getQueueBACnet() const
{
	return _pQueueBACnet;
}

unsigned int AppManager::getBACnetServerDeviceInstance() const
{
	return _bacnetServerDeviceInstance;
}

bool AppManager::appsRunning() const
{
	return _threadPool.used() > 0;
}

} } } // namespace ZT::BACnet::App
