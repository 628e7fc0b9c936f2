//
// ValueChain.cpp
//

#include "ValueChain.h"

#include "ServiceReader.h"

#include <bacnet-stack/codec.h>
#include <cstdlib>

namespace BACnetStackServices
{

namespace
{

// Anything not matched below falls through to octet string, which keeps the content raw. The same
// tag number can mean different types: tag 1 is an enumerated value for
// PROP_OBJECT_PROPERTY_REFERENCE but an object identifier for PROP_MEMBER_OF.
uint8_t contextTagType(BACNET_PROPERTY_ID property, uint8_t tag)
	/// The application type of a context tag at the outer level of an element of the property's value.
{
	switch (property)
	{
	// BACnetDeviceObjectPropertyReference and BACnetObjectPropertyReference
	case PROP_CONTROLLED_VARIABLE_REFERENCE:
	case PROP_LIST_OF_OBJECT_PROPERTY_REFERENCES:
	case PROP_MANIPULATED_VARIABLE_REFERENCE:
	case PROP_OBJECT_PROPERTY_REFERENCE:
	case PROP_LOG_DEVICE_OBJECT_PROPERTY:
	case PROP_EVENT_ALGORITHM_INHIBIT_REF:
		switch (tag)
		{
		case 0:
		// Tag 3 is the optional device, an object identifier like the object under tag 0.
		case 3:
			return BACNET_APPLICATION_TAG_OBJECT_ID;
		case 1:
			return BACNET_APPLICATION_TAG_ENUMERATED;
		case 2:
			return BACNET_APPLICATION_TAG_UNSIGNED_INT;
		default:
			break;
		}
		break;
	// BACnetDeviceObjectReference
	case PROP_MEMBER_OF:
	case PROP_ZONE_MEMBERS:
	case PROP_SUBORDINATE_LIST:
		if (tag <= 1)
			return BACNET_APPLICATION_TAG_OBJECT_ID;
		break;
	// BACnetRecipient: the device choice; the address choice is constructed
	case PROP_TIME_SYNCHRONIZATION_RECIPIENTS:
	case PROP_UTC_TIME_SYNCHRONIZATION_RECIPIENTS:
	case PROP_RESTART_NOTIFICATION_RECIPIENTS:
		if (tag == 0)
			return BACNET_APPLICATION_TAG_OBJECT_ID;
		break;
	default:
		break;
	}
	// BACnetTimeStamp: time and sequence number; the date-time choice is constructed
	if (isTimeStampProperty(property))
	{
		if (tag == TIME_STAMP_TIME)
			return BACNET_APPLICATION_TAG_TIME;
		if (tag == TIME_STAMP_SEQUENCE)
			return BACNET_APPLICATION_TAG_UNSIGNED_INT;
	}
	return BACNET_APPLICATION_TAG_OCTET_STRING;
}

int decodeContextPrimitive(const uint8_t* apdu, uint32_t length, uint8_t type, BACnet_Application_Data_Value* value)
{
	// A failed attempt leaves the record as it was, so the second attempt starts from the same
	// state. Five octets where an object identifier is expected, for example, fail the first call
	// and are then kept as an octet string.
	int used = bacapp_decode_context_data(apdu, length, value, type);
	if (used <= 0 && type != BACNET_APPLICATION_TAG_OCTET_STRING)
		used = bacapp_decode_context_data(apdu, length, value, BACNET_APPLICATION_TAG_OCTET_STRING);
	return used;
}

} // namespace

int decodeValueChain(const uint8_t* apdu, uint32_t length, BACNET_PROPERTY_ID property, const ValueSlot& slot,
                     BACnet_Application_Data_Value** first)
{
	*first = nullptr;
	// A null pointer with length 0 is a valid empty value: the loop does not run, the chain stays
	// null and the result is 0.
	if (!apdu && length > 0)
		return BACNET_STATUS_ERROR;
	BACnet_Application_Data_Value* last = nullptr;
	TagNesting nesting;
	uint32_t position = 0;
	while (position < length)
	{
		TagElement element;
		// The tag is checked before a record is requested, so a malformed tag uses up no slot.
		if (!readTagElement(apdu + position, length - position, element) || !nesting.enter(element))
			return BACNET_STATUS_ERROR;
		if (element.opening || element.closing)
		{
			// For an opening or closing tag the length covers the tag alone, so the next pass
			// lands on what follows it.
			position += element.length;
			continue;
		}
		BACnet_Application_Data_Value* value = slot();
		if (!value)
			return BACNET_STATUS_ERROR;
		// Ending the chain here, before decoding, means it can be walked and released even if this
		// record then fails to decode. The decoders preserve this link.
		value->next = nullptr;
		if (last)
			last->next = value;
		else
			*first = value;
		last = value;
		// Context tags inside a constructed part are numbered by that part's own production.
		const uint8_t type = element.context && nesting.balanced() ? contextTagType(property, element.number)
		                                                         : static_cast<uint8_t>(BACNET_APPLICATION_TAG_OCTET_STRING);
		// Passing the element's own length instead of all that is left confines the decoder to
		// this element.
		const int used = element.context ? decodeContextPrimitive(apdu + position, element.length, type, value)
		                                 : bacapp_decode_application_data(apdu + position, element.length, value);
		// A decoder that used fewer octets than the tag announced is an error, because the
		// position moves on by the announced length.
		if (used <= 0 || static_cast<uint32_t>(used) != element.length)
			return BACNET_STATUS_ERROR;
		position += element.length;
	}
	// The octets ended while a constructed part was still open.
	if (!nesting.balanced())
		return BACNET_STATUS_ERROR;
	return static_cast<int>(length);
}

bool isTimeStampProperty(BACNET_PROPERTY_ID property)
{
	return property == PROP_EVENT_TIME_STAMPS || property == PROP_LAST_RESTORE_TIME ||
	       property == PROP_TIME_OF_DEVICE_RESTART;
}

BACnet_Application_Data_Value* allocateValue()
{
	return static_cast<BACnet_Application_Data_Value*>(std::calloc(1, sizeof(BACnet_Application_Data_Value)));
}

void freeValueChain(BACnet_Application_Data_Value* first)
{
	while (first)
	{
		// The link has to be read before the record holding it is freed.
		BACnet_Application_Data_Value* next = first->next;
		std::free(first);
		first = next;
	}
}

} // namespace BACnetStackServices
