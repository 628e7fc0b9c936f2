#include "ZT_BACnetApps/AppBase.h"
#include "ZT_BACnetApps/AppManager.h"

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/Watchdog/NotificationSanityResponse.h"

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include "SteppedClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using ZT::BACnet::App::AppBase;
using ZT::BACnet::App::AppManager;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

const long WAIT_MS = 5000;

/// Waits, in bounded steps, until the starting-workers count is the expected one.
bool waitForStartingWorkers(int expected)
{
	for (int i = 0; i < WAIT_MS / 10; ++i)
	{
		if (NotificationQueueWorker::startingWorkers() == expected)
			return true;
		Poco::Thread::sleep(10);
	}
	return NotificationQueueWorker::startingWorkers() == expected;
}

/// An app manager on a queue of the test, the way the daemon sets it up, over a fresh database.
class AppManagerTest: public testing::Test
{
protected:
	ZT::Test::TestDatabase database;
	Poco::NotificationQueue queueApps;
	Poco::NotificationQueue queueBACnet;
};

TEST_F(AppManagerTest, RegistersItselfAsTheProcessAppManagerForItsLifetime)
{
	ASSERT_EQ(nullptr, AppBase::_pAppManager);
	{
		AppManager appManager(1, 4242, &queueApps, &queueBACnet);
		EXPECT_EQ(&appManager, AppBase::_pAppManager);
	}
	EXPECT_EQ(nullptr, AppBase::_pAppManager);
}

TEST_F(AppManagerTest, CountsAsStartingUntilItsThreadRuns)
{
	const int before = NotificationQueueWorker::startingWorkers();
	auto appManager = std::make_unique<AppManager>(1, 4242, &queueApps, &queueBACnet);
	EXPECT_EQ(before + 1, NotificationQueueWorker::startingWorkers());

	Poco::Thread thread("App Manager");
	thread.start(*appManager);
	EXPECT_TRUE(waitForStartingWorkers(before));

	queueApps.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
	ASSERT_TRUE(thread.tryJoin(WAIT_MS));
}

TEST_F(AppManagerTest, AnswersSanityRequestsAndEndsOnStop)
{
	auto appManager = std::make_unique<AppManager>(7, 1234, &queueApps, nullptr);
	Poco::Thread thread("App Manager");
	thread.start(*appManager);

	Poco::NotificationQueue queueWatchdog;
	queueApps.enqueueNotification(new Notification(Notification::SANITY_REQUEST, Notification::UNDEFINED, &queueWatchdog, nullptr));
	Poco::AutoPtr<Poco::Notification> pAnswer(queueWatchdog.waitDequeueNotification(WAIT_MS));
	ASSERT_FALSE(pAnswer.isNull());
	auto* pSanity = dynamic_cast<ZT::Utility::Watchdog::NotificationSanityResponse*>(pAnswer.get());
	ASSERT_NE(nullptr, pSanity);
	EXPECT_EQ(Notification::SANITY_RESPONSE, pSanity->action);

	// A notification the app manager does not know leaves it serving its queue.
	queueApps.enqueueNotification(new Notification(Notification::READ, Notification::UNDEFINED, nullptr, nullptr));
	queueApps.enqueueNotification(new Notification(Notification::SANITY_REQUEST, Notification::UNDEFINED, &queueWatchdog, nullptr));
	pAnswer = queueWatchdog.waitDequeueNotification(WAIT_MS);
	ASSERT_FALSE(pAnswer.isNull());

	queueApps.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
	ASSERT_TRUE(thread.tryJoin(WAIT_MS));

	// The daemon waits for the apps after the stop; without apps the wait returns at once.
	Poco::Thread waiter;
	waiter.startFunc([&appManager] { appManager->waitForAllAppsToStop(); });
	ASSERT_TRUE(waiter.tryJoin(WAIT_MS));
	appManager.reset();

	// The queues stay the daemon's: still usable after the app manager is gone.
	queueApps.enqueueNotification(new Notification());
	EXPECT_EQ(1, queueApps.size());
	queueApps.clear();
}

/// An app body that runs until it is released.
class HeldApp: public Poco::Runnable
{
public:
	void run() override
	{
		started.set();
		released.wait();
	}

	Poco::Event started;
	Poco::Event released;
};

TEST_F(AppManagerTest, TheStopWaitsForAppsThatEndAndGivesUpThoseThatDoNot)
{
	struct Case
	{
		const char* name;
		bool endsOnStop;
	};
	for (const Case& c: {Case{"an app that ends", true}, Case{"an app that never ends", false}})
	{
		SCOPED_TRACE(c.name);
		auto appManager = std::make_unique<AppManager>(1, 4242, &queueApps, nullptr);
		Poco::Thread thread("App Manager");
		thread.start(*appManager);
		HeldApp app;
		appManager->startAppThread(app, "Held(1)");
		ASSERT_TRUE(app.started.tryWait(WAIT_MS));
		EXPECT_TRUE(appManager->appsRunning());

		queueApps.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
		if (c.endsOnStop)
			app.released.set();
		// The daemon's wait returns in both cases: it once waited for good on an app that never ended.
		bool allStopped = false;
		Poco::Thread waiter;
		waiter.startFunc([&] { allStopped = appManager->waitForAllAppsToStop(); });
		ASSERT_TRUE(waiter.tryJoin(4 * WAIT_MS));
		EXPECT_EQ(c.endsOnStop, allStopped);
		EXPECT_EQ(c.endsOnStop, !appManager->appsRunning());
		ASSERT_TRUE(thread.tryJoin(4 * WAIT_MS));

		// The test's own clean-up: the held app ends, then the app manager can go.
		app.released.set();
		for (int i = 0; i < WAIT_MS / 10 && appManager->appsRunning(); ++i)
			Poco::Thread::sleep(10);
		ASSERT_FALSE(appManager->appsRunning());
		appManager.reset();
		queueApps.clear();
	}
}

} // namespace

namespace {

/// An app that ends at once with the restart flag the test gives, or runs until it is told to stop.
class ProbeApp: public AppBase
{
public:
	enum Kind { DONE, AGAIN, UNTIL_STOP };

	ProbeApp(int idAppInstance, Kind kind, std::atomic<int>& runs): AppBase(idAppInstance), _kind(kind), _runs(runs) {}

	const std::string& appName() const override
	{
		static const std::string name("ProbeApp");
		return name;
	}

	bool descRun() override
	{
		++_runs;
		if (_kind != UNTIL_STOP)
			return _kind == AGAIN;
		for (;;)
		{
			Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
			if (!pNf.isNull() && handleNotification(pNf))
				return true;
		}
	}

private:
	Kind _kind;
	std::atomic<int>& _runs;
};

/// An app manager whose catalogue holds the probe apps: app id 1 ends done, 2 asks to be started
/// again, 3 runs until it is told to stop.
class ProbeAppManager: public AppManager
{
public:
	using AppManager::AppManager;

	std::atomic<int> runs{0};

protected:
	AppBase* createApp(int appId, int idAppInstance) override
	{
		if (appId < 1 || appId > 3)
			return nullptr;
		return new ProbeApp(idAppInstance, static_cast<ProbeApp::Kind>(appId - 1), runs);
	}
};

class AppManagerStartTest: public AppManagerTest
{
protected:
	void addApp(int idApp, int vendor, int appId, int instances, int controller = 1)
	{
		database.exec("INSERT INTO ap_app (id_ap_app, id_vendor, app_id, type, name) VALUES (" + std::to_string(idApp) + ", "
			+ std::to_string(vendor) + ", " + std::to_string(appId) + ", 2, 'Probe" + std::to_string(appId) + "')");
		for (int i = 1; i <= instances; ++i)
			database.exec("INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, start_at_startup) VALUES ("
				+ std::to_string(idApp) + ", " + std::to_string(controller) + ", " + std::to_string(i) + ", 1)");
	}

	/// Runs the app manager, lets check() look while it runs, then stops it and returns its console output.
	std::string runAndStop(ProbeAppManager& appManager, const std::function<void()>& check)
	{
		testing::internal::CaptureStdout();
		Poco::Thread thread("App Manager");
		thread.start(appManager);
		check();
		queueApps.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
		bool allStopped = appManager.waitForAllAppsToStop();
		EXPECT_TRUE(thread.tryJoin(4 * WAIT_MS));
		EXPECT_TRUE(allStopped);
		return testing::internal::GetCapturedStdout();
	}
};

bool waitFor(const std::function<bool()>& condition)
{
	for (int i = 0; i < WAIT_MS / 10 && !condition(); ++i)
		Poco::Thread::sleep(10);
	return condition();
}

TEST_F(AppManagerStartTest, StartsEveryFlaggedInstanceOfTheMakerOnlyAndStopsThemAll)
{
	addApp(60, 4242, 3, 17);        // more instances than the pool had threads at first
	addApp(61, 999, 3, 1);          // another vendor: never started, nothing written
	addApp(62, 4242, 7, 1);         // no such app
	addApp(63, 4242, 3, 1, 2);      // another controller
	database.exec("UPDATE ap_app_instance SET start_at_startup=0 WHERE id_ap_app=60 AND instance_nr=17");
	database.exec("UPDATE ap_app_instance SET start_now=1 WHERE id_ap_app=60 AND instance_nr=17");
	ProbeAppManager appManager(1, 4242, &queueApps, nullptr);
	const std::string out = runAndStop(appManager, [&] {
		EXPECT_TRUE(waitFor([&] { return appManager.runs == 17; }));
	});
	EXPECT_EQ(17, appManager.runs);
	EXPECT_NE(std::string::npos, out.find("Invalid APP type (ap_app.app_id): 7\n"));
	EXPECT_EQ(std::string::npos, out.find("did not stop gracefully"));
	// Every app is deleted before the final line.
	size_t terminations = 0;
	for (size_t at = out.find(" TERMINATING APP"); at != std::string::npos; at = out.find(" TERMINATING APP", at + 1))
		++terminations;
	EXPECT_EQ(17u, terminations);
	EXPECT_GT(out.find(" AppManager::stopApps(), all apps stopped. APP manager will exit"), out.rfind(" TERMINATING APP"));
}

TEST_F(AppManagerStartTest, RestartsAnAppThatAsksForItWithAGrowingDelayAndLeavesOneThatIsDone)
{
	addApp(70, 4242, 2, 1);
	addApp(71, 4242, 1, 1);
	ProbeAppManager appManager(1, 4242, &queueApps, nullptr);
	const std::string out = runAndStop(appManager, [&] {
		// The first restart follows at once, the second after 1 s; the app that is done runs once.
		EXPECT_TRUE(waitFor([&] { return appManager.runs >= 4; }));
		Poco::Thread::sleep(500);
		EXPECT_LE(appManager.runs, 5);
	});
	EXPECT_NE(std::string::npos, out.find(" Restarting APP \"Probe2\" with app-instance-id=1\n"));
	EXPECT_EQ(std::string::npos, out.find("\"Probe1\""));
	// The reason for the delay is written once, however often the app is restarted.
	const size_t reason = out.find(" keeps ending soon after its start");
	ASSERT_NE(std::string::npos, reason);
	EXPECT_EQ(std::string::npos, out.find(" keeps ending soon after its start", reason + 1));
}

TEST_F(AppManagerStartTest, ARestartDelayKeepsItsLengthWhenTheWallClockIsSetBack)
{
	// The app manager reads the clock itself: the test runs again in a process whose wall clock it steps.
	const std::string offset = ZT::Test::steppedClockOfCurrentTest();
	if (offset.empty())
		return;
	addApp(70, 4242, 2, 1);
	ProbeAppManager appManager(1, 4242, &queueApps, nullptr);
	runAndStop(appManager, [&] {
		// The third run is followed by a delay of 2 s; the clock set back an hour within it holds the restart no longer.
		ASSERT_TRUE(waitFor([&] { return appManager.runs >= 3; }));
		Poco::Thread::sleep(300);
		ZT::Test::stepClock(offset, -3600);
		EXPECT_TRUE(waitFor([&] { return appManager.runs >= 4; }));
	});
}

TEST(AppManagerRestartDelayTest, GrowsFromNothingToTheLimit)
{
	const long expected[] = {0, 0, 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
	for (int quick = 0; quick < 10; ++quick)
		EXPECT_EQ(expected[quick], AppManager::restartDelayMs(quick)) << quick;
}

TEST_F(AppManagerTest, RefusesValuesAndRoutedNotifications)
{
	AppManager appManager(1, 4242, &queueApps, nullptr);
	ZT::BACnet::ValueContainer value;
	EXPECT_THROW(AppManager::getValue(1, value), Poco::NoPermissionException);
	EXPECT_THROW(AppManager::setValue(1, value), Poco::NoPermissionException);
	EXPECT_THROW(appManager.enqueueNotification(new Notification(), false), Poco::NoPermissionException);
}

} // namespace
