//
// ServiceErrorsTest.cpp
//
// SimpleACK, Error, Reject and Abort PDUs.
//

#include "OctetTestSupport.h"

#include <bacnet-stack/errors.h>
#include <gtest/gtest.h>

using namespace BACnetStackTest;

namespace
{

// Encodes and decodes the short PDUs that answer a confirmed request, and checks that each decoder
// accepts only its own PDU type with a complete and exact length. A decoder returns the octets
// consumed or a negative status, and the tests pass null for outputs they do not want. The last
// test decodes error parameters that come without the three header octets.
TEST(AnswerPdus, roundTrip)
{
	uint8_t apdu[MAX_APDU];
	uint8_t invokeId = 0;
	uint8_t octet = 0;

	ASSERT_EQ(3, encode_simple_ack(apdu, 200, SERVICE_CONFIRMED_SUBSCRIBE_COV));
	ASSERT_EQ(3, simple_ack_decode_apdu(apdu, 3, &invokeId, &octet));
	EXPECT_EQ(200, invokeId);
	EXPECT_EQ(SERVICE_CONFIRMED_SUBSCRIBE_COV, octet);

	ASSERT_EQ(3, reject_encode_apdu(apdu, 201, REJECT_REASON_PROPRIETARY_LAST));
	ASSERT_EQ(3, reject_decode_apdu(apdu, 3, &invokeId, &octet));
	EXPECT_EQ(201, invokeId);
	EXPECT_EQ(255, octet);

	for (bool server : {false, true})
	{
		// Starts as the opposite of the expected value, so the decoder has to write the flag in
		// both rounds of the loop.
		bool decodedServer = !server;
		ASSERT_EQ(3, abort_encode_apdu(apdu, 202, ABORT_REASON_OTHER, server));
		// The lowest bit of the first octet tells who aborts: set for the server, clear for the
		// client.
		EXPECT_EQ(server ? 0x71 : 0x70, apdu[0]);
		ASSERT_EQ(3, abort_decode_apdu(apdu, 3, &invokeId, &octet, &decodedServer));
		EXPECT_EQ(server, decodedServer);
	}

	const int length = bacerror_encode_apdu(apdu, 203, SERVICE_CONFIRMED_WRITE_PROPERTY,
	                                        static_cast<BACNET_ERROR_CLASS>(ERROR_CLASS_PROPRIETARY_LAST),
	                                        ERROR_CODE_WRITE_ACCESS_DENIED);
	// Three header octets, three for the class (a tag and FF FF) and two for the code. The largest
	// class proves that 16 bits survive the trip.
	ASSERT_EQ(8, length);
	BACNET_ERROR_CLASS errorClass{};
	BACNET_ERROR_CODE errorCode{};
	ASSERT_EQ(8, bacerror_decode_apdu(apdu, 8, &invokeId, &octet, &errorClass, &errorCode));
	EXPECT_EQ(203, invokeId);
	EXPECT_EQ(SERVICE_CONFIRMED_WRITE_PROPERTY, octet);
	EXPECT_EQ(65535u, errorClass);
	EXPECT_EQ(ERROR_CODE_WRITE_ACCESS_DENIED, errorCode);
}

TEST(AnswerPdus, decodersCheckTypeAndLength)
{
	const struct
	{
		const char* octets;
		int simpleAck;
		int error;
		int reject;
		int abort;
	} cases[] = {
	    {"20 01 0F", 3, -1, -1, -1},
	    {"60 01 09", -1, -1, 3, -1},
	    {"71 01 04", -1, -1, -1, 3},
	    {"50 01 0C 91 02 91 20", -1, 7, -1, -1},
	    {"20 01", -1, -1, -1, -1},
	    {"20 01 0F 00", -1, -1, -1, -1},
	    {"50 01 0C 91 02", -1, -1, -1, -1},
	    {"50 01 0C 93 01 00 00 91 20", -1, -1, -1, -1}, // an error class beyond 16 bits
	    {"50 01 0C 91 02 21 20", -1, -1, -1, -1},       // an error code that is not enumerated
	};
	// Every PDU goes to all four decoders, so a type check missing from one of them shows up. Only
	// the sign of the results is compared; the positive numbers in the table merely mark success.
	for (const auto& pdu : cases)
	{
		SCOPED_TRACE(pdu.octets);
		const Octets octets = hex(pdu.octets);
		const uint32_t length = static_cast<uint32_t>(octets.size());
		EXPECT_EQ(pdu.simpleAck < 0, simple_ack_decode_apdu(octets.data(), length, nullptr, nullptr) < 0);
		EXPECT_EQ(pdu.error < 0, bacerror_decode_apdu(octets.data(), length, nullptr, nullptr, nullptr, nullptr) < 0);
		EXPECT_EQ(pdu.reject < 0, reject_decode_apdu(octets.data(), length, nullptr, nullptr) < 0);
		EXPECT_EQ(pdu.abort < 0, abort_decode_apdu(octets.data(), length, nullptr, nullptr, nullptr) < 0);
	}
	// The length alone would be valid for this PDU, so the null pointer has to be the reason for
	// the refusal.
	EXPECT_LT(simple_ack_decode_apdu(nullptr, 3, nullptr, nullptr), 0);
}

TEST(AnswerPdus, errorParametersAlone)
{
	const Octets parameters = hex("91 05 91 00");
	BACNET_ERROR_CLASS errorClass{};
	// The expected code is encoded as 0. Starting from another value shows that the decoder really
	// stores it.
	BACNET_ERROR_CODE errorCode = ERROR_CODE_UNKNOWN_PROPERTY;
	EXPECT_EQ(4, bacerror_decode_service_request(parameters.data(), 4, &errorClass, &errorCode));
	EXPECT_EQ(ERROR_CLASS_SERVICES, errorClass);
	EXPECT_EQ(ERROR_CODE_OTHER, errorCode);
}

} // namespace
