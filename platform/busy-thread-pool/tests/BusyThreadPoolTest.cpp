/*
 * Checks the pool's bookkeeping with runnables that block until the test lets them go, so that a
 * thread is busy for exactly as long as a test needs. A typical test starts its gates, waits until
 * each has entered run(), looks at the names and counts, then releases the gates and joins the
 * pool. State that changes on another thread shortly after a release is polled for up to five
 * seconds rather than read once. The later tests cover the awkward endings: a runnable that
 * throws, a refused start, a pool destroyed under a running thread and a stop that runs out of
 * time.
 */
#include "ZT_Platform/BusyThreadPool.h"

#include <Poco/ErrorHandler.h>
#include <Poco/Event.h>
#include <Poco/Exception.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using ZT::Platform::BusyThreadPool;

namespace {

/// A runnable that reports when it has begun and then blocks until it is released.
class Gate: public Poco::Runnable
{
public:
	void run() override
	{
		entered.set();
		released.wait();
		if (throwOnRelease)
			throw Poco::IllegalStateException("gate thrown");
		finished = true;
	}

	// Poco events reset themselves by default: a set() that comes before the wait is kept, and one
	// successful wait uses it up.
	Poco::Event entered;
	Poco::Event released;
	// A plain bool read on the pool thread, so it has to be set before the gate is started.
	bool throwOnRelease = false;
	// Set last and skipped by the throw, so true means that run() reached its normal end. Atomic
	// because the test thread reads it.
	std::atomic<bool> finished{false};
};

/// Polls the condition for at most five seconds.
bool eventually(const std::function<bool()>& condition)
{
	for (int i = 0; i < 500; ++i)
	{
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	// One more check after the last sleep, so that a condition met during that sleep still counts.
	return condition();
}

/// Counts the exceptions that escape pool threads instead of letting Poco print them.
class CountingErrorHandler: public Poco::ErrorHandler
{
public:
	// Poco picks the overload by the exception's type; counting in each of them makes the total
	// independent of it. The gate's exception arrives here. The calls come on pool threads, hence
	// the atomic counter.
	void exception(const Poco::Exception&) override { ++count; }
	void exception(const std::exception&) override { ++count; }
	void exception() override { ++count; }
	std::atomic<int> count{0};
};

} // namespace

TEST(BusyThreadPool, NamesTheBusyRunnablesInStartOrderUntilTheyReturn)
{
	BusyThreadPool pool("test", 1, 4);
	Gate a, b, c;
	pool.start(a, "PM Debounce Manager");
	pool.startWithPriority(Poco::Thread::PRIO_LOW, b, "PM Port Link Manager");
	pool.startWithPriority(Poco::Thread::PRIO_NORMAL, c, "PM Poll Manager");
	ASSERT_TRUE(a.entered.tryWait(5000) && b.entered.tryWait(5000) && c.entered.tryWait(5000));

	EXPECT_EQ(pool.busyThreadNames(),
		(std::vector<std::string>{"PM Debounce Manager", "PM Port Link Manager", "PM Poll Manager"}));
	EXPECT_EQ(pool.used(), 3);

	// Ending the middle one of three shows that the others keep their order when an entry between
	// them is removed.
	b.released.set();
	ASSERT_TRUE(eventually([&] { return !pool.isBusy(b); }));
	// Can be read without polling: the entry is removed after run() has returned, and finished is
	// set before that.
	EXPECT_TRUE(b.finished);
	EXPECT_TRUE(pool.isBusy(a));
	EXPECT_EQ(pool.busyThreadNames(), (std::vector<std::string>{"PM Debounce Manager", "PM Poll Manager"}));

	a.released.set();
	c.released.set();
	pool.joinAll();
	EXPECT_TRUE(eventually([&] { return pool.busyThreadNames().empty(); }));
}

TEST(BusyThreadPool, AnUnnamedRunnableCarriesThePoolsName)
{
	BusyThreadPool pool("apps", 1, 2);
	Gate gate;
	pool.start(gate);
	ASSERT_TRUE(gate.entered.tryWait(5000));
	EXPECT_EQ(pool.busyThreadNames(), std::vector<std::string>{"apps"});
	gate.released.set();
	pool.joinAll();
}

TEST(BusyThreadPool, ARunnableThatThrowsIsNoLongerBusyAndTheExceptionReachesTheErrorHandler)
{
	CountingErrorHandler handler;
	// The error handler is process-wide, so the previous one is kept and put back at the end of
	// the test.
	Poco::ErrorHandler* pPrevious = Poco::ErrorHandler::set(&handler);
	{
		// The inner block destroys the pool before the handler is replaced, so its thread has
		// ended before the handler goes out of scope.
		BusyThreadPool pool(1, 2);
		Gate gate;
		gate.throwOnRelease = true;
		pool.start(gate, "Thrower");
		ASSERT_TRUE(gate.entered.tryWait(5000));
		gate.released.set();
		EXPECT_TRUE(eventually([&] { return !pool.isBusy(gate); }));
		// Polled separately because unwinding removes the entry first and the exception reaches
		// the pool thread's handler after that.
		EXPECT_TRUE(eventually([&] { return handler.count == 1; }));
		pool.joinAll();
	}
	Poco::ErrorHandler::set(pPrevious);
}

TEST(BusyThreadPool, AFullPoolRefusesTheStartAndDoesNotNameTheRefusedRunnable)
{
	BusyThreadPool pool(1, 1);
	Gate first, second;
	pool.start(first, "first");
	ASSERT_TRUE(first.entered.tryWait(5000));
	// With a capacity of 1 and the first gate holding the thread, Poco refuses this start. The
	// entry made beforehand has to be taken back, which the next two checks confirm.
	EXPECT_THROW(pool.start(second, "second"), Poco::NoThreadAvailableException);
	EXPECT_FALSE(pool.isBusy(second));
	EXPECT_EQ(pool.busyThreadNames(), std::vector<std::string>{"first"});
	first.released.set();
	pool.joinAll();
}

TEST(BusyThreadPool, TheDefaultPoolIsPocosDefaultPoolAndCountsThreadsStartedThereDirectly)
{
	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	EXPECT_EQ(&pool.pool(), &Poco::ThreadPool::defaultPool());
	EXPECT_EQ(&pool, &BusyThreadPool::defaultPool());

	const int capacity = pool.capacity();
	pool.addCapacity(3);
	EXPECT_EQ(Poco::ThreadPool::defaultPool().capacity(), capacity + 3);
	// The default pool outlives this test, so the capacity is put back for whatever uses it next.
	pool.addCapacity(-3);

	Gate direct, tracked;
	// Started past the wrapper, so it adds to used() but has no entry in the registry.
	Poco::ThreadPool::defaultPool().start(direct);
	pool.start(tracked, "Web Server");
	ASSERT_TRUE(direct.entered.tryWait(5000) && tracked.entered.tryWait(5000));
	// Holds as long as nothing else in the test process is running on the default pool at this
	// moment.
	EXPECT_EQ(pool.used(), 2);
	EXPECT_EQ(pool.busyThreadNames(), std::vector<std::string>{"Web Server"});
	direct.released.set();
	tracked.released.set();
	pool.joinAll();
}

TEST(BusyThreadPool, ARunnableThatEndsWhileItsPoolIsDestroyedFindsItsBookkeeping)
{
	// Destroying the pool waits (up to 10 s) for the busy thread; the runnable ends during that
	// wait, after the pool object has already let go of its bookkeeping.
	Gate gate;
	auto pPool = std::make_unique<BusyThreadPool>(1, 1);
	pPool->start(gate, "late");
	ASSERT_TRUE(gate.entered.tryWait(5000));
	// The release must come from another thread, because this one is blocked in reset() meanwhile.
	// The 200 ms give the destructor time to begin.
	std::thread releaser([&gate] {
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
		gate.released.set();
	});
	pPool.reset();
	releaser.join();
	EXPECT_TRUE(gate.finished);
}

TEST(BusyThreadPool, ABoundedStopLeavesThreadsThatDoNotEndAndStopsThePoolOnceTheyHave)
{
	// Poco's stop would wait 10 s for each of these in turn.
	BusyThreadPool pool("stuck", 1, 4);
	Gate gates[3];
	for (Gate& gate: gates)
		pool.start(gate);
	for (Gate& gate: gates)
		ASSERT_TRUE(gate.entered.tryWait(5000));

	// The gates are still closed, so the call gives up after about 50 ms and stops nothing, as the
	// checks below confirm.
	EXPECT_FALSE(pool.stopAll(50));
	for (Gate& gate: gates)
		EXPECT_TRUE(pool.isBusy(gate)) << "still running, and still known by name";
	EXPECT_EQ(pool.used(), 3);

	// Threads that end within the time-out are waited for, and the pool is stopped.
	std::thread releaser([&gates] {
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
		for (Gate& gate: gates)
			gate.released.set();
	});
	// The 30 s are only an upper limit: the gates open after about 100 ms and the call returns
	// soon after they have ended.
	EXPECT_TRUE(pool.stopAll(30000));
	releaser.join();
	EXPECT_EQ(pool.allocated(), 0) << "every thread of the pool was ended";
	for (const Gate& gate: gates)
		EXPECT_TRUE(gate.finished);
}
