//
// readrange.cpp
//

#include <bacnet-stack/readrange.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"

#include <bacnet-stack/application.h>
#include <bacnet-stack/codec.h>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

// Context tags of the request's range choice.
constexpr uint8_t BY_POSITION_TAG = 3;
constexpr uint8_t BY_SEQUENCE_TAG = 6;
constexpr uint8_t BY_TIME_TAG = 7;

// Context tags of the acknowledgement after the object, property and array index.
constexpr uint8_t RESULT_FLAGS_TAG = 3;
constexpr uint8_t ITEM_COUNT_TAG = 4;
constexpr uint8_t ITEM_DATA_TAG = 5;
constexpr uint8_t FIRST_SEQUENCE_TAG = 6;

// A first sequence number goes out only with at least one item, and only for requests by sequence
// or by time. Acknowledgements by position or of the whole list omit it, even when they hold
// items.
bool carriesFirstSequence(const BACnet_Read_Range_Data& data)
{
	return data.ItemCount != 0 && (data.RequestType == RR_BY_SEQUENCE || data.RequestType == RR_BY_TIME);
}

// Measures by running the real encoder over a copy whose variable fields are set to their longest
// form, so the figure follows any change to rr_ack_encode_apdu.
int ackOverhead(const BACnet_Read_Range_Data& request)
	/// The octets of the longest acknowledgement of the request without its items.
{
	BACnet_Read_Range_Data ack = request;
	ack.application_data = nullptr;
	ack.application_data_len = 0;
	bitstring_init(&ack.ResultFlags);
	// Setting a bit to false still raises bits_used past it, so the flags are measured at the
	// length they have once this bit is present.
	bitstring_set_bit(&ack.ResultFlags, RESULT_FLAG_MORE_ITEMS, false);
	// The largest value takes the most octets as an unsigned. It is also non-zero, which
	// carriesFirstSequence needs to count the sequence number.
	ack.ItemCount = UINT32_MAX;
	ack.FirstSequence = UINT32_MAX;
	// Forces the optional sequence number into the measurement, whatever range the request really
	// asked for.
	ack.RequestType = RR_BY_SEQUENCE;
	// Without a buffer the encoder is used for its length alone. The invoke id fills one octet
	// whatever its value, so 0 will do.
	return rr_ack_encode_apdu(nullptr, 0, &ack);
}

} // namespace

int rr_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Range_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.confirmedHeader(invoke_id, SERVICE_CONFIRMED_READ_RANGE)
	    .objectProperty(0, data->object_type, data->object_instance, data->object_property, data->array_index);
	// The three ranges share one layout, a reference and then the signed count between an opening
	// and a closing tag. They differ only in the tag and in how the reference is encoded.
	const auto range = [&](uint8_t tag, auto encodeReference) {
		out.add([tag](uint8_t* at) { return encode_opening_tag(at, tag); })
		    .add(encodeReference)
		    .add([&](uint8_t* at) { return encode_application_signed(at, data->Count); })
		    .add([tag](uint8_t* at) { return encode_closing_tag(at, tag); });
	};
	switch (data->RequestType)
	{
	case RR_BY_POSITION:
		range(BY_POSITION_TAG, [&](uint8_t* at) { return encode_application_unsigned(at, data->Range.RefIndex); });
		break;
	case RR_BY_SEQUENCE:
		range(BY_SEQUENCE_TAG, [&](uint8_t* at) { return encode_application_unsigned(at, data->Range.RefSeqNum); });
		break;
	case RR_BY_TIME:
		range(BY_TIME_TAG, [&](uint8_t* at) { return bacapp_encode_datetime(at, &data->Range.RefTime); });
		break;
	// Reading everything is expressed by the absence of a range, so nothing is added.
	case RR_READ_ALL:
		break;
	default:
		// Without this, an unknown type would go out with no range and be read by the peer as a
		// request for all items.
		out.fail();
		break;
	}
	return out.result();
}

int rr_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Range_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceReader in(apdu, apdu_len);
	// Decoding into a copy leaves the caller's record untouched on a malformed request, and lets
	// fields the request does not carry keep their earlier values.
	BACnet_Read_Range_Data request = *data;
	in.objectProperty(0, &request.object_type, &request.object_instance, &request.object_property,
	                  &request.array_index);
	// Serves both as the result when no range follows and as the mark by which the lambda below
	// knows that none was found yet.
	request.RequestType = RR_READ_ALL;
	const auto range = [&](uint8_t tag, int requestType, auto decodeReference) {
		// At most one range: a second one is left unread and fails the request.
		if (request.RequestType != RR_READ_ALL || !in.isOpeningTag(tag))
			return;
		request.RequestType = requestType;
		in.openingTag(tag);
		in.take(decodeReference);
		in.take([&](const uint8_t* at, uint32_t left) { return decode_application_signed(at, left, &request.Count); });
		in.closingTag(tag);
	};
	range(BY_POSITION_TAG, RR_BY_POSITION, [&](const uint8_t* at, uint32_t left) {
		return decode_application_unsigned(at, left, &request.Range.RefIndex);
	});
	range(BY_SEQUENCE_TAG, RR_BY_SEQUENCE, [&](const uint8_t* at, uint32_t left) {
		return decode_application_unsigned(at, left, &request.Range.RefSeqNum);
	});
	range(BY_TIME_TAG, RR_BY_TIME, [&](const uint8_t* at, uint32_t left) {
		return bacapp_decode_datetime(at, left, &request.Range.RefTime);
	});
	if (!in.ok() || !in.atEnd())
		return BACNET_STATUS_ERROR;
	if (in.sentAllIndex())
	{
		*data = request;
		return BACNET_STATUS_INVALID_ARRAY_INDEX;
	}
	// The count is an INTEGER16: beyond it, range functions would have to guard every negation and sum.
	if (request.RequestType != RR_READ_ALL && (request.Count < INT16_MIN || request.Count > INT16_MAX))
		return BACNET_STATUS_OUT_OF_RANGE;
	// Comes after all checks because the length depends on the decoded object, property and array
	// index.
	request.Overhead = ackOverhead(request);
	*data = request;
	return in.result();
}

int rr_ack_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Range_Data* data)
{
	// An empty item list may come with a null pointer. A negative length must stop here, since the
	// cast to size_t below would turn it into a huge one.
	if (!data || data->application_data_len < 0 || (!data->application_data && data->application_data_len > 0))
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.complexAckHeader(invoke_id, SERVICE_CONFIRMED_READ_RANGE)
	    .objectProperty(0, data->object_type, data->object_instance, data->object_property, data->array_index)
	    .add([&](uint8_t* at) { return encode_context_bitstring(at, RESULT_FLAGS_TAG, &data->ResultFlags); })
	    .add([&](uint8_t* at) { return encode_context_unsigned(at, ITEM_COUNT_TAG, data->ItemCount); })
	    .enclosed(ITEM_DATA_TAG, data->application_data, static_cast<size_t>(data->application_data_len));
	if (carriesFirstSequence(*data))
		out.add([&](uint8_t* at) { return encode_context_unsigned(at, FIRST_SEQUENCE_TAG, data->FirstSequence); });
	return out.result();
}

// The decoded items are not copied: application_data points into apdu and is usable only as long
// as that buffer lives.
int rr_ack_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Range_Data* data)
{
	if (!data)
		return BACNET_STATUS_ERROR;
	ServiceReader in(apdu, apdu_len);
	BACnet_Read_Range_Data ack = *data;
	const uint8_t* items = nullptr;
	uint32_t itemsLength = 0;
	in.objectProperty(0, &ack.object_type, &ack.object_instance, &ack.object_property, &ack.array_index);
	in.take([&](const uint8_t* at, uint32_t left) { return decode_context_bitstring(at, left, RESULT_FLAGS_TAG, &ack.ResultFlags); });
	in.take([&](const uint8_t* at, uint32_t left) { return decode_context_unsigned(at, left, ITEM_COUNT_TAG, &ack.ItemCount); });
	in.enclosed(ITEM_DATA_TAG, &items, &itemsLength);
	// The acknowledgement does not name the kind of request, so the number is accepted whenever
	// present and RequestType stays as the caller set it.
	in.optionalUnsigned(FIRST_SEQUENCE_TAG, &ack.FirstSequence, 0);
	if (!in.ok() || !in.atEnd())
		return BACNET_STATUS_ERROR;
	// The record serves both directions, so its buffer is not const; a decoder never writes through it.
	ack.application_data = const_cast<uint8_t*>(items);
	ack.application_data_len = static_cast<int>(itemsLength);
	*data = ack;
	return in.result();
}
