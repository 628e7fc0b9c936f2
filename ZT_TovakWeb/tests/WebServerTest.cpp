#include "ZT_TovakWeb/WS/WebServer.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_Utility/Notification.h"

#include <Poco/AutoPtr.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ZT::TovakWeb::WebServer;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

Poco::AutoPtr<Notification> note(Notification::ACTION action, Poco::NotificationQueue* pReply = nullptr)
{
	return new Notification(action, Notification::UNDEFINED, pReply, nullptr);
}

/// Runs a web server on its own thread; the test ends it.
class WebServerTest: public ::testing::Test
{
protected:
	void startServer(bool safeMode)
	{
		startingBefore = NotificationQueueWorker::startingWorkers();
		pServer.reset(new WebServer(4711, &queue, nullptr, &bacnetQueue, safeMode));
		thread.start(*pServer);
	}

	void TearDown() override
	{
		if (thread.isRunning())
		{
			BaseHandlerHelper::staticEventStopWebServer.set();
			queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
			thread.join();
		}
	}

	Poco::NotificationQueue queue;
	Poco::NotificationQueue bacnetQueue;
	std::unique_ptr<WebServer> pServer;
	Poco::Thread thread;
	int startingBefore = 0;
};

} // namespace

TEST_F(WebServerTest, PublishesTheWebServicesStateAndAnswersTheWatchdog)
{
	startServer(true);
	EXPECT_EQ(BaseHandlerHelper::staticBacnetDeviceIdentiferSelf, 4711u);
	EXPECT_EQ(BaseHandlerHelper::pQueueResponse, &queue);
	EXPECT_EQ(BaseHandlerHelper::pQueueBACnetClient, &bacnetQueue);
	EXPECT_TRUE(BaseHandlerHelper::safeMode);

	Poco::NotificationQueue answers;
	queue.enqueueNotification(note(Notification::SANITY_REQUEST, &answers));
	Poco::AutoPtr<Poco::Notification> pAnswer(answers.waitDequeueNotification(5000));
	ASSERT_FALSE(pAnswer.isNull());
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), startingBefore);
	EXPECT_TRUE(BaseHandlerHelper::staticWebServerRunning);

	queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
	ASSERT_TRUE(thread.tryJoin(5000));
	EXPECT_FALSE(BaseHandlerHelper::staticWebServerRunning);
}

TEST_F(WebServerTest, AStopWaitsForThePermissionThatARunningSaveHolds)
{
	startServer(false);
	EXPECT_FALSE(BaseHandlerHelper::safeMode);
	// A configuration save that asked for termination holds the permission until it committed.
	BaseHandlerHelper::staticEventStopWebServer.reset();
	queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
	EXPECT_FALSE(thread.tryJoin(300));

	BaseHandlerHelper::staticEventStopWebServer.set();
	ASSERT_TRUE(thread.tryJoin(5000));
	EXPECT_FALSE(BaseHandlerHelper::staticWebServerRunning);
}

TEST(WebServer, CarriesTheMakersIdentity)
{
	EXPECT_EQ(WebServer::vendorIdentifier, 4242);
	EXPECT_EQ(WebServer::vendorName, "Ulvenor");
	EXPECT_EQ(WebServer::softwareVersion, "1.2021.10.15");
}
