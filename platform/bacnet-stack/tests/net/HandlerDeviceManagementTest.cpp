//
// HandlerDeviceManagementTest.cpp
//
// Who-Is, Who-Has, I-Am, ReinitializeDevice, DeviceCommunicationControl and the Reject of services nobody
// executes, served by the stack over loopback for the test device table and its routed device; and the Who-Has
// decoder.
//

#include "LinkTestSupport.h"
#include "OctetTestSupport.h"
#include "ServerTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/readprop.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace BACnetStackNetTest;
using BACnetStackTest::expectPrefixesSafe;
using BACnetStackTest::hex;
using BACnetStackTest::toHex;

namespace
{

// The gateway answers requests that carry no destination network. The routed device is reached
// only when the request names its network or goes to all networks.
constexpr uint32_t GATEWAY = TestDeviceTable::GATEWAY_DEVICE;
constexpr uint32_t ROUTED = TestDeviceTable::ROUTED_DEVICE;

// Only the network number is set and the MAC stays zeroed, so the address means every station on
// every network. A Who-Is or Who-Has sent to it reaches the routed device as well as the gateway.
BACnet_Device_Address allNetworks()
{
	BACnet_Device_Address address{};
	address.net = BACNET_BROADCAST_NETWORK;
	return address;
}

// Encodes the text under the context tag the caller picks. The Who-Has requests below use tag 3,
// which marks the choice of an object by name.
Bytes characterString(const std::string& text, uint8_t tag)
{
	BACnet_Character_String string{};
	characterstring_init_ansi(&string, text.c_str());
	return encodedApdu([&](uint8_t* apdu) { return encode_context_character_string(apdu, tag, &string); });
}

// ---- Who-Is and I-Am ------------------------------------------------------------------------------------------

class HandlerWhoIs : public ServedStackTest
{
protected:
	/// The devices whose I-Am came back to the client (each must come by unicast), with the network it came from.
	std::vector<std::pair<uint32_t, uint16_t>> iAms(const Bytes& whoIs, const BACnet_Device_Address* dest = nullptr)
	{
		// The request has to be on the socket before serveOnce runs, and the stack must have
		// served it before the client reads, because all of this happens in one thread.
		client.send(stack.port(), whoIs, dest);
		stack.serveOnce(1000);
		std::vector<std::pair<uint32_t, uint16_t>> devices;
		PeerApdu reply;
		// The loop ends at the first receive that brings nothing. An empty list is therefore a
		// normal result and is how the tests prove that a device kept silent.
		while (client.receive(reply, 200))
		{
			uint32_t device = 0;
			uint16_t vendor = 0;
			EXPECT_FALSE(reply.broadcast);
			// The size check comes first: it guards apdu[1] and keeps the unsigned size minus 2
			// from wrapping. The 2 stands for the PDU type and service choice octets ahead of the
			// parameters. Replies that are no decodable I-Am are left out of the list.
			if (reply.apdu.size() > 2 && reply.apdu[1] == SERVICE_UNCONFIRMED_I_AM &&
			    iam_decode_service_request(reply.apdu.data() + 2, static_cast<uint32_t>(reply.apdu.size() - 2), &device,
			                               nullptr, nullptr, &vendor) > 0)
			{
				EXPECT_EQ(TestDeviceTable::VENDOR_ID, vendor);
				// The network is 0 for a device on the local network, as a local reply names no
				// source network. That is how the expected pairs tell the gateway from the routed
				// device.
				devices.emplace_back(device, reply.src.net);
			}
		}
		return devices;
	}

	// The default of -1 for both limits leaves the device range out, so every device that hears
	// the request is meant.
	static Bytes whoIs(int32_t low = -1, int32_t high = -1)
	{
		return encodedApdu([&](uint8_t* apdu) { return whois_encode_apdu(apdu, low, high); });
	}
};

TEST_F(HandlerWhoIs, theDevicesAskedForAnswerTheRequesterAlone)
{
	using Devices = std::vector<std::pair<uint32_t, uint16_t>>;
	EXPECT_EQ((Devices{{GATEWAY, 0}}), iAms(whoIs())) << "a local Who-Is reaches the gateway's own device";
	EXPECT_EQ((Devices{{GATEWAY, 0}}), iAms(whoIs(GATEWAY, GATEWAY)));
	// The range starts one above the gateway and ends one below the routed device, so both
	// neighbours of the range must stay silent. An off-by-one at either limit shows up here.
	EXPECT_EQ(Devices{}, iAms(whoIs(GATEWAY + 1, ROUTED - 1)));
	const BACnet_Device_Address everywhere = allNetworks();
	// The vectors are compared in order, so the gateway's I-Am has to arrive before the one of the
	// routed device.
	EXPECT_EQ((Devices{{GATEWAY, 0}, {ROUTED, TestDeviceTable::ROUTED_NETWORK}}), iAms(whoIs(), &everywhere))
	    << "the routed device answers from its network";
	EXPECT_EQ((Devices{{ROUTED, TestDeviceTable::ROUTED_NETWORK}}), iAms(whoIs(ROUTED, ROUTED), &everywhere));
	// 10 08 is an unconfirmed Who-Is and 09 01 gives a low limit of 1 under tag 0. The high limit
	// is missing, and the two may only appear together.
	EXPECT_EQ(Devices{}, iAms(hex("10 08 09 01"))) << "a malformed Who-Is is dropped";
}

// Plays a foreign device 4711 that accepts 480 octets, then looks it up in the stack's address
// cache. The binding must hold the client's own address and the APDU size taken from the I-Am.
TEST_F(HandlerWhoIs, anIAmBindsItsDeviceToTheSender)
{
	client.send(stack.port(), encodedApdu([](uint8_t* apdu) {
		            return iam_encode_apdu(apdu, 4711, 480, SEGMENTATION_NONE, 7);
	            }));
	stack.serveOnce(1000);
	unsigned maxApdu = 0;
	BACnet_Device_Address bound{};
	// This is an ASSERT because the comparisons below would otherwise judge an address that was
	// never filled in.
	ASSERT_TRUE(address_get_by_device(4711, &maxApdu, &bound));
	const BACnet_Device_Address sender = client.address();
	EXPECT_TRUE(address_match(&sender, &bound));
	EXPECT_EQ(480u, maxApdu);

	// C4 02 00 12 68 is the object identifier of device 4712 (hex 1268) and 22 01 E0 is the APDU
	// size 480. Segmentation and vendor are missing. A number other than 4711 is used so that the
	// binding made above cannot hide the result.
	client.send(stack.port(), hex("10 00 C4 02 00 12 68 22 01 E0"));
	stack.serveOnce(1000);
	EXPECT_FALSE(address_get_by_device(4712, nullptr, nullptr)) << "an I-Am without all its parameters binds nothing";
}

// ---- Who-Has --------------------------------------------------------------------------------------------------

struct IHave
{
	uint32_t device;
	// Taken from the source in the NPDU; 0 means the answer names no network and so comes from the
	// gateway.
	uint16_t network;
	BACnet_Object_Id object;
	std::string name;
};

// I-Haves go out as broadcasts, so these tests watch what the stack sends through RecordingHooks
// instead of waiting for a reply at the client.
class HandlerWhoHas : public ServedStackTest
{
protected:
	/// The I-Haves the stack broadcast for the Who-Has.
	std::vector<IHave> iHaves(const Bytes& whoHas, const BACnet_Device_Address* dest = nullptr)
	{
		// The hooks must be in place before the stack serves the request, or the I-Have would
		// leave unrecorded.
		RecordingHooks hooks;
		client.send(stack.port(), whoHas, dest);
		// The stack takes its own broadcasts back as they loop round; serve whatever comes for a while.
		stack.pump(300);
		std::vector<IHave> answers;
		// The recording may hold datagrams of other kinds, so each one is unwrapped layer by
		// layer, BVLC, NPDU, then APDU, and skipped as soon as a layer does not match.
		for (const SentDatagram& sent : hooks.takeSent())
		{
			const Bytes& datagram = sent.data;
			BACnet_Device_Address source{};
			BACnet_NPDU_Data npdu{};
			if (datagram.size() < BVLC_HEADER_LEN || datagram[1] != BVLC_ORIGINAL_BROADCAST_NPDU)
				continue;
			const uint16_t npduLength = static_cast<uint16_t>(datagram.size() - BVLC_HEADER_LEN);
			// The return value is the length of the NPDU header, which is where the APDU starts;
			// zero or less means there is nothing to read. The destination is not needed, so null
			// is passed for it.
			const int header = npdu_decode(datagram.data() + BVLC_HEADER_LEN, npduLength, nullptr, &source, &npdu);
			if (header <= 0)
				continue;
			const uint8_t* apdu = datagram.data() + BVLC_HEADER_LEN + header;
			const uint32_t length = npduLength - static_cast<uint32_t>(header);
			if (length < 2 || apdu[0] != PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST || apdu[1] != SERVICE_UNCONFIRMED_I_HAVE)
				continue;
			IHave answer{0, source.net, {}, {}};
			uint16_t deviceType = 0;
			BACnet_Character_String name{};
			// Starts behind the PDU type and service choice. Each decoder returns the octets it
			// consumed, which moves the position on to the next parameter: device, object, name.
			int at = 2;
			at += decode_application_object_id(apdu + at, length - at, &deviceType, &answer.device);
			at += decode_application_object_id(apdu + at, length - at, &answer.object.type, &answer.object.instance);
			// Comparing the final position with the APDU length also proves that nothing follows
			// the name.
			EXPECT_EQ(static_cast<int>(length), at + decode_application_character_string(apdu + at, length - at, &name));
			answer.name = characterstring_value(&name);
			answers.push_back(answer);
		}
		return answers;
	}

	// The limits are octets already encoded, such as 09 01 19 02 for devices 1 to 2. They go
	// between the service choice and the name because the device range comes first in a Who-Has.
	static Bytes byName(const std::string& name, const Bytes& limits = {})
	{
		Bytes apdu = hex("10 07");
		apdu.insert(apdu.end(), limits.begin(), limits.end());
		const Bytes tagged = characterString(name, 3);
		apdu.insert(apdu.end(), tagged.begin(), tagged.end());
		return apdu;
	}
};

TEST_F(HandlerWhoHas, theDeviceThatHasTheObjectBroadcastsAnIHave)
{
	std::vector<IHave> answers = iHaves(byName("Outside Air"));
	// The count must hold before answers[0] is read. It also catches an object that is announced
	// twice.
	ASSERT_EQ(1u, answers.size());
	EXPECT_EQ(GATEWAY, answers[0].device);
	EXPECT_EQ(OBJECT_ANALOG_INPUT, answers[0].object.type);
	EXPECT_EQ(TestDeviceTable::OUTSIDE_AIR, answers[0].object.instance);
	EXPECT_EQ("Outside Air", answers[0].name);

	// 2C is context tag 2 with four octets. In 00 C0 00 01 the upper ten bits give type 3, Binary
	// Input, and the lower 22 bits give instance 1.
	answers = iHaves(hex("10 07 2C 00 C0 00 01")); // Binary Input 1 by identifier
	ASSERT_EQ(1u, answers.size());
	EXPECT_EQ("Door Contact", answers[0].name);

	const BACnet_Device_Address everywhere = allNetworks();
	// The gateway hears this request too but has no such object, so the only I-Have comes from
	// behind the routed network.
	answers = iHaves(byName("Energy Meter"), &everywhere);
	ASSERT_EQ(1u, answers.size()) << "only the routed device has it";
	EXPECT_EQ(ROUTED, answers[0].device);
	EXPECT_EQ(TestDeviceTable::ROUTED_NETWORK, answers[0].network);

	EXPECT_TRUE(iHaves(byName("Nowhere")).empty());
	EXPECT_TRUE(iHaves(hex("10 07 2C 00 C0 00 09")).empty()) << "no such object";
	// The same name was found at the top of this test. Only the range of devices 1 to 2 keeps the
	// gateway quiet here.
	EXPECT_TRUE(iHaves(byName("Outside Air", hex("09 01 19 02"))).empty()) << "outside the device range";
}

TEST(WhoHasDecoder, readsBothFormsAndRefusesTheRest)
{
	struct DecodeCase
	{
		const char* name;
		std::string octets;
		bool valid;
		// Compared for valid rows only; -1 stands for a request without a range.
		int32_t low;
		bool byName;
	};
	// In the range row 09 05 is the low limit 5, 1A 04 D2 the high limit 1234, and 3B 00 41 42 the
	// name "AB" behind its character set octet. The limit 40 00 00 is 4194304, one more than the
	// largest instance, 4194303. C4 carries an application tag where context tag 2 is expected.
	const DecodeCase cases[] = {
		{"identifier", "2C 00 C0 00 01", true, -1, false},
		{"name with range", "09 05 1A 04 D2 3B 00 41 42", true, 5, true},
		{"low limit alone", "09 05 2C 00 C0 00 01", false, 0, false},
		{"limit above the instance range", "0B 40 00 00 19 01 2C 00 C0 00 01", false, 0, false},
		{"no object", "09 01 19 02", false, 0, false},
		{"trailing octet", "2C 00 C0 00 01 00", false, 0, false},
		{"application-tagged object", "C4 00 C0 00 01", false, 0, false},
	};
	for (const DecodeCase& c : cases)
	{
		const Bytes octets = hex(c.octets);
		BACnet_Who_Has_Data data{};
		const int length = whohas_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data);
		// A valid request must be consumed to its last octet. A trailing octet has to give the
		// error status, not a length shorter than the input.
		EXPECT_EQ(c.valid ? static_cast<int>(octets.size()) : BACNET_STATUS_ERROR, length) << c.name;
		if (c.valid)
		{
			EXPECT_EQ(c.low, data.low_limit) << c.name;
			EXPECT_EQ(c.byName, data.is_object_name) << c.name;
		}
		if (c.valid)
		{
			// The lambda decodes into a fresh record on each call, so nothing left by one attempt
			// can influence the next.
			expectPrefixesSafe(octets, [](const uint8_t* apdu, uint32_t apduLength) {
				BACnet_Who_Has_Data data{};
				return whohas_decode_service_request(apdu, apduLength, &data);
			}, true);
		}
	}
}

// ---- ReinitializeDevice, DeviceCommunicationControl, unrecognized services -----------------------------------

class HandlerDeviceControl : public ServedStackTest
{
protected:
	// The communication state and both passwords belong to the stack, not to the fixture, and
	// would outlive the test. Resetting them in the destructor also covers a test body that an
	// ASSERT left early; otherwise a disabled stack would stay silent in the next test.
	~HandlerDeviceControl() override
	{
		dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
		dcc_set_password(nullptr);
		reinit_set_password(nullptr);
	}

	// Uses invoke ID 7, the same as the hand-written ReinitializeDevice requests below.
	static Bytes reinitialize(BACNET_REINITIALIZED_STATE state, const char* password)
	{
		BACnet_Character_String text{};
		characterstring_init_ansi(&text, password);
		return encodedApdu([&](uint8_t* apdu) { return rd_encode_apdu(apdu, 7, state, &text); });
	}

	static Bytes communication(BACNET_COMMUNICATION_ENABLE_DISABLE status, uint16_t minutes, const char* password)
	{
		BACnet_Character_String text{};
		characterstring_init_ansi(&text, password);
		return encodedApdu([&](uint8_t* apdu) { return dcc_encode_apdu(apdu, 8, minutes, status, &text); });
	}

	// A plain read of the device name serves as the probe for whether the stack still answers:
	// "complex-ack" when it communicates, "none" when it has been disabled.
	static Bytes readName()
	{
		BACnet_Read_Property_Data data{};
		data.object_type = OBJECT_DEVICE;
		data.object_instance = GATEWAY;
		data.object_property = PROP_OBJECT_NAME;
		data.array_index = BACNET_ARRAY_ALL;
		return encodedApdu([&](uint8_t* apdu) { return rp_encode_apdu(apdu, 9, &data); });
	}
};

TEST_F(HandlerDeviceControl, reinitializeIsCheckedAgainstThePasswordSettings)
{
	struct ReinitCase
	{
		const char* name;
		const char* stackPassword; ///< The stack's setting (reinit_set_password).
		const char* devicePassword; ///< What the device itself accepts (Device_Reinitialize).
		const char* sent;
		std::string expected;
		int reinitialized; ///< Restarts the device recorded after the request.
	};
	// An empty stack password denies the service before any comparison. A set one must match
	// exactly, so "S3cret" fails against "s3cret". In the last row the stack's check passes and
	// the device itself refuses, which must look the same to the requester.
	const ReinitCase cases[] = {
		// Without a password set nobody may restart the node.
		{"no password anywhere", "", "", "", "error services/service-request-denied", 0},
		{"no setting, a password sent", "", "", "guess", "error services/service-request-denied", 0},
		{"setting, none sent", "s3cret", "s3cret", "", "error security/password-failure", 0},
		{"wrong password", "s3cret", "s3cret", "S3cret", "error security/password-failure", 0},
		{"right password", "s3cret", "s3cret", "s3cret", "simple-ack", 1},
		{"the device refuses", "s3cret", "other", "s3cret", "error security/password-failure", 0},
	};
	for (const ReinitCase& c : cases)
	{
		// Clears what the row before left behind. The fifth row restarts the device once, and the
		// sixth expects a count of 0.
		table.reset();
		ASSERT_TRUE(reinit_set_password(c.stackPassword));
		table.setReinitializePassword(c.devicePassword);
		EXPECT_EQ(c.expected, ask(reinitialize(BACNET_REINIT_WARMSTART, c.sent)).text()) << c.name;
		EXPECT_EQ(c.reinitialized, table.reinitializeCount()) << c.name;
		if (c.reinitialized)
		{
			EXPECT_EQ(BACNET_REINIT_WARMSTART, table.lastReinitializeState()) << c.name;
		}
	}

	const BACnet_Device_Address routed = routedDevice();
	reinit_set_password(nullptr);
	table.setReinitializePassword("");
	// With these same settings the gateway would answer service-request-denied. The Reject shows
	// that the routed destination is turned down before the passwords matter.
	EXPECT_EQ("reject unrecognized-service", ask(reinitialize(BACNET_REINIT_COLDSTART, ""), &routed).text())
	    << "routed devices are not reinitialized";
}

TEST_F(HandlerDeviceControl, parametersThatAreNoChoiceOrOutOfRangeAreRejectedWithTheirReason)
{
	// Each request starts with 00 05, the invoke ID and the service: 14 hex is ReinitializeDevice,
	// 11 hex DeviceCommunicationControl. 09 63 is state 99 under tag 0. 0B 01 00 00 is a duration
	// of 65536, one more than 16 bits hold, and the 19 01 behind it is a valid state, so the
	// duration alone causes the Reject.
	const struct
	{
		const char* name;
		const char* request;
		const char* expected;
	} cases[] = {
		{"reinitialize to state 99", "00 05 07 14 09 63", "reject undefined-enumeration"},
		{"reinitialize to state 8", "00 05 07 14 09 08", "reject undefined-enumeration"},
		{"communication state 5", "00 05 08 11 19 05", "reject undefined-enumeration"},
		{"communication for 65536 minutes", "00 05 08 11 0B 01 00 00 19 01", "reject parameter-out-of-range"},
		{"reinitialize with the state under another tag", "00 05 07 14 19 01", "reject invalid-tag"},
		{"communication without parameters", "00 05 08 11", "reject missing-required-parameter"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, ask(hex(c.request)).text()) << c.name;
	// Checked once after all rows: no rejected request may have restarted the device or changed
	// the communication state.
	EXPECT_EQ(0, table.reinitializeCount());
	EXPECT_TRUE(dcc_communication_enabled());
}

TEST_F(HandlerDeviceControl, communicationControlDisablesAndEnablesWithThePassword)
{
	ASSERT_TRUE(dcc_set_password("open sesame"));
	EXPECT_EQ("error security/password-failure", ask(communication(COMMUNICATION_DISABLE, 5, "sesame")).text());
	EXPECT_TRUE(dcc_communication_enabled());

	EXPECT_EQ("simple-ack", ask(communication(COMMUNICATION_DISABLE, 5, "open sesame")).text())
	    << "acknowledged although communication is now disabled";
	EXPECT_TRUE(dcc_communication_disabled());
	// The request gives 5 minutes and the stack counts in seconds, so 5 * 60 = 300.
	EXPECT_EQ(300u, dcc_duration_seconds());
	EXPECT_EQ("none", ask(readName()).text());

	// This request must still be executed while communication is disabled; otherwise a client
	// could not bring the node back before the time runs out.
	EXPECT_EQ("simple-ack", ask(communication(COMMUNICATION_ENABLE, 0, "open sesame")).text());
	EXPECT_EQ("complex-ack", ask(readName()).text());

	const BACnet_Device_Address routed = routedDevice();
	// The password is right, so the routed destination is the only reason for the Reject, and the
	// gateway's own state must not change.
	EXPECT_EQ("reject unrecognized-service", ask(communication(COMMUNICATION_DISABLE, 5, "open sesame"), &routed).text());
	EXPECT_TRUE(dcc_communication_enabled());
}

TEST_F(HandlerDeviceControl, withoutAPasswordSetCommunicationCanOnlyBeEnabled)
{
	// Relies on no password being set when the test starts. Disabling is then denied whatever is
	// sent, while enabling works without a password, though one that is sent anyway counts as
	// wrong.
	const struct
	{
		BACNET_COMMUNICATION_ENABLE_DISABLE status;
		const char* sent;
		const char* expected;
	} cases[] = {
		{COMMUNICATION_DISABLE, "", "error services/service-request-denied"},
		{COMMUNICATION_DISABLE, "guess", "error services/service-request-denied"},
		{COMMUNICATION_DISABLE_INITIATION, "", "error services/service-request-denied"},
		{COMMUNICATION_ENABLE, "", "simple-ack"},
		{COMMUNICATION_ENABLE, "guess", "error security/password-failure"},
	};
	for (const auto& c : cases)
	{
		EXPECT_EQ(c.expected, ask(communication(c.status, 0, c.sent)).text()) << c.status << " with \"" << c.sent << "\"";
		// Holds after every row, since the rows either refuse the request or enable what is
		// enabled already.
		EXPECT_TRUE(dcc_communication_enabled());
		EXPECT_EQ("complex-ack", ask(readName()).text());
	}
}

TEST_F(HandlerDeviceControl, servicesNobodyExecutesAreRejected)
{
	// The request is well formed: service 06, File 1 as C4 02 80 00 01, then stream access from
	// position 0 for 16 octets between 0E and 0F. The Reject is therefore about the service and
	// not about its parameters.
	EXPECT_EQ("reject unrecognized-service", ask(hex("00 05 0A 06 C4 02 80 00 01 0E 31 00 21 10 0F")).text())
	    << "AtomicReadFile";
}

TEST_F(HandlerDeviceControl, anExceptionOfTheDeviceReachesTheCallerAndNothingIsAnswered)
{
	// Both passwords are set to the one that is sent, so the request gets past the stack's check
	// and reaches the callback that throws.
	table.throwFrom("Device_Reinitialize");
	reinit_set_password("s3cret");
	table.setReinitializePassword("s3cret");
	client.send(stack.port(), reinitialize(BACNET_REINIT_WARMSTART, "s3cret"));
	// The request is sent and served by hand so that the exception can be caught exactly where
	// serveOnce lets it out.
	EXPECT_THROW(stack.serveOnce(1000), TestCallbackFailure);
	EXPECT_EQ(0u, client.count(100));
	EXPECT_EQ(0, table.reinitializeCount());
}

} // namespace
