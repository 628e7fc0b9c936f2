// Tests of the notification base and the queue worker: ids, routing by reply queue, event and
// subscribers, subscriptions, stop, sanity answers and the starting-workers counter.

#include "ZT_Utility/Notification.h"
#include "ZT_Utility/NotificationQueueWorker.h"
#include "ZT_Utility/Watchdog/NotificationSanityResponse.h"

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/Exception.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;
using ZT::Utility::Watchdog::NotificationSanityResponse;
using Subscriber = NotificationQueueWorker::Subscriber;
using NfPtr = Poco::AutoPtr<Poco::Notification>;

namespace {

const long WAIT_MS = 5000; // bound of every wait for something that is expected to arrive

class IdCounter: public Notification
	// Reaches the id counter to place it near its wrap.
{
public:
	// Sets the id that counts as handed out last, so the next one is value + 1 unless that is 0.
	// The counter is static, so the change reaches every notification created afterwards in the
	// process.
	static void setLastUsedId(int value)
	{
		Poco::Mutex::ScopedLock lock(_mutex);
		_lastUsedId = value;
	}
};

class TestWorker: public NotificationQueueWorker
	// A worker that follows the contract of every concrete worker: it reports that it runs, echoes
	// RESULT notifications through its routing and leaves everything else to the generic handling.
{
public:
	using NotificationQueueWorker::NotificationQueueWorker;

	// workerStarted() has to come before the loop: the worker counts as starting from its
	// construction until this call. The loop ends when handleNotification() returns true, which it
	// does for STOP_RUNNING.
	void run() override
	{
		workerStarted();
		for (;;)
		{
			NfPtr pNf(waitDequeueNotification(0));
			if (!pNf)
				continue;
			// The cast gives null for a plain Poco notification. Such an object skips the routing
			// below and goes to handleNotification(), which ignores it and returns false.
			auto* pOwn = dynamic_cast<Notification*>(pNf.get());
			// Any action other than these four is routed onwards, so a PULSE or READ put into the
			// read queue comes out at its reply queue, event or subscribers. The thread tests
			// below depend on this.
			if (pOwn && pOwn->action != Notification::STOP_RUNNING && pOwn->action != Notification::SUBSCRIBE
				&& pOwn->action != Notification::UNSUBSCRIBE && pOwn->action != Notification::SANITY_REQUEST)
			{
				// The second argument makes the new pointer take a reference of its own. Without
				// it, this pointer and pNf would both release the single reference that pNf holds.
				enqueueNotification(Notification::Ptr(pOwn, true), false);
				continue;
			}
			if (handleNotification(pNf))
				break;
		}
	}

	// Returns a copy made under the subscriber lock, so a test can walk the list while the worker
	// thread changes it.
	std::vector<Subscriber> subscriberList() const
	{
		Poco::FastMutex::ScopedLock lock(_mutexSubscribers);
		return subscribers;
	}

	// This is the queue passed to the constructor or, if that was null, the one the worker owns.
	Poco::NotificationQueue* readQueue() const { return _pReadQueue; }
};

// The returned pointer adopts the reference that the object is created with, so a fresh
// notification has a count of 1. The reference count checks below start from that.
Notification::Ptr make(Notification::ACTION action, Notification::ACTION action2 = Notification::UNDEFINED,
	Poco::NotificationQueue* responseQueue = nullptr, Poco::Event* pEvent = nullptr)
{
	return new Notification(action, action2, responseQueue, pEvent);
}

// Empties the queue and returns the ids in the order of dequeuing, so urgent entries come first. A
// plain Poco notification in the queue would make the reference cast throw std::bad_cast.
std::vector<int> drainIds(Poco::NotificationQueue& queue)
{
	std::vector<int> ids;
	// dequeueNotification() does not wait; it returns null on an empty queue, which ends the loop.
	while (NfPtr pNf = queue.dequeueNotification())
		ids.push_back(dynamic_cast<Notification&>(*pNf).id);
	return ids;
}

} // namespace

TEST(NotificationTest, IdsCountUpWrapAndSkipZero)
{
	IdCounter::setLastUsedId(1);
	EXPECT_EQ(Notification::getNextId(), 2) << "the first id of a process";
	// The constructor draws from the same counter as getNextId(), so it gets the number after 2.
	EXPECT_EQ(make(Notification::READ)->id, 3);

	IdCounter::setLastUsedId(INT_MAX - 1);
	EXPECT_EQ(Notification::getNextId(), INT_MAX);
	// After the largest int the ids go on from the smallest, so negative ids are valid and code
	// must not test for id > 0.
	EXPECT_EQ(Notification::getNextId(), INT_MIN);

	IdCounter::setLastUsedId(-2);
	EXPECT_EQ(Notification::getNextId(), -1);
	// The step from -1 passes over 0, which leaves 0 free to mean that there is no id.
	EXPECT_EQ(Notification::getNextId(), 1);
	EXPECT_EQ(Notification::getNextId(), 2);
}

TEST(NotificationTest, ConstructorsSetTheFields)
{
	Poco::NotificationQueue queue;
	Poco::Event event;
	Notification::Ptr plain = new Notification;
	EXPECT_EQ(plain->action, Notification::UNDEFINED);
	EXPECT_EQ(plain->action2, Notification::UNDEFINED);
	EXPECT_EQ(plain->responseQueue, nullptr);
	EXPECT_EQ(plain->pEvent, nullptr);
	EXPECT_NE(plain->id, 0);
	EXPECT_EQ(plain->referenceCount(), 1);

	Notification::Ptr full = make(Notification::SUBSCRIBE, Notification::COV_EVENT, &queue, &event);
	EXPECT_EQ(full->action, Notification::SUBSCRIBE);
	EXPECT_EQ(full->action2, Notification::COV_EVENT);
	EXPECT_EQ(full->responseQueue, &queue);
	EXPECT_EQ(full->pEvent, &event);
	EXPECT_NE(full->id, plain->id);

	NotificationSanityResponse::Ptr answer = new NotificationSanityResponse(&queue, NotificationSanityResponse::ALIVE);
	EXPECT_EQ(answer->action, Notification::SANITY_RESPONSE);
	EXPECT_EQ(answer->action2, Notification::UNDEFINED);
	EXPECT_EQ(answer->responseQueue, &queue);
	EXPECT_EQ(answer->pEvent, nullptr);
	// Pins the number behind ALIVE to 0, whereas the worker tests compare with the name.
	EXPECT_EQ(answer->state, 0);
}

TEST(NotificationTest, ActionNamesForTraces)
{
	// The position in this list is the numeric value of the action, for example 4 for COV_EVENT
	// and 6 for PULSE. Inserting an action in the middle of the enumeration shifts the rest and
	// fails here.
	const char* const names[] = {"UNDEFINED", "READ", "WRITE", "ACK_WRITE", "COV_EVENT", "DEBOUNCED_VALUE", "PULSE",
		"RESULT", "ACK", "SUBSCRIBE", "UNSUBSCRIBE", "ADD", "REMOVE", "ERROR", "STOP_RUNNING"};
	for (int action = 0; action <= 14; ++action)
		EXPECT_EQ(make(static_cast<Notification::ACTION>(action))->getActionName(), names[action]) << action;
	// These values share one fallback text, so a trace cannot tell them apart by name.
	for (int action: {15, 16, 17, 22, 23, -1})
		EXPECT_EQ(make(static_cast<Notification::ACTION>(action))->getActionName(), "UNKNOWN!!") << action;
}

// Holds the possible destinations of a notification. They belong to the fixture and so outlive the
// workers, which are created inside the test bodies and keep pointers to them.
class RoutingTest: public ::testing::Test
{
protected:
	Poco::NotificationQueue reply;
	Poco::NotificationQueue first;
	Poco::NotificationQueue second;
	// Built with false it is a manual-reset event: a successful wait does not clear the signal.
	Poco::Event event{false};
};

TEST_F(RoutingTest, ReplyQueueWinsOverEventAndSubscribers)
{
	const std::vector<Subscriber> subs{Subscriber(&first, Notification::UNDEFINED)};
	TestWorker worker(nullptr, &subs);
	// All three destinations are available at once, and the filter UNDEFINED would accept this
	// action. Delivery stops at the reply queue, so neither the event nor the subscriber notices
	// anything.
	Notification::Ptr pNf = make(Notification::RESULT, Notification::UNDEFINED, &reply, &event);

	worker.enqueueNotification(pNf, false);

	EXPECT_EQ(drainIds(reply), std::vector<int>{pNf->id});
	EXPECT_FALSE(event.tryWait(0));
	EXPECT_TRUE(first.empty());
}

TEST_F(RoutingTest, EventWinsOverSubscribersAndKeepsNoQueueReference)
{
	const std::vector<Subscriber> subs{Subscriber(&first, Notification::UNDEFINED)};
	TestWorker worker(nullptr, &subs);
	Notification::Ptr pNf = make(Notification::RESULT, Notification::UNDEFINED, nullptr, &event);

	worker.enqueueNotification(pNf, false);

	EXPECT_TRUE(event.tryWait(0));
	EXPECT_TRUE(first.empty());
	// The event is only signalled and the notification is stored nowhere, so the caller's
	// reference is the one left.
	EXPECT_EQ(pNf->referenceCount(), 1);
}

TEST_F(RoutingTest, SubscribersReceiveByFilter)
{
	struct Case
	{
		Notification::ACTION action;
		Notification::ACTION filter;
		bool delivered;
	};
	// The filter UNDEFINED accepts every action, and otherwise filter and action must be equal.
	// The one exception is that the filter COV_EVENT also accepts VALUE_RELIABILITY, but not the
	// other way round. UNDEFINED as an action is no wildcard: the filter READ does not accept it.
	const Case cases[] = {
		{Notification::COV_EVENT, Notification::UNDEFINED, true},
		{Notification::COV_EVENT, Notification::COV_EVENT, true},
		{Notification::COV_EVENT, Notification::VALUE_RELIABILITY, false},
		{Notification::COV_EVENT, Notification::PULSE, false},
		{Notification::VALUE_RELIABILITY, Notification::UNDEFINED, true},
		{Notification::VALUE_RELIABILITY, Notification::COV_EVENT, true},
		{Notification::VALUE_RELIABILITY, Notification::VALUE_RELIABILITY, true},
		{Notification::VALUE_RELIABILITY, Notification::DEBOUNCED_VALUE, false},
		{Notification::PULSE, Notification::COV_EVENT, false},
		{Notification::UNDEFINED, Notification::UNDEFINED, true},
		{Notification::UNDEFINED, Notification::READ, false},
	};
	for (const Case& c : cases)
	{
		const std::vector<Subscriber> subs{Subscriber(&first, c.filter)};
		TestWorker worker(nullptr, &subs);
		Notification::Ptr pNf = make(c.action);
		worker.enqueueNotification(pNf, false);
		EXPECT_EQ(first.size(), c.delivered ? 1 : 0) << "action " << c.action << " filter " << c.filter;
		first.clear();
		EXPECT_EQ(pNf->referenceCount(), 1) << "a dropped or cleared notification keeps only the caller's reference";
	}
}

TEST_F(RoutingTest, PublicationSharesOneObjectAndUrgentGoesFirst)
{
	// The first queue is listed twice, with two filters that both accept PULSE, so it gets each
	// publication twice.
	const std::vector<Subscriber> subs{Subscriber(&first, Notification::UNDEFINED), Subscriber(&second, Notification::PULSE),
		Subscriber(&first, Notification::PULSE)};
	TestWorker worker(nullptr, &subs);
	Notification::Ptr normal = make(Notification::PULSE);
	Notification::Ptr urgent = make(Notification::PULSE);

	worker.enqueueNotification(normal, false);
	// The caller holds one reference, the first queue two and the second queue one, which makes 4.
	EXPECT_EQ(normal->referenceCount(), 4) << "one reference per receiving queue, nothing copied";
	worker.enqueueNotification(urgent, true);

	// Each urgent entry goes to the head of its queue, so both deliveries of the urgent one
	// overtake the two normal ones that were queued earlier.
	EXPECT_EQ(drainIds(first), (std::vector<int>{urgent->id, urgent->id, normal->id, normal->id}));
	EXPECT_EQ(drainIds(second), (std::vector<int>{urgent->id, normal->id}));
}

TEST_F(RoutingTest, NullsAreRefused)
{
	// The entry without a queue stands in the middle, which shows what happens to the entries
	// before and after it when delivery fails there.
	const std::vector<Subscriber> subs{Subscriber(&first, Notification::UNDEFINED), Subscriber(nullptr, Notification::READ),
		Subscriber(&second, Notification::UNDEFINED)};
	TestWorker worker(nullptr, &subs);

	EXPECT_THROW(worker.enqueueNotification(Notification::Ptr(), false), Poco::NullPointerException);
	EXPECT_THROW(worker.handleNotification(NfPtr()), Poco::NullPointerException);

	try
	{
		// READ is accepted by the first entry and delivered, then reaches the null queue and
		// throws. The third entry gets nothing, so a failed publication may already have been
		// delivered in part.
		worker.enqueueNotification(make(Notification::READ), false);
		FAIL() << "a matching subscriber without a queue must be refused";
	}
	catch (const Poco::NullPointerException& e)
	{
		// The message has to contain this exact spelling, so rewording the check in the worker
		// breaks the test.
		EXPECT_NE(e.message().find("pIter->pQueue"), std::string::npos) << e.displayText();
	}
	EXPECT_EQ(first.size(), 1) << "the subscriber before it was served";
	EXPECT_TRUE(second.empty());

	worker.enqueueNotification(make(Notification::WRITE), false);
	EXPECT_EQ(second.size(), 1) << "a publication that does not match the broken entry is not affected";
}

// Calls handleNotification() directly on the test thread. No run() is active, so the effect of
// each call can be checked as soon as it returns.
class HandlingTest: public ::testing::Test
{
protected:
	// A subscription travels as an ordinary notification: action2 carries the filter and
	// responseQueue the queue to be served. The result false means that the worker would go on
	// running.
	void subscribe(Poco::NotificationQueue* pQueue, Notification::ACTION filter)
	{
		EXPECT_FALSE(worker.handleNotification(make(Notification::SUBSCRIBE, filter, pQueue)));
	}
	void unsubscribe(Poco::NotificationQueue* pQueue, Notification::ACTION filter)
	{
		EXPECT_FALSE(worker.handleNotification(make(Notification::UNSUBSCRIBE, filter, pQueue)));
	}
	// Lists the filters as numbers in list order: 0 is UNDEFINED, 4 is COV_EVENT and 6 is PULSE.
	// The two entries given at construction therefore show as 6, 6 at the front.
	std::vector<int> filters() const
	{
		std::vector<int> result;
		for (const Subscriber& s : worker.subscriberList())
			result.push_back(s.action);
		return result;
	}

	Poco::NotificationQueue a;
	Poco::NotificationQueue b;
	// Equal entries passed to the constructor are both kept; duplicates are dropped only on
	// SUBSCRIBE. This member must stay above the worker and below the queues, because members are
	// built in the order of their declaration.
	const std::vector<Subscriber> initial{Subscriber(&b, Notification::PULSE), Subscriber(&b, Notification::PULSE)};
	TestWorker worker{nullptr, &initial};
};

TEST_F(HandlingTest, SubscribeAddsOnlyWhatIsNotCovered)
{
	subscribe(&a, Notification::COV_EVENT);
	subscribe(&a, Notification::COV_EVENT);
	EXPECT_EQ(filters(), (std::vector<int>{6, 6, 4})) << "the same filter twice leaves one entry";

	// A new filter is compared with what the queue already has. The wider one is not covered by
	// filter 4, so it is added, and it does not replace the narrower entry.
	subscribe(&a, Notification::UNDEFINED);
	EXPECT_EQ(filters(), (std::vector<int>{6, 6, 4, 0})) << "filter 0 after filter 4 is a second entry";
	subscribe(&a, Notification::WRITE);
	EXPECT_EQ(filters(), (std::vector<int>{6, 6, 4, 0})) << "filter 0 covers every other filter";

	// The entries 4 and 0 both accept this action, so the queue receives the same event twice.
	worker.enqueueNotification(make(Notification::COV_EVENT), false);
	EXPECT_EQ(a.size(), 2) << "a COV event arrives once per matching entry";
}

TEST_F(HandlingTest, UnsubscribeRemovesOneExactEntry)
{
	subscribe(&a, Notification::COV_EVENT);
	subscribe(&a, Notification::UNDEFINED);

	// UNDEFINED is no wildcard when unsubscribing: the entry with filter 4 stays although filter 0
	// would cover it.
	unsubscribe(&a, Notification::UNDEFINED);
	EXPECT_EQ(filters(), (std::vector<int>{6, 6, 4})) << "filter 0 removes only the entry with filter 0";
	unsubscribe(&a, Notification::UNDEFINED);
	// Queue and filter must both match. This queue is in the list, but only with the filter PULSE.
	unsubscribe(&b, Notification::COV_EVENT);
	EXPECT_EQ(filters(), (std::vector<int>{6, 6, 4})) << "no match changes nothing";

	unsubscribe(&b, Notification::PULSE);
	// This has to be an ASSERT, because the next checks index into the list. It held b, b, a and
	// must now hold b, a.
	ASSERT_EQ(worker.subscriberList().size(), 2u) << "of two equal entries one goes";
	EXPECT_EQ(worker.subscriberList()[0].pQueue, &b);
	EXPECT_EQ(worker.subscriberList()[1].pQueue, &a) << "the entries behind move up in order";
}

TEST_F(HandlingTest, StopEmptiesTheReadQueue)
{
	worker.readQueue()->enqueueNotification(make(Notification::READ));
	worker.readQueue()->enqueueNotification(make(Notification::WRITE));

	// The result true ends a run loop. Requests still waiting in the read queue are thrown away
	// unanswered.
	EXPECT_TRUE(worker.handleNotification(make(Notification::STOP_RUNNING)));
	EXPECT_TRUE(worker.readQueue()->empty());

	// The queue is emptied once and not closed, so it goes on accepting notifications.
	worker.readQueue()->enqueueNotification(make(Notification::READ));
	EXPECT_EQ(worker.readQueue()->size(), 1) << "what arrives after the stop stays";
}

TEST_F(HandlingTest, SanityRequestIsAnsweredFirst)
{
	// The READ is queued first so that the test can tell an urgent answer from one appended at the
	// end.
	a.enqueueNotification(make(Notification::READ));
	EXPECT_FALSE(worker.handleNotification(make(Notification::SANITY_REQUEST, Notification::UNDEFINED, &a)));

	ASSERT_EQ(a.size(), 2);
	NfPtr head(a.dequeueNotification());
	auto* pAnswer = dynamic_cast<NotificationSanityResponse*>(head.get());
	ASSERT_NE(pAnswer, nullptr);
	EXPECT_EQ(pAnswer->state, NotificationSanityResponse::ALIVE);
	EXPECT_EQ(pAnswer->responseQueue, &a);
}

TEST_F(HandlingTest, SanityRequestWithoutQueueIsPublished)
{
	Poco::NotificationQueue watchdog;
	Poco::NotificationQueue other;
	// Without a reply queue the answer itself is routed as a publication with the action
	// SANITY_RESPONSE. The filters SANITY_RESPONSE and UNDEFINED accept it. The subscriber to
	// SANITY_REQUEST stays empty because the request is not passed on.
	subscribe(&watchdog, Notification::SANITY_RESPONSE);
	subscribe(&a, Notification::UNDEFINED);
	subscribe(&other, Notification::SANITY_REQUEST);

	EXPECT_FALSE(worker.handleNotification(make(Notification::SANITY_REQUEST)));

	EXPECT_EQ(watchdog.size(), 1);
	EXPECT_EQ(a.size(), 1);
	EXPECT_TRUE(other.empty());
	EXPECT_TRUE(b.empty());
}

TEST_F(HandlingTest, ForeignAndOtherNotificationsAreLeftAlone)
{
	EXPECT_FALSE(worker.handleNotification(new Poco::Notification));
	// The reply queue and filter are filled in on purpose: for these actions the generic handling
	// must neither answer nor touch the subscriptions.
	for (auto action: {Notification::READ, Notification::ERROR, Notification::SANITY_RESPONSE, Notification::ACTIVATE_PUBLISHING})
		EXPECT_FALSE(worker.handleNotification(make(action, Notification::PULSE, &a)));
	EXPECT_EQ(filters(), (std::vector<int>{6, 6}));
	EXPECT_TRUE(a.empty());
}

TEST(WorkerQueueTest, WaitDequeueBoundsOrWaits)
{
	TestWorker worker(nullptr, nullptr);
	Poco::Timestamp start;
	EXPECT_EQ(worker.waitDequeueNotification(300), nullptr);
	// elapsed() counts microseconds, so 250000 is 250 ms and leaves 50 ms of tolerance below the
	// requested 300 ms.
	EXPECT_GE(start.elapsed(), 250000) << "it waited for its time, not returned at once";

	// Zero and negative times both mean waiting without a bound. The other thread sleeps 100 ms
	// first, so that the wait normally begins on an empty queue.
	for (long unbounded: {0L, -5L})
	{
		Notification::Ptr pNf = make(Notification::READ);
		std::thread later([&] {
			Poco::Thread::sleep(100);
			worker.readQueue()->enqueueNotification(pNf);
		});
		NfPtr got(worker.waitDequeueNotification(unbounded));
		// The thread uses pNf by reference and must have ended before pNf goes out of scope.
		later.join();
		EXPECT_EQ(got.get(), pNf.get()) << unbounded;
	}
}

TEST(WorkerQueueTest, GivenQueueOutlivesTheWorker)
{
	Poco::NotificationQueue given;
	Notification::Ptr pNf = make(Notification::READ);
	{
		TestWorker worker(&given, nullptr);
		EXPECT_EQ(worker.readQueue(), &given);
		// Left unread on purpose: destroying the worker must neither delete nor empty a queue it
		// was given.
		given.enqueueNotification(pNf);
	}
	EXPECT_EQ(given.size(), 1);
	// Releases the reference held by this queue, so that the count of 2 below comes from the
	// caller and the owned queue alone.
	given.clear();

	{
		TestWorker worker(nullptr, nullptr);
		worker.readQueue()->enqueueNotification(pNf);
		EXPECT_EQ(pNf->referenceCount(), 2);
	}
	EXPECT_EQ(pNf->referenceCount(), 1) << "the owned queue released what it held";
}

TEST(WorkerThreadTest, RunsSubscribesPublishesAnswersAndStops)
{
	// The counter is shared by the whole process, so the test compares with its present value
	// instead of 0.
	const int before = NotificationQueueWorker::startingWorkers();
	TestWorker worker(nullptr, nullptr);
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), before + 1);

	Poco::Thread thread;
	thread.start(worker);
	Poco::NotificationQueue mine;
	Poco::NotificationQueue watchdog;
	Poco::Event done(false);

	// One thread reads the queue in order, so the subscription is in force before the PULSE behind
	// it is routed.
	worker.readQueue()->enqueueNotification(make(Notification::SUBSCRIBE, Notification::PULSE, &mine));
	worker.readQueue()->enqueueNotification(make(Notification::PULSE));
	NfPtr published(mine.waitDequeueNotification(WAIT_MS));
	ASSERT_TRUE(published);
	EXPECT_EQ(dynamic_cast<Notification&>(*published).action, Notification::PULSE);

	// With an event and no reply queue, the echo in run() ends in signalling the event.
	worker.readQueue()->enqueueNotification(make(Notification::READ, Notification::UNDEFINED, nullptr, &done));
	EXPECT_TRUE(done.tryWait(WAIT_MS)) << "the event of a request is signalled";

	worker.readQueue()->enqueueNotification(make(Notification::SANITY_REQUEST, Notification::UNDEFINED, &watchdog));
	NfPtr answer(watchdog.waitDequeueNotification(WAIT_MS));
	ASSERT_TRUE(answer);
	EXPECT_NE(dynamic_cast<NotificationSanityResponse*>(answer.get()), nullptr);

	worker.readQueue()->enqueueNotification(make(Notification::UNSUBSCRIBE, Notification::PULSE, &mine));
	worker.readQueue()->enqueueNotification(make(Notification::PULSE));
	// The stop is queued last, so the PULSE before it has been routed by the time the thread ends.
	// After the join nothing can still be on its way to the subscriber's queue.
	worker.readQueue()->enqueueNotification(make(Notification::STOP_RUNNING));
	ASSERT_TRUE(thread.tryJoin(WAIT_MS));
	EXPECT_TRUE(mine.empty()) << "nothing is published after the unsubscription";
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), before);
}

TEST(WorkerThreadTest, StartingCounterHoldsUnderConcurrency)
{
	// Several threads construct and run workers at the same time, as the peripheral manager and the
	// daemon do; the counter must come back exactly to where it was.
	const int before = NotificationQueueWorker::startingWorkers();
	const int threads = 8;
	const int perThread = 25;
	// Both vectors get their full size of 200 before the threads start. Each thread then fills its
	// own slots, and no reallocation can move them.
	std::vector<std::unique_ptr<TestWorker>> workers(threads * perThread);
	std::vector<std::unique_ptr<Poco::Thread>> runners(workers.size());
	std::atomic<int> go{0};
	std::vector<std::thread> starters;
	for (int t = 0; t < threads; ++t)
	{
		// t is captured by value because the loop goes on changing it. The threads spin until go
		// is set, which makes the constructions overlap as much as possible.
		starters.emplace_back([&, t] {
			while (!go.load())
				std::this_thread::yield();
			for (int i = 0; i < perThread; ++i)
			{
				// Each thread gets a separate block of 25 slots; thread 2 with i = 3 uses slot 53.
				const std::size_t k = t * perThread + i;
				workers[k].reset(new TestWorker(nullptr, nullptr));
				runners[k].reset(new Poco::Thread);
				runners[k]->start(*workers[k]);
			}
		});
	}
	go = 1;
	for (auto& s : starters)
		s.join();

	// Every run() reports before it serves its queue, so an answered sanity request proves it.
	Poco::NotificationQueue answers;
	for (auto& w : workers)
		w->readQueue()->enqueueNotification(make(Notification::SANITY_REQUEST, Notification::UNDEFINED, &answers));
	for (std::size_t i = 0; i < workers.size(); ++i)
		ASSERT_TRUE(NfPtr(answers.waitDequeueNotification(WAIT_MS))) << "answer " << i;
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), before);

	for (auto& w : workers)
		w->readQueue()->enqueueUrgentNotification(make(Notification::STOP_RUNNING));
	for (auto& r : runners)
		ASSERT_TRUE(r->tryJoin(WAIT_MS));
	// Stopping must not lower the counter a second time.
	EXPECT_EQ(NotificationQueueWorker::startingWorkers(), before);
}

TEST(WorkerThreadTest, PublishingFromOtherThreadsWhileSubscriptionsChange)
{
	// Three threads publish through the worker directly while its own thread edits the subscriber
	// list. The test fails if that list is not protected against both at once.
	TestWorker worker(nullptr, nullptr);
	Poco::Thread thread;
	thread.start(worker);
	Poco::NotificationQueue sink;
	std::atomic<bool> stop{false};
	std::vector<std::thread> publishers;
	for (int t = 0; t < 3; ++t)
	{
		publishers.emplace_back([&] {
			for (int i = 0; i < 2000 && !stop; ++i)
				worker.enqueueNotification(make(Notification::COV_EVENT), false);
		});
	}
	for (int i = 0; i < 300; ++i)
	{
		// The filters run from 0 to 4. Of these, 0 and 4 accept the COV events being published and
		// the others do not, so the list changes between matching and non-matching entries.
		const auto filter = static_cast<Notification::ACTION>(i % 5);
		// Each subscription is followed at once by its removal, and the queue keeps the order, so
		// the list must be empty at the end.
		worker.readQueue()->enqueueNotification(make(Notification::SUBSCRIBE, filter, &sink));
		worker.readQueue()->enqueueNotification(make(Notification::UNSUBSCRIBE, filter, &sink));
	}
	for (auto& p : publishers)
		p.join();
	// Queued after all the pairs, because handling a stop discards whatever is still in the read
	// queue.
	worker.readQueue()->enqueueNotification(make(Notification::STOP_RUNNING));
	ASSERT_TRUE(thread.tryJoin(WAIT_MS));
	EXPECT_TRUE(worker.subscriberList().empty());
	// How many events arrived depends on timing, so the number is not checked.
	sink.clear();
}
