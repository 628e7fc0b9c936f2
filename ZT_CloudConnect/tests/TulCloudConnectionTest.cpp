/*
 * Checks how the worker treats its queue, its subscribers and the shared count of starting
 * workers, through a probe that exposes what the base class holds. Construction raises that count
 * by one and run() does not lower it, so each test ends with one workerStarted() call to balance
 * its worker.
 */
#include "ZT_CloudConnect/TulCloudConnection.h"

#include "ZT_Utility/Notification.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using ZT::CloudConnect::TulCloudConnection;
using ZT::Utility::NotificationQueueWorker;

namespace {

class QueueProbe: public TulCloudConnection
{
public:
	using TulCloudConnection::TulCloudConnection;
	Poco::NotificationQueue* queue() const { return _pReadQueue; }
	bool ownsQueue() const { return ownsReadQueue; }
	std::size_t subscriberCount() const { return subscribers.size(); }
};

TEST(TulCloudConnection, OwnsAQueueOfItsOwnWhenGivenNone)
{
	// The count is static and may not be zero here, so the test checks the difference.
	const int starting = NotificationQueueWorker::startingWorkers();
	{
		QueueProbe worker(7, nullptr, nullptr);
		EXPECT_EQ(starting + 1, NotificationQueueWorker::startingWorkers());
		ASSERT_NE(nullptr, worker.queue());
		EXPECT_TRUE(worker.ownsQueue());
		EXPECT_TRUE(worker.queue()->empty());
		EXPECT_EQ(0u, worker.subscriberCount());
		worker.queue()->enqueueNotification(new Poco::Notification);
	} // the owned queue goes with the worker, with what it still holds (the sanitizers see a leak)
	NotificationQueueWorker::workerStarted();
}

TEST(TulCloudConnection, RunReturnsAtOnceAndLeavesTheCallersQueueAsItWas)
{
	Poco::NotificationQueue queue;
	Poco::NotificationQueue subscriberQueue;
	const std::vector<NotificationQueueWorker::Subscriber> list{
		NotificationQueueWorker::Subscriber::create(&subscriberQueue, ZT::Utility::Notification::UNDEFINED)};
	const int starting = NotificationQueueWorker::startingWorkers();
	{
		QueueProbe worker(0, &queue, &list);
		EXPECT_EQ(&queue, worker.queue());
		EXPECT_FALSE(worker.ownsQueue());
		EXPECT_EQ(1u, worker.subscriberCount());
		// One waiting notification makes a read visible: had run() taken it, the size would be 0,
		// not 1.
		queue.enqueueNotification(new Poco::Notification);
		const auto start = std::chrono::steady_clock::now();
		worker.run();
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
		// run() neither reads the queue nor reports the worker as started.
		EXPECT_EQ(1, queue.size());
		EXPECT_EQ(starting + 1, NotificationQueueWorker::startingWorkers());
	}
	// A borrowed queue must outlive the worker with its content intact, unlike the owned queue
	// above.
	EXPECT_EQ(1, queue.size());
	NotificationQueueWorker::workerStarted();
}

} // namespace
