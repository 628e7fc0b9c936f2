//
// TsmTest.cpp
//
// The requesting side's transactions: invoke ids, the wait for an answer, retransmissions and failure, and
// which answers end a transaction. The remote device is a plain UDP socket on loopback; the transactions'
// time is advanced by hand, so every count below is exact.
//

#include "ClientTestSupport.h"

#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace BACnetStackNetTest;

namespace
{

// Every test sends requests through the stack's own send functions to a peer socket that the
// address cache knows as REMOTE_DEVICE, steps tsm_timer_milliseconds and counts what reaches the
// peer. Answers travel the other way: a peer sends a hand-built acknowledgement, and serveOnce
// passes it through the stack to the registered handler. A fresh StackUnderTest per test resets
// the transactions, so invoke ids and idle counts start from a known state. Settings such as
// time-out and retries have to be in place before the request whose first wait they govern.
constexpr uint32_t REMOTE_DEVICE = 4711;
// Real time, unlike the transactions' time: each check for silence waits this long at the socket,
// and no transaction ages meanwhile because only the tests call the timer.
constexpr unsigned QUIET_MS = 50;

// The stack calls the handler as a plain function without a context argument, so what it records
// has to be static, and SetUp clears it between tests.
struct SimpleAcks
{
	static std::vector<std::pair<BACnet_Device_Address, uint8_t>> received;

	static void handler(BACnet_Device_Address* src, uint8_t invokeId)
	{
		// The address is copied, so the record does not depend on the pointer after the handler
		// returns.
		received.emplace_back(*src, invokeId);
	}
};
std::vector<std::pair<BACnet_Device_Address, uint8_t>> SimpleAcks::received;

class TsmTest : public testing::Test
{
protected:
	void SetUp() override
	{
		SimpleAcks::received.clear();
		const BACnet_Device_Address remote = _device.address();
		// The constructor of _stack has emptied the cache by now, so this entry is the one the
		// send functions find when they look up the device.
		address_add(REMOTE_DEVICE, MAX_APDU, &remote);
	}

	// Gives the invoke id of the request, or 0 when nothing was sent; callers therefore check for
	// 0 before they use the id.
	uint8_t readPresentValue()
	{
		return Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
	}

	StackUnderTest _stack;
	PeerDevice _device;
};

struct RetryCase
{
	uint16_t timeoutMs;
	uint8_t retries;
};

class TsmRetryTest : public TsmTest, public testing::WithParamInterface<RetryCase>
{
};

TEST_P(TsmRetryTest, SendsAgainAfterEachTimeoutThenFails)
{
	const RetryCase retry = GetParam();
	// Set before the request goes out, because a wait keeps the length it started with.
	apdu_timeout_set(retry.timeoutMs);
	apdu_retries_set(retry.retries);

	const uint8_t invokeId = readPresentValue();
	ASSERT_NE(0, invokeId);
	PeerApdu first;
	ASSERT_TRUE(_device.receive(first, 1000));
	// A confirmed request starts with the PDU type and the octet of accepted sizes, so its invoke
	// id is at index 2.
	EXPECT_EQ(invokeId, first.apdu.at(2));
	EXPECT_TRUE(first.npdu.data_expecting_reply);

	// With 200 ms and 1 retry: nothing at 199 ms, the second transmission at 200 ms, failure at
	// 400 ms. With 0 retries the loop is skipped and the first time-out already fails.
	for (unsigned attempt = 1; attempt <= retry.retries; ++attempt)
	{
		tsm_timer_milliseconds(static_cast<uint16_t>(retry.timeoutMs - 1));
		EXPECT_EQ(0u, _device.count(QUIET_MS)) << "sent again before the time-out, attempt " << attempt;
		tsm_timer_milliseconds(1);
		PeerApdu again;
		ASSERT_TRUE(_device.receive(again, 1000)) << "attempt " << attempt;
		EXPECT_EQ(first.apdu, again.apdu) << "a retransmission is the same request under the same invoke id";
		EXPECT_FALSE(tsm_invoke_id_failed(invokeId));
	}

	tsm_timer_milliseconds(retry.timeoutMs);
	EXPECT_EQ(0u, _device.count(QUIET_MS)) << "no transmission beyond the retries";
	EXPECT_TRUE(tsm_invoke_id_failed(invokeId));
	EXPECT_FALSE(tsm_invoke_id_free(invokeId)) << "a failed id stays taken until the requester frees it";

	// A further time-out must leave the failed state as it is, so that a requester who looks late
	// still learns of the failure.
	tsm_timer_milliseconds(retry.timeoutMs);
	EXPECT_TRUE(tsm_invoke_id_failed(invokeId));
	tsm_free_invoke_id(invokeId);
	EXPECT_TRUE(tsm_invoke_id_free(invokeId));
	EXPECT_FALSE(tsm_invoke_id_failed(invokeId));
}

// The cases cover no retry at all, a single one, several, and a time-out near the 65535 ms that
// the 16-bit timer argument can carry.
INSTANTIATE_TEST_SUITE_P(Retries, TsmRetryTest,
                         testing::Values(RetryCase{200, 0}, RetryCase{200, 1}, RetryCase{3000, 3}, RetryCase{60000, 2}));

TEST_F(TsmTest, ATimeoutChangedInFlightAppliesFromTheNextWait)
{
	apdu_timeout_set(1000);
	apdu_retries_set(2);
	const uint8_t invokeId = readPresentValue();
	ASSERT_NE(0, invokeId);
	// Takes the first transmission off the socket, so that the later counts see retransmissions
	// only.
	ASSERT_EQ(1u, _device.count(QUIET_MS));

	apdu_timeout_set(100);
	tsm_timer_milliseconds(999);
	EXPECT_EQ(0u, _device.count(QUIET_MS)) << "the wait under way keeps its length";
	tsm_timer_milliseconds(1);
	EXPECT_EQ(1u, _device.count(QUIET_MS));
	tsm_timer_milliseconds(100);
	EXPECT_EQ(1u, _device.count(QUIET_MS)) << "the next wait has the new length";
}

TEST_F(TsmTest, OnlyAnAnswerFromTheRequestedDeviceEndsTheTransaction)
{
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, SimpleAcks::handler);
	BACnet_Application_Data_Value value{};
	value.tag = BACNET_APPLICATION_TAG_REAL;
	value.value.real = 21.0f;
	const uint8_t invokeId =
	    Send_Write_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, &value, 8, BACNET_ARRAY_ALL);
	ASSERT_NE(0, invokeId);
	ASSERT_EQ(1u, _device.count(QUIET_MS));

	uint8_t ack[3];
	// A Simple-ACK is three octets long: PDU type, invoke id and service.
	ASSERT_EQ(3, encode_simple_ack(ack, invokeId, SERVICE_CONFIRMED_WRITE_PROPERTY));
	// The impostor has the same IP address but a port of its own, so its MAC differs from the
	// device's in the port octets alone.
	PeerDevice impostor;
	impostor.send(_stack.port(), Bytes(ack, ack + 3));
	// True means that a datagram was really taken, so the empty list below shows an ignored answer
	// and not one still on its way.
	ASSERT_TRUE(_stack.serveOnce(1000));
	EXPECT_TRUE(SimpleAcks::received.empty());
	EXPECT_FALSE(tsm_invoke_id_free(invokeId));

	// The same answer from the device, but through a router (with SNET/SADR): another address as well.
	BACnet_Device_Address routed{};
	routed.net = 7;
	routed.adr_len = 1;
	routed.adr[0] = 3;
	_device.send(_stack.port(), Bytes(ack, ack + 3), false, &routed);
	ASSERT_TRUE(_stack.serveOnce(1000));
	EXPECT_TRUE(SimpleAcks::received.empty());

	_device.send(_stack.port(), Bytes(ack, ack + 3));
	ASSERT_TRUE(_stack.serveOnce(1000));
	ASSERT_EQ(1u, SimpleAcks::received.size());
	const BACnet_Device_Address expected = _device.address();
	EXPECT_TRUE(address_match(&expected, &SimpleAcks::received[0].first));
	EXPECT_EQ(invokeId, SimpleAcks::received[0].second);
	EXPECT_TRUE(tsm_invoke_id_free(invokeId));

	_device.send(_stack.port(), Bytes(ack, ack + 3));
	ASSERT_TRUE(_stack.serveOnce(1000));
	EXPECT_EQ(1u, SimpleAcks::received.size()) << "a second answer finds no transaction";
	// The largest step the 16-bit argument holds, so a transaction still waiting would have
	// reached its time-out.
	tsm_timer_milliseconds(UINT16_MAX);
	EXPECT_EQ(0u, _device.count(QUIET_MS)) << "an ended transaction is not sent again";
}

TEST_F(TsmTest, InvokeIdsGoInTurnAndSkipThoseStillTaken)
{
	// Relies on the fresh stack: the first id handed out is 1.
	const uint8_t first = tsm_next_free_invokeID();
	const uint8_t second = tsm_next_free_invokeID();
	EXPECT_EQ(1, first);
	EXPECT_EQ(2, second);
	tsm_free_invoke_id(first);
	EXPECT_EQ(3, tsm_next_free_invokeID()) << "an id just freed is not handed out again at once";

	// Around the end: 255 is followed by 1, which is free again, then 2, which is still taken.
	for (uint8_t id = tsm_next_free_invokeID(); id != 254; id = tsm_next_free_invokeID())
		tsm_free_invoke_id(id);
	// The loop took and freed 4 to 253 and stopped on 254 without freeing it. Taken at this point
	// are 2, 3 and 254, so the next ids are 255, then 1, then 4.
	EXPECT_EQ(255, tsm_next_free_invokeID());
	EXPECT_EQ(1, tsm_next_free_invokeID());
	EXPECT_EQ(4, tsm_next_free_invokeID()) << "2 and 3 are still taken";
	EXPECT_FALSE(tsm_invoke_id_free(2));
	EXPECT_FALSE(tsm_invoke_id_failed(2)) << "a reserved id has not failed";
}

TEST_F(TsmTest, NoRequestGoesOutWhileEveryTransactionIsTaken)
{
	std::set<uint8_t> taken;
	for (unsigned slot = 0; slot < MAX_TSM_TRANSACTIONS; ++slot)
		taken.insert(tsm_next_free_invokeID());
	// A set drops duplicates, so the full size proves that all ids handed out were different.
	EXPECT_EQ(MAX_TSM_TRANSACTIONS, taken.size());
	EXPECT_EQ(0u, taken.count(0));
	EXPECT_FALSE(tsm_transaction_available());
	// 0 is never a valid id; it tells the caller that no transaction was free.
	EXPECT_EQ(0, tsm_next_free_invokeID());

	EXPECT_EQ(0, readPresentValue());
	EXPECT_EQ(0u, _device.count(QUIET_MS));

	// One freed id is enough for the next request, which takes the only idle transaction.
	tsm_free_invoke_id(*taken.begin());
	EXPECT_EQ(1u, tsm_transaction_idle_count());
	EXPECT_NE(0, readPresentValue());
	EXPECT_EQ(1u, _device.count(QUIET_MS));
}

TEST_F(TsmTest, AFailedSendLeavesNoIdTaken)
{
	// A request longer than the device takes is not sent, and costs no transaction.
	address_remove_device(REMOTE_DEVICE);
	const BACnet_Device_Address remote = _device.address();
	// The device now accepts APDUs of at most 50 octets; the 60 characters of the text alone
	// exceed that, whatever the headers add.
	address_add(REMOTE_DEVICE, 50, &remote);
	BACnet_Character_String longText{};
	characterstring_init_ansi(&longText, std::string(60, 'x').c_str());
	BACnet_Application_Data_Value value{};
	value.tag = BACNET_APPLICATION_TAG_CHARACTER_STRING;
	value.value.character_string = longText;
	EXPECT_EQ(0, Send_Write_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_DESCRIPTION, &value,
	                                         BACNET_NO_PRIORITY, BACNET_ARRAY_ALL));
	// The full idle count shows that an id reserved on the way to the failed send, if any, was
	// given back.
	EXPECT_EQ(MAX_TSM_TRANSACTIONS, tsm_transaction_idle_count());
	EXPECT_EQ(0u, _device.count(QUIET_MS));

	// Nor does a request to a device the cache does not know.
	EXPECT_EQ(0, Send_Read_Property_Request(REMOTE_DEVICE + 1, OBJECT_DEVICE, REMOTE_DEVICE + 1, PROP_OBJECT_NAME,
	                                        BACNET_ARRAY_ALL));
	EXPECT_EQ(MAX_TSM_TRANSACTIONS, tsm_transaction_idle_count());
}

TEST_F(TsmTest, RetransmissionsStaySilentWhileInitiationIsDisabled)
{
	apdu_timeout_set(100);
	apdu_retries_set(1);
	const uint8_t invokeId = readPresentValue();
	ASSERT_NE(0, invokeId);
	ASSERT_EQ(1u, _device.count(QUIET_MS));

	// Disabled only after the first transmission went out, so that a transaction is already
	// waiting when initiation stops.
	ASSERT_TRUE(dcc_set_status_duration(COMMUNICATION_DISABLE_INITIATION, 0));
	tsm_timer_milliseconds(100);
	EXPECT_EQ(0u, _device.count(QUIET_MS));
	// The first 100 ms used up the single retry without a datagram, so this second time-out ends
	// the transaction as failed.
	tsm_timer_milliseconds(100);
	EXPECT_TRUE(tsm_invoke_id_failed(invokeId)) << "the silenced retransmission counts as sent";
}

} // namespace
