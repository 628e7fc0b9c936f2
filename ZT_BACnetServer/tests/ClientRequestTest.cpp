// The client's keys and request notifications: the text form of keys, keys from value lists and references,
// what the requests copy into the stack's records, and the service helper's look for a stop request.

#include "ZT_BACnetServer/Client/DataObjectKey.h"
#include "ZT_BACnetServer/Client/KemBACnetClient.h"
#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Client/NotificationResponse.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace ZT::BACnet::Client;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetDeviceObjectReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Service::ObjectAccess::ReadRange;

namespace {

// Unsigned and enumerated values have separate setters. The key lists below use this one for
// device, instance and array index, and enumValue for object type and property.
ValueContainer unsignedValue(unsigned int value)
{
	ValueContainer container;
	container.setUInt(value);
	return container;
}

ValueContainer enumValue(unsigned int value)
{
	ValueContainer container;
	container.setEnum(value);
	return container;
}

} // namespace

// Widths are minimums: seven digits for device and instance, four for the type. The device
// 12345678 has eight digits and must come out whole, not cut to seven.
TEST(ClientKeys, TextFormPadsAndKeepsLongNumbers)
{
	// 1023 and 4194303 are the largest type and instance that fit the 10 and 22 bits of a BACnet
	// object identifier.
	const struct
	{
		unsigned int device;
		BACNET_OBJECT_TYPE type;
		unsigned int instance;
		const char* separator;
		const char* expected;
	} cases[] = {
		{1234, OBJECT_ANALOG_VALUE, 15, "_", "0001234_0002_0000015"},
		{4194303, static_cast<BACNET_OBJECT_TYPE>(1023), 4194303, "-", "4194303-1023-4194303"},
		{0, OBJECT_ANALOG_INPUT, 0, "-", "0000000-0000-0000000"},
		{12345678, OBJECT_DEVICE, 1, ".", "12345678.0008.0000001"},
	};
	for (const auto& c: cases)
	{
		// The string starts filled, so the comparison also fails if getString appends to the old
		// text instead of replacing it.
		std::string text("old");
		DataObjectKey(c.device, c.type, c.instance).getString(text, c.separator);
		EXPECT_EQ(text, c.expected);
	}
}

TEST(ClientKeys, KeysFromValueListsNeedEnoughValues)
{
	// The order the constructors read: device, object type, instance, property, array index. The
	// last value, 0xFFFFFFFF, has to arrive as array index -1.
	const std::vector<ValueContainer> values = {unsignedValue(1234), enumValue(OBJECT_ANALOG_INPUT), unsignedValue(7),
		enumValue(PROP_PRESENT_VALUE), unsignedValue(0xFFFFFFFF)};
	EXPECT_EQ(DataPropertyKey(values, 0), DataPropertyKey(1234, OBJECT_ANALOG_INPUT, 7, PROP_PRESENT_VALUE, -1));
	// One value short of the five a property key takes, so the array index may not be left out of
	// a list.
	const std::vector<ValueContainer> four(values.begin(), values.begin() + 4);
	EXPECT_THROW(DataPropertyKey(four, 0), Poco::RangeException);
	// The second argument is the start position. From 3 only two values remain and an object key
	// takes three; from 4 only one remains and a property reference takes two.
	EXPECT_THROW(DataObjectKey(values, 3), Poco::RangeException);
	EXPECT_THROW(DataPropertyRef(values, 4), Poco::RangeException);
	EXPECT_THROW(DataPropertyRef(values, -1), Poco::RangeException);
	// Exactly three values remain, which is enough. They are really an instance, a property and an
	// index, so only the count is checked here, not whether the values make sense.
	EXPECT_NO_THROW(DataObjectKey(values, 2));
}

TEST(ClientKeys, EqualityTakesArrayIndexButNotPriority)
{
	// Index -1 addresses the whole property, while index 0 of a BACnet array is its length, so the
	// two must not count as the same key.
	EXPECT_NE(DataPropertyKey(1, OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, -1),
		DataPropertyKey(1, OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, 0));
	EXPECT_NE(DataObjectKey(1, OBJECT_ANALOG_INPUT, 1), DataObjectKey(2, OBJECT_ANALOG_INPUT, 1));
	// The two differ in both priority and value, yet name the same property and index.
	const DataPropertyRefWP a(PROP_PRESENT_VALUE, 8, unsignedValue(1), -1);
	const DataPropertyRefWP b(PROP_PRESENT_VALUE, 16, unsignedValue(2), -1);
	// The cast picks the comparison of the base class, which sees only property and array index.
	EXPECT_TRUE(static_cast<const DataPropertyRef&>(a) == b);
}

TEST(ClientKeys, ObjectKeyFromReferenceNeedsADevice)
{
	const ObjectIdentifier object(ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_INPUT, 3));
	const BACnetDeviceObjectReference withDevice(object, ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, 77));
	const DataObjectKey key(withDevice);
	EXPECT_EQ(key.deviceInstance, 77u);
	// The conversion packs type and instance without the device: analog input is type 0, so the
	// result is 3 whatever the 77.
	EXPECT_EQ(static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(object));
	// Identifier 0 reads as analog input 0, not as an object of type device, and this stands for a
	// missing device.
	const BACnetDeviceObjectReference withoutDevice(object, ObjectIdentifier(0));
	try
	{
		DataObjectKey failing(withoutDevice);
		FAIL() << "a reference without a device made a key";
	}
	catch (const Poco::InvalidArgumentException& ex)
	{
		// The text is compared too, so that an invalid argument raised for another reason does not
		// pass.
		EXPECT_EQ(ex.message(), "Optional Device Instance Nr. not allowed!");
	}
	// A property reference gives its device's instance whatever the type of the identifier.
	const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference property(object, PROP_PRESENT_VALUE, 2,
		ObjectIdentifier::createObjectIdentifier(OBJECT_ANALOG_VALUE, 99));
	const DataPropertyKey propertyKey(property);
	EXPECT_EQ(propertyKey.deviceInstance, 99u);
	EXPECT_EQ(propertyKey.arrayIndex, 2);
}

TEST(ClientRequests, ReadRangeCopiesTheReferenceOfItsKind)
{
	const DataPropertyKey key(5, OBJECT_TRENDLOG, 1, PROP_LOG_BUFFER, -1);
	// These three kinds share the constructor with a numeric reference, and the number must land
	// in RefIndex for each of them.
	for (int kind: {RR_BY_POSITION, RR_BY_SEQUENCE, RR_READ_ALL})
	{
		// A negative count asks for the records that end at the reference, so the sign has to
		// survive the copy.
		Poco::AutoPtr<NotificationRequestRR> request(new NotificationRequestRR(key, ReadRange::Range(kind, 4711, -3),
			nullptr, nullptr, BACnetDeviceObjectReference()));
		// Zeroed anew in each round, so a field the request does not fill shows up as 0 instead of
		// a value left from the round before.
		BACnet_Read_Range_Data data{};
		request->getReadRangeData(data);
		EXPECT_EQ(data.RequestType, kind);
		EXPECT_EQ(data.Range.RefIndex, 4711u);
		EXPECT_EQ(data.Count, -3);
		// The key's -1 has to become the stack's own mark for the whole array.
		EXPECT_EQ(data.array_index, BACNET_ARRAY_ALL);
		EXPECT_EQ(data.object_type, OBJECT_TRENDLOG);
	}
	ZT::BACnet::DataType::BACnetDateTime when;
	when.date.year = 2026;
	when.date.month = 12;
	when.date.day = 16;
	when.date.weekday = 3;
	when.time.hour = 11;
	// No kind is passed here: a range built from a date and time selects RR_BY_TIME by itself.
	Poco::AutoPtr<NotificationRequestRR> byTime(new NotificationRequestRR(key,
		ReadRange::Range(when, 10), nullptr, nullptr, BACnetDeviceObjectReference()));
	BACnet_Read_Range_Data data{};
	byTime->getReadRangeData(data);
	EXPECT_EQ(data.RequestType, RR_BY_TIME);
	EXPECT_EQ(data.Range.RefTime.date.year, 2026);
	EXPECT_EQ(data.Range.RefTime.time.hour, 11);
	EXPECT_EQ(data.Count, 10);
}

TEST(ClientRequests, SubscribeCOVFillsTheStackRecord)
{
	// A default Parameters must have a defined process identifier, not whatever was in memory.
	EXPECT_EQ(NotificationRequestSubscribeCOV::Parameters().subscriberProcessIdentifier, 0u);
	NotificationRequestSubscribeCOV::Parameters parameters;
	parameters.subscriberProcessIdentifier = 42;
	parameters.issueConfirmedNotifications = true;
	parameters.lifetime = 300;
	parameters.covIncrementPresent = true;
	parameters.covIncrement = 0.5f;
	Poco::AutoPtr<NotificationRequestSubscribeCOV> request(new NotificationRequestSubscribeCOV(
		DataPropertyKey(9, OBJECT_ANALOG_INPUT, 4, PROP_PRESENT_VALUE, -1), parameters, nullptr, nullptr, BACnetDeviceObjectReference()));
	BACnet_Subscribe_COV_Data data{};
	request->setBACnetSubscribeCOVData(data);
	EXPECT_EQ(data.subscriberProcessIdentifier, 42u);
	EXPECT_EQ(data.monitoredObjectIdentifier.instance, 4u);
	EXPECT_TRUE(data.issueConfirmedNotifications);
	// The parameters above leave cancellation alone, so their default has to mean a subscription,
	// not the end of one.
	EXPECT_FALSE(data.cancellationRequest);
	EXPECT_EQ(data.lifetime, 300u);
	EXPECT_EQ(data.monitoredProperty.propertyIdentifier, PROP_PRESENT_VALUE);
	EXPECT_EQ(data.monitoredProperty.propertyArrayIndex, BACNET_ARRAY_ALL);
	EXPECT_TRUE(data.covIncrementPresent);
	EXPECT_FLOAT_EQ(data.covIncrement, 0.5f);
	EXPECT_EQ(data.next, nullptr);
	EXPECT_EQ(request->action, ZT::Utility::Notification::SUBSCRIBE);
}

TEST(ClientRequests, ACancelledRequestTakesNoLateAnswer)
{
	Poco::AutoPtr<NotificationRequestRP> request(new NotificationRequestRP(DataPropertyKey(1, OBJECT_ANALOG_INPUT, 1, PROP_PRESENT_VALUE, -1),
		nullptr, nullptr, BACnetDeviceObjectReference()));
	// The request has no queue to answer to, so its own event is what tells the caller that an
	// answer is there.
	request->useOwnEvent();
	Poco::AutoPtr<ZT::Utility::Notification> answer(new NotificationResponse<int>(ZT::Utility::Notification::ACK, 0));
	request->attachResponse(answer);
	// This wait also uses up the signal. Without it the last check could not tell an old signal
	// from one set by the late answer.
	EXPECT_TRUE(request->ownEvent().tryWait(0));
	EXPECT_EQ(request->takeResponse().get(), answer.get());
	// Taking hands the answer out once and leaves the request empty.
	EXPECT_TRUE(request->takeResponse().isNull());
	request->cancel();
	// After cancel the attach must have no effect: no answer is stored and no waiter is woken.
	request->attachResponse(answer);
	EXPECT_TRUE(request->takeResponse().isNull());
	EXPECT_FALSE(request->ownEvent().tryWait(0));
}

TEST(ClientRequests, TheAnswerSignalIsKeptUntilTakenAndWakesAWaiterEveryTime)
{
	// Set before the wait: taken at once, and only once.
	AnswerSignal signal;
	// Two sets before a wait merge into one signal, so the first tryWait succeeds and the next
	// ones find nothing.
	signal.set();
	signal.set();
	EXPECT_TRUE(signal.tryWait(0));
	EXPECT_FALSE(signal.tryWait(0));
	// A limit above zero makes the call wait for the time to run out, where the limit of 0 only
	// looks.
	EXPECT_FALSE(signal.tryWait(20));

	// Two threads hand a turn to and fro, each asleep on its own signal until the other sets it: a wake-up lost
	// between the waiter's look at the word and its sleep ends a round at the time limit instead.
	AnswerSignal ping;
	AnswerSignal pong;
	const int rounds = 20000;
	// Both threads count their timeouts here, hence the atomic.
	std::atomic<int> missed(0);
	// This side waits first and the main thread sets first, so the turns alternate strictly and
	// each set is matched by one wait.
	std::thread other([&] {
		for (int i = 0; i < rounds; ++i)
		{
			if (!ping.tryWait(5000))
				++missed;
			pong.set();
		}
	});
	for (int i = 0; i < rounds; ++i)
	{
		ping.set();
		if (!pong.tryWait(5000))
			++missed;
	}
	other.join();
	EXPECT_EQ(missed.load(), 0);
	// As many waits as sets on each signal, so none may be left over.
	EXPECT_FALSE(ping.tryWait(0));
	EXPECT_FALSE(pong.tryWait(0));
}

TEST(ClientAnswers, HeldAnswersReachTheirCallersInOrderOnceReleased)
{
	// The server loop holds the answers of a burst of replies and hands them over together: none may be lost, come
	// out of order, or come after a COV notification that followed it; other threads' answers are not held.
	using ZT::Utility::Notification;
	const DataPropertyKey key(1234, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, -1);
	const ZT::BACnet::DataError error(ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER);
	Poco::NotificationQueue answers;
	Poco::AutoPtr<NotificationRequestRP> first(new NotificationRequestRP(key, &answers, nullptr, BACnetDeviceObjectReference()));
	// Three requests answer into the queue and this one through its own event, so that holding is
	// checked for both ways of delivery.
	Poco::AutoPtr<NotificationRequestRP> waited(new NotificationRequestRP(key, nullptr, nullptr, BACnetDeviceObjectReference()));
	waited->useOwnEvent();
	Poco::AutoPtr<NotificationRequestRP> second(new NotificationRequestRP(key, &answers, nullptr, BACnetDeviceObjectReference()));
	Poco::AutoPtr<NotificationRequestRP> elsewhere(new NotificationRequestRP(key, &answers, nullptr, BACnetDeviceObjectReference()));

	// From here on, answers given by this thread are kept back until a release or a COV broadcast
	// sends them out.
	KemBACnetClient::holdAnswers();
	KemBACnetClient::failRequest(first, error);
	KemBACnetClient::failRequest(waited, error);
	// Joined at once, so this answer has been delivered before the checks below. It skips the two
	// held earlier because holding applies to the calling thread alone.
	std::thread([&] { KemBACnetClient::failRequest(elsewhere, error); }).join();
	EXPECT_FALSE(waited->answered());
	// Asserted, because an empty queue would give a null pointer and the next lines dereference
	// it.
	ASSERT_EQ(answers.size(), 1);
	Poco::AutoPtr<Poco::Notification> notHeld(answers.dequeueNotification());
	EXPECT_EQ(dynamic_cast<Notification&>(*notHeld).id, elsewhere->id);

	// An unconfirmed COV notification to every listener goes out at once, after the answers held before it.
	KemBACnetClient::failRequest(second, error);
	// Registers the queue as a listener. It is taken off again right after the notification,
	// before the local queue goes out of scope.
	KemBACnetClient::enableCOVBroadcasts(&answers);
	BACnet_COV_Data notification{};
	notification.initiatingDeviceIdentifier = 1234;
	KemBACnetClient::respondCOV(notification, nullptr, false);
	KemBACnetClient::disableCOVBroadcasts(&answers);
	// The broadcast also releases answers that go to an event, not only those for the queue it
	// writes to.
	EXPECT_TRUE(waited->answered());
	std::vector<int> order;
	std::vector<Notification::ACTION> actions;
	for (Poco::AutoPtr<Poco::Notification> answer(answers.dequeueNotification()); !answer.isNull(); answer = answers.dequeueNotification())
	{
		order.push_back(dynamic_cast<Notification&>(*answer).id);
		actions.push_back(dynamic_cast<Notification&>(*answer).action);
	}
	// The notification belongs to no request and carries id 0. The answer from the other thread is
	// absent because it was dequeued above.
	EXPECT_EQ(order, (std::vector<int>{first->id, second->id, 0}));
	EXPECT_EQ(actions, (std::vector<Notification::ACTION>{Notification::ERROR, Notification::ERROR, Notification::COV_EVENT}));

	// Sending out the held answers did not end the holding: this one is kept back again.
	KemBACnetClient::failRequest(second, error);
	EXPECT_EQ(answers.size(), 0);
	// Release delivers what is held and ends the holding, so the next failRequest reaches the
	// queue directly and the size goes from 1 to 2. Holding belongs to the thread and would
	// otherwise carry on after this test.
	KemBACnetClient::releaseAnswers();
	EXPECT_EQ(answers.size(), 1);
	KemBACnetClient::failRequest(first, error);
	EXPECT_EQ(answers.size(), 2);
}

TEST(ClientResponses, DeviceAndErrorAreFoundByTheMostRefinedClass)
{
	using ZT::BACnet::DataError;
	using ZT::Utility::Notification;
	// A start value other than 0 shows that a failed search leaves the caller's variable
	// untouched.
	unsigned int device = 1;
	// A plain response carries neither device nor error, so the device search fails and the error
	// search gives the NONE values.
	Poco::AutoPtr<NotificationResponseBase> whoIs(new NotificationResponse<int>(Notification::RESULT, 0));
	EXPECT_FALSE(findResponseDevice(*whoIs, device));
	EXPECT_EQ(device, 1u);
	Poco::AutoPtr<NotificationResponseBase> failed(new NotificationResponsePropertyAccess<DataError>(Notification::ERROR,
		DataError(ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT), 1234, ObjectIdentifier(5), DataPropertyRef(PROP_PRESENT_VALUE, -1)));
	EXPECT_TRUE(findResponseDevice(*failed, device));
	EXPECT_EQ(device, 1234u);
	EXPECT_EQ(findResponseError(failed.get()).errorCode, ERROR_CODE_UNKNOWN_OBJECT);
	EXPECT_EQ(findResponseError(whoIs.get()).errorClass, DataError::ERROR_CLASS_NONE);
	// A null response is accepted and counts as no error, so callers may ask before checking for
	// an answer.
	EXPECT_EQ(findResponseError(nullptr).errorCode, DataError::ERROR_CODE_NONE);
}

TEST(ClientStopRequest, OnlyAStopAtTheHeadCountsAndItStaysThere)
{
	using ZT::Utility::Notification;
	const auto make = [](Notification::ACTION action) {
		return Poco::AutoPtr<Notification>(new Notification(action, Notification::UNDEFINED, nullptr, nullptr));
	};
	const struct
	{
		std::vector<Notification::ACTION> queued;
		bool stop;
	} cases[] = {
		{{}, false},
		{{Notification::STOP_RUNNING}, true},
		{{Notification::STOP_RUNNING, Notification::RESULT}, true},
		{{Notification::RESULT, Notification::STOP_RUNNING}, false},
	};
	for (const auto& c: cases)
	{
		Poco::NotificationQueue queue;
		// Keeps a pointer to each notification, so that the check below compares the objects
		// themselves and not just their actions.
		std::vector<Poco::AutoPtr<Notification>> queued;
		for (Notification::ACTION action: c.queued)
		{
			queued.push_back(make(action));
			queue.enqueueNotification(queued.back());
		}
		EXPECT_EQ(ServiceHelper::stopRequested(&queue), c.stop) << c.queued.size();
		// The look must leave the queue as it was: the same objects in the same order, with a
		// found stop still at the head for its owner.
		for (const auto& expected: queued)
			EXPECT_EQ(Poco::AutoPtr<Poco::Notification>(queue.dequeueNotification()).get(), expected.get());
	}
	EXPECT_FALSE(ServiceHelper::stopRequested(nullptr));
}

TEST(ClientStopRequest, LookingForAStopKeepsTheOrderOfTheQueue)
{
	// Waiting helpers that share a response queue look at its head while its owner takes answers from it
	// and the engine adds more: the owner must see them in the order they were queued.
	using ZT::Utility::Notification;
	const int count = 20000;
	// Each answer is its own object, so its address gives its place in the order.
	std::vector<Poco::AutoPtr<Notification>> answers;
	for (int i = 0; i < count; ++i)
		answers.emplace_back(new Notification(Notification::RESULT, Notification::UNDEFINED, nullptr, nullptr));
	Poco::NotificationQueue queue;
	// Half is queued before the threads start, so the lookers find a head at once and the rest
	// arrives while answers are being taken.
	for (int i = 0; i < count / 2; ++i)
		queue.enqueueNotification(answers[i]);
	std::atomic<bool> done(false);
	std::vector<std::thread> lookers;
	for (int i = 0; i < 3; ++i)
		lookers.emplace_back([&] {
			while (!done)
				ServiceHelper::stopRequested(&queue);
		});
	// One thread alone adds the second half, which makes the index order the only right order.
	std::thread engine([&] {
		for (int i = count / 2; i < count; ++i)
			queue.enqueueNotification(answers[i]);
	});
	int outOfOrder = 0;
	int taken = 0;
	for (; taken < count; ++taken)
	{
		// A null after five seconds ends the loop, and the count of taken answers then shows the
		// loss instead of the test hanging.
		Poco::AutoPtr<Poco::Notification> next(queue.waitDequeueNotification(5000));
		if (next.isNull())
			break;
		// A looker that removed the head and put it back would make a later answer appear here
		// first.
		if (next.get() != answers[taken].get())
			++outOfOrder;
	}
	// Set before the lookers are joined, since they loop until they see it.
	done = true;
	engine.join();
	for (std::thread& looker: lookers)
		looker.join();
	EXPECT_EQ(taken, count);
	EXPECT_EQ(outOfOrder, 0);
}

namespace {

/// A service helper whose BACnet queue is served by a thread of the test in place of the server loop.
class QueueHelper: public ServiceHelper
{
public:
	Poco::NotificationQueue* getQueueBACnetClient() const override { return &requests; }
	Poco::NotificationQueue* getQueueResponse() const override { return &responses; }

	// Mutable because the const getters hand out non-const pointers to the queues.
	mutable Poco::NotificationQueue requests;
	mutable Poco::NotificationQueue responses;
};

} // namespace

TEST(ClientHandOver, EveryWaitingCallerWakesWithItsOwnAnswer)
{
	// Request threads block on their request until the one thread that serves the BACnet queue has answered it;
	// an answer attached before its caller waits must not be lost either, so the server answers some requests at
	// once and lets the others wait behind the next ones.
	using ZT::Utility::Notification;
	QueueHelper helper;
	const unsigned int CALLERS = 8;
	const unsigned int READS = 200;
	std::thread server([&]
	{
		std::vector<Poco::AutoPtr<NotificationRequestRP>> held;
		// Ends after 8 * 200 = 1600 answers, the number of reads the callers make; the wait inside
		// has no time limit.
		for (unsigned int answered = 0; answered < CALLERS * READS;)
		{
			Poco::AutoPtr<Poco::Notification> next(helper.requests.waitDequeueNotification());
			// The flag true adds a reference, because next still holds the object and releases its
			// own.
			Poco::AutoPtr<NotificationRequestRP> request(dynamic_cast<NotificationRequestRP*>(next.get()), true);
			ASSERT_FALSE(request.isNull());
			held.push_back(request);
			// Holds up to three requests, but only while more are queued. Holding with an empty
			// queue could stop everything: the callers wait for answers and the server for
			// requests. With two queued, the first is held and both are answered after the second.
			if (held.size() < 3 && !helper.requests.empty())
				continue;
			for (Poco::AutoPtr<NotificationRequestRP>& each : held)
			{
				// The value is the device number of the request, which lets each caller recognise
				// its own answer.
				each->attachResponse(new NotificationResponsePropertyAccess<ValueContainer>(Notification::RESULT,
					unsignedValue(each->deviceInstance), each->deviceInstance, each->objectIdentifier, each->propertyRef));
				++answered;
			}
			held.clear();
		}
	});
	std::vector<std::thread> callers;
	std::atomic<unsigned int> wrong(0);
	for (unsigned int caller = 0; caller < CALLERS; ++caller)
	{
		// The loop variable is captured by value, as it changes while the threads run; the rest is
		// shared by reference.
		callers.emplace_back([&, caller]
		{
			// Devices 100 to 107, one for each caller, so an answer given to the wrong thread has
			// the wrong value.
			const unsigned int device = 100 + caller;
			for (unsigned int read = 0; read < READS; ++read)
			{
				ValueContainer value;
				ZT::BACnet::DataError error;
				const int result = helper.syncRP(DataPropertyKey(device, OBJECT_ANALOG_VALUE, read, PROP_PRESENT_VALUE, -1),
					value, &error);
				// A read of one property that succeeds returns 1; a failure and a foreign value
				// are both counted as wrong.
				if (result != 1 || value.getUInt() != device)
					++wrong;
			}
		});
	}
	for (std::thread& caller : callers)
		caller.join();
	// Joined after the callers: once their reads are all answered, the server's loop has reached
	// its count and ends.
	server.join();
	EXPECT_EQ(wrong.load(), 0u);
}
