// Tests of the watchdog worker with real worker threads: sanity cycles while everyone answers,
// the bark and the escalation through the steps when a worker stays silent, the heartbeats sent to
// systemd meanwhile, and the shut-down. Times are whole seconds, so these tests take a few each.

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Watchdog/NotificationSanityRequest.h"
#include "ZT_Utility/Watchdog/NotificationSanityResponse.h"
#include "ZT_Utility/Watchdog/Watchdog.h"

#include "WatchdogTestSupport.h"

#include <Poco/Data/Statement.h>
#include <Poco/Mutex.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Poco::Data::Keywords;
using ZT::Test::CoutCapture;
using ZT::Test::NotifySocket;
using ZT::Test::ScopedEnv;
using ZT::Test::TerminationCatcher;
using ZT::Test::waitFor;
using ZT::Utility::KemLogSystem;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;
using ZT::Utility::Watchdog::NotificationSanityRequest;
using ZT::Utility::Watchdog::NotificationSanityResponse;
using ZT::Utility::Watchdog::Parameters;
using ZT::Utility::Watchdog::ShutdownMethod;
using ZT::Utility::Watchdog::Watchdog;
using ZT::Utility::Watchdog::WatchdogSrv;

namespace {

// Upper bound in milliseconds for a join. A thread that ends in time costs no waiting, so the full
// 20 seconds pass only when one hangs, and the destructors below then treat that as a failure.
const long JOIN_MS = 20000;

/// A worker that serves its own queue like every worker of the daemon and notes when each sanity
/// request reached it.
class Responder: public NotificationQueueWorker
{
public:
	Responder():
		NotificationQueueWorker(nullptr, nullptr)
	{
		// The thread starts in the constructor body, not in the initialiser list, because run()
		// uses _mutex and _requests, which are declared after _thread and would not exist yet.
		_thread.start(*this);
	}

	~Responder() override
	{
		// Urgent, so the stop overtakes sanity requests still waiting in the queue and the join
		// below does not depend on a backlog.
		_pReadQueue->enqueueUrgentNotification(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
		if (!_thread.tryJoin(JOIN_MS))
			std::abort(); // freeing the worker under its running thread would only hide the fault
	}

	void run() override
	{
		workerStarted();
		for (;;)
		{
			Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(0));
			// The cast gives null for an empty result as well as for a foreign notification type,
			// so neither is counted. Both still go to handleNotification().
			auto* pNotification = dynamic_cast<Notification*>(pNf.get());
			if (pNotification && pNotification->action == Notification::SANITY_REQUEST)
			{
				// The arrival is noted before handleNotification() deals with the request, so the
				// stored times measure when requests came in. The lock ends with this block and is
				// not held during the handling.
				Poco::FastMutex::ScopedLock lock(_mutex);
				_requests.push_back(Poco::Timestamp());
			}
			if (handleNotification(pNf))
				return;
		}
	}

	Poco::NotificationQueue* queue() const { return _pReadQueue; }

	std::vector<Poco::Timestamp> requests() const
	{
		// Returns a copy made under the lock, so a test can walk through the times while the
		// worker thread keeps appending.
		Poco::FastMutex::ScopedLock lock(_mutex);
		return _requests;
	}

private:
	Poco::Thread _thread;
	mutable Poco::FastMutex _mutex;
	std::vector<Poco::Timestamp> _requests;
};

/// The calls a service received, in order.
class Recorder
{
public:
	void add(const std::string& event)
	{
		// The watchdog thread adds events while the test thread polls with has(), hence the lock
		// on both sides.
		Poco::FastMutex::ScopedLock lock(_mutex);
		_events.push_back(event);
	}

	std::vector<std::string> events() const
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		return _events;
	}

	bool has(const std::string& event) const
	{
		// events() takes the lock itself. Locking here too would deadlock, since a FastMutex is
		// not recursive.
		const std::vector<std::string> all = events();
		return std::find(all.begin(), all.end(), event) != all.end();
	}

private:
	mutable Poco::FastMutex _mutex;
	std::vector<std::string> _events;
};

/// A service that records its calls (heartbeats aside) and answers shutdown() with the time-out.
class RecordingSrv: public WatchdogSrv
{
public:
	explicit RecordingSrv(Recorder& recorder):
		_recorder(recorder)
	{
	}

	// The one call that also runs the base implementation; the other overrides replace it
	// entirely.
	void init() override { WatchdogSrv::init(); _recorder.add("init"); }
	void loading() override { _recorder.add("loading"); }
	void ready() override { _recorder.add("ready"); }
	void disable() override { _recorder.add("disable"); }
	// The returned value steers the watchdog: a positive one is followed by the next step, while 0
	// sends it back to the open cycle. A step made with time-out 50 records "shutdown 50" and
	// returns 50.
	int shutdown(int ms) override { _recorder.add("shutdown " + std::to_string(ms)); return ms; }
	// Not recorded, because the number of heartbeats depends on timing and the tests compare the
	// whole event list exactly.
	void heartbeat() override {}

private:
	// A reference, so the recorder must outlive the parameters and the watchdog that use this
	// service. The tests declare it before both.
	Recorder& _recorder;
};

ShutdownMethod step(int type, int timeoutMs)
{
	// The cast lets tests pass plain numbers such as 2 or RECORDED as well as the named types.
	ShutdownMethod method(static_cast<ShutdownMethod::Type>(type));
	method.timeoutShutdownFailMs = timeoutMs;
	return method;
}

const int RECORDED = 9;
	// A type without a service of its own: the step gets a recording one.

ShutdownMethod recordingStep(int type, int timeoutMs, Recorder& recorder)
{
	ShutdownMethod method = step(type, timeoutMs);
	method.service = new RecordingSrv(recorder);
	return method;
}

/// The watchdog on a thread of its own, as the daemon runs it. The object is freed only once the
/// thread has ended; if it does not end, the test fails and the watchdog is left alone.
class WatchdogRun
{
public:
	// Construction does not start the thread, but the watchdog already initialises its services
	// here. Tests use the gap before start() to register queues and to check that first state.
	explicit WatchdogRun(const Parameters& parameters):
		_queue(new Poco::NotificationQueue),
		_watchdog(new Watchdog(parameters, _queue.get())),
		_thread(new Poco::Thread("Watchdog"))
	{
	}

	~WatchdogRun()
	{
		// False for a run that was never started or has already been joined, so neither gets a
		// stop notification.
		if (_thread->isRunning())
		{
			stop();
			if (!_thread->tryJoin(JOIN_MS))
			{
				ADD_FAILURE() << "the watchdog thread does not end";
				// Giving up ownership leaks all three on purpose: the running thread still uses
				// the watchdog, and the watchdog still uses the queue.
				_thread.release();
				_watchdog.release();
				_queue.release();
			}
		}
	}

	void start() { _thread->start(*_watchdog); }

	// An urgent stop goes ahead of everything waiting in the queue. With false it goes to the end,
	// so notifications queued earlier are handled first.
	void stop(bool urgent = true)
	{
		Poco::AutoPtr<Notification> stop = new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr);
		if (urgent)
			_queue->enqueueUrgentNotification(stop);
		else
			_queue->enqueueNotification(stop);
	}

	/// True when the thread has ended within the time.
	bool ended(long ms = JOIN_MS) { return _thread->tryJoin(ms); }

	Watchdog& watchdog() { return *_watchdog; }
	Poco::NotificationQueue& queue() { return *_queue; }

private:
	// The order of these members matters: the watchdog is built with a raw pointer to the queue,
	// so the queue is created first and, as members are destroyed in reverse, freed last.
	std::unique_ptr<Poco::NotificationQueue> _queue;
	std::unique_ptr<Watchdog> _watchdog;
	std::unique_ptr<Poco::Thread> _thread;
};

class WatchdogWorkerTest: public ::testing::Test
{
protected:
	WatchdogWorkerTest()
	{
		// The logger is global and replaced for each test. It is created after the db member and
		// deleted in the destructor body, before db goes, so the database is there for as long as
		// entries are being written.
		KemLogSystem::pLogger = new KemLogSystem("BACnet Server", 1);
	}

	~WatchdogWorkerTest() override
	{
		closeLog();
	}

	void closeLog()
	{
		// Deleting null does nothing, so the destructor may call this again after barks() has
		// already closed the log.
		delete KemLogSystem::pLogger;
		KemLogSystem::pLogger = nullptr;
	}

	/// The parameters of every stored bark (definition 101), in order. Closes the log system to
	/// have every entry written: call it once the watchdog has ended.
	std::vector<std::vector<std::string>> barks()
	{
		closeLog();
		std::vector<int> keys;
		std::vector<std::string> current, next;
		// Each log parameter is a row of its own, so the table is joined twice to bring parameters
		// 0 and 1 onto one line. The first is the type of the step taken, the second the type of
		// the step after it, or "0" when none follows. An entry lacking either parameter would
		// drop out of the result.
		Poco::Data::Statement(db.session()) << "SELECT l.id_lg_log, a.value, b.value FROM lg_log l "
			"JOIN lg_log_param a ON a.id_lg_log = l.id_lg_log AND a.param_nr = 0 "
			"JOIN lg_log_param b ON b.id_lg_log = l.id_lg_log AND b.param_nr = 1 "
			"WHERE l.id_lg_log_def = 101 ORDER BY l.id_lg_log", into(keys), into(current), into(next), now;
		std::vector<std::vector<std::string>> result;
		for (std::size_t i = 0; i < keys.size(); ++i)
			result.push_back({current[i], next[i]});
		return result;
	}

	Parameters parameters(unsigned int interval, unsigned int timeout)
	{
		// Hands out a pointer to the fixture's session, so a watchdog built from these parameters
		// must be gone before the fixture is.
		return Parameters(interval, timeout, &db.session());
	}

	ZT::Test::TestDatabase db;
};

using Barks = std::vector<std::vector<std::string>>;

} // namespace

TEST_F(WatchdogWorkerTest, WithoutWatchedQueuesItOnlyFeedsSystemd)
{
	NotifySocket systemd;
	ScopedEnv usec("WATCHDOG_USEC", "400000"); // a heartbeat due every 200 ms
	Parameters configured = parameters(1, 1);
	configured.addShutdownMethod(step(ShutdownMethod::SYSTEMD_WATCHDOG, 0));

	const int starting = NotificationQueueWorker::startingWorkers();
	WatchdogRun run(configured);
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), starting + 1);
	EXPECT_EQ(systemd.pending(), std::vector<std::string>{"RELOADING=1"}) << "at construction";

	run.start();
	std::vector<NotifySocket::Message> messages;
	NotifySocket::Message message;
	int heartbeats = 0;
	// Ends at the fourth heartbeat, or when nothing arrives for 10 seconds, so a silent watchdog
	// fails the assertion below and does not hang the test.
	while (heartbeats < 4 && systemd.receive(message, 10000))
	{
		messages.push_back(message);
		heartbeats += message.text == "WATCHDOG=1";
	}
	ASSERT_EQ(heartbeats, 4);
	EXPECT_EQ(messages.front().text, "READY=1");
	// Starts at 1, so the first heartbeat is measured against READY=1 at index 0. Times are in
	// microseconds: 200 ms less the 2 ms of tolerance gives 198000.
	for (std::size_t i = 1; i < messages.size(); ++i)
	{
		EXPECT_EQ(messages[i].text, "WATCHDOG=1");
		// The next heartbeat is due an interval after the previous one was sent (2 ms for clocks).
		EXPECT_GE(messages[i].at - messages[i - 1].at, 198000) << i;
	}
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), starting + 1) << "the watchdog never reports as started";

	run.stop();
	ASSERT_TRUE(run.ended());
	// More heartbeats may have been sent between the fourth one and the stop, so only the last
	// message is compared.
	const std::vector<NotifySocket::Message> rest = systemd.receiveUntil("STOPPING=1", 5000);
	ASSERT_FALSE(rest.empty());
	EXPECT_EQ(rest.back().text, "STOPPING=1");
	EXPECT_TRUE(barks().empty());
}

TEST_F(WatchdogWorkerTest, TogglesAHardwareWatchdogFromItsThread)
{
	ZT::Test::FakeGpioTree tree;
	tree.addPin(17);
	tree.addPin(18);
	CoutCapture console;
	{
		ShutdownMethod gpio(ShutdownMethod::GPIO_WATCHDOG);
		gpio.service->setHeartbeatMs(400);
		gpio.service->setGpioHeartbeat(17);
		gpio.service->setGpioEnable(18);
		gpio.service->setGpioActiveState(ZT::Utility::Hardware::TulGPIO::HIGH);
		Parameters configured = parameters(1, 1);
		configured.addShutdownMethod(gpio);

		WatchdogRun run(configured);
		// The length of 2 takes in the terminating zero byte: the pin file is expected to hold '0'
		// followed by a zero byte, and a plain "0" would not compare equal.
		EXPECT_EQ(tree.pinFile(17, "value"), std::string("0", 2)) << "initialised low at construction";
		run.start();
		const std::string high("1", 2), low("0", 2);
		// High has to be awaited first. The pin starts low, so waiting for low first would succeed
		// at once without a single toggle.
		EXPECT_TRUE(waitFor([&] { return tree.pinFile(17, "value") == high; }));
		EXPECT_TRUE(waitFor([&] { return tree.pinFile(17, "value") == low; }));
		EXPECT_EQ(tree.pinFile(18, "value"), high) << "armed while supervising";
		run.stop();
		ASSERT_TRUE(run.ended());
		EXPECT_EQ(tree.pinFile(18, "value"), low) << "disarmed when the watchdog ends";
		EXPECT_EQ(tree.read("unexport"), "17");
	}
	const std::string text = console.text();
	for (const char* kind : {" INIT HB-GPIO 17 to 2", " READY Enable-GPIO 18 set to 1", " TOGGLE HB-GPIO 17 to 1",
		" DISABLE Enable-GPIO 18 set to 2"})
		EXPECT_NE(text.find(kind), std::string::npos) << kind << "\n" << text;
	// find() gives the first occurrence and rfind() the last, so these checks prove that the first
	// toggle comes after arming and the last one before disarming. They mean something only
	// because the loop above has shown that each text is present.
	EXPECT_LT(text.find(" INIT HB-GPIO "), text.find(" READY Enable-GPIO "));
	EXPECT_LT(text.find(" READY Enable-GPIO "), text.find(" TOGGLE HB-GPIO "));
	EXPECT_LT(text.rfind(" TOGGLE HB-GPIO "), text.find(" DISABLE Enable-GPIO "));
}

TEST_F(WatchdogWorkerTest, CyclesWhileEveryWorkerAnswers)
{
	Recorder recorder;
	Parameters configured = parameters(1, 1);
	configured.addShutdownMethod(recordingStep(2, 100, recorder));
	// The responders end before the watchdog's queue goes: one may still answer the last request into it.
	WatchdogRun run(configured);
	Responder a, b, c;
	run.watchdog().watchThreads({a.queue(), b.queue(), c.queue()});
	run.start();

	ASSERT_TRUE(waitFor([&] { return a.requests().size() >= 3 && b.requests().size() >= 3 && c.requests().size() >= 3; }, 20000));
	run.stop();
	ASSERT_TRUE(run.ended());

	for (const Responder* responder : {&a, &b, &c})
	{
		// Timestamps are in microseconds, so the 1000000 below is the configured interval of one
		// second.
		const std::vector<Poco::Timestamp> requests = responder->requests();
		for (std::size_t i = 1; i < requests.size(); ++i)
		{
			// A cycle starts only a full interval after the previous one was completely answered.
			EXPECT_GE(requests[i] - requests[i - 1], 1000000) << i;
		}
	}
	// The exact list also proves that the step was never taken, as that would have added "shutdown
	// 100".
	EXPECT_EQ(recorder.events(), (std::vector<std::string>{"init", "loading", "ready", "disable"}));
	EXPECT_TRUE(barks().empty());
}

TEST_F(WatchdogWorkerTest, SilentWorkerEscalatesThroughEveryStep)
{
	TerminationCatcher daemon;
	Recorder recorder;
	Parameters configured = parameters(1, 1);
	configured.addShutdownMethod(step(2, 100));
	configured.addShutdownMethod(step(ShutdownMethod::TERMINATE, 100));
	// Placed last to show that the escalation goes on past the termination step when the process
	// is still running afterwards.
	configured.addShutdownMethod(recordingStep(RECORDED, 50, recorder));
	// Nothing reads this queue, so its sanity request is never answered and stays there to be
	// counted.
	Poco::NotificationQueue silent;
	WatchdogRun run(configured);
	Responder a, b;
	run.watchdog().watchThreads({a.queue(), &silent, b.queue()});
	run.start();

	// No stop is sent. The request goes out after one second, the response time-out takes another,
	// and the three steps then follow with waits of 100, 100 and 50 ms.
	ASSERT_TRUE(run.ended()) << "the watchdog ends once no step is left";
	EXPECT_EQ(daemon.requests(), 1) << "the termination step asked the daemon to terminate";
	EXPECT_EQ(recorder.events(), (std::vector<std::string>{"init", "loading", "ready", "shutdown 50", "disable"}));
	EXPECT_EQ(silent.size(), 1) << "no cycle after the first bark";
	EXPECT_EQ(a.requests().size(), 1u);
	// One entry for each step, chained by type: 2 is followed by 5, 5 by the recorded 9, and 9 by
	// nothing, hence "0".
	EXPECT_EQ(barks(), (Barks{{"2", "5"}, {"5", "9"}, {"9", "0"}}));
}

TEST_F(WatchdogWorkerTest, StepResultZeroReturnsToTheOpenCycle)
{
	Recorder recorder;
	Parameters configured = parameters(1, 1);
	// With a time-out of 0 the recording service returns 0 from shutdown(), which is the result
	// under test.
	configured.addShutdownMethod(recordingStep(RECORDED, 0, recorder));
	Poco::NotificationQueue lateQueue;
	WatchdogRun run(configured);
	Responder a;
	std::unique_ptr<Responder> late;
	run.watchdog().watchThreads({a.queue(), &lateQueue});
	run.start();

	ASSERT_TRUE(waitFor([&] { return recorder.has("shutdown 0"); }, 20000));
	// The silent worker catches up: its answer completes the open cycle and supervision goes on.
	ASSERT_EQ(lateQueue.size(), 1);
	// Taking the old request out empties the queue, so a size of 1 further down can only mean that
	// a new cycle has sent another.
	Poco::AutoPtr<Poco::Notification> request(lateQueue.dequeueNotification());
	Poco::AutoPtr<Notification> answer = new NotificationSanityResponse(&run.queue(), NotificationSanityResponse::ALIVE);
	run.queue().enqueueUrgentNotification(answer);

	ASSERT_TRUE(waitFor([&] { return a.requests().size() >= 2 && lateQueue.size() == 1; }, 20000))
		<< "the next cycle starts normally";
	// A time of 0 polls without waiting. The new request is unanswered too and no step is left, so
	// this check and the stop have to come within the one-second response time-out.
	EXPECT_FALSE(run.ended(0)) << "no further step was taken";
	run.stop();
	ASSERT_TRUE(run.ended());
	EXPECT_EQ(recorder.events(), (std::vector<std::string>{"init", "loading", "ready", "shutdown 0", "disable"}));
	EXPECT_EQ(barks(), (Barks{{"9", "0"}}));
}

TEST_F(WatchdogWorkerTest, ShutDownStartsNoCycleAndNoEscalation)
{
	NotifySocket systemd;
	Recorder recorder;
	Parameters configured = parameters(1, 1);
	configured.addShutdownMethod(recordingStep(2, 100, recorder));
	configured.addShutdownMethod(step(ShutdownMethod::SYSTEMD_WATCHDOG, 0));
	Poco::NotificationQueue silent;
	WatchdogRun run(configured);
	run.watchdog().watchThreads({&silent});
	run.start();

	// Waiting for the request makes sure that a cycle is open and unanswered when the shut-down is
	// announced. Without the announcement the step would be due one second later.
	ASSERT_TRUE(waitFor([&] { return silent.size() == 1; }, 20000));
	EXPECT_FALSE(run.watchdog().getShuttingDown());
	run.watchdog().setShuttingDown();
	EXPECT_TRUE(run.watchdog().getShuttingDown());
	// Well past the response time-out and the next interval.
	Poco::Thread::sleep(2600);
	EXPECT_FALSE(recorder.has("shutdown 100"));
	EXPECT_EQ(silent.size(), 1);

	// Announcing the shut-down does not end the thread; it still needs the stop notification, and
	// the services are disabled at that point.
	run.stop();
	ASSERT_TRUE(run.ended());
	EXPECT_TRUE(recorder.has("disable"));
	const std::vector<NotifySocket::Message> messages = systemd.receiveUntil("STOPPING=1", 5000);
	ASSERT_FALSE(messages.empty());
	EXPECT_EQ(messages.back().text, "STOPPING=1");
	EXPECT_TRUE(barks().empty());
}

TEST_F(WatchdogWorkerTest, WithoutStepsTheFirstFailedCycleEndsIt)
{
	Poco::NotificationQueue silent;
	// With this entry the expected size is 2: the backlog and the one request. It also shows
	// whether the request was put in front.
	silent.enqueueNotification(new Notification); // a busy worker's backlog
	WatchdogRun run(parameters(1, 1));
	run.watchdog().watchThreads({&silent});
	run.start();
	// The thread ends by itself, without a stop: after the time-out there is no step to take.
	ASSERT_TRUE(run.ended());
	ASSERT_EQ(silent.size(), 2);
	Poco::AutoPtr<Poco::Notification> head(silent.dequeueNotification());
	auto* pRequest = dynamic_cast<NotificationSanityRequest*>(head.get());
	ASSERT_NE(pRequest, nullptr) << "the request overtakes the backlog";
	EXPECT_EQ(pRequest->responseQueue, &run.queue());
	EXPECT_TRUE(barks().empty()) << "nothing to log without a step";
}

TEST_F(WatchdogWorkerTest, AnswerOutsideACycleIsReported)
{
	Poco::NotificationQueue watched;
	CoutCapture console;
	{
		// An interval of 60 seconds keeps any cycle from starting during the test, so the answer
		// below belongs to none.
		WatchdogRun run(parameters(60, 10));
		run.watchdog().watchThreads({&watched});
		run.start();
		run.queue().enqueueNotification(new NotificationSanityResponse(&run.queue(), NotificationSanityResponse::ALIVE));
		// Not urgent, so the stop queues behind the answer. An urgent one would overtake it and
		// the watchdog could end without having looked at it.
		run.stop(false);
		ASSERT_TRUE(run.ended());
	}
	const std::vector<std::string> lines = console.linesWith("Watchdog unexpected behaviour A");
	ASSERT_EQ(lines.size(), 1u) << console.text();
	const std::string& line = lines[0];
	const std::string text = "Watchdog unexpected behaviour A";
	// The text must end the line: its position equals the line length minus its own length. The
	// next check wants more than 20 characters in front of it.
	EXPECT_EQ(line.find(text), line.size() - text.size()) << line;
	EXPECT_GT(line.size(), text.size() + 20) << "the time stamp leads: " << line;
	EXPECT_EQ(watched.size(), 0) << "no cycle within the interval";
}

TEST_F(WatchdogWorkerTest, WatchedQueuesAreKeptInOrderWithDuplicates)
{
	Poco::NotificationQueue first, second;
	// Never started, so the times are irrelevant and the destructor has no thread to stop.
	WatchdogRun run(parameters(30, 10));
	EXPECT_TRUE(run.watchdog().getWatchedThreads().empty());
	run.watchdog().watchThreads({&first, &second});
	// A second call appends to the list, and a queue that is already in it is added again, which
	// gives three entries.
	run.watchdog().watchThreads({&first});
	const std::vector<NotificationQueueWorker::Subscriber> watched = run.watchdog().getWatchedThreads();
	ASSERT_EQ(watched.size(), 3u);
	EXPECT_EQ(watched[0].pQueue, &first);
	EXPECT_EQ(watched[1].pQueue, &second);
	EXPECT_EQ(watched[2].pQueue, &first);
	for (const auto& entry : watched)
		EXPECT_EQ(entry.action, Notification::SANITY_REQUEST);
}

TEST_F(WatchdogWorkerTest, NullWatchedQueueEndsTheThread)
{
	Poco::NotificationQueue before, after;
	WatchdogRun run(parameters(1, 1));
	run.watchdog().watchThreads({&before, nullptr, &after});
	run.start();
	// Requests go out in list order. The first queue has received its own when the null entry ends
	// the run, so the last one stays empty.
	ASSERT_TRUE(run.ended());
	EXPECT_EQ(before.size(), 1) << "the queues before the null entry were served";
	EXPECT_EQ(after.size(), 0);
}

TEST_F(WatchdogWorkerTest, SanityRequestAsksForTheAnswerInTheWatchdogsQueue)
{
	Poco::NotificationQueue watchdogQueue;
	NotificationSanityRequest::Ptr request = new NotificationSanityRequest(&watchdogQueue);
	EXPECT_EQ(request->action, Notification::SANITY_REQUEST);
	EXPECT_EQ(request->action2, Notification::UNDEFINED);
	EXPECT_EQ(request->responseQueue, &watchdogQueue);
	EXPECT_EQ(request->pEvent, nullptr);
	EXPECT_NE(request->id, 0);
}

TEST(WatchdogBarkTest, CommitsTheOpenTransactionBeforeTheStep)
{
	// Without a log system, so that no log entry commits the shared transaction on its own.
	ZT::Test::TestDatabase db;
	db.exec("CREATE TABLE probe (x INTEGER)");
	Parameters configured(30, 10, &db.session());
	configured.addShutdownMethod(step(2, 100));
	Poco::NotificationQueue queue;
	// No thread is started; the test calls bark() itself, so it can look at the database between
	// one step and the next.
	Watchdog watchdog(configured, &queue);

	db.session().begin(nullptr, 1);
	Poco::Data::Statement(db.session()) << "INSERT INTO probe (x) VALUES (42)", now;
	// Shows that the row is still uncommitted and invisible to others. Without this check the "1"
	// below would not prove that bark() did the commit.
	EXPECT_EQ(db.queryFromOutside("SELECT count(*) FROM probe"), "0");

	// Each call takes one step and returns its result, here the time-out of 100. With the single
	// step used up, the next call returns -1.
	EXPECT_EQ(watchdog.bark(), 100);
	EXPECT_EQ(db.queryFromOutside("SELECT count(*) FROM probe"), "1") << "on disk before the step acts";
	EXPECT_EQ(watchdog.bark(), -1) << "no step left";
	db.session().commit(0, 1, false);
}
