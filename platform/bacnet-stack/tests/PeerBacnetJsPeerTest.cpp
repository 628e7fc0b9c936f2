//
// PeerBacnetJsPeerTest.cpp
//
// The other direction: frames that the npm package @bacnet-js/client (pinned in tests/peers) sends to a UDP
// socket of this test on loopback must decode, with the layer's decoders, to the values the script put in.
// The script is tests/peers/bacnet-js-frames.js; the order and values of its frames are mirrored below.
//

#include "NodePeer.h"
#include "OctetTestSupport.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/cov.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/timesync.h>
#include <bacnet-stack/writeprop.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace BACnetStackTest;
using BACnetStackNetTest::NodePeer;

namespace
{

// The script's 22 frames are addressed by position, 0 to 21, so this count and the index literals
// in the tests must change together with the script. Frames 0 to 15 are requests and
// notifications; 16 to 21 are answers.
constexpr size_t FRAMES = 22;

struct Apdu
	/// The APDU of a received datagram, found behind its BVLC and NPDU headers.
{
	Octets octets;
	bool expectingReply = false;
};

// Checks run before anything is written, so a refused datagram leaves the output untouched. Six
// octets are the least that can be read here: four of BVLC, then NPDU version and control. The
// length field counts the whole datagram, itself included, so 17 received octets must carry 00 11.
bool unwrap(const Octets& datagram, Apdu& apdu)
{
	// BVLC: type 0x81, Original-Unicast- or Original-Broadcast-NPDU, length of the whole datagram.
	if (datagram.size() < 6 || datagram[0] != 0x81 || (datagram[1] != 0x0A && datagram[1] != 0x0B) ||
	    ((datagram[2] << 8) | datagram[3]) != static_cast<int>(datagram.size()) || datagram[4] != 0x01)
		return false;
	// The control octet says which optional NPDU fields follow, so the APDU has no fixed offset
	// and the walk below must take the fields in wire order.
	const uint8_t control = datagram[5];
	size_t at = 6;
	if (control & 0x80)
		return false; // a network-layer message
	if (control & 0x20)
	{
		// The address length sits in the third octet of the group, so three octets must be present
		// before it may be read.
		if (at + 3 > datagram.size())
			return false;
		// A broadcast destination has address length 0 and takes just three octets, moving the
		// offset from 6 to 9.
		at += 3 + datagram[at + 2]; // DNET, DLEN, DADR
	}
	if (control & 0x08)
	{
		if (at + 3 > datagram.size())
			return false;
		at += 3 + datagram[at + 2]; // SNET, SLEN, SADR
	}
	// The hop count exists only with a destination, yet it stands behind the source address. That
	// is why the destination bit is tested a second time here and not handled in its own branch
	// above.
	if (control & 0x20)
		++at; // hop count
	// This refuses an empty APDU and also catches an address length that pushed the offset past
	// the end. The iterator arithmetic below relies on it.
	if (at >= datagram.size())
		return false;
	apdu.octets.assign(datagram.begin() + static_cast<std::ptrdiff_t>(at), datagram.end());
	apdu.expectingReply = (control & 0x04) != 0;
	return true;
}

// The APDU must not be empty, as the type is read from the high four bits of its first octet. A
// confirmed request has type, size limits, invoke id and service; an unconfirmed one has type and
// service; a complex ack has type, invoke id and service. Other types give 0, which leaves the
// APDU whole.
size_t headerLength(const Octets& apdu)
	/// Octets before the service parameters of an unsegmented APDU.
{
	switch (apdu[0] & BACNET_PDU_TYPE_MASK)
	{
	case PDU_TYPE_CONFIRMED_SERVICE_REQUEST:
		return 4;
	case PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST:
		return 2;
	case PDU_TYPE_COMPLEX_ACK:
		return 3;
	default:
		return 0;
	}
}

// The frames are received once for the suite and kept in static members, which the tests only
// read. A test picks its frame by index, checks header octets through apdu() and hands the rest,
// from parameters(), to a decoder.
class BacnetJsFrames : public testing::Test
	/// Installs the pinned package, lets the script send its frames to a loopback socket, keeps the APDUs.
{
protected:
	static void SetUpTestSuite()
	{
		// Without the package no frames are collected. The suite still runs, and its tests fail on
		// the missing frames, with the reason kept in the log.
		if (!NodePeer::install(_log))
			return;
		// A datagram that does not unwrap is logged but takes no place in the list, so those after
		// it move down one index. If several tests report wrong values at once, look at
		// allFramesArrive first.
		for (const Octets& datagram : NodePeer::receiveDatagrams("bacnet-js-frames.js", FRAMES, _log))
		{
			Apdu apdu;
			if (unwrap(datagram, apdu))
				_apdus.push_back(apdu);
			else
				_log += "\nnot a BACnet/IP APDU: " + toHex(datagram);
		}
	}

	// A missing frame is recorded as a non-fatal failure, since a fatal gtest assertion cannot be
	// used in a function that returns a value. The caller goes on with an empty APDU, on which the
	// tests' at() calls throw instead of reading past the end.
	static const Apdu& apdu(size_t index)
	{
		// Static, because a reference to it is returned and must outlive the call.
		static const Apdu none;
		if (index >= _apdus.size() || _apdus[index].octets.empty())
		{
			ADD_FAILURE() << "frame " << index << " did not arrive";
			return none;
		}
		return _apdus[index];
	}

	static Octets parameters(size_t index)
	{
		const Octets& octets = apdu(index).octets;
		// headerLength reads the first octet, so an empty APDU has to be turned away before it.
		if (octets.empty())
			return Octets();
		return Octets(octets.begin() + static_cast<std::ptrdiff_t>(headerLength(octets)), octets.end());
	}

	static std::vector<Apdu> _apdus;
	static std::string _log;
};

std::vector<Apdu> BacnetJsFrames::_apdus;
std::string BacnetJsFrames::_log;

// The log is printed only when the count differs, and then tells whether the installation, the
// script or the unwrapping fell short.
TEST_F(BacnetJsFrames, allFramesArrive)
{
	EXPECT_EQ(FRAMES, _apdus.size()) << _log;
}

TEST_F(BacnetJsFrames, deviceManagement)
{
	Octets octets = parameters(0);
	uint32_t device = 0;
	unsigned maxApdu = 0;
	// Starts with a value other than the expected one, so that SEGMENTATION_NONE can only come
	// from the decoder.
	BACNET_SEGMENTATION segmentation = SEGMENTATION_BOTH;
	uint16_t vendor = 0;
	// Comparing the result with the full size, here and in the tests below, proves that the
	// decoder consumed the parameters to their last octet and did not stop early with plausible
	// values.
	ASSERT_EQ(static_cast<int>(octets.size()),
	          iam_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &device, &maxApdu,
	                                     &segmentation, &vendor));
	EXPECT_EQ(1234u, device);
	EXPECT_EQ(1476u, maxApdu);
	EXPECT_EQ(SEGMENTATION_NONE, segmentation);
	EXPECT_EQ(4242, vendor);

	int32_t low = 0;
	int32_t high = 0;
	// A Who-Is without limits has no parameters at all: the decoder consumes 0 octets and reports
	// both limits as -1. The variables start at 0, so that -1 must have been written.
	octets = parameters(1);
	EXPECT_EQ(0, whois_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &low, &high));
	EXPECT_EQ(-1, low);
	EXPECT_EQ(-1, high);
	octets = parameters(2);
	EXPECT_EQ(static_cast<int>(octets.size()),
	          whois_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &low, &high));
	EXPECT_EQ(100, low);
	EXPECT_EQ(200, high);

	struct Sync
	{
		size_t frame;
		uint8_t service;
		BACnet_DateTime expected;
	};
	// Weekdays count from Monday as 1: 29 February 2024 was a Thursday, 4, and 31 December 2023 a
	// Sunday, 7. The last number of each time is hundredths of a second.
	const Sync syncs[] = {{3, SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION, {{2024, 2, 29, 4}, {13, 45, 30, 25}}},
	                      {4, SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION, {{2023, 12, 31, 7}, {23, 59, 59, 99}}}};
	for (const Sync& sync : syncs)
	{
		// Local and UTC synchronization go through the same decoder, so only the service octet in
		// the header tells them apart.
		EXPECT_EQ(sync.service, apdu(sync.frame).octets.at(1));
		octets = parameters(sync.frame);
		BACnet_DateTime decoded{};
		ASSERT_EQ(static_cast<int>(octets.size()),
		          timesync_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &decoded.date,
		                                          &decoded.time));
		EXPECT_EQ(0, datetime_compare(&sync.expected, &decoded));
		// Checked on its own, so the test does not depend on whether datetime_compare looks at the
		// weekday.
		EXPECT_EQ(sync.expected.date.weekday, decoded.date.weekday);
	}
}

TEST_F(BacnetJsFrames, readProperty)
{
	struct Read
	{
		size_t frame;
		uint8_t invokeId;
		BACNET_OBJECT_TYPE type;
		uint32_t instance;
		BACNET_PROPERTY_ID property;
		uint32_t index;
	};
	// The first read names no array index, which must come out as BACNET_ARRAY_ALL; the second
	// asks for element 8 alone.
	const Read reads[] = {{5, 11, OBJECT_ANALOG_INPUT, 7, PROP_PRESENT_VALUE, BACNET_ARRAY_ALL},
	                      {6, 12, OBJECT_ANALOG_VALUE, 3, PROP_PRIORITY_ARRAY, 8}};
	for (const Read& read : reads)
	{
		const Octets& whole = apdu(read.frame).octets;
		// Guards the plain indexing of octets 2 and 3 below, the invoke id and the service of a
		// confirmed request.
		ASSERT_GE(whole.size(), 4u);
		// Taken from bit 0x04 of the NPDU control octet, not from the APDU.
		EXPECT_TRUE(apdu(read.frame).expectingReply);
		EXPECT_EQ(read.invokeId, whole[2]);
		EXPECT_EQ(SERVICE_CONFIRMED_READ_PROPERTY, whole[3]);
		const Octets octets = parameters(read.frame);
		BACnet_Read_Property_Data data{};
		ASSERT_EQ(static_cast<int>(octets.size()),
		          rp_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data));
		EXPECT_EQ(read.type, data.object_type);
		EXPECT_EQ(read.instance, data.object_instance);
		EXPECT_EQ(read.property, data.object_property);
		EXPECT_EQ(read.index, data.array_index);
	}

	const Octets octets = parameters(16);
	// In a complex ack the invoke id is octet 1, not octet 2 as in a confirmed request, because
	// there is no octet for size limits.
	EXPECT_EQ(21, apdu(16).octets.at(1));
	BACnet_Read_Property_Data ack{};
	ASSERT_EQ(static_cast<int>(octets.size()),
	          rp_ack_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &ack));
	EXPECT_EQ(OBJECT_ANALOG_INPUT, ack.object_type);
	EXPECT_EQ(PROP_PRESENT_VALUE, ack.object_property);
	// The same parameters are decoded a second time, now into a linked property list with a
	// decoded value. That list is released with rpm_ack_free_all at the end, which the plain
	// decode above does not need.
	BACnet_Read_Access_Data full{};
	ASSERT_EQ(static_cast<int>(octets.size()),
	          rp_ack_fully_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &full));
	ASSERT_NE(nullptr, full.listOfProperties);
	ASSERT_NE(nullptr, full.listOfProperties->value);
	EXPECT_EQ(BACNET_APPLICATION_TAG_REAL, full.listOfProperties->value->tag);
	// 21.5 has an exact binary form, so the floats can be compared for equality.
	EXPECT_EQ(21.5f, full.listOfProperties->value->value.real);
	rpm_ack_free_all(&full);
}

TEST_F(BacnetJsFrames, readPropertyMultiple)
{
	Octets octets = parameters(7);
	EXPECT_EQ(13, apdu(7).octets.at(2));
	BACnet_Read_Access_Data request{};
	ASSERT_EQ(static_cast<int>(octets.size()),
	          rpm_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &request));
	// The request decodes to a chain of objects, each with its own chain of properties: analog
	// input 7 with two properties, then device 1234 with element 2 of its object list.
	EXPECT_EQ(OBJECT_ANALOG_INPUT, request.object_type);
	EXPECT_EQ(7u, request.object_instance);
	ASSERT_NE(nullptr, request.listOfProperties);
	EXPECT_EQ(PROP_PRESENT_VALUE, request.listOfProperties->propertyIdentifier);
	ASSERT_NE(nullptr, request.listOfProperties->next);
	EXPECT_EQ(PROP_STATUS_FLAGS, request.listOfProperties->next->propertyIdentifier);
	ASSERT_NE(nullptr, request.next);
	EXPECT_EQ(OBJECT_DEVICE, request.next->object_type);
	EXPECT_EQ(1234u, request.next->object_instance);
	ASSERT_NE(nullptr, request.next->listOfProperties);
	EXPECT_EQ(PROP_OBJECT_LIST, request.next->listOfProperties->propertyIdentifier);
	EXPECT_EQ(2u, request.next->listOfProperties->propertyArrayIndex);
	rpm_ack_free_all(&request);

	octets = parameters(17);
	EXPECT_EQ(22, apdu(17).octets.at(1));
	BACnet_Read_Access_Data ack{};
	ASSERT_EQ(static_cast<int>(octets.size()),
	          rpm_ack_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &ack));
	const BACnet_Property_Reference* present = ack.listOfProperties;
	ASSERT_NE(nullptr, present);
	ASSERT_NE(nullptr, present->value);
	EXPECT_EQ(21.5f, present->value->value.real);
	const BACnet_Property_Reference* name = present->next;
	ASSERT_NE(nullptr, name);
	ASSERT_NE(nullptr, name->value);
	EXPECT_TRUE(characterstring_ansi_same(&name->value->value.character_string, "Room"));
	ASSERT_NE(nullptr, ack.next);
	// The second object's property was refused. Such an entry has a null value and carries an
	// error class and code in its place, so the value pointer must be checked before use.
	const BACnet_Property_Reference* refused = ack.next->listOfProperties;
	ASSERT_NE(nullptr, refused);
	EXPECT_EQ(9999u, refused->propertyIdentifier);
	EXPECT_EQ(nullptr, refused->value);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, refused->error_class);
	EXPECT_EQ(ERROR_CODE_UNKNOWN_PROPERTY, refused->error_code);
	rpm_ack_free_all(&ack);
}

TEST_F(BacnetJsFrames, readRange)
{
	struct Range
	{
		size_t frame;
		int requestType;
		uint32_t reference;
		int32_t count;
	};
	// A negative count asks for items backwards from the reference, so the sign has to survive
	// decoding. The reference 0 of the by-time row is only a filler, as the loop compares a date
	// and time for that row.
	const Range ranges[] = {{8, RR_BY_POSITION, 5, 10}, {9, RR_BY_SEQUENCE, 1000, -25}, {10, RR_BY_TIME, 0, 3}};
	for (const Range& range : ranges)
	{
		SCOPED_TRACE(range.frame);
		const Octets octets = parameters(range.frame);
		BACnet_Read_Range_Data data{};
		ASSERT_EQ(static_cast<int>(octets.size()),
		          rr_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data));
		EXPECT_EQ(OBJECT_TRENDLOG, data.object_type);
		EXPECT_EQ(1u, data.object_instance);
		EXPECT_EQ(PROP_LOG_BUFFER, data.object_property);
		EXPECT_EQ(BACNET_ARRAY_ALL, data.array_index);
		EXPECT_EQ(range.requestType, data.RequestType);
		EXPECT_EQ(range.count, data.Count);
		// The request type decides which member of Range holds the reference: RefTime for by-time
		// requests, RefIndex for the other two.
		if (range.requestType == RR_BY_TIME)
		{
			BACnet_DateTime expected{};
			datetime_set_values(&expected, 2024, 6, 1, 12, 0, 0, 0);
			EXPECT_EQ(0, datetime_compare(&expected, &data.Range.RefTime));
		}
		else
			EXPECT_EQ(range.reference, data.Range.RefIndex);
	}

	const Octets octets = parameters(18);
	EXPECT_EQ(23, apdu(18).octets.at(1));
	BACnet_Read_Range_Data ack{};
	ASSERT_EQ(static_cast<int>(octets.size()),
	          rr_ack_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &ack));
	// First item set and last item clear mean that the answer starts at the beginning of the
	// requested range but does not reach its end.
	EXPECT_TRUE(bitstring_bit(&ack.ResultFlags, RESULT_FLAG_FIRST_ITEM));
	EXPECT_FALSE(bitstring_bit(&ack.ResultFlags, RESULT_FLAG_LAST_ITEM));
	EXPECT_EQ(2u, ack.ItemCount);
	EXPECT_EQ(1000u, ack.FirstSequence);
	// The items stay encoded for the caller. Each is an application-tagged unsigned of one octet:
	// 21 07 is 7 and 21 08 is 8, which matches the item count of 2.
	EXPECT_EQ("21 07 21 08", toHex(ack.application_data, static_cast<size_t>(ack.application_data_len)));
}

TEST_F(BacnetJsFrames, writeProperty)
{
	const Octets octets = parameters(11);
	EXPECT_EQ(17, apdu(11).octets.at(2));
	BACnet_Write_Property_Data data{};
	ASSERT_EQ(static_cast<int>(octets.size()),
	          wp_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data));
	EXPECT_EQ(OBJECT_ANALOG_VALUE, data.object_type);
	EXPECT_EQ(3u, data.object_instance);
	EXPECT_EQ(PROP_PRESENT_VALUE, data.object_property);
	EXPECT_EQ(8, data.priority);
	// The value is passed on undecoded, tag included: 44 announces a Real of four octets, and 41
	// AC 00 00 is 21.5.
	EXPECT_EQ("44 41 AC 00 00", toHex(data.application_data, static_cast<size_t>(data.application_data_len)));
}

TEST_F(BacnetJsFrames, subscribeCov)
{
	struct Subscription
	{
		size_t frame;
		bool cancel;
		bool confirmed;
		uint32_t lifetime;
	};
	// A cancellation carries neither the kind of notifications nor a lifetime, so the second row
	// expects false and 0 for them.
	const Subscription subscriptions[] = {{12, false, true, 300}, {13, true, false, 0}};
	for (const Subscription& subscription : subscriptions)
	{
		const Octets octets = parameters(subscription.frame);
		BACnet_Subscribe_COV_Data data{};
		ASSERT_EQ(static_cast<int>(octets.size()),
		          cov_subscribe_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data));
		EXPECT_EQ(42u, data.subscriberProcessIdentifier);
		EXPECT_EQ(OBJECT_ANALOG_INPUT, data.monitoredObjectIdentifier.type);
		EXPECT_EQ(7u, data.monitoredObjectIdentifier.instance);
		EXPECT_EQ(subscription.cancel, data.cancellationRequest);
		EXPECT_EQ(subscription.confirmed, data.issueConfirmedNotifications);
		EXPECT_EQ(subscription.lifetime, data.lifetime);
	}
}

TEST_F(BacnetJsFrames, covNotifications)
{
	BACnet_Property_Value slots[10]{};
	// The caller supplies the list nodes: the decoder fills this chain and allocates none for the
	// test. The loop links slots 0 to 8, and slot 9 keeps the null that ends the chain.
	for (size_t i = 0; i + 1 < 10; ++i)
		slots[i].next = &slots[i + 1];
	BACnet_COV_Data data{};
	data.listOfValues = slots;
	Octets octets = parameters(14);
	EXPECT_EQ(SERVICE_UNCONFIRMED_COV_NOTIFICATION, apdu(14).octets.at(1));
	ASSERT_EQ(static_cast<int>(octets.size()),
	          cov_notify_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data));
	EXPECT_EQ(42u, data.subscriberProcessIdentifier);
	EXPECT_EQ(1234u, data.initiatingDeviceIdentifier);
	EXPECT_EQ(OBJECT_ANALOG_INPUT, data.monitoredObjectIdentifier.type);
	EXPECT_EQ(120u, data.timeRemaining);
	const BACnet_Property_Value* present = data.listOfValues;
	ASSERT_NE(nullptr, present);
	EXPECT_EQ(PROP_PRESENT_VALUE, present->propertyIdentifier);
	// The package sends "no index" and "no priority" as explicit fields; they read as none all the same.
	EXPECT_EQ(BACNET_ARRAY_ALL, present->propertyArrayIndex);
	EXPECT_EQ(BACNET_NO_PRIORITY, present->priority);
	EXPECT_EQ(21.5f, present->value.value.real);
	const BACnet_Property_Value* flags = present->next;
	ASSERT_NE(nullptr, flags);
	EXPECT_EQ(PROP_STATUS_FLAGS, flags->propertyIdentifier);
	EXPECT_EQ(BACNET_APPLICATION_TAG_BIT_STRING, flags->value.tag);
	// Status flags are a string of exactly four bits. Testing one set and one clear bit shows that
	// the bit order is right as well.
	EXPECT_EQ(4, bitstring_bits_used(&flags->value.value.bit_string));
	EXPECT_TRUE(bitstring_bit(&flags->value.value.bit_string, STATUS_FLAG_FAULT));
	EXPECT_FALSE(bitstring_bit(&flags->value.value.bit_string, STATUS_FLAG_IN_ALARM));
	// Ten slots were offered and two used, so the decoder has to cut the chain behind the second.
	EXPECT_EQ(nullptr, flags->next);

	// The first decode cut the chain, so it is linked anew and the list head set again before the
	// slots are reused.
	for (size_t i = 0; i + 1 < 10; ++i)
		slots[i].next = &slots[i + 1];
	data.listOfValues = slots;
	octets = parameters(15);
	// Frame 15 is a confirmed request, with invoke id at octet 2 and service at octet 3, while the
	// unconfirmed frame 14 has its service at octet 1. Both kinds share one decoder for the
	// parameters.
	EXPECT_EQ(20, apdu(15).octets.at(2));
	EXPECT_EQ(SERVICE_CONFIRMED_COV_NOTIFICATION, apdu(15).octets.at(3));
	ASSERT_EQ(static_cast<int>(octets.size()),
	          cov_notify_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data));
	EXPECT_EQ(43u, data.subscriberProcessIdentifier);
	EXPECT_EQ(OBJECT_BINARY_INPUT, data.monitoredObjectIdentifier.type);
	EXPECT_EQ(9u, data.monitoredObjectIdentifier.instance);
	EXPECT_EQ(60u, data.timeRemaining);
	ASSERT_NE(nullptr, data.listOfValues);
	EXPECT_EQ(BACNET_APPLICATION_TAG_ENUMERATED, data.listOfValues->value.tag);
	EXPECT_EQ(1u, data.listOfValues->value.value.enumerated);
	EXPECT_EQ(nullptr, data.listOfValues->next);
}

TEST_F(BacnetJsFrames, answersWithoutData)
{
	// The decoders in this test take the whole APDU, header included, so apdu() is used and not
	// parameters().
	const Octets& error = apdu(19).octets;
	uint8_t invokeId = 0;
	uint8_t service = 0;
	BACNET_ERROR_CLASS errorClass{};
	BACNET_ERROR_CODE errorCode{};
	ASSERT_EQ(static_cast<int>(error.size()), bacerror_decode_apdu(error.data(), static_cast<uint32_t>(error.size()),
	                                                               &invokeId, &service, &errorClass, &errorCode));
	EXPECT_EQ(24, invokeId);
	EXPECT_EQ(SERVICE_CONFIRMED_READ_PROPERTY, service);
	EXPECT_EQ(ERROR_CLASS_PROPERTY, errorClass);
	EXPECT_EQ(ERROR_CODE_UNKNOWN_PROPERTY, errorCode);

	const Octets& ack = apdu(20).octets;
	// A simple ack is always three octets: type, invoke id and service. The expected ids 24, 25
	// and 26 differ, so a value left over from the previous decode would show.
	ASSERT_EQ(3, simple_ack_decode_apdu(ack.data(), static_cast<uint32_t>(ack.size()), &invokeId, &service));
	EXPECT_EQ(25, invokeId);
	EXPECT_EQ(SERVICE_CONFIRMED_WRITE_PROPERTY, service);

	const Octets& abort = apdu(21).octets;
	uint8_t reason = 0;
	// Starts false, so that true must come from the server bit in the abort's first octet.
	bool server = false;
	ASSERT_EQ(3, abort_decode_apdu(abort.data(), static_cast<uint32_t>(abort.size()), &invokeId, &reason, &server));
	EXPECT_EQ(26, invokeId);
	EXPECT_EQ(ABORT_REASON_SEGMENTATION_NOT_SUPPORTED, reason);
	EXPECT_TRUE(server);
}

} // namespace
