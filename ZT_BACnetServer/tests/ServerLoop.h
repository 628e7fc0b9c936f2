#pragma once

// The BACnet server worker run on a thread of its own over the test database, as the daemon runs it, and what the
// tests that talk to it share: a client helper with a response queue of its
// own.

#include "ZT_BACnetServer/Client/ServiceHelper.h"
#include "ZT_BACnetServer/KemBACnetServer.h"

#include "TestSupport.h"

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <memory>

namespace ZT {
namespace Test {

/// A helper as the web service or an app would be: the BACnet queue and a response queue of its own.
class Asker: public ZT::BACnet::Client::ServiceHelper
{
public:
	explicit Asker(Poco::NotificationQueue* bacnetQueue): _bacnetQueue(bacnetQueue) {}

	Poco::NotificationQueue* getQueueBACnetClient() const override { return _bacnetQueue; }
	Poco::NotificationQueue* getQueueResponse() const override { return &responses; }

	mutable Poco::NotificationQueue responses;

private:
	Poco::NotificationQueue* _bacnetQueue;
};

/// The server of bn_device row 1 on the queue, run on its own thread between start() and stop().
class ServerLoop
{
public:
	explicit ServerLoop(Poco::NotificationQueue& queue): _queue(queue) {}

	~ServerLoop() { stop(); }

	/// Builds the server (its device and objects from the database) and runs it until it reports started.
	void start(bool clientEnabled)
	{
		const int before = ZT::Utility::NotificationQueueWorker::startingWorkers();
		server.reset(new ZT::BACnet::Server::KemBACnetServer(1, &_queue, clientEnabled, nullptr));
		_thread.start(*server);
		for (int i = 0; i < 1000 && ZT::Utility::NotificationQueueWorker::startingWorkers() > before; ++i)
			Poco::Thread::sleep(10);
	}

	/// Asks the loop to stop, waits for it and deletes the server; nothing when it does not run.
	void stop()
	{
		if (!server)
			return;
		using ZT::Utility::Notification;
		_queue.enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
		EXPECT_TRUE(_thread.tryJoin(10000));
		server.reset();
	}

	std::unique_ptr<ZT::BACnet::Server::KemBACnetServer> server;

private:
	Poco::NotificationQueue& _queue;
	Poco::Thread _thread;
};

} // namespace Test
} // namespace ZT
