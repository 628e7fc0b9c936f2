#include "ZT_Peripherals/TulPeripheralManager.h"

#include "ZT_Platform/BusyThreadPool.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/NotificationQueue.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using ZT::Peripherals::TulPeripheralManager;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

bool eventually(const std::function<bool()>& condition)
{
	for (int i = 0; i < 500; ++i)
	{
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return condition();
}

Poco::AutoPtr<Poco::Notification> subscription(Notification::ACTION action, Notification::ACTION filter, Poco::NotificationQueue* pQueue)
{
	return new Notification(action, filter, pQueue, nullptr);
}

/// Starts the manager for controller 1 and waits until its workers report that they run; stops
/// and destroys it at the end.
class PeripheralManagerTest: public ::testing::Test
{
protected:
	void SetUp() override
	{
		const int before = NotificationQueueWorker::startingWorkers();
		TulPeripheralManager::start(1);
		ASSERT_TRUE(eventually([&] { return NotificationQueueWorker::startingWorkers() == before; }));
	}

	void TearDown() override
	{
		TulPeripheralManager::stop();
		EXPECT_TRUE(eventually([] { return ZT::Platform::BusyThreadPool::defaultPool().busyThreadNames().empty(); }));
		TulPeripheralManager::destroy();
	}
};

} // namespace

TEST_F(PeripheralManagerTest, StartsThePeripheralWorkersOnTheDefaultPoolUnderTheirThreadNames)
{
	EXPECT_EQ(ZT::Platform::BusyThreadPool::defaultPool().busyThreadNames(),
		(std::vector<std::string>{"PM Debounce Manager", "PM Port Link Manager", "PM Poll Manager"}));
}

TEST_F(PeripheralManagerTest, EveryListedQueueIsServedAndAnswersTheWatchdog)
{
	std::vector<Poco::NotificationQueue*> queues{nullptr};
	EXPECT_EQ(TulPeripheralManager::getAllQueues(queues, true), 4);
	EXPECT_EQ(TulPeripheralManager::getAllQueues(queues, false), 3);
	EXPECT_EQ(queues[2], ZT::Peripherals::KemPortLinkManager::getQueue());

	Poco::NotificationQueue answers;
	for (Poco::NotificationQueue* pQueue: queues)
		pQueue->enqueueUrgentNotification(new Notification(Notification::SANITY_REQUEST, Notification::UNDEFINED, &answers, nullptr));
	for (int i = 0; i < 3; ++i)
	{
		Poco::AutoPtr<Poco::Notification> pAnswer(answers.waitDequeueNotification(5000));
		ASSERT_FALSE(pAnswer.isNull());
		EXPECT_EQ(dynamic_cast<Notification&>(*pAnswer).action, Notification::SANITY_RESPONSE);
	}
}

TEST_F(PeripheralManagerTest, ASecondStartChangesNothing)
{
	std::vector<Poco::NotificationQueue*> before, after;
	TulPeripheralManager::getAllQueues(before, false);
	TulPeripheralManager::start(2);
	TulPeripheralManager::getAllQueues(after, false);
	EXPECT_EQ(before, after);
	EXPECT_EQ(ZT::Platform::BusyThreadPool::defaultPool().busyThreadNames().size(), 3u);
}

TEST_F(PeripheralManagerTest, SubscriptionsAreRoutedByTheirFilter)
{
	Poco::NotificationQueue subscriber;
	const Notification::ACTION routed[] = {Notification::WRITE, Notification::COV_EVENT, Notification::DEBOUNCED_VALUE,
		Notification::PULSE, Notification::ADD, Notification::REMOVE, Notification::DEVICE_CREATED};
	for (Notification::ACTION filter: routed)
	{
		EXPECT_TRUE(TulPeripheralManager::enqueueNotification(subscription(Notification::SUBSCRIBE, filter, &subscriber), false, true)) << filter;
		EXPECT_TRUE(TulPeripheralManager::enqueueNotification(subscription(Notification::UNSUBSCRIBE, filter, &subscriber), true, true)) << filter;
	}
	EXPECT_TRUE(subscriber.empty());
}

TEST_F(PeripheralManagerTest, AFilterThatNoWorkerPublishesThrowsCode605WithTheAction)
{
	Poco::NotificationQueue subscriber;
	for (Notification::ACTION filter: {Notification::UNDEFINED, Notification::RESULT, Notification::SANITY_RESPONSE})
	{
		try
		{
			TulPeripheralManager::enqueueNotification(subscription(Notification::SUBSCRIBE, filter, &subscriber), false, true);
			ADD_FAILURE() << "filter " << filter << " was routed";
		}
		catch (const Poco::NullPointerException& e)
		{
			EXPECT_EQ(e.code(), 605);
			EXPECT_EQ(e.message(), "@|9");
		}
	}
}

TEST_F(PeripheralManagerTest, OtherNotificationsAreIgnored)
{
	EXPECT_TRUE(TulPeripheralManager::enqueueNotification(new Notification(Notification::READ, Notification::UNDEFINED, nullptr, nullptr), false, true));
	EXPECT_TRUE(TulPeripheralManager::enqueueNotification(new Poco::Notification, false, true));
	TulPeripheralManager::activatePublishing();
	EXPECT_EQ(ZT::Platform::BusyThreadPool::defaultPool().busyThreadNames().size(), 3u);
}

TEST_F(PeripheralManagerTest, AStopRunningThroughTheRouterStopsEveryWorker)
{
	EXPECT_TRUE(TulPeripheralManager::enqueueNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr), true, true));
	EXPECT_TRUE(eventually([] { return ZT::Platform::BusyThreadPool::defaultPool().busyThreadNames().empty(); }));
}

TEST(PeripheralManagerWithoutManager, RoutesNothingAndStopsNothing)
{
	Poco::NotificationQueue subscriber;
	EXPECT_FALSE(TulPeripheralManager::enqueueNotification(subscription(Notification::SUBSCRIBE, Notification::COV_EVENT, &subscriber), false, true));
	TulPeripheralManager::activatePublishing();
	TulPeripheralManager::stop();
	TulPeripheralManager::destroy();
	std::vector<Poco::NotificationQueue*> queues;
	EXPECT_THROW(TulPeripheralManager::getAllQueues(queues, false), Poco::NullPointerException);
	EXPECT_EQ(ZT::Peripherals::KemPortLinkManager::getQueue(), nullptr);
}

TEST(PeripheralManagerWithoutManager, ANegativeControllerIdStartsNothing)
{
	TulPeripheralManager::start(-1);
	std::vector<Poco::NotificationQueue*> queues;
	EXPECT_THROW(TulPeripheralManager::getAllQueues(queues, false), Poco::NullPointerException);
}
