//
// ClientTest.cpp
//
// The requests this node initiates (send.h), as a remote device receives them: binding a device from its
// I-Am, what each request carries on the wire, requests sent on behalf of a routed device, and the
// broadcasts. The remote device is a plain UDP socket on loopback that decodes what arrives with the
// layer's own service decoders.
//

#include "ClientTestSupport.h"
#include "OctetTestSupport.h"
#include "TestDeviceTable.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/cov.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/timesync.h>
#include <bacnet-stack/writeprop.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>

using namespace BACnetStackNetTest;
using BACnetStackTest::toHex;

namespace
{

// Serves as the peer's key in the address cache and, in some requests, as the instance of its
// Device object.
constexpr uint32_t REMOTE_DEVICE = 4711;

// The stack sends through real sockets to _peer, and each test decodes what came out. Requests
// that take a device instance need that device in the address cache first, so tests call
// bindPeer() themselves; the binding test leaves it out because it must begin with the device
// unknown.
class ClientTest : public testing::Test
{
protected:
	// Enters the peer in the address cache directly, in place of the Who-Is and I-Am exchange,
	// with the largest APDU this build handles.
	void bindPeer()
	{
		const BACnet_Device_Address peer = _peer.address();
		address_add(REMOTE_DEVICE, MAX_APDU, &peer);
	}

	// Takes the next datagram, checks the four header octets that confirmed requests share, and
	// strips them, so the caller gets the service parameters alone. If too little arrives, it
	// records a failure and returns what came unstripped; the caller's own checks then fail too.
	PeerApdu receiveConfirmed(uint8_t invokeId, uint8_t service)
	{
		PeerApdu received;
		EXPECT_TRUE(_peer.receive(received, 1000));
		// The checks below index octets 0 to 3, so a shorter APDU has to leave here.
		if (received.apdu.size() < 4)
		{
			ADD_FAILURE() << "no confirmed request arrived";
			return received;
		}
		// The low bits of this octet are flags for segmentation, so comparing the whole octet with
		// the bare PDU type also proves that they are clear.
		EXPECT_EQ(PDU_TYPE_CONFIRMED_SERVICE_REQUEST, received.apdu[0]) << "unsegmented, no segments accepted";
		EXPECT_EQ(encode_max_segs_max_apdu(0, MAX_APDU), received.apdu[1]);
		EXPECT_EQ(invokeId, received.apdu[2]);
		EXPECT_EQ(service, received.apdu[3]);
		// Whoever carries the NPDU sees from this flag that an answer is due; a confirmed request
		// has to set it.
		EXPECT_TRUE(received.npdu.data_expecting_reply);
		EXPECT_EQ(MESSAGE_PRIORITY_NORMAL, received.npdu.priority);
		// With the header gone, a decoder that returns apdu.size() has consumed the entire
		// request, which the tests below rely on.
		received.apdu.erase(received.apdu.begin(), received.apdu.begin() + 4);
		return received;
	}

	StackUnderTest _stack;
	PeerDevice _peer;
};

TEST_F(ClientTest, ADeviceIsBoundByTheIAmThatAnswersItsWhoIs)
{
	// Without this handler the I-Am served below would not reach the address cache. It must be
	// registered before serveOnce() runs.
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_I_AM, handler_i_am_add, 0);
	// An invoke ID of 0 means that no request was sent, so it can never be a valid transaction
	// here.
	EXPECT_EQ(0, Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_DEVICE, REMOTE_DEVICE, PROP_OBJECT_NAME,
	                                        BACNET_ARRAY_ALL))
	    << "nothing goes to a device the cache does not know";

	const BACnet_Device_Address peer = _peer.address();
	// This goes to an explicit address, so it works while the device is still unbound. Equal low
	// and high limits narrow the question to one device instance.
	ASSERT_GT(Send_WhoIs_To_Network(&peer, REMOTE_DEVICE, REMOTE_DEVICE), 0);
	PeerApdu whoIs;
	ASSERT_TRUE(_peer.receive(whoIs, 1000));
	ASSERT_GE(whoIs.apdu.size(), 2u);
	EXPECT_EQ((Bytes{PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST, SERVICE_UNCONFIRMED_WHO_IS}),
	          Bytes(whoIs.apdu.begin(), whoIs.apdu.begin() + 2));
	// Both start at -1, which differs from the expected 4711, so limits that were never decoded
	// cannot pass for correct ones.
	int32_t low = -1;
	int32_t high = -1;
	// The decoder expects the service parameters only, so the PDU type and service choice octets
	// are skipped.
	EXPECT_GT(whois_decode_service_request(whoIs.apdu.data() + 2, static_cast<uint32_t>(whoIs.apdu.size() - 2), &low,
	                                       &high),
	          0);
	EXPECT_EQ(int32_t(REMOTE_DEVICE), low);
	EXPECT_EQ(int32_t(REMOTE_DEVICE), high);

	uint8_t iAm[MAX_APDU];
	// The 480 is chosen by the test itself, so finding it in the cache later shows that the limit
	// came from this I-Am.
	const int length = iam_encode_apdu(iAm, REMOTE_DEVICE, 480, SEGMENTATION_NONE, 260);
	_peer.send(_stack.port(), Bytes(iAm, iAm + length));
	ASSERT_TRUE(_stack.serveOnce(1000));

	unsigned maxApdu = 0;
	BACnet_Device_Address bound{};
	ASSERT_TRUE(address_get_by_device(REMOTE_DEVICE, &maxApdu, &bound));
	EXPECT_EQ(480u, maxApdu);
	// The I-Am holds no address among its parameters, so the one in the cache has to come from the
	// source of the datagram.
	EXPECT_TRUE(address_match(&peer, &bound));

	// The same call that returned 0 at the start now finds the binding and gets a real invoke ID.
	const uint8_t invokeId =
	    Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_DEVICE, REMOTE_DEVICE, PROP_OBJECT_NAME, BACNET_ARRAY_ALL);
	ASSERT_NE(0, invokeId);
	receiveConfirmed(invokeId, SERVICE_CONFIRMED_READ_PROPERTY);
}

TEST_F(ClientTest, ReadPropertyAndWritePropertyCarryTheirParameters)
{
	bindPeer();
	// Index 3 makes the optional array index part of the request; with BACNET_ARRAY_ALL there
	// would be none to check.
	uint8_t invokeId =
	    Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_MULTI_STATE_VALUE, 77, PROP_STATE_TEXT, 3);
	ASSERT_NE(0, invokeId);
	PeerApdu request = receiveConfirmed(invokeId, SERVICE_CONFIRMED_READ_PROPERTY);
	BACnet_Read_Property_Data read{};
	// The decoder returns the number of octets it used. Equality with the size shows that nothing
	// follows the last parameter.
	ASSERT_EQ(int(request.apdu.size()),
	          rp_decode_service_request(request.apdu.data(), static_cast<uint32_t>(request.apdu.size()), &read));
	EXPECT_EQ(OBJECT_MULTI_STATE_VALUE, read.object_type);
	EXPECT_EQ(77u, read.object_instance);
	EXPECT_EQ(PROP_STATE_TEXT, read.object_property);
	EXPECT_EQ(3u, read.array_index);

	// A value of two primitives (a list), written at priority 8.
	BACnet_Application_Data_Value second{};
	// The second value is built before the first, because the first links to it through next.
	second.tag = BACNET_APPLICATION_TAG_UNSIGNED_INT;
	second.value.unsigned_int = 300;
	BACnet_Application_Data_Value first{};
	first.tag = BACNET_APPLICATION_TAG_REAL;
	first.value.real = 21.5f;
	first.next = &second;
	invokeId = Send_Write_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, &first, 8,
	                                       BACNET_ARRAY_ALL);
	ASSERT_NE(0, invokeId);
	request = receiveConfirmed(invokeId, SERVICE_CONFIRMED_WRITE_PROPERTY);
	BACnet_Write_Property_Data write{};
	ASSERT_EQ(int(request.apdu.size()),
	          wp_decode_service_request(request.apdu.data(), static_cast<uint32_t>(request.apdu.size()), &write));
	EXPECT_EQ(OBJECT_ANALOG_VALUE, write.object_type);
	EXPECT_EQ(PROP_PRESENT_VALUE, write.object_property);
	EXPECT_EQ(BACNET_ARRAY_ALL, write.array_index);
	EXPECT_EQ(8, write.priority);
	// 44 is application tag 4 (REAL) with four octets, and 41 AC 00 00 is 21.5. 22 is tag 2
	// (Unsigned) with two octets, and 01 2C is 300. The two follow each other without any
	// wrapping, in the order of the list.
	EXPECT_EQ("44 41 AC 00 00 22 01 2C", toHex(write.application_data, static_cast<size_t>(write.application_data_len)));
}

TEST_F(ClientTest, ReadPropertyMultipleReadRangeAndSubscribeCovCarryTheirParameters)
{
	bindPeer();
	// The lists are built from the tail, since each element points to its successor. Present_Value
	// leads to Object_Name, and the Analog Input leads to the Device, which asks for all its
	// properties.
	BACnet_Property_Reference name{PROP_OBJECT_NAME, BACNET_ARRAY_ALL, nullptr, ERROR_CLASS_DEVICE, ERROR_CODE_OTHER,
	                               nullptr};
	BACnet_Property_Reference value{PROP_PRESENT_VALUE, BACNET_ARRAY_ALL, nullptr, ERROR_CLASS_DEVICE, ERROR_CODE_OTHER,
	                                &name};
	BACnet_Property_Reference all{PROP_ALL, BACNET_ARRAY_ALL, nullptr, ERROR_CLASS_DEVICE, ERROR_CODE_OTHER, nullptr};
	BACnet_Read_Access_Data device{OBJECT_DEVICE, REMOTE_DEVICE, &all, nullptr};
	BACnet_Read_Access_Data input{OBJECT_ANALOG_INPUT, 2, &value, &device};
	uint8_t buffer[1502] = {};
	uint8_t invokeId = Send_Read_Property_Multiple_Request(buffer, sizeof(buffer), REMOTE_DEVICE, &input);
	ASSERT_NE(0, invokeId);
	PeerApdu request = receiveConfirmed(invokeId, SERVICE_CONFIRMED_READ_PROP_MULTIPLE);
	BACnet_Read_Access_Data decoded{};
	// The decoder chains further objects and properties behind this local head, so the checks on
	// the pointers come before each step along the lists.
	ASSERT_EQ(int(request.apdu.size()),
	          rpm_decode_service_request(request.apdu.data(), static_cast<uint32_t>(request.apdu.size()), &decoded));
	EXPECT_EQ(OBJECT_ANALOG_INPUT, decoded.object_type);
	ASSERT_NE(nullptr, decoded.listOfProperties);
	EXPECT_EQ(PROP_PRESENT_VALUE, decoded.listOfProperties->propertyIdentifier);
	ASSERT_NE(nullptr, decoded.listOfProperties->next);
	EXPECT_EQ(PROP_OBJECT_NAME, decoded.listOfProperties->next->propertyIdentifier);
	ASSERT_NE(nullptr, decoded.next);
	EXPECT_EQ(OBJECT_DEVICE, decoded.next->object_type);
	EXPECT_EQ(REMOTE_DEVICE, decoded.next->object_instance);
	// Releases what the decoder chained behind the head. The lists must not be read after this
	// call.
	rpm_ack_free_all(&decoded);

	BACnet_Read_Range_Data range{};
	range.object_type = OBJECT_TRENDLOG;
	range.object_instance = 3;
	range.object_property = PROP_LOG_BUFFER;
	range.array_index = BACNET_ARRAY_ALL;
	range.RequestType = RR_BY_SEQUENCE;
	range.Range.RefSeqNum = 1000;
	// A negative count reads backwards from the reference: 25 records ending with number 1000,
	// that is 976 to 1000. The sign therefore has to survive encoding and decoding.
	range.Count = -25;
	invokeId = Send_ReadRange_Request(REMOTE_DEVICE, &range);
	ASSERT_NE(0, invokeId);
	request = receiveConfirmed(invokeId, SERVICE_CONFIRMED_READ_RANGE);
	BACnet_Read_Range_Data rangeDecoded{};
	ASSERT_EQ(int(request.apdu.size()),
	          rr_decode_service_request(request.apdu.data(), static_cast<uint32_t>(request.apdu.size()), &rangeDecoded));
	EXPECT_EQ(OBJECT_TRENDLOG, rangeDecoded.object_type);
	EXPECT_EQ(RR_BY_SEQUENCE, rangeDecoded.RequestType);
	EXPECT_EQ(1000u, rangeDecoded.Range.RefSeqNum);
	EXPECT_EQ(-25, rangeDecoded.Count);

	// The cancellation flag stays false from the initialisation, so this is a subscription and
	// carries the kind of notification and the lifetime.
	BACnet_Subscribe_COV_Data subscribe{};
	subscribe.subscriberProcessIdentifier = 17;
	subscribe.monitoredObjectIdentifier = {OBJECT_BINARY_INPUT, 4};
	subscribe.issueConfirmedNotifications = true;
	subscribe.lifetime = 600;
	invokeId = Send_COV_Subscribe(REMOTE_DEVICE, &subscribe);
	ASSERT_NE(0, invokeId);
	request = receiveConfirmed(invokeId, SERVICE_CONFIRMED_SUBSCRIBE_COV);
	BACnet_Subscribe_COV_Data subscribeDecoded{};
	ASSERT_EQ(int(request.apdu.size()), cov_subscribe_decode_service_request(
	                                        request.apdu.data(), static_cast<uint32_t>(request.apdu.size()),
	                                        &subscribeDecoded));
	EXPECT_EQ(17u, subscribeDecoded.subscriberProcessIdentifier);
	EXPECT_EQ(OBJECT_BINARY_INPUT, subscribeDecoded.monitoredObjectIdentifier.type);
	EXPECT_EQ(4u, subscribeDecoded.monitoredObjectIdentifier.instance);
	EXPECT_TRUE(subscribeDecoded.issueConfirmedNotifications);
	EXPECT_EQ(600u, subscribeDecoded.lifetime);
}

TEST_F(ClientTest, ARequestOnBehalfOfARoutedDeviceCarriesItsAddress)
{
	bindPeer();
	// The request is built for whichever device is current at the time of the call, so the routed
	// device must be selected before sending.
	TestDeviceTable::instance().setCurrentIndex(1);
	const uint8_t invokeId =
	    Send_Read_Property_Request(REMOTE_DEVICE, OBJECT_ANALOG_VALUE, 1, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL);
	ASSERT_NE(0, invokeId);
	const PeerApdu request = receiveConfirmed(invokeId, SERVICE_CONFIRMED_READ_PROPERTY);
	EXPECT_EQ(TestDeviceTable::ROUTED_NETWORK, request.src.net);
	// Only the first adr_len octets of the source address are meaningful, so only those are
	// compared with the routed device's MAC.
	EXPECT_EQ(TestDeviceTable::routedMac(), Bytes(request.src.adr, request.src.adr + request.src.adr_len));
	EXPECT_EQ(0, request.dest.net) << "the device is on the local network";
}

TEST_F(ClientTest, UnconfirmedRequestsReachTheirAddress)
{
	// These functions take the destination address itself, so the peer needs no entry in the
	// address cache.
	const BACnet_Device_Address peer = _peer.address();
	BACnet_Property_Value value{};
	value.propertyIdentifier = PROP_PRESENT_VALUE;
	value.propertyArrayIndex = BACNET_ARRAY_ALL;
	value.value.tag = BACNET_APPLICATION_TAG_REAL;
	value.value.value.real = 3.5f;
	value.priority = BACNET_NO_PRIORITY;
	BACnet_COV_Data cov{};
	cov.subscriberProcessIdentifier = 9;
	cov.initiatingDeviceIdentifier = TestDeviceTable::GATEWAY_DEVICE;
	cov.monitoredObjectIdentifier = {OBJECT_ANALOG_INPUT, 1};
	cov.timeRemaining = 60;
	cov.listOfValues = &value;
	ASSERT_GT(Send_UCOV_Notify(&cov, &peer), 0);
	PeerApdu received;
	ASSERT_TRUE(_peer.receive(received, 1000));
	ASSERT_GE(received.apdu.size(), 2u);
	EXPECT_EQ(SERVICE_UNCONFIRMED_COV_NOTIFICATION, received.apdu[1]);
	EXPECT_FALSE(received.npdu.data_expecting_reply);
	// The decoder writes property values into a list that the caller provides. Slots 0 to 2 each
	// point to the next one, and slot 3 keeps the null pointer that ends the list.
	BACnet_Property_Value slots[4] = {};
	for (int slot = 0; slot < 3; ++slot)
		slots[slot].next = &slots[slot + 1];
	BACnet_COV_Data decoded{};
	decoded.listOfValues = slots;
	ASSERT_GT(cov_notify_decode_service_request(received.apdu.data() + 2,
	                                            static_cast<uint32_t>(received.apdu.size() - 2), &decoded),
	          0);
	EXPECT_EQ(9u, decoded.subscriberProcessIdentifier);
	EXPECT_EQ(60u, decoded.timeRemaining);
	ASSERT_NE(nullptr, decoded.listOfValues);
	EXPECT_EQ(3.5f, decoded.listOfValues->value.value.real);

	BACnet_Date date{};
	BACnet_Time time{};
	// A leap day just before midnight, with hundredths set, so each field of the date and time has
	// a distinct value to lose.
	datetime_set_date(&date, 2024, 2, 29);
	datetime_set_time(&time, 23, 59, 58, 50);
	// Both services get the same date and time and must deliver them unchanged: the choice of
	// function alters the service octet and converts nothing.
	for (bool utc : {false, true})
	{
		ASSERT_GT(utc ? Send_TimeSyncUTC_Remote(&peer, &date, &time) : Send_TimeSync_Remote(&peer, &date, &time), 0);
		ASSERT_TRUE(_peer.receive(received, 1000));
		ASSERT_GE(received.apdu.size(), 2u);
		EXPECT_EQ(utc ? SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION : SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION,
		          received.apdu[1]);
		BACnet_Date sentDate{};
		BACnet_Time sentTime{};
		ASSERT_GT(timesync_decode_service_request(received.apdu.data() + 2,
		                                          static_cast<uint32_t>(received.apdu.size() - 2), &sentDate, &sentTime),
		          0);
		EXPECT_EQ(0, datetime_compare_date(&date, &sentDate));
		EXPECT_EQ(0, datetime_compare_time(&time, &sentTime));
	}
}

TEST_F(ClientTest, IAmAndWhoIsAreBroadcastToAllNetworks)
{
	// The hooks record outgoing datagrams with their destination, so the broadcasts are checked
	// there and not at the peer's socket.
	RecordingHooks hooks;
	ASSERT_GT(Send_I_Am(Handler_Transmit_Buffer), 0);
	// Limits of -1 stand for no limits, which leaves a Who-Is without parameters.
	ASSERT_GT(Send_WhoIs(-1, -1), 0);
	const std::vector<SentDatagram> sent = hooks.takeSent();
	ASSERT_EQ(2u, sent.size());
	std::vector<Bytes> apdus;
	for (const SentDatagram& datagram : sent)
	{
		EXPECT_EQ(htonl(0x7FFFFFFF), datagram.address) << "the local broadcast address";
		EXPECT_EQ(htons(_stack.port()), datagram.port);
		// Four octets of BVLC header and at least two of NPDU come before the APDU, so a shorter
		// datagram could not be taken apart below.
		ASSERT_GT(datagram.data.size(), 6u);
		EXPECT_EQ(BVLC_ORIGINAL_BROADCAST_NPDU, datagram.data[1]);
		BACnet_Device_Address dest{};
		BACnet_NPDU_Data npdu{};
		// Decoding starts behind the BVLC header, and the result is the length of the NPDU header.
		// The APDU therefore begins at 4 + header.
		const int header = npdu_decode(datagram.data.data() + 4, static_cast<uint16_t>(datagram.data.size() - 4),
		                               &dest, nullptr, &npdu);
		ASSERT_GT(header, 0);
		// The broadcast network number asks routers to pass the message on to all networks, beyond
		// the local broadcast of the datagram itself.
		EXPECT_EQ(BACNET_BROADCAST_NETWORK, dest.net);
		apdus.emplace_back(datagram.data.begin() + 4 + header, datagram.data.end());
	}
	// The APDUs keep the order of sending: the I-Am is at index 0 and the Who-Is at index 1.
	const Bytes& iAm = apdus[0];
	ASSERT_GT(iAm.size(), 2u);
	EXPECT_EQ(SERVICE_UNCONFIRMED_I_AM, iAm[1]);
	uint32_t device = 0;
	uint16_t vendor = 0;
	ASSERT_GT(iam_decode_service_request(iAm.data() + 2, static_cast<uint32_t>(iAm.size() - 2), &device, nullptr,
	                                     nullptr, &vendor),
	          0);
	EXPECT_EQ(TestDeviceTable::GATEWAY_DEVICE, device) << "the current device announces itself";
	EXPECT_EQ(TestDeviceTable::VENDOR_ID, vendor);
	// The whole APDU is compared, so even one octet of limits after the service choice would fail.
	EXPECT_EQ((Bytes{PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST, SERVICE_UNCONFIRMED_WHO_IS}), apdus[1]) << "without limits";
}

} // namespace
