/*
 * Runs a WebServer on its own thread and drives it through its notification queue, checking it by
 * the static fields of BaseHandlerHelper, by the status of loopback GETs and by the log. A server
 * test sets up the tk_http row before startServer, because the listeners follow that row. Where a
 * test needs the server up, it sends a SANITY_REQUEST carrying a reply queue and waits for the
 * answer. An urgent STOP_RUNNING then ends the thread, which also needs staticEventStopWebServer
 * to be set.
 */
#include "support/DatabaseFixture.h"

#include "ZT_TovakWeb/WS/WebServer.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_Utility/Notification.h"

#include <Poco/AutoPtr.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ZT::TovakWeb::WebServer;
using ZT::TovakWeb::BACnetWS::BaseHandlerHelper;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

// The AutoPtr takes over the reference that new created. pReply stays a bare pointer, so the reply
// queue has to live until the answer has arrived.
Poco::AutoPtr<Notification> note(Notification::ACTION action, Poco::NotificationQueue* pReply = nullptr)
{
	return new Notification(action, Notification::UNDEFINED, pReply, nullptr);
}

/// The status of a GET of the path on the port, or 0 when nothing answers.
int statusOf(Poco::UInt16 port, const std::string& path)
{
	try
	{
		Poco::Net::HTTPClientSession session("127.0.0.1", port);
		// A server that accepts but stays silent ends in a timeout exception and so counts as 0
		// too.
		session.setTimeout(Poco::Timespan(10, 0));
		Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, path, Poco::Net::HTTPMessage::HTTP_1_1);
		session.sendRequest(request);
		Poco::Net::HTTPResponse response;
		// Reads up to 1 MiB of the body and drops it; the status comes from the header.
		session.receiveResponse(response).ignore(1 << 20);
		return response.getStatus();
	}
	catch (const Poco::Exception&)
	{
		return 0;
	}
}

/// Runs a web server on its own thread over a revised database (no listener unless a test opens
/// one); the test ends it.
class WebServerTest: public ZT::Test::DatabaseTest
{
protected:
	void SetUp() override
	{
		// The port is set although both listeners are off, because the safe-mode test listens on
		// it without use_http.
		exec("UPDATE tk_http SET use_http=0, use_https=0, http_port=" + std::to_string(ZT::Test::reservedPort()));
	}

	void startServer(bool safeMode)
	{
		// Taken before the server exists, so that a worker counted as starting cannot slip into
		// the baseline.
		startingBefore = NotificationQueueWorker::startingWorkers();
		pServer.reset(new WebServer(4711, &queue, nullptr, &bacnetQueue, safeMode));
		thread.start(*pServer);
	}

	void TearDown() override
	{
		if (thread.isRunning())
		{
			// Set before the stop: a test that failed while the event was reset would otherwise
			// leave the server waiting and the unlimited join() below hanging.
			BaseHandlerHelper::staticEventStopWebServer.set();
			queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
			thread.join();
		}
	}

	// The server holds plain pointers to both queues and the thread runs the server by reference.
	// Members are destroyed in reverse order, so the queues declared first outlive both.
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
	// Checked without waiting for the thread, so the constructor itself has to publish these
	// values.
	EXPECT_EQ(BaseHandlerHelper::staticBacnetDeviceIdentiferSelf, 4711u);
	EXPECT_EQ(BaseHandlerHelper::pQueueResponse, &queue);
	EXPECT_EQ(BaseHandlerHelper::pQueueBACnetClient, &bacnetQueue);
	EXPECT_TRUE(BaseHandlerHelper::safeMode);

	Poco::NotificationQueue answers;
	queue.enqueueNotification(note(Notification::SANITY_REQUEST, &answers));
	// waitDequeueNotification hands over ownership and gives null after 5 seconds, which the
	// assertion turns into a failure.
	Poco::AutoPtr<Poco::Notification> pAnswer(answers.waitDequeueNotification(5000));
	ASSERT_FALSE(pAnswer.isNull());
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), startingBefore);
	EXPECT_TRUE(BaseHandlerHelper::staticWebServerRunning);
	// Safe mode always opens the plain listener, whatever use_http says.
	const Poco::UInt16 port = static_cast<Poco::UInt16>(std::stoi(value("SELECT http_port FROM tk_http")));
	EXPECT_EQ(statusOf(port, "/.well-known/ashrae"), 200);

	queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
	// A limited join makes a hanging server a failed test instead of a stuck run.
	ASSERT_TRUE(thread.tryJoin(5000));
	EXPECT_FALSE(BaseHandlerHelper::staticWebServerRunning);
	EXPECT_EQ(statusOf(port, "/.well-known/ashrae"), 0) << "the listener is closed";
}

TEST_F(WebServerTest, APortInUseLeavesThatListenerOutAndTheServerRunning)
{
	// Port 0 lets the system pick a free port. The socket stays open to the end of the test, so
	// the server cannot bind that port.
	Poco::Net::ServerSocket taken(Poco::Net::SocketAddress("0.0.0.0", 0));
	exec("UPDATE tk_http SET use_http=1, http_port=" + std::to_string(taken.address().port()));
	startServer(false);
	Poco::NotificationQueue answers;
	queue.enqueueNotification(note(Notification::SANITY_REQUEST, &answers));
	ASSERT_FALSE(Poco::AutoPtr<Poco::Notification>(answers.waitDequeueNotification(10000)).isNull());
	queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
	ASSERT_TRUE(thread.tryJoin(5000));
	// Searched after the join, when the server thread can add no more entries.
	bool logged = false;
	for (const auto& entry : log.entries())
		logged = logged || entry.definition == 3039;
	EXPECT_TRUE(logged);
}

TEST_F(WebServerTest, AMissingCertificateLeavesTheSecureListenerOut)
{
	const Poco::UInt16 plain = static_cast<Poco::UInt16>(ZT::Test::reservedPort());
	exec("UPDATE tk_http SET use_http=1, http_port=" + std::to_string(plain) + ", use_https=1, https_port="
		+ std::to_string(ZT::Test::reservedPort()) + ", ssl_private_key_file='/nonexistent/key.pem', ssl_certificate_file='/nonexistent/cert.pem'");
	startServer(false);
	Poco::NotificationQueue answers;
	queue.enqueueNotification(note(Notification::SANITY_REQUEST, &answers));
	ASSERT_FALSE(Poco::AutoPtr<Poco::Notification>(answers.waitDequeueNotification(10000)).isNull());
	// The plain listener has to answer although the key and certificate paths of the secure one
	// lead nowhere.
	EXPECT_EQ(statusOf(plain, "/.well-known/ashrae"), 200);
	queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
	ASSERT_TRUE(thread.tryJoin(5000));
}

TEST_F(WebServerTest, AStopWaitsForThePermissionThatARunningSaveHolds)
{
	startServer(false);
	// The flag is static, so this also shows that a new server overwrites what an earlier
	// safe-mode one left.
	EXPECT_FALSE(BaseHandlerHelper::safeMode);
	// A configuration save that asked for termination holds the permission until it committed.
	BaseHandlerHelper::staticEventStopWebServer.reset();
	queue.enqueueUrgentNotification(note(Notification::STOP_RUNNING));
	// Still running after 300 ms means the stop is held back; the same thread has to end once the
	// event is set below.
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
