//
// writeprop.cpp
//

#include <bacnet-stack/writeprop.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"

#include <bacnet-stack/codec.h>
#include <cstring>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

constexpr uint8_t VALUE_TAG = 3;
constexpr uint8_t PRIORITY_TAG = 4;
constexpr uint8_t CONTEXT_CLASS = 0x08;
constexpr uint8_t OPENING_OR_CLOSING = 6;

/// Whether the value holds an application-tagged CharacterString of no octets: every encoding of a string
/// starts with its character set, so such a tag is no encoding at all. Octets that do not walk as tags
/// are left to the decoder of the property's value.
bool holdsEmptyStringTag(const uint8_t* value, uint32_t length)
{
	uint32_t position = 0;
	while (position < length)
	{
		uint8_t tag = 0;
		uint32_t lengthValue = 0;
		const uint8_t first = value[position];
		const int tagLength = decode_tag_number_and_value(value + position, length - position, &tag, &lengthValue);
		if (tagLength <= 0)
			return false;
		position += static_cast<uint32_t>(tagLength);
		const bool context = (first & CONTEXT_CLASS) != 0;
		if ((context && (first & 0x07) >= OPENING_OR_CLOSING) || (!context && tag == BACNET_APPLICATION_TAG_BOOLEAN))
			continue;
		if (!context && tag == BACNET_APPLICATION_TAG_CHARACTER_STRING && lengthValue == 0)
			return true;
		if (lengthValue > length - position)
			return false;
		position += lengthValue;
	}
	return false;
}

} // namespace

int wp_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Write_Property_Data* data)
{
	// A negative length would become huge in the cast to size_t below.
	if (!data || data->application_data_len < 0 || data->application_data_len > MAX_APDU)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.confirmedHeader(invoke_id, SERVICE_CONFIRMED_WRITE_PROPERTY)
	    .objectProperty(0, data->object_type, data->object_instance, data->object_property, data->array_index)
	    .enclosed(VALUE_TAG, data->application_data, static_cast<size_t>(data->application_data_len));
	// No priority is expressed by leaving the field out, not by sending 0.
	if (data->priority != BACNET_NO_PRIORITY)
		out.add([&](uint8_t* at) { return encode_context_unsigned(at, PRIORITY_TAG, data->priority); });
	return out.result();
}

int wp_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Write_Property_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceReader in(apdu, apdu_len);
	const uint8_t* value = nullptr;
	uint32_t valueLength = 0;
	if (!in.objectProperty(0, &data->object_type, &data->object_instance, &data->object_property, &data->array_index) ||
	    !in.enclosed(VALUE_TAG, &value, &valueLength))
		return in.result();
	if (valueLength > MAX_APDU)
		return BACNET_STATUS_ERROR;
	// BACNET_NO_PRIORITY is 0, which a peer may also send: whether the priority was sent is told by its tag.
	const bool prioritySent = in.isContextTag(PRIORITY_TAG);
	uint32_t priority = BACNET_NO_PRIORITY;
	if (!in.optionalUnsigned(PRIORITY_TAG, &priority, BACNET_NO_PRIORITY) || !in.atEnd())
		return BACNET_STATUS_ERROR;
	if (prioritySent && (priority < BACNET_MIN_PRIORITY || priority > BACNET_MAX_PRIORITY))
		return BACNET_STATUS_OUT_OF_RANGE;
	if (in.sentAllIndex())
		return BACNET_STATUS_INVALID_ARRAY_INDEX;
	if (holdsEmptyStringTag(value, valueLength))
		return BACNET_STATUS_ERROR;
	if (valueLength > 0)
		std::memcpy(data->application_data, value, valueLength);
	data->application_data_len = static_cast<int>(valueLength);
	data->priority = static_cast<uint8_t>(priority);
	return in.result();
}
