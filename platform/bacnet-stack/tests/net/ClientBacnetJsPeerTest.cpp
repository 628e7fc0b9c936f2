//
// ClientBacnetJsPeerTest.cpp
//
// The stack as a client of a device it did not write: tests/peers/bacnet-js-device.js serves a small device
// with the npm package @bacnet-js/client (pinned in tests/peers) on a loopback port. The stack binds the
// device from the I-Am that answers its Who-Is, reads and writes it through transactions, receives its errors,
// and gives up on it after the configured retransmissions once it is gone.
//

#include "ClientTestSupport.h"
#include "NodePeer.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace BACnetStackNetTest;

namespace
{

// Passed to the device script as its argument and used as both limits of the Who-Is in bind(), so
// the two sides agree on one instance number.
constexpr uint32_t PEER_DEVICE = 4711;
// Upper bound in milliseconds for each wait on the peer. It has to stay well above the time that
// the retries in the time-out test take, about 3 x 200 ms.
constexpr unsigned ANSWER_MS = 10000;

struct Outcome
	/// How a transaction ended, as the handlers saw it.
{
	// Stays empty when no answer was recorded, so a comparison with any of these words fails.
	std::string kind; // "ack", "simple-ack", "error", "abort", "reject"
	Bytes parameters; // service parameters of a complex acknowledgement
	unsigned errorClass = 0;
	// For "abort" and "reject" this holds the reason, and errorClass stays 0.
	unsigned errorCode = 0;
};

// Keyed by invoke id. The handlers are plain functions without a context argument, so they hand
// their results to the fixture through this map; SetUp() clears it and await() takes entries out.
std::map<uint8_t, Outcome> outcomes;

// Copies the service parameters, so that they can be decoded after the handler has returned and
// the receive buffer is used again.
void onAck(uint8_t* request, uint16_t length, BACnet_Device_Address*, BACnet_Confirmed_Service_ACK_Data* data)
{
	outcomes[data->invoke_id] = {"ack", Bytes(request, request + length), 0, 0};
}

void onSimpleAck(BACnet_Device_Address*, uint8_t invokeId)
{
	outcomes[invokeId] = {"simple-ack", {}, 0, 0};
}

void onError(BACnet_Device_Address*, uint8_t invokeId, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
{
	outcomes[invokeId] = {"error", {}, errorClass, errorCode};
}

void onAbort(BACnet_Device_Address*, uint8_t invokeId, uint8_t reason, bool)
{
	outcomes[invokeId] = {"abort", {}, 0, reason};
}

void onReject(BACnet_Device_Address*, uint8_t invokeId, uint8_t reason)
{
	outcomes[invokeId] = {"reject", {}, 0, reason};
}

// Each test gets its own stack and its own device process, so a value written in one test is not
// seen by the next. Tests call bind() first, because confirmed requests need the address of the
// device.
class ClientBacnetJsPeerTest : public testing::Test
{
protected:
	// Runs once for the suite. The result is only stored here; SetUp() asserts it, so that each
	// test reports the install log when the peer is not available.
	static void SetUpTestSuite()
	{
		_installed = NodePeer::install(_installLog);
	}

	void SetUp() override
	{
		ASSERT_TRUE(_installed) << _installLog;
		outcomes.clear();
		// This handler enters the sender of an I-Am in the address cache, which is what bind()
		// waits for.
		apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_I_AM, handler_i_am_add, 0);
		for (BACNET_CONFIRMED_SERVICE service : {SERVICE_CONFIRMED_READ_PROPERTY, SERVICE_CONFIRMED_READ_PROP_MULTIPLE})
			apdu_set_confirmed_ack_handler(service, onAck);
		apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, onSimpleAck);
		for (BACNET_CONFIRMED_SERVICE service : {SERVICE_CONFIRMED_READ_PROPERTY, SERVICE_CONFIRMED_READ_PROP_MULTIPLE,
		                                         SERVICE_CONFIRMED_WRITE_PROPERTY})
			apdu_set_error_handler(service, onError);
		apdu_set_abort_handler(onAbort);
		apdu_set_reject_handler(onReject);

		_device.reset(new NodePeer("bacnet-js-device.js", {std::to_string(PEER_DEVICE)}));
		ASSERT_TRUE(_device->running());
		std::string line;
		// The device prints its line once it has a port, so waiting here keeps the first Who-Is
		// from being sent too early.
		ASSERT_TRUE(_device->readLine(line, 30000)) << "the device did not start";
		// A search from position 0 can match only at the start of the line. The prefix has 10
		// characters, so "listening 50123" gives port 50123 below.
		ASSERT_EQ(0u, line.rfind("listening ", 0)) << line;
		_devicePort = static_cast<uint16_t>(std::stoul(line.substr(10)));
	}

	// Sends the Who-Is straight to the loopback port of the device instead of broadcasting it,
	// then pumps the stack until the I-Am has filled the address cache.
	void bind()
	{
		const BACnet_Device_Address device = localAddress(loopbackMac(_devicePort));
		ASSERT_GT(Send_WhoIs_To_Network(&device, PEER_DEVICE, PEER_DEVICE), 0);
		ASSERT_TRUE(_stack.pumpUntil([] { return address_get_by_device(PEER_DEVICE, nullptr, nullptr); }, ANSWER_MS))
		    << "no I-Am came";
	}

	// Turns the asynchronous answer into a return value by pumping the stack until a handler has
	// stored an entry for this id. An id of 0 means that nothing was sent, so it fails at once
	// instead of waiting.
	Outcome await(uint8_t invokeId)
	{
		EXPECT_NE(0, invokeId) << "the request was not sent";
		if (invokeId == 0)
			return Outcome();
		EXPECT_TRUE(_stack.pumpUntil([invokeId] { return outcomes.count(invokeId) != 0; }, ANSWER_MS))
		    << "no answer to invoke id " << unsigned(invokeId);
		// After a time-out there is no entry; the index operator then creates an empty one, and
		// the caller gets an Outcome without a kind.
		Outcome outcome = outcomes[invokeId];
		// Invoke ids are reused, and a leftover entry would pass for the answer to a later
		// request.
		outcomes.erase(invokeId);
		return outcome;
	}

	Outcome readProperty(BACNET_OBJECT_TYPE type, uint32_t instance, BACNET_PROPERTY_ID property)
	{
		return await(Send_Read_Property_Request(PEER_DEVICE, type, instance, property, BACNET_ARRAY_ALL));
	}

	Outcome writePresentValue(BACNET_OBJECT_TYPE type, uint32_t instance, const BACnet_Application_Data_Value& value,
	                          uint8_t priority)
	{
		return await(
		    Send_Write_Property_Request(PEER_DEVICE, type, instance, PROP_PRESENT_VALUE, &value, priority, BACNET_ARRAY_ALL));
	}

	// Flattens the linked list of values into a vector in list order, so an array property can be
	// checked by index. An acknowledgement that does not decode gives an empty vector.
	static std::vector<BACnet_Application_Data_Value> values(const Outcome& ack)
	{
		std::vector<BACnet_Application_Data_Value> decoded;
		BACnet_Read_Access_Data data{};
		const int length = rp_ack_fully_decode_service_request(ack.parameters.data(),
		                                                       static_cast<uint32_t>(ack.parameters.size()), &data);
		// The decoder must consume every byte; trailing data counts as a failure too.
		EXPECT_EQ(int(ack.parameters.size()), length);
		if (length > 0 && data.listOfProperties)
			for (const BACnet_Application_Data_Value* value = data.listOfProperties->value; value; value = value->next)
				decoded.push_back(*value);
		rpm_ack_free_all(&data);
		return decoded;
	}

	// Insists on exactly one REAL. The -1 returned otherwise differs from the values the tests
	// expect, so the caller's comparison fails as well.
	static float presentValue(const Outcome& ack)
	{
		EXPECT_EQ("ack", ack.kind);
		const std::vector<BACnet_Application_Data_Value> decoded = values(ack);
		if (decoded.size() != 1 || decoded[0].tag != BACNET_APPLICATION_TAG_REAL)
		{
			ADD_FAILURE() << "not one REAL";
			return -1;
		}
		return decoded[0].value.real;
	}

	// Members are destroyed in reverse order, so the device process handle goes before the stack.
	StackUnderTest _stack;
	std::unique_ptr<NodePeer> _device;
	uint16_t _devicePort = 0;
	static bool _installed;
	static std::string _installLog;
};

bool ClientBacnetJsPeerTest::_installed = false;
std::string ClientBacnetJsPeerTest::_installLog;

BACnet_Application_Data_Value realValue(float value)
{
	// Value initialisation leaves the next pointer null, so this is a list of one value.
	BACnet_Application_Data_Value data{};
	data.tag = BACNET_APPLICATION_TAG_REAL;
	data.value.real = value;
	return data;
}

TEST_F(ClientBacnetJsPeerTest, BindsReadsAndWritesTheDevice)
{
	// Has to run before bind(): without an address for the device no transaction starts, and the
	// invoke id is 0.
	EXPECT_EQ(0, Send_Read_Property_Request(PEER_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL))
	    << "not bound yet";
	bind();
	unsigned maxApdu = 0;
	ASSERT_TRUE(address_get_by_device(PEER_DEVICE, &maxApdu, nullptr));
	EXPECT_EQ(1476u, maxApdu);

	EXPECT_EQ(42.5f, presentValue(readProperty(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE)));
	EXPECT_EQ("simple-ack", writePresentValue(OBJECT_ANALOG_VALUE, 1, realValue(55.0f), 8).kind);
	EXPECT_EQ(55.0f, presentValue(readProperty(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE)));

	const std::vector<BACnet_Application_Data_Value> slots =
	    values(readProperty(OBJECT_ANALOG_VALUE, 1, PROP_PRIORITY_ARRAY));
	ASSERT_EQ(16u, slots.size());
	// Priorities count from 1 and slots from 0, so the write at priority 8 shows up in slot 7 and
	// the other 15 slots are NULL.
	for (unsigned slot = 0; slot < slots.size(); ++slot)
		EXPECT_EQ(slot == 7 ? BACNET_APPLICATION_TAG_REAL : BACNET_APPLICATION_TAG_NULL, slots[slot].tag) << slot;

	// Writing NULL at priority 8 empties that slot again. No slot is then in use, and the present
	// value falls back from 55 to 42.5.
	BACnet_Application_Data_Value relinquish{};
	relinquish.tag = BACNET_APPLICATION_TAG_NULL;
	EXPECT_EQ("simple-ack", writePresentValue(OBJECT_ANALOG_VALUE, 1, relinquish, 8).kind);
	EXPECT_EQ(42.5f, presentValue(readProperty(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE)));
}

TEST_F(ClientBacnetJsPeerTest, ReadsSeveralPropertiesInOneRequest)
{
	bind();
	// The lists are built from the tail, as each element points to the next: first analog value 1
	// with present value and name, then analog input 2 with present value and profile name.
	BACnet_Property_Reference unknown{PROP_PROFILE_NAME, BACNET_ARRAY_ALL, nullptr, ERROR_CLASS_DEVICE, ERROR_CODE_OTHER,
	                                  nullptr};
	BACnet_Property_Reference inputValue{PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, nullptr, ERROR_CLASS_DEVICE,
	                                     ERROR_CODE_OTHER, &unknown};
	BACnet_Property_Reference name{PROP_OBJECT_NAME, BACNET_ARRAY_ALL, nullptr, ERROR_CLASS_DEVICE, ERROR_CODE_OTHER,
	                               nullptr};
	BACnet_Property_Reference setpoint{PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, nullptr, ERROR_CLASS_DEVICE,
	                                   ERROR_CODE_OTHER, &name};
	BACnet_Read_Access_Data input{OBJECT_ANALOG_INPUT, 2, &inputValue, nullptr};
	BACnet_Read_Access_Data value{OBJECT_ANALOG_VALUE, 1, &setpoint, &input};
	uint8_t buffer[1502] = {};
	const Outcome ack = await(Send_Read_Property_Multiple_Request(buffer, sizeof(buffer), PEER_DEVICE, &value));
	ASSERT_EQ("ack", ack.kind);

	BACnet_Read_Access_Data decoded{};
	ASSERT_EQ(int(ack.parameters.size()), rpm_ack_decode_service_request(ack.parameters.data(),
	                                                                     static_cast<uint32_t>(ack.parameters.size()),
	                                                                     &decoded));
	EXPECT_EQ(OBJECT_ANALOG_VALUE, decoded.object_type);
	const BACnet_Property_Reference* property = decoded.listOfProperties;
	ASSERT_TRUE(property && property->value);
	EXPECT_EQ(42.5f, property->value->value.real);
	property = property->next;
	ASSERT_TRUE(property && property->value);
	EXPECT_STREQ("Setpoint", characterstring_value(&property->value->value.character_string));
	ASSERT_NE(nullptr, decoded.next);
	EXPECT_EQ(OBJECT_ANALOG_INPUT, decoded.next->object_type);
	property = decoded.next->listOfProperties;
	ASSERT_TRUE(property && property->value);
	EXPECT_EQ(7.25f, property->value->value.real);
	property = property->next;
	ASSERT_NE(nullptr, property);
	// One unreadable property does not fail the whole request. Its place in the acknowledgement
	// carries an error class and code, and the value pointer stays null.
	EXPECT_EQ(nullptr, property->value);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, property->error_class);
	EXPECT_EQ(ERROR_CODE_UNKNOWN_PROPERTY, property->error_code);
	rpm_ack_free_all(&decoded);
}

TEST_F(ClientBacnetJsPeerTest, ErrorsOfTheDeviceReachTheErrorHandler)
{
	bind();
	struct Expected
	{
		Outcome outcome;
		unsigned errorClass;
		unsigned errorCode;
	};
	// The requests run while this array is initialised, one after another in the order written,
	// each awaited before the next is sent. The loop below only compares results.
	const Expected cases[] = {
	    {readProperty(OBJECT_ANALOG_VALUE, 9, PROP_PRESENT_VALUE), ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT},
	    {readProperty(OBJECT_ANALOG_INPUT, 2, PROP_PROFILE_NAME), ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY},
	    {writePresentValue(OBJECT_ANALOG_INPUT, 2, realValue(1.0f), BACNET_NO_PRIORITY), ERROR_CLASS_PROPERTY,
	     ERROR_CODE_WRITE_ACCESS_DENIED},
	};
	for (const Expected& expected : cases)
	{
		EXPECT_EQ("error", expected.outcome.kind);
		EXPECT_EQ(expected.errorClass, expected.outcome.errorClass);
		EXPECT_EQ(expected.errorCode, expected.outcome.errorCode);
	}
}

TEST_F(ClientBacnetJsPeerTest, AMissingDeviceTimesOutAfterTheConfiguredRetries)
{
	bind();
	// Shows that the device answers before it is stopped, so the later silence comes from its
	// absence and not from a bad binding.
	EXPECT_EQ(42.5f, presentValue(readProperty(OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE)));
	_device->terminate();

	// Set only now, so that binding and the first read still run with the earlier limits.
	apdu_timeout_set(200);
	apdu_retries_set(2);
	// Created after the earlier traffic, so the count below covers the last request alone.
	RecordingHooks hooks;
	const uint8_t invokeId =
	    Send_Read_Property_Request(PEER_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
	ASSERT_NE(0, invokeId);
	// The address stays in the cache after the process has ended, so the request is still sent and
	// has to run out of retries.
	ASSERT_TRUE(_stack.pumpUntil([invokeId] { return tsm_invoke_id_failed(invokeId); }, ANSWER_MS));
	EXPECT_TRUE(outcomes.empty()) << "no handler hears of a silent device; the requester asks tsm_invoke_id_failed";

	unsigned toDevice = 0;
	for (const SentDatagram& datagram : hooks.takeSent())
		if (datagram.port == htons(_devicePort))
			++toDevice;
	EXPECT_EQ(3u, toDevice) << "the request and two retransmissions";
	// A failed transaction keeps its invoke id until the requester releases it.
	tsm_free_invoke_id(invokeId);
}

} // namespace
