//
// readprop.cpp
//

#include <bacnet-stack/readprop.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"
#include "ValueChain.h"

#include <bacnet-stack/codec.h>
#include <cstdlib>
#include <cstring>
#include <functional>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

// Encodes and decodes the parameters of ReadProperty requests and acknowledgements, and turns an
// acknowledged value into a chain of decoded records. Encoders chain their parts onto a
// ServiceWriter and decoders read through a ServiceReader; both report the final length or status
// through result(). Full decoding has two stages: rp_ack_decode_service_request locates the
// value's octets, then rp_ack_decode_value_chain decodes them. The first stage copies nothing, so
// the APDU must stay valid until the second is done.
constexpr uint8_t VALUE_TAG = 3;

// A null buffer is accepted only with length 0: (null, 0) passes, while (null, 5) and a length of
// -1 do not. Callers rely on this before casting the length to an unsigned type.
bool hasValidData(const BACnet_Read_Property_Data* data)
{
	return data && data->application_data_len >= 0 && (data->application_data || data->application_data_len == 0);
}

} // namespace

int rp_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Property_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.confirmedHeader(invoke_id, SERVICE_CONFIRMED_READ_PROPERTY)
	    .objectProperty(0, data->object_type, data->object_instance, data->object_property, data->array_index);
	return out.result();
}

int rp_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Property_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceReader in(apdu, apdu_len);
	// Left-over octets are an error only after a good read. If objectProperty itself fails, the
	// reader's own status goes out through result() below.
	if (in.objectProperty(0, &data->object_type, &data->object_instance, &data->object_property, &data->array_index) &&
	    !in.atEnd())
		return BACNET_STATUS_ERROR;
	// Asked only while the reader is ok, so a decoding failure keeps its own status.
	if (in.ok() && in.sentAllIndex())
		return BACNET_STATUS_INVALID_ARRAY_INDEX;
	return in.result();
}

// Leaves tag 3 open. The caller appends the value's octets at the returned length, then the
// closing tag from rp_ack_encode_apdu_object_property_end; this writer does not count either of
// them.
int rp_ack_encode_apdu_init(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Property_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.complexAckHeader(invoke_id, SERVICE_CONFIRMED_READ_PROPERTY)
	    .objectProperty(0, data->object_type, data->object_instance, data->object_property, data->array_index)
	    .add([](uint8_t* at) { return encode_opening_tag(at, VALUE_TAG); });
	return out.result();
}

int rp_ack_encode_apdu_object_property_end(uint8_t* apdu)
{
	return encode_closing_tag(apdu, VALUE_TAG);
}

int rp_ack_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Property_Data* data)
{
	if (!hasValidData(data))
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.complexAckHeader(invoke_id, SERVICE_CONFIRMED_READ_PROPERTY)
	    .objectProperty(0, data->object_type, data->object_instance, data->object_property, data->array_index)
	    .enclosed(VALUE_TAG, data->application_data, static_cast<size_t>(data->application_data_len));
	return out.result();
}

int rp_ack_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Property_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceReader in(apdu, apdu_len);
	const uint8_t* value = nullptr;
	uint32_t valueLength = 0;
	if (!in.objectProperty(0, &data->object_type, &data->object_instance, &data->object_property, &data->array_index) ||
	    !in.enclosed(VALUE_TAG, &value, &valueLength) || !in.atEnd())
		return BACNET_STATUS_ERROR;
	// The record serves both directions, so its buffer is not const; a decoder never writes through it.
	data->application_data = const_cast<uint8_t*>(value);
	data->application_data_len = static_cast<int>(valueLength);
	return in.result();
}

int rp_ack_decode_value_chain(const BACnet_Read_Property_Data* ack, BACnet_Read_Access_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	// Cleared before the first check that can fail, so the caller can release data whatever the
	// result.
	data->listOfProperties = nullptr;
	data->next = nullptr;
	if (!hasValidData(ack))
		return BACNET_STATUS_ERROR;
	data->object_type = ack->object_type;
	data->object_instance = ack->object_instance;
	auto* reference = static_cast<BACnet_Property_Reference*>(std::calloc(1, sizeof(BACnet_Property_Reference)));
	if (!reference)
		return BACNET_STATUS_ERROR;
	// Linked before the value is decoded, so that a failure below leaves the reference with the
	// caller instead of leaking it.
	data->listOfProperties = reference;
	reference->propertyIdentifier = ack->object_property;
	reference->propertyArrayIndex = ack->array_index;
	const int decoded = rp_ack_decode_value_chain_in(ack, nullptr, 0, &reference->value);
	if (decoded < 0)
		return decoded;
	// An empty value yields no record. The zeros from calloc would read as a real error class and
	// code, so both are set to 0xFFFF.
	if (!reference->value)
	{
		reference->error_class = static_cast<BACNET_ERROR_CLASS>(0xFFFF);
		reference->error_code = static_cast<BACNET_ERROR_CODE>(0xFFFF);
	}
	return decoded;
}

// Takes records from the room first and from the heap after that: three values with a room of 2
// use room[0], room[1] and one allocation. Returns the value's length in octets, not the number of
// records. The chain must be released with rp_ack_free_value_chain and the same room and count.
int rp_ack_decode_value_chain_in(const BACnet_Read_Property_Data* ack, BACnet_Application_Data_Value* room,
                                 unsigned count, BACnet_Application_Data_Value** first)
{
	if (!first)
		return BACNET_STATUS_ERROR;
	*first = nullptr;
	if (!hasValidData(ack))
		return BACNET_STATUS_ERROR;
	struct
	{
		BACnet_Application_Data_Value* next;
		// Without a room both pointers are null and therefore equal, so count is ignored and each
		// record is allocated.
		BACnet_Application_Data_Value* end;
	} unused{room, room ? room + count : room};
	// One reference captured: the slot function holds it without an allocation of its own.
	const auto slot = [&unused]() -> BACnet_Application_Data_Value* {
		if (unused.next == unused.end)
			return BACnetStackServices::allocateValue();
		// The caller's memory may hold old contents.
		std::memset(unused.next, 0, sizeof(*unused.next));
		return unused.next++;
	};
	const int decoded = BACnetStackServices::decodeValueChain(
	    ack->application_data, static_cast<uint32_t>(ack->application_data_len), ack->object_property, slot, first);
	return decoded < 0 ? decoded : ack->application_data_len;
}

void rp_ack_free_value_chain(BACnet_Application_Data_Value* first, const BACnet_Application_Data_Value* room,
                             unsigned count)
{
	while (first)
	{
		// Read before the record is freed.
		BACnet_Application_Data_Value* next = first->next;
		// Records of the room are the caller's; std::less orders pointers into different objects too.
		const bool inRoom = room && !std::less<const BACnet_Application_Data_Value*>()(first, room) &&
		                 std::less<const BACnet_Application_Data_Value*>()(first, room + count);
		if (!inRoom)
			std::free(first);
		first = next;
	}
}

int rp_ack_fully_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Access_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	// Cleared here as well, because the first stage can fail before rp_ack_decode_value_chain gets
	// to do it.
	data->listOfProperties = nullptr;
	data->next = nullptr;
	BACnet_Read_Property_Data ack{};
	const int length = rp_ack_decode_service_request(apdu, apdu_len, &ack);
	if (length < 0)
		return length;
	const int decoded = rp_ack_decode_value_chain(&ack, data);
	// Success gives the octets of the whole acknowledgement: 0C 02 00 04 D2 19 98 3E 3F returns 9,
	// although its value is 0 octets long.
	return decoded < 0 ? decoded : length;
}
