//
// ApduDccTest.cpp
//
// DeviceCommunicationControl as the APDU layer applies it: what is dispatched and what is sent in each state,
// how long a state lasts, the password settings of DeviceCommunicationControl and ReinitializeDevice, and
// the codecs of both requests.
//

#include "ClientTestSupport.h"
#include "OctetTestSupport.h"

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>
#include <gtest/gtest.h>
#include <string>

using namespace BACnetStackNetTest;
using BACnetStackTest::expectPrefixesSafe;
using BACnetStackTest::hex;
using BACnetStackTest::toHex;

namespace
{

// Checks how the communication state gates traffic in both directions, and how the two requests
// that still pass while it is disabled are guarded and encoded. The fixture registers handlers
// that only append a word to a shared list, feeds APDUs in directly or over UDP, and compares what
// was recorded or what the peer received. State and passwords live in the stack, not in a test
// object, so the fixtures put them back afterwards. The password and codec tests use no peer and
// call the library functions directly.
constexpr uint32_t REMOTE_DEVICE = 4711;
constexpr unsigned QUIET_MS = 50;

// Global because the handler signatures carry no context pointer. It grows in call order and is
// emptied before each fixture test.
std::vector<std::string> handled;

void confirmed(uint8_t*, uint16_t, BACnet_Device_Address*, BACnet_Confirmed_Service_Data*)
{
	handled.push_back("confirmed");
}

void unconfirmed(uint8_t*, uint16_t, BACnet_Device_Address*)
{
	handled.push_back("unconfirmed");
}

void simpleAck(BACnet_Device_Address*, uint8_t)
{
	handled.push_back("simple-ack");
}

class ApduDccTest : public testing::Test
{
protected:
	void SetUp() override
	{
		handled.clear();
		// One handler serves all three services, so a test can count confirmed requests but cannot
		// tell them apart by the recorded word.
		for (BACNET_CONFIRMED_SERVICE service : {SERVICE_CONFIRMED_READ_PROPERTY, SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL,
		                                         SERVICE_CONFIRMED_REINITIALIZE_DEVICE})
			apdu_set_confirmed_handler(service, confirmed, 0);
		apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_IS, unconfirmed, 0);
		apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, simpleAck);
		const BACnet_Device_Address peer = _peer.address();
		// The send functions take a device number, so this binding is what leads 4711 to the
		// peer's socket.
		address_add(REMOTE_DEVICE, MAX_APDU, &peer);
	}

	void TearDown() override
	{
		// Without this, a test that ends disabled would hand that state to the next one.
		dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
	}

	void handle(const char* apdu)
	{
		Bytes octets = hex(apdu);
		BACnet_Device_Address src = _peer.address();
		apdu_handler(&src, octets.data(), static_cast<uint16_t>(octets.size()));
	}

	// Feeds one APDU per registered request handler. In the confirmed ones the third octet is the
	// invoke id and the fourth the service: 0C, 11 and 14 hex are 12, 17 and 20. The second
	// request asks for disable but changes nothing, because its handler only records; the state
	// stays as the test set it.
	void handleAll()
	{
		handle("00 05 01 0C 0C 00 80 00 01 19 55"); // ReadProperty
		handle("00 05 02 11 19 01");                // DeviceCommunicationControl, disable
		handle("00 05 03 14 09 01");                // ReinitializeDevice, warmstart
		handle("10 08");                            // Who-Is
	}

	StackUnderTest _stack;
	PeerDevice _peer;
};

TEST_F(ApduDccTest, DisabledCommunicationTakesOnlyDeviceCommunicationControlAndReinitialize)
{
	ASSERT_TRUE(dcc_set_status_duration(COMMUNICATION_DISABLE, 0));
	handleAll();
	// Four requests go in and two are recorded: ReadProperty and Who-Is are dropped.
	EXPECT_EQ((std::vector<std::string>{"confirmed", "confirmed"}), handled);
}

TEST_F(ApduDccTest, DisabledCommunicationDropsAnswersToOurRequests)
{
	BACnet_Application_Data_Value value{};
	value.tag = BACNET_APPLICATION_TAG_NULL;
	// The request has to go out before communication is disabled, since a disabled stack would not
	// send it and there would be no transaction to answer.
	const uint8_t invokeId =
	    Send_Write_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, &value, 8, BACNET_ARRAY_ALL);
	ASSERT_NE(0, invokeId);
	ASSERT_TRUE(dcc_set_status_duration(COMMUNICATION_DISABLE, 0));
	// A SimpleACK that would complete the write: type 2 in the high four bits, the matching invoke
	// id, then the acknowledged service.
	const Bytes ack{0x20, invokeId, SERVICE_CONFIRMED_WRITE_PROPERTY};
	_peer.send(_stack.port(), ack);
	ASSERT_TRUE(_stack.serveOnce(1000));
	EXPECT_TRUE(handled.empty());
	// The id is still taken, so the acknowledgement was dropped before it could end the
	// transaction, not merely kept from the handler.
	EXPECT_FALSE(tsm_invoke_id_free(invokeId));
}

TEST_F(ApduDccTest, DisabledInitiationStillServesEverything)
{
	ASSERT_TRUE(dcc_set_status_duration(COMMUNICATION_DISABLE_INITIATION, 0));
	handleAll();
	EXPECT_EQ(4u, handled.size());
}

// One communication state and what may leave in it. I-Am has its own flag because disabled
// initiation stops requests but still lets a Who-Is be answered.
struct SendCase
{
	BACNET_COMMUNICATION_ENABLE_DISABLE status;
	bool requestsSent;
	bool iAmSent;
};

// Uses WithParamInterface because the base fixture already derives from testing::Test;
// TestWithParam would bring that base in a second time.
class ApduDccSendTest : public ApduDccTest, public testing::WithParamInterface<SendCase>
{
};

TEST_P(ApduDccSendTest, InitiatesOnlyWhileEnabled)
{
	const SendCase& sendCase = GetParam();
	ASSERT_TRUE(dcc_set_status_duration(sendCase.status, 0));
	const BACnet_Device_Address peer = _peer.address();

	const uint8_t invokeId =
	    Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
	// An invoke id of 0 means that no request was sent; the other send functions report success
	// with a positive length.
	EXPECT_EQ(sendCase.requestsSent, invokeId != 0);
	EXPECT_EQ(sendCase.requestsSent, Send_WhoIs_To_Network(&peer, 1, 2) > 0);
	BACnet_COV_Data cov{};
	cov.initiatingDeviceIdentifier = 1234;
	cov.monitoredObjectIdentifier = {OBJECT_ANALOG_INPUT, 1};
	EXPECT_EQ(sendCase.requestsSent, Send_UCOV_Notify(&cov, &peer) > 0);
	BACnet_Date date{};
	BACnet_Time time{};
	datetime_set_date(&date, 2024, 5, 17);
	datetime_set_time(&time, 12, 30, 0, 0);
	EXPECT_EQ(sendCase.requestsSent, Send_TimeSync_Remote(&peer, &date, &time) > 0);
	EXPECT_EQ(sendCase.requestsSent, Send_TimeSyncUTC_Remote(&peer, &date, &time) > 0);
	// Five sends were tried: ReadProperty, Who-Is, the COV notification and two time
	// synchronizations. The count is taken before the I-Am, which must not add to it.
	EXPECT_EQ(sendCase.requestsSent ? 5u : 0u, _peer.count(QUIET_MS));
	EXPECT_EQ(sendCase.iAmSent, Send_I_Am(Handler_Transmit_Buffer) > 0) << "I-Am also answers a Who-Is";
}

INSTANTIATE_TEST_SUITE_P(States, ApduDccSendTest,
                         testing::Values(SendCase{COMMUNICATION_ENABLE, true, true},
                                         SendCase{COMMUNICATION_DISABLE_INITIATION, false, true},
                                         SendCase{COMMUNICATION_DISABLE, false, false}));

// Follows the countdown with numbers: 2 minutes become 120 seconds, 119 elapsed leave 1 with
// communication still disabled, and 5 more overshoot that last second. The remainder must stop at
// 0 instead of wrapping below it, and the state returns to enable.
TEST_F(ApduDccTest, ADurationRunsOutIntoEnable)
{
	ASSERT_TRUE(dcc_set_status_duration(COMMUNICATION_DISABLE, 2));
	EXPECT_EQ(120u, dcc_duration_seconds());
	dcc_timer_seconds(119);
	EXPECT_TRUE(dcc_communication_disabled());
	EXPECT_EQ(1u, dcc_duration_seconds());
	dcc_timer_seconds(5);
	EXPECT_TRUE(dcc_communication_enabled());
	EXPECT_EQ(0u, dcc_duration_seconds());

	ASSERT_TRUE(dcc_set_status_duration(COMMUNICATION_DISABLE_INITIATION, 0));
	// A duration of 0 means no limit, not one that has already expired, so even the largest
	// possible step changes nothing.
	dcc_timer_seconds(UINT32_MAX);
	EXPECT_TRUE(dcc_communication_initiation_disabled()) << "no duration: until changed";

	ASSERT_TRUE(dcc_set_status_duration(COMMUNICATION_ENABLE, 10));
	EXPECT_EQ(0u, dcc_duration_seconds()) << "enable has no duration";

	// 3 lies just past the three defined states. The call is refused and the enable set before it
	// stays in force.
	EXPECT_FALSE(dcc_set_status_duration(static_cast<BACNET_COMMUNICATION_ENABLE_DISABLE>(3), 1));
	EXPECT_EQ(COMMUNICATION_ENABLE, dcc_enable_status());
}

// A configured password, the one a request carries, and the verdict expected from both services.
struct PasswordCase
{
	const char* setting;
	const char* sent; // null: the request carries none
	uint8_t encoding;
	bool accepted;
};

class ApduPasswordTest : public testing::TestWithParam<PasswordCase>
{
protected:
	void TearDown() override
	{
		// Both settings outlive the test object, so they are cleared for the tests that follow.
		dcc_set_password(nullptr);
		reinit_set_password(nullptr);
	}
};

// Sets the same password for both services and expects the same verdict from each. A request
// without a password is tried in two forms, as an empty character string and as a null pointer,
// which must be judged alike.
TEST_P(ApduPasswordTest, APasswordPassesOnlyWhenItIsTheSetting)
{
	const PasswordCase& passwordCase = GetParam();
	ASSERT_TRUE(dcc_set_password(passwordCase.setting));
	ASSERT_TRUE(reinit_set_password(passwordCase.setting));
	BACnet_Character_String sent{};
	if (passwordCase.sent)
		characterstring_init(&sent, passwordCase.encoding, passwordCase.sent, std::string(passwordCase.sent).size());
	EXPECT_EQ(passwordCase.accepted, dcc_password_check(&sent));
	EXPECT_EQ(passwordCase.accepted, reinit_password_check(&sent));
	if (!passwordCase.sent)
	{
		EXPECT_EQ(passwordCase.accepted, dcc_password_check(nullptr));
		EXPECT_EQ(passwordCase.accepted, reinit_password_check(nullptr));
	}
}

// An empty and a null setting both mean that no password is configured; a request that sends one
// anyway is refused. With a setting, the match is exact: letter case, a trailing space, a missing
// last letter and a different character set each cause refusal. The last row has 20 characters,
// the longest length accepted here.
INSTANTIATE_TEST_SUITE_P(
    Passwords, ApduPasswordTest,
    testing::Values(PasswordCase{"", nullptr, CHARACTER_ANSI_X34, true},
                    PasswordCase{nullptr, nullptr, CHARACTER_ANSI_X34, true},
                    PasswordCase{"", "secret", CHARACTER_ANSI_X34, false},
                    PasswordCase{"secret", nullptr, CHARACTER_ANSI_X34, false},
                    PasswordCase{"secret", "secret", CHARACTER_ANSI_X34, true},
                    PasswordCase{"secret", "Secret", CHARACTER_ANSI_X34, false},
                    PasswordCase{"secret", "secret ", CHARACTER_ANSI_X34, false},
                    PasswordCase{"secret", "secre", CHARACTER_ANSI_X34, false},
                    PasswordCase{"secret", "secret", CHARACTER_ISO8859, false},
                    PasswordCase{"twenty-characters-ok", "twenty-characters-ok", CHARACTER_ANSI_X34, true}));

// The refused string has 21 characters, one over the limit. The refusal must leave "dcc" in place
// for DeviceCommunicationControl, while ReinitializeDevice, which was never given a password,
// rejects "dcc".
TEST(ApduPasswordSettingTest, ATooLongPasswordIsRefusedAndTheSettingsStaySeparate)
{
	BACnet_Character_String sent{};
	characterstring_init_ansi(&sent, "dcc");
	ASSERT_TRUE(dcc_set_password("dcc"));
	EXPECT_FALSE(dcc_set_password("twenty-one-characters"));
	EXPECT_TRUE(dcc_password_check(&sent)) << "the former setting stays";
	EXPECT_FALSE(reinit_password_check(&sent)) << "ReinitializeDevice has its own setting";
	EXPECT_FALSE(reinit_set_password("twenty-one-characters"));
	dcc_set_password(nullptr);
}

// The values of one request and the octets expected for them, without the four-octet header.
struct DccCodecCase
{
	uint16_t minutes;
	BACNET_COMMUNICATION_ENABLE_DISABLE status;
	const char* password;
	const char* parameters;
};

class ApduDccCodecTest : public testing::TestWithParam<DccCodecCase>
{
};

// Encodes with invoke id 5, compares against fixed octets, then decodes those octets again. The
// fixed text matters: an encoder and a decoder sharing the same mistake would still agree with
// each other.
TEST_P(ApduDccCodecTest, RequestsRoundTrip)
{
	const DccCodecCase& codecCase = GetParam();
	BACnet_Character_String password{};
	characterstring_init_ansi(&password, codecCase.password);
	uint8_t apdu[MAX_APDU];
	const int length = dcc_encode_apdu(apdu, 5, codecCase.minutes, codecCase.status, &password);
	// Guards the casts and the subtraction of the header length below, which an error status would
	// turn into huge sizes.
	ASSERT_GT(length, 4);
	EXPECT_EQ(std::string("00 05 05 11 ") + codecCase.parameters, toHex(apdu, static_cast<size_t>(length)));

	// No case uses 99 minutes, and the password starts as "stale", so the decoder must write 0 and
	// an empty string for parameters the request leaves out.
	uint16_t minutes = 99;
	BACNET_COMMUNICATION_ENABLE_DISABLE status = COMMUNICATION_DISABLE_INITIATION;
	BACnet_Character_String decoded{};
	characterstring_init_ansi(&decoded, "stale");
	EXPECT_EQ(length - 4, dcc_decode_service_request(apdu + 4, static_cast<uint32_t>(length - 4), &minutes, &status, &decoded));
	EXPECT_EQ(codecCase.minutes, minutes);
	EXPECT_EQ(codecCase.status, status);
	EXPECT_TRUE(characterstring_same(&password, &decoded));
	// A cut can itself be a valid request: the last case shortened to 0A FF FF 19 02 is the same
	// request without its password. The null outputs also require the decoder to work with nowhere
	// to store results.
	expectPrefixesSafe(Bytes(apdu + 4, apdu + length),
	                   [](const uint8_t* at, uint32_t left) {
		                   return dcc_decode_service_request(at, left, nullptr, nullptr, nullptr);
	                   },
	                   false);
}

// Zero minutes and an empty password are left out of the encoding. 60 fits one octet (09 3C),
// 65535 takes two (0A FF FF), and "pw" becomes 2B 00 70 77: tag 2, length 3, the character set
// octet and two letters.
INSTANTIATE_TEST_SUITE_P(Dcc, ApduDccCodecTest,
                         testing::Values(DccCodecCase{0, COMMUNICATION_ENABLE, "", "19 00"},
                                         DccCodecCase{60, COMMUNICATION_DISABLE, "", "09 3C 19 01"},
                                         DccCodecCase{65535, COMMUNICATION_DISABLE_INITIATION, "pw",
                                                      "0A FF FF 19 02 2B 00 70 77"}));

TEST(ApduDccCodecErrorTest, MalformedRequestsFailAndOthersAreOutOfTheirRange)
{
	const struct
	{
		// The errors cover a missing state, a trailing octet and parameters out of order. 01 00 00
		// is 65536, one more than 16 bits hold, so it is well formed but out of range. When both
		// duration and state are bad, the undefined state is the one reported.
		const char* parameters;
		int status;
	} cases[] = {{"", BACNET_STATUS_ERROR},
	             {"09 3C", BACNET_STATUS_ERROR},
	             {"1A FF FF 19 01", BACNET_STATUS_ERROR},
	             {"19 01 2B 00 70 77 00", BACNET_STATUS_ERROR},
	             {"2B 00 70 77 19 01", BACNET_STATUS_ERROR},
	             {"0B 01 00 00 19 01", BACNET_STATUS_OUT_OF_RANGE},
	             {"19 03", BACNET_STATUS_UNDEFINED_ENUMERATION},
	             {"0B 01 00 00 19 03", BACNET_STATUS_UNDEFINED_ENUMERATION}};
	for (const auto& c : cases)
	{
		const Bytes octets = hex(c.parameters);
		uint16_t minutes = 7;
		BACNET_COMMUNICATION_ENABLE_DISABLE status = COMMUNICATION_DISABLE;
		EXPECT_EQ(c.status, dcc_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &minutes,
		                                               &status, nullptr))
		    << c.parameters;
		// A failed decode must leave the caller's variables untouched, even when the duration was
		// readable before the fault was found.
		EXPECT_EQ(7, minutes) << c.parameters;
		EXPECT_EQ(COMMUNICATION_DISABLE, status) << c.parameters;
	}
	BACnet_Character_String tooLong{};
	characterstring_init_ansi(&tooLong, "twenty-one-characters");
	uint8_t apdu[MAX_APDU];
	// Both encoders refuse a password of 21 characters with an error instead of cutting it short.
	EXPECT_EQ(BACNET_STATUS_ERROR, dcc_encode_apdu(apdu, 1, 0, COMMUNICATION_DISABLE, &tooLong));
	EXPECT_EQ(BACNET_STATUS_ERROR, rd_encode_apdu(apdu, 1, BACNET_REINIT_COLDSTART, &tooLong));
}

TEST(ApduReinitializeCodecTest, RequestsRoundTripAndMalformedOnesFail)
{
	BACnet_Character_String password{};
	characterstring_init_ansi(&password, "pw");
	uint8_t apdu[MAX_APDU];
	int length = rd_encode_apdu(apdu, 9, BACNET_REINIT_WARMSTART, &password);
	EXPECT_EQ("00 05 09 14 09 01 1B 00 70 77", toHex(apdu, static_cast<size_t>(length)));
	BACNET_REINITIALIZED_STATE state = BACNET_REINIT_COLDSTART;
	BACnet_Character_String decoded{};
	// The count excludes the header: two octets for the state and four for the password.
	EXPECT_EQ(6, rd_decode_service_request(apdu + 4, static_cast<uint32_t>(length - 4), &state, &decoded));
	EXPECT_EQ(BACNET_REINIT_WARMSTART, state);
	EXPECT_TRUE(characterstring_same(&password, &decoded));

	length = rd_encode_apdu(apdu, 9, BACNET_REINIT_ACTIVATE_CHANGES, nullptr);
	EXPECT_EQ("00 05 09 14 09 07", toHex(apdu, static_cast<size_t>(length)));
	EXPECT_EQ(2, rd_decode_service_request(apdu + 4, 2, &state, &decoded));
	// The string still held "pw" from the first decode, so length 0 shows that the decoder clears
	// it when no password is present.
	EXPECT_EQ(0u, decoded.length) << "no password sent";

	// In turn: no state, a wrong tag number, an octet left over, and a password without the state
	// before it.
	for (const char* parameters : {"", "19 01", "09 01 1B 00 70 77 00", "1B 00 70 77"})
	{
		const Bytes octets = hex(parameters);
		EXPECT_EQ(BACNET_STATUS_ERROR,
		          rd_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), nullptr, nullptr))
		    << parameters;
	}
	// 8 follows the last defined state, 7. The two-octet value 0A 01 00 is 256; kept to its low
	// octet it would read as 0 and pass for a coldstart.
	for (const char* parameters : {"09 08", "09 63", "0A 01 00"})
	{
		const Bytes octets = hex(parameters);
		EXPECT_EQ(BACNET_STATUS_UNDEFINED_ENUMERATION,
		          rd_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), nullptr, nullptr))
		    << parameters;
	}
}

} // namespace
