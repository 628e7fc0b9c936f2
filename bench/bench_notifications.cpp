// Notification fan-out: one publication through a worker's subscriber list reaching 1, 4 and 16
// subscriber queues, within one thread and across worker threads.

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace {

class Publisher: public NotificationQueueWorker
	// A worker that is never run: the benchmark publishes through its routing directly.
{
public:
	explicit Publisher(const std::vector<Subscriber>& subscribers): NotificationQueueWorker(nullptr, &subscribers) {}
	void run() override {}
};

class Consumer: public Poco::Runnable
	// Takes notifications from its queue until it has seen the expected number, then signals.
{
public:
	Poco::NotificationQueue queue;
	std::atomic<long> expected{0};
	// Auto-reset: each wait() consumes one signal, so the same event serves batch after batch, and
	// a set() that comes before the wait() is kept until then.
	Poco::Event done{true};

	void run() override
	{
		long seen = 0;
		for (;;)
		{
			Poco::AutoPtr<Poco::Notification> pNf(queue.waitDequeueNotification());
			if (!pNf)
				return;
			// With expected at 1000, the thousandth notification signals done and the count starts
			// again at 0 for the next batch.
			if (++seen == expected.load())
			{
				seen = 0;
				done.set();
			}
		}
	}
};

void BM_PublishAndDrain(benchmark::State& state)
{
	const int fanOut = static_cast<int>(state.range(0));
	std::vector<std::unique_ptr<Poco::NotificationQueue>> queues;
	std::vector<NotificationQueueWorker::Subscriber> subscribers;
	for (int i = 0; i < fanOut; ++i)
	{
		queues.emplace_back(new Poco::NotificationQueue);
		subscribers.emplace_back(queues.back().get(), Notification::COV_EVENT);
	}
	Publisher publisher(subscribers);
	for (auto _ : state)
	{
		publisher.enqueueNotification(new Notification(Notification::COV_EVENT, Notification::UNDEFINED, nullptr, nullptr), false);
		// Draining within the timed loop keeps the queues from growing over the iterations.
		// dequeueNotification() does not block; on an empty queue it gives null.
		for (auto& q : queues)
			Poco::AutoPtr<Poco::Notification> drained(q->dequeueNotification());
	}
	NotificationQueueWorker::workerStarted();
	state.SetItemsProcessed(state.iterations());
	// With a fan-out of 4, 1,000 iterations count as 1,000 items but 4,000 deliveries.
	state.counters["deliveries/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * fanOut, benchmark::Counter::kIsRate);
}

void BM_FanOutToWorkerThreads(benchmark::State& state)
{
	const int fanOut = static_cast<int>(state.range(0));
	const long batch = 1000;
	std::vector<std::unique_ptr<Consumer>> consumers;
	std::vector<std::unique_ptr<Poco::Thread>> threads;
	std::vector<NotificationQueueWorker::Subscriber> subscribers;
	for (int i = 0; i < fanOut; ++i)
	{
		consumers.emplace_back(new Consumer);
		// Set before the thread starts, so that run() never compares its count with the initial 0.
		consumers.back()->expected = batch;
		threads.emplace_back(new Poco::Thread);
		threads.back()->start(*consumers.back());
		// The list gets the queue's address. Each Consumer is its own heap allocation, so that
		// address stays valid while the consumers vector grows.
		subscribers.emplace_back(&consumers.back()->queue, Notification::UNDEFINED);
	}
	Publisher publisher(subscribers);
	for (auto _ : state)
	{
		for (long i = 0; i < batch; ++i)
			publisher.enqueueNotification(new Notification(Notification::COV_EVENT, Notification::UNDEFINED, nullptr, nullptr), false);
		// An iteration ends when the slowest consumer has seen the whole batch, so no queue ever
		// holds more than 1000 notifications.
		for (auto& c : consumers)
			c->done.wait();
	}
	for (auto& c : consumers)
		c->queue.wakeUpAll();
	for (auto& t : threads)
		t->join();
	NotificationQueueWorker::workerStarted();
	state.SetItemsProcessed(state.iterations() * batch);
	state.counters["deliveries/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * batch * fanOut,
		benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_PublishAndDrain)->Arg(1)->Arg(4)->Arg(16);
// Wall-clock time, since this thread sleeps in wait() while the consumers work, and its own CPU
// time would leave that out.
BENCHMARK(BM_FanOutToWorkerThreads)->Arg(1)->Arg(4)->Arg(16)->UseRealTime();

BENCHMARK_MAIN();
