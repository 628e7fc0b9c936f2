//
// cov.cpp
//

#include <bacnet-stack/cov.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"
#include "ValueChain.h"

#include <bacnet-stack/codec.h>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

// Context tags of the COV notification parameters.
constexpr uint8_t PROCESS_TAG = 0;
constexpr uint8_t INITIATING_DEVICE_TAG = 1;
constexpr uint8_t MONITORED_OBJECT_TAG = 2;
constexpr uint8_t TIME_REMAINING_TAG = 3;
constexpr uint8_t VALUES_TAG = 4;

// Context tags of BACnetPropertyValue.
constexpr uint8_t PROPERTY_TAG = 0;
constexpr uint8_t INDEX_TAG = 1;
constexpr uint8_t VALUE_TAG = 2;
constexpr uint8_t PRIORITY_TAG = 3;

// Context tags of the SubscribeCOV parameters.
constexpr uint8_t SUBSCRIBE_PROCESS_TAG = 0;
constexpr uint8_t SUBSCRIBE_OBJECT_TAG = 1;
constexpr uint8_t SUBSCRIBE_CONFIRMED_TAG = 2;
constexpr uint8_t SUBSCRIBE_LIFETIME_TAG = 3;
constexpr uint8_t SUBSCRIBE_PROPERTY_TAG = 4;
constexpr uint8_t SUBSCRIBE_INCREMENT_TAG = 5;
constexpr uint8_t REFERENCE_PROPERTY_TAG = 0;
constexpr uint8_t REFERENCE_INDEX_TAG = 1;

// A null value gives false, so encodeValue can pass value->next at the end of a chain without
// checking it first.
bool isApplicationValue(const BACnet_Application_Data_Value* value, BACNET_APPLICATION_TAG tag)
{
	return value && !value->context_specific && value->tag == tag;
}

void encodeValue(ServiceWriter& out, BACNET_PROPERTY_ID property, const BACnet_Application_Data_Value* value)
	/// The primitives of a property value; a Date and Time of a time stamp go inside its date-time choice.
{
	const bool timeStamp = BACnetStackServices::isTimeStampProperty(property);
	// Stops at the end of the chain, or as soon as the writer is no longer ok.
	for (; value && out.ok(); value = value->next)
	{
		// Only a Date directly followed by a Time is wrapped. A Date or a Time on its own, even in
		// a time stamp property, falls through to the plain encoding at the end of the loop.
		if (timeStamp && isApplicationValue(value, BACNET_APPLICATION_TAG_DATE) &&
		    isApplicationValue(value->next, BACNET_APPLICATION_TAG_TIME))
		{
			const BACnet_Application_Data_Value* time = value->next;
			out.add([](uint8_t* at) { return encode_opening_tag(at, TIME_STAMP_DATETIME); })
			    .add([&](uint8_t* at) { return bacapp_encode_data(at, value); })
			    .add([&](uint8_t* at) { return bacapp_encode_data(at, time); })
			    .add([](uint8_t* at) { return encode_closing_tag(at, TIME_STAMP_DATETIME); });
			// Moves onto the Time so that the loop's own step goes past both. Without it the Time
			// would be encoded a second time, outside the choice.
			value = time;
			continue;
		}
		out.add([&](uint8_t* at) { return bacapp_encode_data(at, value); });
	}
}

// Writes the parameters that the confirmed and unconfirmed notifications share, in rising tag
// order. The caller must have written the PDU header first, and learns of a failure here only from
// out.result().
void encodeNotification(ServiceWriter& out, const BACnet_COV_Data& data)
{
	const BACnet_Object_Id& object = data.monitoredObjectIdentifier;
	// An object identifier packs a 10-bit type and a 22-bit instance into four octets, so a larger
	// number could not be represented.
	if (data.initiatingDeviceIdentifier > BACNET_MAX_INSTANCE || object.type > BACNET_MAX_OBJECT ||
	    object.instance > BACNET_MAX_INSTANCE)
		out.fail();
	out.add([&](uint8_t* at) { return encode_context_unsigned(at, PROCESS_TAG, data.subscriberProcessIdentifier); })
	    .add([&](uint8_t* at) {
		    return encode_context_object_id(at, INITIATING_DEVICE_TAG, OBJECT_DEVICE, data.initiatingDeviceIdentifier);
	    })
	    .add([&](uint8_t* at) { return encode_context_object_id(at, MONITORED_OBJECT_TAG, object.type, object.instance); })
	    .add([&](uint8_t* at) { return encode_context_unsigned(at, TIME_REMAINING_TAG, data.timeRemaining); })
	    .add([](uint8_t* at) { return encode_opening_tag(at, VALUES_TAG); });
	// An empty list runs no pass, but the opening and closing tags around it are still written,
	// because the list itself is a required parameter.
	for (const BACnet_Property_Value* entry = data.listOfValues; entry && out.ok(); entry = entry->next)
	{
		out.add([&](uint8_t* at) { return encode_context_enumerated(at, PROPERTY_TAG, entry->propertyIdentifier); });
		// BACNET_ARRAY_ALL marks an absent index, so the optional parameter is left out instead of
		// sending the marker as a number. decodePropertyValue restores the same marker when the
		// index is missing.
		if (entry->propertyArrayIndex != BACNET_ARRAY_ALL)
			out.add([&](uint8_t* at) { return encode_context_unsigned(at, INDEX_TAG, entry->propertyArrayIndex); });
		out.add([](uint8_t* at) { return encode_opening_tag(at, VALUE_TAG); });
		// The first primitive is stored inside the entry; further ones are reached through its
		// next pointer.
		encodeValue(out, entry->propertyIdentifier, &entry->value);
		out.add([](uint8_t* at) { return encode_closing_tag(at, VALUE_TAG); });
		if (entry->priority != BACNET_NO_PRIORITY)
			out.add([&](uint8_t* at) { return encode_context_unsigned(at, PRIORITY_TAG, entry->priority); });
	}
	out.add([](uint8_t* at) { return encode_closing_tag(at, VALUES_TAG); });
}

bool decodePropertyValue(ServiceReader& in, BACnet_Property_Value& entry, BACnet_Property_Value*& spare)
	/// One BACnetPropertyValue into entry; extra primitives of its value take slots from spare on.
{
	// Read into 32 bits and checked before it is narrowed: a priority of 256 would otherwise turn
	// into 0 in the entry's single octet.
	uint32_t priority = BACNET_NO_PRIORITY;
	const uint8_t* value = nullptr;
	uint32_t length = 0;
	// The calls follow the order on the wire, and the first failure skips the rest. The value is
	// only located here, as a pointer and a length; its primitives are decoded after the priority
	// has been read.
	if (!in.propertyIdentifier(PROPERTY_TAG, &entry.propertyIdentifier) ||
	    !in.optionalUnsigned(INDEX_TAG, &entry.propertyArrayIndex, BACNET_ARRAY_ALL) ||
	    !in.enclosed(VALUE_TAG, &value, &length) || !in.optionalUnsigned(PRIORITY_TAG, &priority, BACNET_NO_PRIORITY))
		return false;
	if (priority > UINT8_MAX)
		return in.fail();
	entry.priority = static_cast<uint8_t>(priority);
	bool ownSlotTaken = false;
	// Hands out storage for one primitive per call: first the entry's own value, then the values
	// of nodes cut from the front of spare, and null when none are left. A value of three
	// primitives thus uses entry.value and two spare nodes. As spare refers to the caller's
	// pointer, nodes lent here are not offered again to later entries.
	const auto slot = [&]() -> BACnet_Application_Data_Value* {
		if (!ownSlotTaken)
		{
			ownSlotTaken = true;
			return &entry.value;
		}
		if (!spare)
			return nullptr;
		BACnet_Application_Data_Value* extra = &spare->value;
		spare = spare->next;
		*extra = BACnet_Application_Data_Value{};
		return extra;
	};
	BACnet_Application_Data_Value* first = nullptr;
	// Clears what the caller's node held before, including the link to an older chain of values.
	entry.value = BACnet_Application_Data_Value{};
	if (BACnetStackServices::decodeValueChain(value, length, entry.propertyIdentifier, slot, &first) < 0)
		return in.fail();
	return true;
}

} // namespace

// The unconfirmed form has no invoke id, as no answer is expected. Apart from the header it is
// encoded exactly like the confirmed form.
int cov_notify_encode_apdu(uint8_t* apdu, const BACnet_COV_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.unconfirmedHeader(SERVICE_UNCONFIRMED_COV_NOTIFICATION);
	encodeNotification(out, *data);
	return out.result();
}

// The invoke id goes into the header, where it lets the sender match the answer to this
// notification.
int ccov_notify_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_COV_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.confirmedHeader(invoke_id, SERVICE_CONFIRMED_COV_NOTIFICATION);
	encodeNotification(out, *data);
	return out.result();
}

// On entry data->listOfValues must be a chain of nodes the caller provides as storage, enough for
// the entries and for the extra primitives of their values. On success it holds just the decoded
// entries, and unused nodes are no longer reachable from it, so the caller must keep track of its
// storage separately. The fields are filled while reading, so after an error data may be partly
// overwritten.
int cov_notify_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_COV_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceReader in(apdu, apdu_len);
	BACNET_OBJECT_TYPE initiatingType{};
	BACNET_OBJECT_TYPE monitoredType{};
	in.take([&](const uint8_t* at, uint32_t left) {
		return decode_context_unsigned(at, left, PROCESS_TAG, &data->subscriberProcessIdentifier);
	});
	in.objectIdentifier(INITIATING_DEVICE_TAG, &initiatingType, &data->initiatingDeviceIdentifier);
	in.objectIdentifier(MONITORED_OBJECT_TAG, &monitoredType, &data->monitoredObjectIdentifier.instance);
	data->monitoredObjectIdentifier.type = static_cast<uint16_t>(monitoredType);
	in.take([&](const uint8_t* at, uint32_t left) {
		return decode_context_unsigned(at, left, TIME_REMAINING_TAG, &data->timeRemaining);
	});
	in.openingTag(VALUES_TAG);
	BACnet_Property_Value* spare = data->listOfValues;
	BACnet_Property_Value* last = nullptr;
	// Testing ok() as well ends the loop when an earlier parameter or the opening tag could not be
	// read.
	while (in.ok() && !in.isClosingTag(VALUES_TAG))
	{
		BACnet_Property_Value* entry = spare;
		if (!entry)
			return BACNET_STATUS_ERROR;
		// Step past the node before decoding into it, otherwise an extra primitive could be given
		// the very node that is being filled.
		spare = entry->next;
		if (!decodePropertyValue(in, *entry, spare))
			return BACNET_STATUS_ERROR;
		// Links past the nodes lent to extra primitives. With nodes 1 to 5 and two entries, the
		// first of three primitives: node 1 is the first entry, 2 and 3 hold its extra values, and
		// node 1 is linked to 4, the second entry. The list is later cut after 4.
		entry->next = spare;
		last = entry;
	}
	in.closingTag(VALUES_TAG);
	// Octets left over after the closing tag make the whole request an error.
	if (!in.ok() || !in.atEnd())
		return BACNET_STATUS_ERROR;
	// Cuts off the unused nodes. When no entry was decoded there is no last node to cut after, so
	// the list itself becomes null.
	if (last)
		last->next = nullptr;
	else
		data->listOfValues = nullptr;
	return in.result();
}

namespace
{

/// The parameters that SubscribeCOV and SubscribeCOVProperty share, after the service's header: process and object,
/// and unless it is a cancellation the kind of notifications and the lifetime. False for an object beyond the
/// identifier ranges.
bool encodeSubscription(ServiceWriter& out, uint8_t invoke_id, BACNET_CONFIRMED_SERVICE service,
                        const BACnet_Subscribe_COV_Data& data)
{
	const BACnet_Object_Id& object = data.monitoredObjectIdentifier;
	if (object.type > BACNET_MAX_OBJECT || object.instance > BACNET_MAX_INSTANCE)
		return false;
	out.confirmedHeader(invoke_id, service)
	    .add([&](uint8_t* at) {
		    return encode_context_unsigned(at, SUBSCRIBE_PROCESS_TAG, data.subscriberProcessIdentifier);
	    })
	    .add([&](uint8_t* at) { return encode_context_object_id(at, SUBSCRIBE_OBJECT_TAG, object.type, object.instance); });
	if (!data.cancellationRequest)
	{
		out.add([&](uint8_t* at) {
			   return encode_context_boolean(at, SUBSCRIBE_CONFIRMED_TAG, data.issueConfirmedNotifications);
		   })
		    .add([&](uint8_t* at) { return encode_context_unsigned(at, SUBSCRIBE_LIFETIME_TAG, data.lifetime); });
	}
	return true;
}

} // namespace

int cov_subscribe_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Subscribe_COV_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	if (!encodeSubscription(out, invoke_id, SERVICE_CONFIRMED_SUBSCRIBE_COV, *data))
		return BACNET_STATUS_ERROR;
	return out.result();
}

int cov_subscribe_property_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Subscribe_COV_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	if (!encodeSubscription(out, invoke_id, SERVICE_CONFIRMED_SUBSCRIBE_COV_PROPERTY, *data))
		return BACNET_STATUS_ERROR;
	const BACnet_Property_Reference& property = data->monitoredProperty;
	out.add([](uint8_t* at) { return encode_opening_tag(at, SUBSCRIBE_PROPERTY_TAG); })
	    .add([&](uint8_t* at) {
		    return encode_context_enumerated(at, REFERENCE_PROPERTY_TAG, property.propertyIdentifier);
	    });
	if (property.propertyArrayIndex != BACNET_ARRAY_ALL)
		out.add([&](uint8_t* at) { return encode_context_unsigned(at, REFERENCE_INDEX_TAG, property.propertyArrayIndex); });
	out.add([](uint8_t* at) { return encode_closing_tag(at, SUBSCRIBE_PROPERTY_TAG); });
	if (data->covIncrementPresent && !data->cancellationRequest)
		out.add([&](uint8_t* at) { return encode_context_real(at, SUBSCRIBE_INCREMENT_TAG, data->covIncrement); });
	return out.result();
}

// Everything is read into locals and copied to data only once the whole request has proved valid,
// so an error leaves data unchanged.
int cov_subscribe_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Subscribe_COV_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceReader in(apdu, apdu_len);
	uint32_t process = 0;
	BACNET_OBJECT_TYPE type{};
	uint32_t instance = 0;
	bool confirmed = false;
	uint32_t lifetime = 0;
	in.take([&](const uint8_t* at, uint32_t left) { return decode_context_unsigned(at, left, SUBSCRIBE_PROCESS_TAG, &process); });
	in.objectIdentifier(SUBSCRIBE_OBJECT_TAG, &type, &instance);
	// A request that ends after the object identifier is a cancellation. ok() is needed too, so
	// that a failed read is not mistaken for one.
	const bool cancellation = in.ok() && in.atEnd();
	if (!cancellation)
	{
		in.take([&](const uint8_t* at, uint32_t left) {
			return decode_context_boolean(at, left, SUBSCRIBE_CONFIRMED_TAG, &confirmed);
		});
		// Without a lifetime the subscription lasts until it is cancelled, as one with lifetime 0.
		in.optionalUnsigned(SUBSCRIBE_LIFETIME_TAG, &lifetime, 0);
	}
	if (!in.ok() || !in.atEnd())
		return BACNET_STATUS_ERROR;
	data->subscriberProcessIdentifier = process;
	data->monitoredObjectIdentifier.type = static_cast<uint16_t>(type);
	data->monitoredObjectIdentifier.instance = instance;
	data->cancellationRequest = cancellation;
	data->issueConfirmedNotifications = confirmed;
	data->lifetime = lifetime;
	// This request carries no COV increment, so the flag is cleared in case the caller's structure
	// is being reused.
	data->covIncrementPresent = false;
	return in.result();
}
