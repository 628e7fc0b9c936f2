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
#include <Poco/Runnable.h>

#include <atomic>
#include <string>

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
	/// at shut-down, waits with waitForAllAppsToStop() and deletes it after its thread has ended,
	/// unless app threads still run (appsRunning()).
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
		/// requests, subscriptions and the stop itself go through handleNotification(). After
		/// STOP_RUNNING it stops the apps with stopApps() and ends.

	void startAppThread(Poco::Runnable& app, const std::string& threadName);
		/// Runs app on a thread of the app pool named threadName, at normal priority. When none
		/// of the pool's threads is busy, its capacity is raised by one first. Throws what the
		/// pool throws when it has no thread left.

	bool waitForAllAppsToStop();
		/// Waits until every thread of the app pool has finished its app, or until stopApps()
		/// has given up the threads that did not end, but never longer than stopApps() may
		/// take and a margin (15 s in all), also when the app manager's thread never gets to
		/// stopApps(). Returns true when no app thread runs any more. Called by the daemon on
		/// its own thread while the app manager's thread stops the apps.

	Poco::NotificationQueue* getQueue() const;
		/// The app manager's read queue, where the apps report their end.

	Poco::NotificationQueue* getQueueBACnet() const;
		/// The BACnet server's queue, the apps' client queue.

	unsigned int getBACnetServerDeviceInstance() const;
		/// The instance of the controller's own BACnet device.

	bool appsRunning() const;
		/// True while a thread of the app pool still runs its app. An app manager whose apps
		/// still run must not be deleted: its pool's destructor would wait for each of them, and
		/// the apps use the app manager.

private:
	void stopApps();
		/// Waits up to 10 s, in steps of 100 ms, until no app thread is busy; names each thread
		/// that is still busy then (log definition 102 and a console line) and leaves it running;
		/// otherwise stops the pool's idle threads. Writes the closing console line.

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

	std::atomic<bool> _appsGivenUp;
		/// Set by stopApps() once it has waited for the app threads and named those that did not end.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppManager_INCLUDED
