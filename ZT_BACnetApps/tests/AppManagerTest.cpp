#include "ZT_BACnetApps/AppBase.h"
#include "ZT_BACnetApps/AppManager.h"

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/Watchdog/NotificationSanityResponse.h"

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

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
