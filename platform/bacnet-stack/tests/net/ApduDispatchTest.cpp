//
// ApduDispatchTest.cpp
//
// apdu_handler: which APDU reaches which registered handler with what, what the layer answers itself
// (segmented requests and acknowledgements, services a routed device refuses), and what it drops. Requests
// are handed to apdu_handler directly; answers of the layer go to a plain UDP socket that plays the peer.
//

#include "ClientTestSupport.h"
#include "OctetTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>
#include <bacnet-stack/readprop.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace BACnetStackNetTest;
using BACnetStackTest::hex;
using BACnetStackTest::toHex;

namespace
{

// Follows APDUs from the layer's entry point to the registered handlers, using recorders that copy
// each call into one shared list. Requests are passed in directly, while answers to our own
// requests travel over UDP, because they count only when they match a transaction that a real send
// has opened. Such a test sends a read, returns an answer with the same invoke id, serves once,
// and then checks both the recorded call and whether the id is free again. What the layer sends by
// itself is read at the peer.
constexpr uint32_t REMOTE_DEVICE = 4711;
constexpr unsigned QUIET_MS = 50;

// The two numbers depend on the kind, as noted beside them. The recorders fill the fields in
// order, and those they leave out stay 0 or empty.
struct Call
	/// One call of a recording handler.
{
	std::string kind;
	Bytes parameters;
	uint8_t invokeId = 0;
	unsigned first = 0;  // max_resp, error class, reason
	unsigned second = 0; // priority, error code, server flag
};

// Shared by plain function handlers, which have no other way to reach the fixture; SetUp empties
// it.
std::vector<Call> calls;
// Read by the confirmed-request and the complex-ack recorder only.
bool throwFromHandler = false;

// Copies the octets because the buffer belongs to the caller and, with the fixture's handle, is
// freed after the call. The entry is stored before the throw, so a failing call is recorded too.
void recordConfirmed(uint8_t* request, uint16_t length, BACnet_Device_Address*, BACnet_Confirmed_Service_Data* data)
{
	calls.push_back({"confirmed", Bytes(request, request + length), data->invoke_id, data->max_resp, data->priority});
	if (throwFromHandler)
		throw std::runtime_error("handler failed");
}

void recordUnrecognized(uint8_t* request, uint16_t length, BACnet_Device_Address*, BACnet_Confirmed_Service_Data* data)
{
	calls.push_back({"unrecognized", Bytes(request, request + length), data->invoke_id, data->max_resp, 0});
}

void recordUnconfirmed(uint8_t* request, uint16_t length, BACnet_Device_Address*)
{
	calls.push_back({"unconfirmed", Bytes(request, request + length)});
}

void recordAck(uint8_t* request, uint16_t length, BACnet_Device_Address*, BACnet_Confirmed_Service_ACK_Data* data)
{
	calls.push_back({"ack", Bytes(request, request + length), data->invoke_id});
	if (throwFromHandler)
		throw std::runtime_error("handler failed");
}

void recordSimpleAck(BACnet_Device_Address*, uint8_t invokeId)
{
	calls.push_back({"simple-ack", {}, invokeId});
}

void recordError(BACnet_Device_Address*, uint8_t invokeId, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
{
	calls.push_back({"error", {}, invokeId, errorClass, errorCode});
}

// The server flag is kept as 1 or 0: 1 when the answering side aborted, 0 when the requesting side
// did.
void recordAbort(BACnet_Device_Address*, uint8_t invokeId, uint8_t reason, bool server)
{
	calls.push_back({"abort", {}, invokeId, reason, server});
}

void recordReject(BACnet_Device_Address*, uint8_t invokeId, uint8_t reason)
{
	calls.push_back({"reject", {}, invokeId, reason});
}

class ApduDispatchTest : public testing::Test
{
protected:
	// WriteProperty gets a SimpleACK handler but none for requests, and no unrecognized-service
	// handler is set. The tests rely on both gaps and fill the second one themselves where they
	// need it.
	void SetUp() override
	{
		calls.clear();
		throwFromHandler = false;
		apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, recordConfirmed, 0);
		apdu_set_confirmed_handler(SERVICE_CONFIRMED_REINITIALIZE_DEVICE, recordConfirmed, 0);
		apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_IS, recordUnconfirmed, 0);
		apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, recordAck);
		apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, recordSimpleAck);
		apdu_set_error_handler(SERVICE_CONFIRMED_READ_PROPERTY, recordError);
		apdu_set_abort_handler(recordAbort);
		apdu_set_reject_handler(recordReject);
		_peerAddress = _peer.address();
		address_add(REMOTE_DEVICE, MAX_APDU, &_peerAddress);
	}

	// Passes the APDU straight to the layer without a socket. An empty APDU gets a block of one
	// octet but is still announced with length 0.
	void handle(const Bytes& apdu, BACNET_MESSAGE_PRIORITY priority = MESSAGE_PRIORITY_NORMAL)
	{
		// In a heap block of exactly the APDU's size, so that the address sanitizer sees any read beyond it.
		std::unique_ptr<uint8_t[]> copy(new uint8_t[apdu.size() + (apdu.empty() ? 1 : 0)]);
		std::copy(apdu.begin(), apdu.end(), copy.get());
		BACnet_Device_Address src = _peerAddress;
		apdu_handler(&src, copy.get(), static_cast<uint16_t>(apdu.size()), priority);
	}

	// Opens a transaction for the tests that answer it and returns its invoke id. Counting here
	// also takes the request off the peer, so a later receive sees what the layer sends next. It
	// uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
	uint8_t readFromPeer()
	{
		const uint8_t invokeId =
		    Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
		EXPECT_NE(0, invokeId);
		EXPECT_EQ(1u, _peer.count(QUIET_MS));
		return invokeId;
	}

	StackUnderTest _stack;
	PeerDevice _peer;
	BACnet_Device_Address _peerAddress{};
};

TEST_F(ApduDispatchTest, ConfirmedRequestReachesItsHandlerWithTheHeaderData)
{
	// ReadProperty, invoke id 7, accepting 206 octets (code 2) and unspecified segments, sent urgently.
	handle(hex("00 02 07 0C 0C 00 80 00 01 19 55"), MESSAGE_PRIORITY_URGENT);
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ("confirmed", calls[0].kind);
	// The handler gets only what follows the four header octets 00 02 07 0C; the header's contents
	// arrive through the service data instead.
	EXPECT_EQ("0C 00 80 00 01 19 55", toHex(calls[0].parameters));
	EXPECT_EQ(7, calls[0].invokeId);
	EXPECT_EQ(206u, calls[0].first);
	EXPECT_EQ(unsigned(MESSAGE_PRIORITY_URGENT), calls[0].second);
}

// Three steps: without any fallback the request vanishes silently; with one, both WriteProperty
// (0F) and the undefined choice FF reach it; and a service whose handler is taken away again falls
// back to it as well.
TEST_F(ApduDispatchTest, RequestsWithoutAHandlerGoToTheUnrecognizedServiceHandler)
{
	const Bytes writeProperty = hex("00 05 09 0F 0C 00 80 00 01 19 55 3E 44 41 A8 00 00 3F");
	handle(writeProperty);
	EXPECT_TRUE(calls.empty()) << "without an unrecognized-service handler the request is dropped";
	EXPECT_EQ(0u, _peer.count(QUIET_MS));

	apdu_set_unrecognized_service_handler_handler(recordUnrecognized, 0);
	handle(writeProperty);
	handle(hex("00 05 0A FF"));
	ASSERT_EQ(2u, calls.size());
	EXPECT_EQ("unrecognized", calls[0].kind);
	EXPECT_EQ(9, calls[0].invokeId);
	EXPECT_EQ("unrecognized", calls[1].kind) << "a service choice no standard defines";
	EXPECT_TRUE(calls[1].parameters.empty());

	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, nullptr, 0);
	// Drops the two earlier entries so that the next check sees only the ReadProperty.
	calls.clear();
	handle(hex("00 05 0B 0C 0C 00 80 00 01 19 55"));
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ("unrecognized", calls[0].kind) << "a handler set to null is no handler";
}

TEST_F(ApduDispatchTest, UnconfirmedRequestReachesOnlyItsOwnHandler)
{
	// The second octet is the service: 08 is Who-Is and 00 is I-Am. The recorder receives what
	// follows these two octets, so the bare Who-Is arrives with an empty list.
	handle(hex("10 08 09 64 1A 00 C8"));
	handle(hex("10 08"));
	handle(hex("10 00 C4 02 00 00 01 22 01 E0 91 00 21 2A")); // an I-Am: no handler registered
	ASSERT_EQ(2u, calls.size());
	EXPECT_EQ("09 64 1A 00 C8", toHex(calls[0].parameters));
	EXPECT_TRUE(calls[1].parameters.empty()) << "a Who-Is without limits";
}

TEST_F(ApduDispatchTest, SegmentedRequestIsAbortedAndNeverHandled)
{
	// ReadProperty as the first of several segments: sequence 0, window 4, service 12.
	handle(hex("0A 05 21 00 04 0C 0C 00 80 00 01 19 55"));
	EXPECT_TRUE(calls.empty());
	PeerApdu answer;
	ASSERT_TRUE(_peer.receive(answer, 1000));
	EXPECT_EQ("71 21 04", toHex(answer.apdu)) << "Abort from the server, segmentation-not-supported";
	// An abort ends the exchange, so its network header must not ask for a reply.
	EXPECT_FALSE(answer.npdu.data_expecting_reply);
}

// A description, which also becomes the test's name, and the octets in hex.
struct Dropped
{
	const char* what;
	const char* apdu;
};

class ApduDroppedTest : public ApduDispatchTest, public testing::WithParamInterface<Dropped>
{
};

TEST_P(ApduDroppedTest, NoHandlerIsCalledAndNothingIsAnswered)
{
	// Registered so that a broken request handed to the fallback would also show up as a call.
	apdu_set_unrecognized_service_handler_handler(recordUnrecognized, 0);
	handle(hex(GetParam().apdu));
	// The message is evaluated only when the check fails, so front() is never reached on an empty
	// list.
	EXPECT_TRUE(calls.empty()) << calls.front().kind;
	EXPECT_EQ(0u, _peer.count(QUIET_MS));
}

// Most rows are cut short, too long or of a type that is not dispatched. The last five are
// complete answers that name invoke id 7; this test sends no request, so no transaction is open
// for them to match.
INSTANTIATE_TEST_SUITE_P(
    Malformed, ApduDroppedTest,
    testing::Values(Dropped{"empty", ""}, Dropped{"confirmed type only", "00"},
                    Dropped{"confirmed without invoke id", "00 05"}, Dropped{"confirmed without service", "00 05 07"},
                    Dropped{"segmented without service", "08 05 07 00 04"}, Dropped{"unconfirmed type only", "10"},
                    Dropped{"simple ack too short", "20 07"}, Dropped{"simple ack too long", "20 07 0F 00"},
                    Dropped{"complex ack without service", "30 07"},
                    Dropped{"segmented complex ack without service", "38 07 00 04"},
                    Dropped{"error without code", "50 07 0C 91 02"}, Dropped{"reject too short", "60 07"},
                    Dropped{"abort too short", "71 07"}, Dropped{"segment ack", "40 07 00 04"},
                    Dropped{"type 8", "80 05 07 0C"}, Dropped{"type 15", "F0 05 07 0C"},
                    Dropped{"simple ack for no transaction", "20 07 0F"},
                    Dropped{"complex ack for no transaction", "30 07 0C 0C 00 80 00 01 19 55 3E 44 41 A8 00 00 3F"},
                    Dropped{"error for no transaction", "50 07 0C 91 02 91 20"},
                    Dropped{"reject for no transaction", "60 07 09"}, Dropped{"abort for no transaction", "71 07 04"}),
    [](const testing::TestParamInfo<Dropped>& info) {
	    // GoogleTest allows only letters, digits and underscores in these names, so "type 8"
	    // becomes type_8. The cast is needed because isalnum is undefined for negative char
	    // values.
	    std::string name = info.param.what;
	    for (char& c : name)
		    if (!isalnum(static_cast<unsigned char>(c)))
			    c = '_';
	    return name;
    });

// The good case of an answer: the id matches an open transaction, the handler gets the octets
// after the three-octet header, and the id is released.
TEST_F(ApduDispatchTest, ComplexAckReachesTheHandlerOfItsService)
{
	const uint8_t invokeId = readFromPeer();
	const Bytes parameters = hex("0C 00 80 00 01 19 55 3E 44 41 A8 00 00 3F");
	_peer.send(_stack.port(), complexAck(invokeId, SERVICE_CONFIRMED_READ_PROPERTY, parameters));
	ASSERT_TRUE(_stack.serveOnce(1000));
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ("ack", calls[0].kind);
	EXPECT_EQ(parameters, calls[0].parameters);
	EXPECT_EQ(invokeId, calls[0].invokeId);
	EXPECT_TRUE(tsm_invoke_id_free(invokeId));
}

// The layer does not reassemble segments, so the first one ends the request on both sides: our
// abort handler is called locally and an abort goes out to the server. In 3C the high four bits
// give the type, ComplexACK, and the low four mark a segment with more to follow.
TEST_F(ApduDispatchTest, SegmentedAckEndsTheTransactionWithAnAbort)
{
	const uint8_t invokeId = readFromPeer();
	// First segment of a ReadProperty-ACK: sequence 0, window 2.
	_peer.send(_stack.port(), Bytes{0x3C, invokeId, 0x00, 0x02, 0x0C, 0x0C, 0x00, 0x80, 0x00, 0x01, 0x19, 0x55, 0x3E});
	ASSERT_TRUE(_stack.serveOnce(1000));
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ("abort", calls[0].kind);
	EXPECT_EQ(invokeId, calls[0].invokeId);
	EXPECT_EQ(unsigned(ABORT_REASON_SEGMENTATION_NOT_SUPPORTED), calls[0].first);
	EXPECT_EQ(0u, calls[0].second) << "the requesting side aborted it";
	EXPECT_TRUE(tsm_invoke_id_free(invokeId));

	PeerApdu abort;
	ASSERT_TRUE(_peer.receive(abort, 1000));
	// The first octet is 70 and not 71, because here the stack is the client; when it refuses a
	// segmented request it answers as the server with 71.
	EXPECT_EQ((Bytes{0x70, invokeId, 0x04}), abort.apdu) << "the server is told to stop";
}

// An answer that ends a transaction, and the call its handler should record.
struct Answer
{
	const char* what;
	Bytes apdu; // invoke id at octet 1, patched in by the test
	const char* kind;
	unsigned first;
	unsigned second;
};

class ApduAnswerTest : public ApduDispatchTest, public testing::WithParamInterface<Answer>
{
};

TEST_P(ApduAnswerTest, EndsTheTransactionAndReachesItsHandler)
{
	const uint8_t invokeId = readFromPeer();
	// Works on a copy, since the parameter is constant and the invoke id is known only once the
	// request has been sent.
	Bytes apdu = GetParam().apdu;
	apdu[1] = invokeId;
	_peer.send(_stack.port(), apdu);
	ASSERT_TRUE(_stack.serveOnce(1000));
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ(GetParam().kind, calls[0].kind);
	EXPECT_EQ(invokeId, calls[0].invokeId);
	EXPECT_EQ(GetParam().first, calls[0].first);
	EXPECT_EQ(GetParam().second, calls[0].second);
	EXPECT_TRUE(tsm_invoke_id_free(invokeId));
}

// In the first row 91 01 and 91 1F decode to class 1 and code 31. The proprietary row uses
// two-octet values, 01 00 for 256 and 01 2C for 300, which would be wrong if cut to one octet. The
// abort starts with 71, whose lowest bit is the server flag, hence the final 1.
INSTANTIATE_TEST_SUITE_P(
    Answers, ApduAnswerTest,
    testing::Values(Answer{"error", {0x50, 0, 0x0C, 0x91, 0x01, 0x91, 0x1F}, "error", 1, 31},
                    Answer{"proprietary error", {0x50, 0, 0x0C, 0x92, 0x01, 0x00, 0x92, 0x01, 0x2C}, "error", 256, 300},
                    Answer{"reject", {0x60, 0, 0x09}, "reject", 9, 0},
                    Answer{"abort by the server", {0x71, 0, 0x05}, "abort", 5, 1}),
    [](const testing::TestParamInfo<Answer>& info) {
	    std::string name = info.param.what;
	    for (char& c : name)
		    if (!isalnum(static_cast<unsigned char>(c)))
			    c = '_';
	    return name;
    });

// Each side numbers its own requests, so the same id can name one transaction here and another at
// the peer. The server bit tells them apart: 70 has it clear, so the abort concerns a request the
// peer made, and our read stays open.
TEST_F(ApduDispatchTest, AnAbortFromTheRequestingSideEndsNoTransactionOfOurs)
{
	const uint8_t invokeId = readFromPeer();
	_peer.send(_stack.port(), Bytes{0x70, invokeId, 0x05});
	ASSERT_TRUE(_stack.serveOnce(1000));
	EXPECT_TRUE(calls.empty());
	EXPECT_FALSE(tsm_invoke_id_free(invokeId)) << "it names the peer's own transaction";
}

TEST_F(ApduDispatchTest, ARoutedDeviceRefusesReinitializeWithAReject)
{
	const Bytes reinitialize = hex("00 05 0D 14 09 01");
	// Selects the routed device. The table is a shared singleton, so the switch back to 0 below
	// both sets up the second half and leaves the gateway selected.
	TestDeviceTable::instance().setCurrentIndex(1);
	handle(reinitialize);
	EXPECT_TRUE(calls.empty());
	PeerApdu reject;
	ASSERT_TRUE(_peer.receive(reject, 1000));
	// The Reject repeats the request's invoke id, 0D, followed by the reason, 9.
	EXPECT_EQ("60 0D 09", toHex(reject.apdu)) << "Reject, unrecognized-service";
	EXPECT_EQ(TestDeviceTable::ROUTED_NETWORK, reject.src.net) << "answered from the routed device";

	TestDeviceTable::instance().setCurrentIndex(0);
	handle(reinitialize);
	ASSERT_EQ(1u, calls.size()) << "the gateway's own device takes it";
	EXPECT_EQ(0u, _peer.count(QUIET_MS));
}

// Throws once from a request handler called directly and once from an acknowledgement handler
// reached through the socket. In the second case the id must already be free, or a failing handler
// would leave it occupied.
TEST_F(ApduDispatchTest, AnExceptionOfAHandlerPassesThroughAndLeavesTheLayerUsable)
{
	throwFromHandler = true;
	EXPECT_THROW(handle(hex("00 05 07 0C 0C 00 80 00 01 19 55")), std::runtime_error);

	const uint8_t invokeId = readFromPeer();
	_peer.send(_stack.port(), complexAck(invokeId, SERVICE_CONFIRMED_READ_PROPERTY, hex("0C 00 80 00 01 19 55 3E 3F")));
	EXPECT_THROW(_stack.serveOnce(1000), std::runtime_error);
	EXPECT_TRUE(tsm_invoke_id_free(invokeId)) << "the transaction ended before its handler ran";

	throwFromHandler = false;
	// Needed because the recorders store their entry before they throw, so two calls are already
	// in the list.
	calls.clear();
	handle(hex("00 05 08 0C 0C 00 80 00 01 19 55"));
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ(8, calls[0].invokeId);
}

// The read left open and the handlers from SetUp must both be gone: the id is free without an
// answer, and two requests that were recorded before now reach nobody.
TEST_F(ApduDispatchTest, InitResetsHandlersAndTransactions)
{
	const uint8_t invokeId = readFromPeer();
	apdu_init(0);
	EXPECT_TRUE(tsm_invoke_id_free(invokeId));
	handle(hex("00 05 07 0C 0C 00 80 00 01 19 55"));
	handle(hex("10 08"));
	EXPECT_TRUE(calls.empty());
}

} // namespace
