//
// CovTaskTest.cpp
//
// SubscribeCOV served by the stack over loopback, and the notifications the COV task sends: the first one
// after a subscription, one per change reported, confirmed ones in transactions that end, lifetimes, renewals
// and cancellations, Active_COV_Subscriptions, the routed device, the refusals, and exceptions of the value
// list passing through to the caller with the subscriptions intact.
//

#include "OctetTestSupport.h"
#include "ServerTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/cov.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/cov_task.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/writeprop.h>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace BACnetStackNetTest;
using BACnetStackTest::hex;
using BACnetStackTest::toHex;

namespace
{

// Most tests subscribe to objects of this device; the routed device has its own test.
constexpr uint32_t GATEWAY = TestDeviceTable::GATEWAY_DEVICE;

struct Notification
	/// A COV notification the client received.
{
	bool confirmed = false;
	// Stays 0 for unconfirmed notifications. For confirmed ones it is what the acknowledgement
	// must repeat to end the transaction.
	uint8_t invokeId = 0;
	uint16_t network = 0;     ///< SNET of the notification (0 from the gateway's own device).
	uint32_t process = 0;
	uint32_t device = 0;
	BACnet_Object_Id object{};
	uint32_t timeRemaining = 0;
	std::vector<std::string> values; ///< "property=value octets" for each property value.
};

// Tests subscribe as a remote client, then cause notifications by reporting a change and move the
// lifetimes by calling handler_cov_timer_seconds() with the seconds to pass. No test waits for a
// lifetime in real time. The helpers build requests with fixed invoke IDs and turn the datagrams
// that come back into values that compare easily.
class HandlerCov : public ServedStackTest
{
protected:
	// Subscriptions and the communication state belong to the stack and not to this object, so
	// they would carry over into the next test. Some tests fill the table or disable initiation,
	// which makes both resets necessary.
	~HandlerCov() override
	{
		handler_cov_init();
		dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
	}

	// Encodes a SubscribeCOV request. With cancel set, the encoded request identifies just the
	// process and the object; the kind of notification and the lifetime then have no effect.
	static Bytes subscribe(BACNET_OBJECT_TYPE type, uint32_t instance, uint32_t process, bool confirmed,
	                       uint32_t lifetime, bool cancel = false)
	{
		BACnet_Subscribe_COV_Data data{};
		data.subscriberProcessIdentifier = process;
		data.monitoredObjectIdentifier = {static_cast<uint16_t>(type), instance};
		data.cancellationRequest = cancel;
		data.issueConfirmedNotifications = confirmed;
		data.lifetime = lifetime;
		return encodedApdu([&](uint8_t* apdu) { return cov_subscribe_encode_apdu(apdu, 21, &data); });
	}

	// Encodes a WriteProperty of the setpoint's Present_Value at priority 8. The value is encoded
	// straight into the request's buffer, and the returned length has to go with it.
	static Bytes writeSetpoint(float value)
	{
		BACnet_Write_Property_Data data{};
		data.object_type = OBJECT_ANALOG_VALUE;
		data.object_instance = TestDeviceTable::SETPOINT;
		data.object_property = PROP_PRESENT_VALUE;
		data.array_index = BACNET_ARRAY_ALL;
		data.application_data_len = encode_application_real(data.application_data, value);
		data.priority = 8;
		return encodedApdu([&](uint8_t* apdu) { return wp_encode_apdu(apdu, 22, &data); });
	}

	/// The next COV notification that comes to the subscriber (the test's client unless given) within the
	/// time, if any.
	std::optional<Notification> nextNotification(unsigned timeoutMs = 1000, RemoteClient* subscriber = nullptr)
	{
		PeerApdu received;
		// Datagrams that are not COV notifications, such as acknowledgements, are dropped on the
		// way. The timeout applies to each receive, so such datagrams can make the whole wait
		// longer than timeoutMs.
		while ((subscriber ? *subscriber : client).receive(received, timeoutMs))
		{
			const Bytes& apdu = received.apdu;
			Notification notification;
			size_t header = 0;
			// A confirmed request has the invoke ID at octet 2 and the service at octet 3, so its
			// parameters start at 4. An unconfirmed one has the service at octet 1 and its
			// parameters start at 2.
			if (apdu.size() > 4 && apdu[0] == PDU_TYPE_CONFIRMED_SERVICE_REQUEST &&
			    apdu[3] == SERVICE_CONFIRMED_COV_NOTIFICATION)
			{
				notification.confirmed = true;
				notification.invokeId = apdu[2];
				header = 4;
			}
			else if (apdu.size() > 2 && apdu[0] == PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST &&
			         apdu[1] == SERVICE_UNCONFIRMED_COV_NOTIFICATION)
				header = 2;
			else
				continue;
			// Gives the decoder a chain of four values to fill; the last slot keeps its null
			// pointer as the end.
			std::array<BACnet_Property_Value, 4> slots{};
			for (size_t i = 0; i + 1 < slots.size(); ++i)
				slots[i].next = &slots[i + 1];
			BACnet_COV_Data data{};
			data.listOfValues = slots.data();
			EXPECT_GT(cov_notify_decode_service_request(apdu.data() + header, static_cast<uint32_t>(apdu.size() - header),
			                                            &data),
			          0);
			notification.network = received.src.net;
			notification.process = data.subscriberProcessIdentifier;
			notification.device = data.initiatingDeviceIdentifier;
			notification.object = data.monitoredObjectIdentifier;
			notification.timeRemaining = data.timeRemaining;
			for (const BACnet_Property_Value* value = data.listOfValues; value; value = value->next)
			{
				uint8_t octets[MAX_APDU];
				// The decoded value is encoded again, which allows one text comparison for any
				// data type. A Present_Value of 21.5 becomes "85=44 41 AC 00 00".
				notification.values.push_back(
				    std::to_string(value->propertyIdentifier) + "=" +
				    toHex(octets, static_cast<size_t>(bacapp_encode_application_data(octets, &value->value))));
			}
			return notification;
		}
		return std::nullopt;
	}

	/// Subscribes, expects the acknowledgement and returns the first notification.
	std::optional<Notification> subscribed(BACNET_OBJECT_TYPE type, uint32_t instance, uint32_t process, bool confirmed,
	                                       uint32_t lifetime, const BACnet_Device_Address* dest = nullptr)
	{
		// The acknowledgement is read before the notification, the order in which the stack sends
		// them. The result can be empty, so tests that use it assert it first.
		EXPECT_EQ("simple-ack", ask(subscribe(type, instance, process, confirmed, lifetime), dest).text());
		return nextNotification();
	}

	/// Active_COV_Subscriptions of the gateway's device, as hex.
	std::string activeSubscriptions()
	{
		BACnet_Read_Property_Data data{};
		data.object_type = OBJECT_DEVICE;
		data.object_instance = GATEWAY;
		data.object_property = PROP_ACTIVE_COV_SUBSCRIPTIONS;
		data.array_index = BACNET_ARRAY_ALL;
		const Answer answer = ask(encodedApdu([&](uint8_t* apdu) { return rp_encode_apdu(apdu, 23, &data); }));
		BACnet_Read_Property_Data ack{};
		// On any other answer its text is returned, so a failed comparison shows the error itself.
		// An empty list of subscriptions gives an empty string.
		if (answer.kind != "complex-ack" ||
		    rp_ack_decode_service_request(answer.parameters.data(), static_cast<uint32_t>(answer.parameters.size()),
		                                  &ack) < 0)
			return answer.text();
		return toHex(ack.application_data, static_cast<size_t>(ack.application_data_len));
	}

	/// One BACnetCOVSubscription of the client's process to Analog Value 1, as the standard encodes it.
	std::string subscriptionOfClient(uint32_t process, bool confirmed, uint32_t timeRemaining) const
	{
		uint8_t octets[16];
		// The buffer is used twice. That works because toHex() has already copied the first
		// encoding into a string.
		const std::string pid = toHex(octets, static_cast<size_t>(encode_context_unsigned(octets, 1, process)));
		const std::string left = toHex(octets, static_cast<size_t>(encode_context_unsigned(octets, 3, timeRemaining)));
		// The outer tags wrap the recipient (network 0 and the client's six-octet address) and the
		// process. 0C 00 80 00 01 is the object: type 2 shifted left by 22 bits, plus instance 1.
		// 19 55 is property 85, Present_Value. The kind of notification and the time remaining
		// follow.
		return "0E 0E 1E 21 00 65 06 " + toHex(client.address().mac, 6) + " 1F 0F " + pid + " 0F 1E 0C 00 80 00 01 19 55 1F " +
		       (confirmed ? "29 01 " : "29 00 ") + left;
	}

	static const std::string SETPOINT_VALUES;
};

// Present_Value 21.5 and Status_Flags with the four flags clear.
const std::string HandlerCov::SETPOINT_VALUES = "85=44 41 AC 00 00 111=82 04 00";

// Puts one space between the entries and none at the ends; no values at all give an empty string.
std::string joined(const std::vector<std::string>& values)
{
	std::string text;
	for (const std::string& value : values)
		text += (text.empty() ? "" : " ") + value;
	return text;
}

TEST_F(HandlerCov, aSubscriberGetsTheValuesNowAndThenEachChange)
{
	std::optional<Notification> first = subscribed(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 17, false, 60);
	ASSERT_TRUE(first);
	EXPECT_FALSE(first->confirmed);
	EXPECT_EQ(17u, first->process);
	EXPECT_EQ(GATEWAY, first->device);
	EXPECT_EQ(OBJECT_ANALOG_VALUE, first->object.type);
	EXPECT_EQ(TestDeviceTable::SETPOINT, first->object.instance);
	// The COV timer has not run yet, so the full lifetime is still left.
	EXPECT_EQ(60u, first->timeRemaining);
	EXPECT_EQ(SETPOINT_VALUES, joined(first->values));

	EXPECT_EQ("simple-ack", ask(writeSetpoint(30)).text());
	// The write is acknowledged first; the change it caused goes out when the table's triggers are
	// served.
	table.serveCovTriggers();
	std::optional<Notification> change = nextNotification();
	ASSERT_TRUE(change);
	// 41 F0 00 00 is 30.0, and the status flags come along although they did not change.
	EXPECT_EQ("85=44 41 F0 00 00 111=82 04 00", joined(change->values));

	// This change is reported in the same way, but the subscription names another object, so
	// silence is expected.
	table.setPresentValue({GATEWAY, OBJECT_ANALOG_INPUT, TestDeviceTable::OUTSIDE_AIR}, 3);
	table.serveCovTriggers();
	EXPECT_FALSE(nextNotification(200)) << "nobody subscribed to the Analog Input";
}

TEST_F(HandlerCov, confirmedNotificationsTravelInTransactionsThatEnd)
{
	std::optional<Notification> first = subscribed(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 5, true, 0);
	ASSERT_TRUE(first);
	EXPECT_TRUE(first->confirmed);
	EXPECT_EQ(0u, first->timeRemaining) << "a subscription without lifetime";
	// The notification just sent is still unanswered and holds one transaction.
	EXPECT_EQ(MAX_TSM_TRANSACTIONS - 1, tsm_transaction_idle_count());
	// The acknowledgement must carry the notification's own invoke ID and service, otherwise the
	// transaction would not end.
	client.send(stack.port(),
	            encodedApdu([&](uint8_t* apdu) { return encode_simple_ack(apdu, first->invokeId, SERVICE_CONFIRMED_COV_NOTIFICATION); }));
	stack.serveOnce(1000);
	EXPECT_EQ(MAX_TSM_TRANSACTIONS, tsm_transaction_idle_count()) << "acknowledged";

	// Short limits make the next transaction fail quickly: one wait of 20 ms, one repetition and
	// another wait. They are set before the notification goes out.
	apdu_timeout_set(20);
	apdu_retries_set(1);
	// Reports a change of the object directly, without a new value, which is enough to cause a
	// notification.
	interrupt_cov_task(GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 0);
	std::optional<Notification> unanswered = nextNotification();
	ASSERT_TRUE(unanswered);
	EXPECT_TRUE(stack.pumpUntil([&] { return tsm_invoke_id_failed(unanswered->invokeId); }, 2000));
	// A failed transaction still occupies its place until the COV code notices the failure, which
	// happens in the timer call below.
	EXPECT_EQ(MAX_TSM_TRANSACTIONS - 1, tsm_transaction_idle_count());
	handler_cov_timer_seconds(1);
	EXPECT_EQ(MAX_TSM_TRANSACTIONS, tsm_transaction_idle_count()) << "the failed transaction is released";
}

class HandlerCovBounds : public HandlerCov
	/// Confirmed notifications to subscribers that answer late or never: objects enough to subscribe to, and
	/// transactions that fail after one short wait.
{
protected:
	// The setpoint and OBJECTS - 1 added inputs make ten objects. Without retries, an unanswered
	// notification fails after a single wait of 50 ms.
	HandlerCovBounds()
	{
		table.addAnalogInputs(GATEWAY, OBJECTS - 1, true);
		apdu_timeout_set(50);
		apdu_retries_set(0);
	}

	/// The object number n of those a subscriber can subscribe to: the Analog Value, then Analog Inputs.
	static BACnet_Object_Id object(unsigned n)
	{
		if (n == 0)
			return {OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT};
		// Numbers 1 to 9 give the instances 100 to 108, which must be those that addAnalogInputs()
		// creates.
		return {OBJECT_ANALOG_INPUT, 99 + n};
	}

	/// The subscriber subscribes to the first count objects for confirmed notifications, without lifetime.
	void subscribeAll(RemoteClient& subscriber, unsigned count)
	{
		for (unsigned n = 0; n < count; ++n)
		{
			// The requests are sent without reading any reply, so acknowledgements and
			// notifications queue up at the subscriber and are sorted out later by
			// nextNotification(). Serving each request before the next keeps the order fixed.
			const BACnet_Object_Id o = object(n);
			subscriber.send(stack.port(), subscribe(static_cast<BACNET_OBJECT_TYPE>(o.type), o.instance, 7, true, 0));
			ASSERT_TRUE(stack.serveOnce(1000));
		}
	}

	/// The objects of the notifications that came to the subscriber until none came for a while (each
	/// acknowledged when answer is set), as "type:instance".
	std::set<std::string> notifiedObjects(RemoteClient& subscriber, bool answer)
	{
		std::set<std::string> objects;
		// Ends after 100 ms without a notification. Because the result is a set, an object
		// notified twice counts once.
		while (std::optional<Notification> notification = nextNotification(100, &subscriber))
		{
			objects.insert(std::to_string(notification->object.type) + ":" + std::to_string(notification->object.instance));
			if (answer)
			{
				// Serving the acknowledgement inside the loop frees its transaction at once, so a
				// waiting notification can follow while the loop still listens.
				subscriber.send(stack.port(), encodedApdu([&](uint8_t* apdu) {
					                return encode_simple_ack(apdu, notification->invokeId, SERVICE_CONFIRMED_COV_NOTIFICATION);
				                }));
				stack.serveOnce(1000);
			}
		}
		return objects;
	}

	// Must be larger than MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER, or no notification would have to
	// wait.
	static constexpr unsigned OBJECTS = 10;
};

TEST_F(HandlerCovBounds, aSubscriberThatNeverAnswersHoldsOnlyItsShareAndGetsTheRestLater)
{
	subscribeAll(client, OBJECTS);
	std::set<std::string> silent = notifiedObjects(client, false);
	EXPECT_EQ(MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER, silent.size()) << "the first notifications beyond its share wait";
	// The subscriber's unanswered notifications hold exactly its share of transactions, and the
	// rest stay free for others.
	EXPECT_EQ(MAX_TSM_TRANSACTIONS - MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER, tsm_transaction_idle_count());

	// Another subscriber is not held up: each answer lets its next notification go.
	RemoteClient answering;
	subscribeAll(answering, OBJECTS);
	// All ten objects arrive although the share is smaller, since each answer makes room for the
	// next notification.
	EXPECT_EQ(OBJECTS, notifiedObjects(answering, true).size());
	EXPECT_EQ(0u, client.count(50)) << "nothing more for the silent subscriber meanwhile";

	// The silent subscriber's waiting notifications go out, a share at a time, as its transactions fail.
	for (unsigned round = 0; round < 2 * OBJECTS && silent.size() < OBJECTS; ++round)
	{
		// Pumping for 100 ms outlasts the 50 ms timeout, so the open transactions fail. The timer
		// call then releases them and sends the next waiting notifications. The order of the two
		// calls matters, and the limit on rounds keeps a lost notification from looping forever.
		stack.pump(100);
		handler_cov_timer_seconds(1);
		const std::set<std::string> more = notifiedObjects(client, false);
		EXPECT_LE(more.size(), MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER);
		// A round may bring objects already seen, so progress is measured by the union and not by
		// adding the counts.
		silent.insert(more.begin(), more.end());
	}
	EXPECT_EQ(OBJECTS, silent.size()) << "deferred, not dropped";
}

TEST_F(HandlerCovBounds, transactionsStayForClientRequestsWhateverTheSubscribersDo)
{
	std::vector<std::unique_ptr<RemoteClient>> silent;
	// One subscriber more than the division gives, so together they ask for more transactions than
	// exist. What stops them is then the reserve and not their individual shares.
	const unsigned subscribers = MAX_TSM_TRANSACTIONS / MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER + 1;
	for (unsigned n = 0; n < subscribers; ++n)
	{
		// Each client lives behind a pointer, so it stays in place while the vector grows, and its
		// socket stays open to the end of the test.
		silent.push_back(std::make_unique<RemoteClient>());
		subscribeAll(*silent.back(), MAX_COV_NOTIFICATIONS_PER_SUBSCRIBER);
	}
	// Notifications stop exactly where the reserve begins, whatever the number of waiting ones.
	EXPECT_EQ(static_cast<unsigned>(COV_TSM_RESERVE), tsm_transaction_idle_count());

	BACnet_Device_Address device = client.address();
	// Binds the test's client as a remote device, because the stack's own request needs a known
	// destination to get as far as asking for a transaction.
	address_add(4711, MAX_APDU, &device);
	EXPECT_NE(0, Send_Read_Property_Request(4711, OBJECT_DEVICE, 4711, PROP_OBJECT_NAME, BACNET_ARRAY_ALL))
	    << "the controller's own request finds a transaction";
}

TEST_F(HandlerCov, lifetimesRenewalsAndCancellationsShowInTheActiveSubscriptions)
{
	// Only the subscription matters here; its first notification is read so that it does not stand
	// in the way of the next one.
	subscribed(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 17, false, 10);
	// The same process and object make this a renewal, which replaces both the kind of
	// notification and the lifetime.
	std::optional<Notification> renewed = subscribed(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 17, true, 100);
	ASSERT_TRUE(renewed);
	// Ends the transaction of the confirmed notification, so that it is not repeated during the
	// checks that follow.
	client.send(stack.port(), encodedApdu([&](uint8_t* apdu) {
		            return encode_simple_ack(apdu, renewed->invokeId, SERVICE_CONFIRMED_COV_NOTIFICATION);
	            }));
	stack.serveOnce(1000);
	EXPECT_EQ(subscriptionOfClient(17, true, 100), activeSubscriptions()) << "renewed, not added";

	// Leaves 100 - 40 = 60 seconds to process 17. Process 18 is added afterwards, with lifetime 0,
	// and is listed after it.
	handler_cov_timer_seconds(40);
	subscribed(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 18, false, 0);
	EXPECT_EQ(subscriptionOfClient(17, true, 60) + " " + subscriptionOfClient(18, false, 0), activeSubscriptions());

	// Takes the remaining 60 seconds of process 17 down to 0 and so removes it. The lifetime 0 of
	// process 18 means unlimited, not expired.
	handler_cov_timer_seconds(60);
	EXPECT_EQ(subscriptionOfClient(18, false, 0), activeSubscriptions()) << "the lifetime ran out";

	EXPECT_EQ("simple-ack", ask(subscribe(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 18, false, 0, true)).text());
	EXPECT_EQ("", activeSubscriptions());
	EXPECT_EQ("simple-ack", ask(subscribe(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 99, false, 0, true)).text())
	    << "a cancellation of nothing is acknowledged";
	// Takes in whatever is still on its way to the client, so that the silence checked next can
	// only be about the new report.
	client.count(200);
	interrupt_cov_task(GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 0);
	EXPECT_FALSE(nextNotification(200));

	// The kind of notifications without a lifetime: a subscription until it is cancelled.
	EXPECT_EQ("simple-ack", ask(hex("00 05 15 05 09 13 1C 00 80 00 01 29 00")).text());
	// In the request just sent, 09 13 is process 19, 1C 00 80 00 01 is Analog Value 1 and 29 00
	// asks for unconfirmed notifications. No lifetime follows, and the subscription still starts
	// with a notification.
	EXPECT_TRUE(nextNotification());
	handler_cov_timer_seconds(100000);
	EXPECT_EQ(subscriptionOfClient(19, false, 0), activeSubscriptions()) << "no lifetime runs out";
}

TEST_F(HandlerCov, refusalsComeBackAsErrorsOrRejects)
{
	EXPECT_EQ("error object/unknown-object", ask(subscribe(OBJECT_ANALOG_VALUE, 42, 1, false, 60)).text());
	// This object exists but offers no COV reporting, which gives a different error code from the
	// unknown object above.
	EXPECT_EQ("error object/optional-functionality-not-supported",
	          ask(subscribe(OBJECT_BINARY_INPUT, TestDeviceTable::DOOR, 1, false, 60)).text());
	// Here 39 3C, a lifetime of 60, follows directly after the object. The two optional parameters
	// must come together or not at all, apart from leaving out the lifetime.
	EXPECT_EQ("reject invalid-tag", ask(hex("00 05 15 05 09 01 1C 00 80 00 01 39 3C")).text())
	    << "a lifetime without the kind of notifications";

	// One subscriber holds its share only, whatever processes it names.
	for (uint32_t process = 1; process <= MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER; ++process)
		ASSERT_TRUE(subscribed(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, process, false, 60)) << process;
	// Process 1000 is new, so it needs an entry of its own beyond the share that the loop has just
	// used up.
	EXPECT_EQ("error resources/no-space-to-add-list-element",
	          ask(subscribe(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 1000, false, 60)).text());
	// Process 1 already has its entry, so the renewal succeeds even while the share is full.
	EXPECT_EQ("simple-ack", ask(subscribe(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 1, false, 30)).text())
	    << "a renewal needs no room";

	// Other subscribers fill the table; then a new one finds no room either.
	const auto askFrom = [&](RemoteClient& subscriber, uint32_t process) {
		// Sends from any given client and returns the text of the answer.
		subscriber.send(stack.port(), subscribe(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, process, false, 60));
		stack.serveOnce(1000);
		// The first notifications of the earlier subscriptions come in between.
		PeerApdu received;
		while (subscriber.receive(received, 1000))
		{
			// These subscriptions ask for unconfirmed notifications, so the PDU type alone tells a
			// notification from the answer. An empty APDU also ends the search.
			if (received.apdu.empty() || received.apdu[0] != PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST)
				return answerOf(received.apdu).text();
		}
		return std::string("none");
	};
	std::vector<std::unique_ptr<RemoteClient>> others;
	// Counting starts at 1 because the test's own client already holds one share; the others take
	// the remaining ones.
	for (unsigned n = 1; n < MAX_COV_SUBSCRIPTIONS / MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER; ++n)
	{
		others.push_back(std::make_unique<RemoteClient>());
		for (uint32_t process = 1; process <= MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER; ++process)
			ASSERT_EQ("simple-ack", askFrom(*others.back(), process)) << n << "/" << process;
	}
	// This client has no subscriptions yet, so its refusal can only come from the full table and
	// not from its share.
	RemoteClient late;
	EXPECT_EQ("error resources/no-space-to-add-list-element", askFrom(late, 1));
}

TEST_F(HandlerCov, theNodesOwnClientIsHeldToNoShare)
{
	// The node's trend logs subscribe to its own objects through its own address.
	const BACnet_Device_Address self = stack.address();
	// Binds the gateway's instance to the stack's own address, so that the subscription requests
	// below are sent to itself.
	address_add(GATEWAY, MAX_APDU, &self);
	for (uint32_t process = 1; process <= MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER + 1; ++process)
	{
		BACnet_Subscribe_COV_Data request{};
		request.subscriberProcessIdentifier = process;
		request.monitoredObjectIdentifier = {OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT};
		request.lifetime = 60;
		// One stack plays both sides here: it sends the request, serves it, and then receives its
		// own answer.
		ASSERT_NE(0, Send_COV_Subscribe(GATEWAY, &request)) << process;
		ASSERT_TRUE(stack.serveOnce(1000)) << process;
		// The acknowledgement (or error) to itself ends the transaction.
		ASSERT_TRUE(stack.serveOnce(1000)) << process;
		// Takes in the notifications that the stack sent to itself, until 50 ms pass without a
		// datagram, so the next round starts with its own request.
		while (stack.serveOnce(50))
		{
		}
	}
	const std::string active = activeSubscriptions();
	size_t count = 0;
	// Each entry of the list opens with the two tags 0E 0E, so counting them counts the
	// subscriptions.
	for (size_t at = active.find("0E 0E"); at != std::string::npos; at = active.find("0E 0E", at + 1))
		++count;
	// One more than the share is the smallest number that shows the limit does not apply to the
	// node itself.
	EXPECT_EQ(MAX_COV_SUBSCRIPTIONS_PER_SUBSCRIBER + 1u, count) << active;
}

TEST_F(HandlerCov, theRoutedDevicesObjectsNotifyFromItsNetwork)
{
	const BACnet_Device_Address routed = routedDevice();
	// The routed address as destination makes the request reach the device behind the gateway.
	std::optional<Notification> first = subscribed(OBJECT_ANALOG_INPUT, TestDeviceTable::METER, 3, false, 60, &routed);
	ASSERT_TRUE(first);
	EXPECT_EQ(TestDeviceTable::ROUTED_NETWORK, first->network);
	table.setPresentValue({TestDeviceTable::ROUTED_DEVICE, OBJECT_ANALOG_INPUT, TestDeviceTable::METER}, 99);
	// Makes the gateway current before the triggers are served, so the notification has to find
	// the routed device from the subscription and not from the current selection.
	table.setCurrentIndex(0);
	table.serveCovTriggers();
	std::optional<Notification> change = nextNotification();
	ASSERT_TRUE(change);
	EXPECT_EQ(TestDeviceTable::ROUTED_DEVICE, change->device);
	EXPECT_EQ(TestDeviceTable::ROUTED_NETWORK, change->network);
	// 42 C6 00 00 is 99.0, the value set above.
	EXPECT_EQ("85=44 42 C6 00 00 111=82 04 00", joined(change->values));
	EXPECT_EQ("", activeSubscriptions()) << "the gateway's device lists only its own objects' subscriptions";
}

TEST_F(HandlerCov, nothingIsNotifiedWhileInitiationIsDisabled)
{
	// The subscription comes first, so the silence below is due to the disabled initiation and not
	// to a missing subscriber.
	ASSERT_TRUE(subscribed(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 17, false, 60));
	dcc_set_status_duration(COMMUNICATION_DISABLE_INITIATION, 0);
	interrupt_cov_task(GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 0);
	EXPECT_FALSE(nextNotification(200));
}

TEST_F(HandlerCov, anExceptionOfTheValueListReachesTheCallerAndTheSubscriptionsStay)
{
	// Makes the callback that supplies the value list throw, which happens when the first
	// notification is built.
	table.throwFrom("Device_Encode_Value_List");
	client.send(stack.port(), subscribe(OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 17, false, 60));
	// The exception has to come out of serveOnce() itself; a handler that swallowed it would hide
	// the failure from the caller.
	EXPECT_THROW(stack.serveOnce(1000), TestCallbackFailure) << "from the first notification";
	PeerApdu reply;
	// The acknowledgement was sent before the notification was attempted, so the client has it in
	// spite of the exception.
	ASSERT_TRUE(client.receive(reply, 1000));
	EXPECT_EQ("simple-ack", answerOf(reply.apdu).text()) << "the subscription was made and acknowledged";
	EXPECT_FALSE(nextNotification(200));

	// Armed again for the second path, a reported change, since one arming makes the callback
	// throw once.
	table.throwFrom("Device_Encode_Value_List");
	EXPECT_THROW(interrupt_cov_task(GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 0), TestCallbackFailure);
	EXPECT_FALSE(nextNotification(200));
	// With the callback working again, a new report brings the complete values. This shows that
	// the subscription survived both exceptions.
	interrupt_cov_task(GATEWAY, OBJECT_ANALOG_VALUE, TestDeviceTable::SETPOINT, 0);
	std::optional<Notification> next = nextNotification();
	ASSERT_TRUE(next);
	EXPECT_EQ(SETPOINT_VALUES, joined(next->values));
}

} // namespace
