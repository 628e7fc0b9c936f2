//
// ServiceCovTest.cpp
//
// COV notifications into the caller's linked value slots, and SubscribeCOV requests.
//

#include "OctetTestSupport.h"
#include "ServiceSamples.h"

#include <bacnet-stack/cov.h>
#include <gtest/gtest.h>

using namespace BACnetStackTest;

namespace
{

// Checks that COV notifications decode into property-value slots linked by the caller and encode
// back to the same octets, and that SubscribeCOV and SubscribeCOVProperty requests carry the right
// fields. In the fixture, link prepares the slots and _data, notification builds the octets and
// decode runs the decoder on them. Decoding relinks the slots, so link has to run before each
// decode. Decoders are given parameters without the APDU header, which is two octets for an
// unconfirmed notification and four for a confirmed request.
class CovSlots : public testing::Test
	/// Linked property-value slots, as the client prepares them for each notification.
{
protected:
	// Clears all the slots but chains only the first count of them: link(2) gives _slots[0],
	// _slots[1], end. The decoder cannot reach the rest. The count must not exceed SLOTS.
	void link(size_t count)
	{
		for (size_t i = 0; i < SLOTS; ++i)
			_slots[i] = BACnet_Property_Value{};
		// Written as i + 1 < count because count - 1 would wrap around for a count of 0.
		for (size_t i = 0; i + 1 < count; ++i)
			_slots[i].next = &_slots[i + 1];
		_data = BACnet_COV_Data{};
		_data.listOfValues = count ? _slots : nullptr;
	}

	int decode(const Octets& parameters)
	{
		return cov_notify_decode_service_request(parameters.data(), static_cast<uint32_t>(parameters.size()), &_data);
	}

	static Octets notification(const char* values)
		/// Process 42, device 1234, AI 7, 120 s, then the list of values given.
	{
		// An object identifier holds the type in its upper 10 bits and the instance in the lower
		// 22, so 02 00 04 D2 is type 8, a device, with instance 0x4D2 = 1234. The last octet, 4E,
		// opens the list.
		Octets octets = hex("09 2A 1C 02 00 04 D2 2C 00 00 00 07 39 78 4E");
		const Octets list = hex(values);
		octets.insert(octets.end(), list.begin(), list.end());
		// Closes the list here, so that callers pass only its contents, which may be empty.
		octets.push_back(0x4F);
		return octets;
	}

	static constexpr size_t SLOTS = 10;
	BACnet_Property_Value _slots[SLOTS];
	BACnet_COV_Data _data{};
};

TEST_F(CovSlots, decodesTheSampleIntoTheFirstSlots)
{
	link(SLOTS);
	const ServiceSample& sample = serviceSample("cov-notification");
	// Skips the PDU type and the service choice; an unconfirmed request has no invoke id.
	const Octets parameters(sample.apdu.begin() + 2, sample.apdu.end());
	ASSERT_EQ(static_cast<int>(parameters.size()), decode(parameters));
	EXPECT_EQ(Sample::PROCESS, _data.subscriberProcessIdentifier);
	EXPECT_EQ(Sample::DEVICE, _data.initiatingDeviceIdentifier);
	EXPECT_EQ(OBJECT_ANALOG_INPUT, _data.monitoredObjectIdentifier.type);
	EXPECT_EQ(Sample::ANALOG_INPUT, _data.monitoredObjectIdentifier.instance);
	EXPECT_EQ(120u, _data.timeRemaining);
	ASSERT_EQ(&_slots[0], _data.listOfValues);
	EXPECT_EQ(PROP_PRESENT_VALUE, _slots[0].propertyIdentifier);
	EXPECT_EQ(Sample::REAL_VALUE, _slots[0].value.value.real);
	ASSERT_EQ(&_slots[1], _slots[0].next);
	EXPECT_EQ(PROP_STATUS_FLAGS, _slots[1].propertyIdentifier);
	// All ten slots were linked, so the decoder itself must cut the chain after the second.
	EXPECT_EQ(nullptr, _slots[1].next) << "the last value used ends the list";
}

TEST_F(CovSlots, aValueOfSeveralPrimitivesBorrowsFurtherSlots)
{
	link(SLOTS);
	// Time_Of_Device_Restart as a date-time time stamp, then Last_Restart_Reason at priority 5 with index 1.
	ASSERT_GT(decode(notification("09 CB 2E 2E A4 7C 06 01 06 B4 0C 00 00 00 2F 2F 09 C4 19 01 2E 91 02 2F 39 05")), 0);
	const BACnet_Property_Value* restart = _data.listOfValues;
	ASSERT_NE(nullptr, restart);
	EXPECT_EQ(PROP_TIME_OF_DEVICE_RESTART, restart->propertyIdentifier);
	EXPECT_EQ(BACNET_APPLICATION_TAG_DATE, restart->value.tag);
	// The date fills slot 0, and the time uses just the value member of slot 1. The value chain
	// therefore runs through a property slot, which the property list has to skip.
	ASSERT_EQ(&_slots[1].value, restart->value.next);
	EXPECT_EQ(BACNET_APPLICATION_TAG_TIME, restart->value.next->tag);
	// The inner 2E and 2F around the date and time leave no record of their own.
	EXPECT_EQ(nullptr, restart->value.next->next);

	const BACnet_Property_Value* reason = restart->next;
	ASSERT_EQ(&_slots[2], reason) << "the borrowed slot drops out of the list";
	EXPECT_EQ(PROP_LAST_RESTART_REASON, reason->propertyIdentifier);
	// The octets 19 01 give the index, 91 02 the enumerated value 2 and 39 05 the priority.
	EXPECT_EQ(1u, reason->propertyArrayIndex);
	EXPECT_EQ(5, reason->priority);
	EXPECT_EQ(2u, reason->value.value.enumerated);
	EXPECT_EQ(nullptr, reason->next);
}

TEST_F(CovSlots, deviceRestartNotificationRoundTrips)
{
	// The date and time of a time stamp are flattened on the way in and enclosed again on the way out.
	link(SLOTS);
	const ServiceSample& sample = serviceSample("device-restart-notification");
	const Octets parameters(sample.apdu.begin() + 2, sample.apdu.end());
	ASSERT_EQ(static_cast<int>(parameters.size()), decode(parameters));
	uint8_t apdu[MAX_APDU];
	// Encodes from the slots exactly as decode left them, so anything lost on the way in shows up
	// as different octets.
	const int length = cov_notify_encode_apdu(apdu, &_data);
	EXPECT_EQ(toHex(sample.apdu), toHex(apdu, static_cast<size_t>(length)));
}

TEST_F(CovSlots, runningOutOfSlotsFails)
{
	// Two properties of one primitive each, so two slots are enough and one is not.
	const char* twoValues = "09 55 2E 44 41 AC 00 00 2F 09 6F 2E 82 04 40 2F";
	link(2);
	EXPECT_GT(decode(notification(twoValues)), 0);
	link(1);
	EXPECT_LT(decode(notification(twoValues)), 0);
	// Linked again because the failed decode may have changed the slots.
	link(1);
	EXPECT_LT(decode(notification("09 55 2E 44 41 AC 00 00 44 41 AC 00 00 2F")), 0) << "no slot for the second primitive";
	link(0);
	EXPECT_LT(decode(notification(twoValues)), 0);
}

TEST_F(CovSlots, emptyListsAndEmptyValues)
{
	link(SLOTS);
	EXPECT_GT(decode(notification("")), 0);
	// The head itself must become null, as ten cleared slots were still linked to it.
	EXPECT_EQ(nullptr, _data.listOfValues);

	link(SLOTS);
	// An opening tag followed at once by its closing tag counts as one Null value, not as a
	// missing one.
	EXPECT_GT(decode(notification("09 55 2E 2F")), 0);
	ASSERT_NE(nullptr, _data.listOfValues);
	EXPECT_EQ(BACNET_APPLICATION_TAG_NULL, _data.listOfValues->value.tag);
	EXPECT_EQ(nullptr, _data.listOfValues->value.next);
	// The slot was cleared to 0 by link, so the decoder must write the default for an index that
	// was not sent.
	EXPECT_EQ(BACNET_ARRAY_ALL, _data.listOfValues->propertyArrayIndex);
	EXPECT_EQ(BACNET_NO_PRIORITY, _data.listOfValues->priority);
}

TEST_F(CovSlots, refusesMalformedValues)
{
	// The stray 00 in the second entry follows a good priority of 1; the 01 00 in the third is
	// 256.
	const char* broken[] = {
	    "09 55 2E 44 41 AC 00 00",             // value never closes
	    "09 55 2E 44 41 AC 00 00 2F 39 01 00", // nothing after a priority but the list's end
	    "09 55 2E 44 41 AC 00 00 2F 3A 01 00", // priority beyond an octet
	    "2E 44 41 AC 00 00 2F",                // no property identifier
	};
	for (const char* values : broken)
	{
		link(SLOTS);
		EXPECT_LT(decode(notification(values)), 0) << values;
	}
}

TEST(CovNotification, roundTripsIndexPriorityAndChainedValues)
{
	BACnet_Application_Data_Value second{};
	second.tag = BACNET_APPLICATION_TAG_UNSIGNED_INT;
	second.value.unsigned_int = 9;
	BACnet_Property_Value list{};
	list.propertyIdentifier = PROP_PRIORITY_ARRAY;
	list.propertyArrayIndex = 3;
	list.priority = 12;
	list.value.tag = BACNET_APPLICATION_TAG_UNSIGNED_INT;
	list.value.value.unsigned_int = 8;
	list.value.next = &second;
	BACnet_COV_Data data{7, 99, {OBJECT_ANALOG_VALUE, 3}, 0, &list};

	uint8_t apdu[MAX_APDU];
	const int length = ccov_notify_encode_apdu(apdu, 5, &data);
	ASSERT_GT(length, 4);
	// The third octet is the invoke id 5 and the last is the service choice.
	EXPECT_EQ("00 05 05 01", toHex(apdu, 4));

	// One property with two primitives takes two of the three slots: slot 1 is borrowed for the
	// second value, so slot 0 must end the property list.
	BACnet_Property_Value slots[3]{};
	slots[0].next = &slots[1];
	slots[1].next = &slots[2];
	BACnet_COV_Data decoded{};
	decoded.listOfValues = slots;
	ASSERT_EQ(length - 4, cov_notify_decode_service_request(apdu + 4, static_cast<uint32_t>(length - 4), &decoded));
	EXPECT_EQ(7u, decoded.subscriberProcessIdentifier);
	EXPECT_EQ(99u, decoded.initiatingDeviceIdentifier);
	EXPECT_EQ(OBJECT_ANALOG_VALUE, decoded.monitoredObjectIdentifier.type);
	EXPECT_EQ(3u, slots[0].propertyArrayIndex);
	EXPECT_EQ(12, slots[0].priority);
	EXPECT_EQ(8u, slots[0].value.value.unsigned_int);
	ASSERT_NE(nullptr, slots[0].value.next);
	EXPECT_EQ(9u, slots[0].value.next->value.unsigned_int);
	EXPECT_EQ(nullptr, slots[0].next);

	// An instance has 22 bits; one more than the maximum would spill into the object type, so the
	// encoder must refuse it.
	data.initiatingDeviceIdentifier = BACNET_MAX_INSTANCE + 1;
	EXPECT_LT(cov_notify_encode_apdu(apdu, &data), 0);
}

TEST(SubscribeCov, aLifetimeNeedsTheKindOfNotificationsAndMayBeLeftOut)
{
	const struct
	{
		// With neither tag 2 nor tag 3 the request is a cancellation. Tag 2 (29) tells whether
		// notifications are confirmed and tag 3 (39 or 3B) carries the lifetime: 01 51 80 is 86400
		// seconds. The refused rows have a lifetime without tag 2, a lifetime before it, an extra
		// tag 4 and no process identifier.
		const char* parameters;
		int result; // 0: refused
		bool cancellation;
		bool confirmed;
		uint32_t lifetime;
		const char* encoded; // as encoded again, where it differs
	} cases[] = {
	    {"09 2A 1C 00 00 00 07", 7, true, false, 0, nullptr},
	    {"09 2A 1C 00 00 00 07 29 00 39 00", 11, false, false, 0, nullptr},
	    {"09 2A 1C 00 00 00 07 29 01 3B 01 51 80", 13, false, true, 86400, nullptr},
	    // No lifetime: indefinite, which lifetime 0 says as well.
	    {"09 2A 1C 00 00 00 07 29 01", 9, false, true, 0, "09 2A 1C 00 00 00 07 29 01 39 00"},
	    {"09 2A 1C 00 00 00 07 29 00", 9, false, false, 0, "09 2A 1C 00 00 00 07 29 00 39 00"},
	    {"09 2A 1C 00 00 00 07 39 3C", 0, false, false, 0, nullptr},
	    {"09 2A 1C 00 00 00 07 39 3C 29 01", 0, false, false, 0, nullptr},
	    {"09 2A 1C 00 00 00 07 29 01 39 3C 49 01", 0, false, false, 0, nullptr},
	    {"1C 00 00 00 07 29 01 39 3C", 0, false, false, 0, nullptr},
	};
	for (const auto& subscription : cases)
	{
		SCOPED_TRACE(subscription.parameters);
		const Octets octets = hex(subscription.parameters);
		BACnet_Subscribe_COV_Data data{};
		// Set beforehand so that the check below proves the decoder clears it: SubscribeCOV
		// carries no increment.
		data.covIncrementPresent = true;
		const int result = cov_subscribe_decode_service_request(octets.data(), static_cast<uint32_t>(octets.size()), &data);
		if (subscription.result == 0)
		{
			EXPECT_LT(result, 0);
			continue;
		}
		ASSERT_EQ(subscription.result, result);
		EXPECT_EQ(42u, data.subscriberProcessIdentifier);
		EXPECT_EQ(subscription.cancellation, data.cancellationRequest);
		EXPECT_EQ(subscription.confirmed, data.issueConfirmedNotifications);
		EXPECT_EQ(subscription.lifetime, data.lifetime);
		EXPECT_FALSE(data.covIncrementPresent);

		uint8_t apdu[MAX_APDU];
		const int length = cov_subscribe_encode_apdu(apdu, 1, &data);
		// The header is left out of the comparison, and the expected text passes through hex and
		// toHex so both sides are spaced alike.
		EXPECT_EQ(subscription.encoded ? toHex(hex(subscription.encoded)) : toHex(octets),
		          toHex(apdu + 4, static_cast<size_t>(length - 4)));
	}
}

TEST(CovSubscribeProperty, carriesThePropertyAndTheIncrementAfterTheSubscription)
{
	struct Case
	{
		const char* name;
		bool cancellation;
		uint32_t arrayIndex;
		bool incrementPresent;
		// Tag 4 (4E to 4F) encloses the property, with 19 03 as its array index, and 5C 3F 00 00
		// 00 is the increment 0.5 as a Real.
		const char* parameters;
	};
	const Case cases[] = {
		{"with an increment", false, BACNET_ARRAY_ALL, true, "09 2A 1C 00 80 00 01 29 00 39 78 4E 09 55 4F 5C 3F 00 00 00"},
		{"without one", false, BACNET_ARRAY_ALL, false, "09 2A 1C 00 80 00 01 29 00 39 78 4E 09 55 4F"},
		{"an array element", false, 3, true, "09 2A 1C 00 80 00 01 29 00 39 78 4E 09 55 19 03 4F 5C 3F 00 00 00"},
		{"a cancellation names the property alone", true, BACNET_ARRAY_ALL, true, "09 2A 1C 00 80 00 01 4E 09 55 4F"},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE(c.name);
		BACnet_Subscribe_COV_Data data{};
		data.subscriberProcessIdentifier = 42;
		data.monitoredObjectIdentifier.type = OBJECT_ANALOG_VALUE;
		data.monitoredObjectIdentifier.instance = 1;
		data.cancellationRequest = c.cancellation;
		// Set for the cancellation too, whose expected octets hold neither lifetime nor increment:
		// the encoder must drop both.
		data.lifetime = 120;
		data.monitoredProperty.propertyIdentifier = PROP_PRESENT_VALUE;
		data.monitoredProperty.propertyArrayIndex = c.arrayIndex;
		data.covIncrementPresent = c.incrementPresent;
		data.covIncrement = 0.5f;
		uint8_t apdu[MAX_APDU];
		const int length = cov_subscribe_property_encode_apdu(apdu, 7, &data);
		ASSERT_GT(length, 4);
		EXPECT_EQ(SERVICE_CONFIRMED_SUBSCRIBE_COV_PROPERTY, apdu[3]);
		EXPECT_EQ(7, apdu[2]);
		EXPECT_EQ(toHex(hex(c.parameters)), toHex(apdu + 4, static_cast<size_t>(length - 4)));
	}
	// The other members stay zero, so the instance is the only reason to refuse.
	BACnet_Subscribe_COV_Data beyond{};
	beyond.monitoredObjectIdentifier.instance = BACNET_MAX_INSTANCE + 1;
	uint8_t apdu[MAX_APDU];
	EXPECT_LT(cov_subscribe_property_encode_apdu(apdu, 1, &beyond), 0);
}

} // namespace
