//
// AppManager.cpp
//

#include "ZT_BACnetApps/AppManager.h"

#include "ZT_BACnetApps/AppBase.h"
#include "AppCatalogue.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/AutoPtr.h>
#include <Poco/Stopwatch.h>

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include <algorithm>
#include <iostream>

using namespace Poco::Data::Keywords;
using ZT::Utility::Data::pDB;

using ZT::Utility::Console;
using ZT::Utility::LogHelper;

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

	const int VENDOR_MAKER = 4242;
		/// The maker's BACnet vendor identifier: only its apps are run.
}

AppManager::AppManager(int idController, unsigned int bacnetServerDeviceInstance, Poco::NotificationQueue* pQueue, Poco::NotificationQueue* pQueueBACnet):
	NotificationQueueWorker(pQueue, nullptr),
	_pQueueBACnet(pQueueBACnet),
	_idController(idController),
	_bacnetServerDeviceInstance(bacnetServerDeviceInstance),
	_threadPool(APP_POOL_MIN_THREADS, APP_POOL_MAX_THREADS, APP_POOL_IDLE_SECONDS),
	_serving(false),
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
	_serving = true;
	struct ServingEnd
	{
		std::atomic<bool>& serving;
		~ServingEnd() { serving = false; }
	} servingEnd{_serving};
	startOnStartupApps(-1);
	workerStarted();
	for (;;)
	{
		const long waitMs = msUntilNextRestart();
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(waitMs < 0 ? -1 : std::max(1L, waitMs)));
		if (!pNf.isNull())
		{
			if (auto* pTermination = dynamic_cast<NotificationAppTermination*>(pNf.get()))
				handleTermination(pTermination->_pApp, pTermination->_restart);
			else if (dynamic_cast<NotificationAppRequest*>(pNf.get()) != nullptr)
				; // Accepted and dropped: no request of this kind is served.
			else if (handleNotification(pNf))
			{
				stopApps();
				return;
			}
		}
		startDueRestarts();
	}
}

void AppManager::startOnStartupApps(int idAppInstance)
{
	poco_check_ptr(pDB);
	std::string sql("SELECT a.id_vendor, a.app_id,b.id_ap_app_instance,b.instance_nr,a.name FROM ap_app a,ap_app_instance b "
		"WHERE b.id_ap_app=a.id_ap_app AND a.type=2 AND (b.start_at_startup>0 OR b.start_now > 0) AND ");
	sql += idAppInstance < 0 ? "b.id_dv_controller=?" : "b.id_ap_app_instance=?";
	sql += " ORDER BY 1,2,4";
	int key = idAppInstance < 0 ? _idController : idAppInstance;
	int idVendor = 0;
	int appId = 0;
	int idInstance = 0;
	int instanceNr = 0;
	std::string name;
	Poco::Data::Statement select(*pDB);
	select << sql, use(key), into(idVendor), into(appId), into(idInstance), into(instanceNr), into(name), range(0, 1);
	while (!select.done())
	{
		if (select.execute() == 0)
			break;
		if (idAppInstance >= 0)
			Console::printLine(std::cout,
				Console::line(LogHelper::timeStamp(false), " Restarting APP \"", name, "\" with app-instance-id=", idInstance));
		startApp(idVendor, appId, idInstance, name);
	}
}

AppBase* AppManager::startApp(int idVendor, int appId, int idAppInstance, const std::string& appName)
{
	const std::string threadName = appName + "(" + std::to_string(idAppInstance) + ")";
	if (idVendor != VENDOR_MAKER)
		return nullptr;
	AppBase* pApp = createApp(appId, idAppInstance);
	if (pApp == nullptr)
	{
		Console::printLine(std::cout, Console::line(LogHelper::timeStamp(false), "Invalid APP type (ap_app.app_id): ", appId));
		return nullptr;
	}
	try
	{
		startAppThread(*pApp, threadName);
	}
	catch (...)
	{
		delete pApp;
		throw;
	}
	_apps.push_front(RunningApp{pApp, appName, threadName});
	RestartState& state = _restarts[idAppInstance];
	state.started.update();
	state.pending = false;
	return pApp;
}

AppBase* AppManager::createApp(int appId, int idAppInstance)
{
	return createVendorApp(appId, idAppInstance);
}

void AppManager::appTerminated(AppBase* pApp, bool removeFromList)
{
	if (removeFromList)
		_apps.remove_if([pApp](const RunningApp& running) { return running.pApp == pApp; });
	if (pApp != nullptr)
	{
		Console::printLine(std::cout,
			Console::line(LogHelper::timeStamp(false), " TERMINATING APP, id_ap_app_instance=", pApp->_idAppInstance, "\n"));
		delete pApp;
	}
}

long AppManager::restartDelayMs(int quickRestarts)
{
	if (quickRestarts <= 1)
		return 0;
	long delayMs = 1000;
	for (int i = 2; i < quickRestarts && delayMs < RESTART_DELAY_MAX_SECONDS * 1000L; ++i)
		delayMs *= 2;
	return std::min(delayMs, RESTART_DELAY_MAX_SECONDS * 1000L);
}

void AppManager::handleTermination(AppBase* pApp, bool restart)
{
	if (pApp == nullptr)
		return;
	const int idAppInstance = pApp->_idAppInstance;
	std::string appName;
	for (const RunningApp& running: _apps)
		if (running.pApp == pApp)
			appName = running.appName;
	appTerminated(pApp, true);
	if (!restart)
	{
		_restarts.erase(idAppInstance);
		return;
	}
	RestartState& state = _restarts[idAppInstance];
	// An app that ran for a while before it ended is started again at once; one that keeps ending
	// soon after its start waits longer each time, so that it cannot spin and flood the log.
	if (state.started.isElapsed(RESTART_STABLE_SECONDS * Poco::Clock::resolution()))
	{
		state.quickRestarts = 0;
		state.delayReported = false;
	}
	++state.quickRestarts;
	const long delayMs = restartDelayMs(state.quickRestarts);
	if (delayMs == 0)
	{
		startOnStartupApps(idAppInstance);
		return;
	}
	if (!state.delayReported)
	{
		Console::printLine(std::cout, Console::line(LogHelper::timeStamp(false), " APP \"", appName, "\" with app-instance-id=",
			idAppInstance, " keeps ending soon after its start; it is restarted after a delay of up to ", RESTART_DELAY_MAX_SECONDS,
			" s"));
		state.delayReported = true;
	}
	state.pending = true;
	state.due.update();
	state.due += static_cast<Poco::Clock::ClockDiff>(delayMs) * 1000;
}

void AppManager::startDueRestarts()
{
	const Poco::Clock now;
	std::vector<int> due;
	for (const auto& entry: _restarts)
		if (entry.second.pending && entry.second.due <= now)
			due.push_back(entry.first);
	for (int idAppInstance: due)
	{
		_restarts[idAppInstance].pending = false;
		startOnStartupApps(idAppInstance);
	}
}

long AppManager::msUntilNextRestart() const
{
	long waitMs = -1;
	const Poco::Clock now;
	for (const auto& entry: _restarts)
	{
		if (!entry.second.pending)
			continue;
		const long ms = entry.second.due > now ? static_cast<long>((entry.second.due - now) / 1000) : 0;
		if (waitMs < 0 || ms < waitMs)
			waitMs = ms;
	}
	return waitMs;
}

void AppManager::startAppThread(Poco::Runnable& app, const std::string& threadName)
{
	// Every app needs a thread of its own for as long as it runs: the pool grows when none is left.
	if (_threadPool.available() == 0)
		_threadPool.addCapacity(1);
	_threadPool.startWithPriority(Poco::Thread::PRIO_NORMAL, app, threadName);
}

void AppManager::getValue(int, ZT::BACnet::ValueContainer&)
{
	throw Poco::NoPermissionException("AppManager::getValue()");
}

void AppManager::setValue(int, const ZT::BACnet::ValueContainer&)
{
	throw Poco::NoPermissionException("AppManager::setValue()");
}

void AppManager::enqueueNotification(Poco::AutoPtr<Poco::Notification>, bool)
{
	throw Poco::NoPermissionException("AppManager::enqueueNotification()");
}

void AppManager::stopApps()
{
	_restarts.clear();
	Poco::AutoPtr<Poco::Notification> pStop(new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING,
		ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
	for (const RunningApp& running: _apps)
		running.pApp->getQueueResponse()->enqueueUrgentNotification(pStop);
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
		Console::printLine(std::cout,
			Console::line(LogHelper::timeStamp(false), " APP Thread \"", name, "\" did not stop gracefully"));
	}
	// Poco's own stop would wait 10 s for each busy thread in turn and leave it running all the same: the
	// pool's threads are stopped only when none is busy; busy ones are given up and stay with the pool.
	_threadPool.stopAll(0);
	// An app whose thread still runs is given up, not freed: its thread may still use it.
	for (const RunningApp& running: _apps)
		if (std::find(busy.begin(), busy.end(), running.threadName) == busy.end())
			appTerminated(running.pApp, false);
	_apps.clear();
	_appsGivenUp = true;
	Console::printLine(std::cout,
		LogHelper::timeStamp(false) + " AppManager::stopApps(), all apps stopped. APP manager will exit");
}

bool AppManager::waitForAllAppsToStop()
{
	const long limitMs = STOP_POLLS * STOP_POLL_MS + STOP_MARGIN_MS;
	Poco::Stopwatch waited;
	waited.start();
	// The apps are over once stopApps() has deleted them (or given up their threads); before the app
	// manager's thread gets there, or when it has ended without getting there, the app threads count.
	while ((_threadPool.used() > 0 || _serving) && !_appsGivenUp && waited.elapsed() / 1000 < limitMs)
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
