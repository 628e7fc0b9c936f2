//
// AppManager.h
//
// The worker that runs the controller's apps.
//

#ifndef ZT_BACnetApps_AppManager_INCLUDED
#define ZT_BACnetApps_AppManager_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"

#include <ZT_Platform/BusyThreadPool.h>

#include <Poco/NotificationQueue.h>

namespace ZT {
namespace BACnet {
namespace App {

class AppManager: public ZT::Utility::NotificationQueueWorker
	/// The worker behind the start-up module "App Manager": it serves the queue the daemon gives
	/// it and runs the apps on a thread pool of its own, so that a blocking app never takes a
	/// thread of the daemon's pool. There is one app manager per process; while it exists,
	/// AppBase::_pAppManager points to it.
	///
	/// The daemon creates it, runs it on its default pool, puts STOP_RUNNING urgently on its queue
	/// at shut-down, waits with waitForAllAppsToStop() and deletes it after its thread has ended.
{
public:
	AppManager(int idController, unsigned int bacnetServerDeviceInstance, Poco::NotificationQueue* pQueue, Poco::NotificationQueue* pQueueBACnet);
		/// Creates the app manager of the controller idController, whose own BACnet device has the
		/// instance bacnetServerDeviceInstance. pQueue is its read queue and pQueueBACnet the queue
		/// of the BACnet server thread; both stay owned by the caller. Counts as a starting worker
		/// until run() begins, and registers itself as the process's app manager.

	~AppManager() override;
		/// Unregisters the app manager and stops its pool's threads.

	void run() override;
		/// Reports the worker as started, then serves the queue until STOP_RUNNING: sanity
		/// requests, subscriptions and the stop itself go through handleNotification().

	void waitForAllAppsToStop();
		/// Waits, without a time limit, until every thread of the app pool has finished its app.

private:
	AppManager(const AppManager&) = delete;
	AppManager& operator=(const AppManager&) = delete;

	Poco::NotificationQueue* _pQueueBACnet;
		/// The BACnet server's queue, which also serves the BACnet client; the apps' client queue.

	int _idController;
		/// The controller whose app instances run here.

	unsigned int _bacnetServerDeviceInstance;
		/// The instance of the controller's own BACnet device, handed to the apps.

	ZT::Platform::BusyThreadPool _threadPool;
		/// The app threads: 2 to 16, idle threads ending after 60 s; the pool knows its busy
		/// threads by name.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppManager_INCLUDED
