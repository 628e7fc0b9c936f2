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

#include "ZT_BACnet/ValueContainer.h"

#include <Poco/Clock.h>

#include <atomic>
#include <forward_list>
#include <map>
#include <string>

namespace ZT {
namespace BACnet {
namespace App {

class AppBase;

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

	void startOnStartupApps(int idAppInstance);
		/// Starts the controller's app instances that are flagged to start (idAppInstance negative),
		/// or only the given instance when it is still flagged (a restart). Database and pool
		/// exceptions pass to the caller.

	AppBase* startApp(int idVendor, int appId, int idAppInstance, const std::string& appName);
		/// Creates the app appId of the maker's vendor for the instance and runs it on a thread
		/// named appName(idAppInstance); null when nothing was started.

	void appTerminated(AppBase* pApp, bool removeFromList);
		/// Deletes an app whose thread has finished with it, after taking it off the list if asked.

	void startAppThread(Poco::Runnable& app, const std::string& threadName);
		/// Runs app on a thread of the app pool named threadName, at normal priority. When no
		/// thread of the pool is left, its capacity is raised by one first, so that every
		/// configured app gets a thread of its own.

	static void getValue(int idAppPropertyInstance, ZT::BACnet::ValueContainer& value);
		/// Refused: throws Poco::NoPermissionException.

	static void setValue(int idAppPropertyInstance, const ZT::BACnet::ValueContainer& value);
		/// Refused: throws Poco::NoPermissionException.

	void enqueueNotification(Poco::AutoPtr<Poco::Notification> pNf, bool urgent);
		/// Refused: throws Poco::NoPermissionException. Notifications reach the app manager only
		/// by being put onto its queue.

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

	static const int RESTART_STABLE_SECONDS = 60;
		/// An app that ran at least this long before it asked to be started again is restarted at once.

	static constexpr int RESTART_DELAY_MAX_SECONDS = 60;
		/// The longest delay before the restart of an app that keeps ending soon after its start.

	static long restartDelayMs(int quickRestarts);
		/// The delay before the next restart of an app that has ended quickly quickRestarts times in
		/// a row: none for the first, then 1 s, doubling up to RESTART_DELAY_MAX_SECONDS.

protected:
	virtual AppBase* createApp(int appId, int idAppInstance);
		/// The app of the maker's vendor numbered appId, for the instance; null for a number that
		/// names no app.

private:
	struct RunningApp
	{
		AppBase* pApp;
		std::string appName;
			/// ap_app.name.
		std::string threadName;
	};

	struct RestartState
		/// What the app manager knows of one instance's restarts.
	{
		Poco::Clock started;
			/// On the monotonic clock, as due: setting the wall clock neither holds nor hurries a restart.
		int quickRestarts = 0;
		bool delayReported = false;
		bool pending = false;
		Poco::Clock due;
	};

	void handleTermination(AppBase* pApp, bool restart);
		/// Deletes the ended app and starts it again, at once or after its back-off.

	void startDueRestarts();
		/// Starts the instances whose back-off has run out.

	long msUntilNextRestart() const;
		/// Milliseconds until the earliest pending restart; -1 when none is pending.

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

	std::forward_list<RunningApp> _apps;
		/// The running apps, the most recently started first; owned.

	std::map<int, RestartState> _restarts;
		/// Start times and back-off of the instances, by instance key.

	std::atomic<bool> _serving;
		/// Set while run() runs, so that waitForAllAppsToStop() waits for its stopApps().

	std::atomic<bool> _appsGivenUp;
		/// Set by stopApps() once it has waited for the app threads and named those that did not end.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppManager_INCLUDED
