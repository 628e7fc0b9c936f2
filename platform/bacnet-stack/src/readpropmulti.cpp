//
// readpropmulti.cpp
//

#include <bacnet-stack/readpropmulti.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"
#include "ValueChain.h"

#include <bacnet-stack/codec.h>
#include <algorithm>
#include <cstdlib>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

// Context tags of ReadAccessSpecification and ReadAccessResult.
constexpr uint8_t OBJECT_TAG = 0;
// Encloses the property references in a request and the results in an acknowledgement, which is
// why both directions share it.
constexpr uint8_t PROPERTY_LIST_TAG = 1;
constexpr uint8_t RESULT_PROPERTY_TAG = 2;
constexpr uint8_t RESULT_INDEX_TAG = 3;
// A result carries either this value or the error below; decodeResult picks by looking for this
// opening tag.
constexpr uint8_t RESULT_VALUE_TAG = 4;
constexpr uint8_t RESULT_ERROR_TAG = 5;

// Context tags of BACnetPropertyReference inside a request.
constexpr uint8_t REQUEST_PROPERTY_TAG = 0;
// Sent only for a single array element; leaving it out asks for the whole property.
constexpr uint8_t REQUEST_INDEX_TAG = 1;

class ReadAccessList
	/// Builds the chain of read-access records and their property references while a decoder walks the
	/// octets, linking every allocation at once so that the caller can release all of it after a failure.
{
public:
	// Overwrites the caller's record without reading it, so it may arrive uninitialised, but a
	// chain still hanging from it has to be released beforehand.
	explicit ReadAccessList(BACnet_Read_Access_Data* first) : _first(first)
	{
		*first = BACnet_Read_Access_Data{};
	}

	// The first call hands out the caller's own record and the later ones allocate, so a message
	// with one object needs no extra record.
	BACnet_Read_Access_Data* nextRecord()
	{
		if (!_record)
			_record = _first;
		else
		{
			auto* record = static_cast<BACnet_Read_Access_Data*>(std::calloc(1, sizeof(BACnet_Read_Access_Data)));
			if (!record)
				return nullptr;
			_record->next = record;
			_record = record;
		}
		// Starts a fresh list; otherwise the next object's properties would be appended to those
		// of the previous object.
		_reference = nullptr;
		return _record;
	}

	// Needs a current record, so nextRecord must have succeeded first.
	BACnet_Property_Reference* nextReference()
	{
		auto* reference = static_cast<BACnet_Property_Reference*>(std::calloc(1, sizeof(BACnet_Property_Reference)));
		if (!reference)
			return nullptr;
		if (_reference)
			_reference->next = reference;
		else
			_record->listOfProperties = reference;
		_reference = reference;
		return reference;
	}

private:
	BACnet_Read_Access_Data* _first;
	BACnet_Read_Access_Data* _record = nullptr;
	// Tail of the current record's list, null while that list is empty; it makes appending
	// possible without walking the chain.
	BACnet_Property_Reference* _reference = nullptr;
};

void freeReferences(BACnet_Property_Reference* reference)
{
	while (reference)
	{
		// Read before the free below, after which the reference may no longer be touched.
		BACnet_Property_Reference* next = reference->next;
		BACnetStackServices::freeValueChain(reference->value);
		std::free(reference);
		reference = next;
	}
}

bool decodeResult(ServiceReader& in, BACnet_Property_Reference& reference)
	/// One element of a listOfResults: the property, its array index and either its value or its error.
{
	if (!in.propertyIdentifier(RESULT_PROPERTY_TAG, &reference.propertyIdentifier) ||
	    !in.optionalUnsigned(RESULT_INDEX_TAG, &reference.propertyArrayIndex, BACNET_ARRAY_ALL))
		return false;
	if (in.isOpeningTag(RESULT_VALUE_TAG))
	{
		const uint8_t* value = nullptr;
		uint32_t length = 0;
		if (!in.enclosed(RESULT_VALUE_TAG, &value, &length))
			return false;
		// Values decoded before the failure stay linked to the reference and are freed along with
		// it.
		if (BACnetStackServices::decodeValueChain(value, length, reference.propertyIdentifier,
		                                          BACnetStackServices::allocateValue, &reference.value) < 0)
			return in.fail();
		// An empty value is marked the same way as in rp_ack_fully_decode_service_request, so it
		// does not pass for error class 0, code 0.
		if (!reference.value)
		{
			reference.error_class = static_cast<BACNET_ERROR_CLASS>(0xFFFF);
			reference.error_code = static_cast<BACNET_ERROR_CODE>(0xFFFF);
		}
		return true;
	}
	uint32_t errorClass = 0;
	uint32_t errorCode = 0;
	// Whatever is not a value is read as an error. The four steps are not checked one by one;
	// in.ok() at the end answers for them together.
	in.openingTag(RESULT_ERROR_TAG);
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_enumerated(at, left, &errorClass); });
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_enumerated(at, left, &errorCode); });
	in.closingTag(RESULT_ERROR_TAG);
	reference.error_class = static_cast<BACNET_ERROR_CLASS>(errorClass);
	reference.error_code = static_cast<BACNET_ERROR_CODE>(errorCode);
	return in.ok();
}

// After a failure the records and references built so far remain linked to first, so the caller
// has to run rpm_ack_free_all on it whatever the outcome.
template <typename DecodeElement>
int decodeReadAccessList(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Access_Data* first, bool listOptional,
                         DecodeElement decodeElement)
	/// One or more objects, each with its identifier and (unless listOptional lets it be absent) its list of
	/// elements, each element read by decodeElement into a new property reference.
{
	if (!first)
		return BACNET_STATUS_ERROR;
	ReadAccessList list(first);
	ServiceReader in(apdu, apdu_len);
	// Without this an empty message would skip the loop and pass as a valid list of no objects.
	if (in.atEnd())
		return BACNET_STATUS_ERROR;
	while (in.ok() && !in.atEnd())
	{
		BACnet_Read_Access_Data* record = list.nextRecord();
		if (!record || !in.objectIdentifier(OBJECT_TAG, &record->object_type, &record->object_instance))
			return BACNET_STATUS_ERROR;
		// The object ends here with an empty list, and the next octets must be another object
		// identifier or the end.
		if (listOptional && !in.isOpeningTag(PROPERTY_LIST_TAG))
			continue;
		in.openingTag(PROPERTY_LIST_TAG);
		// A request names at least one property of each object; only an acknowledgement may list none.
		if (!listOptional && in.isClosingTag(PROPERTY_LIST_TAG))
			return BACNET_STATUS_MISSING_PARAMETER;
		// The check of in.ok() ends the loop when the octets stop before the closing tag.
		while (in.ok() && !in.isClosingTag(PROPERTY_LIST_TAG))
		{
			BACnet_Property_Reference* reference = list.nextReference();
			if (!reference || !decodeElement(in, *reference))
				return BACNET_STATUS_ERROR;
		}
		in.closingTag(PROPERTY_LIST_TAG);
	}
	return in.result();
}

} // namespace

// Each record needs at least one property reference, as rpm_decode_service_request refuses an
// empty list. For one object and property 85 without an index, the header is followed by 5 octets
// of object identifier, an opening tag, 2 octets of property and a closing tag: 9 in all.
int rpm_encode_apdu(uint8_t* apdu, size_t max_apdu, uint8_t invoke_id, const BACnet_Read_Access_Data* read_access_data)
{
	if (!read_access_data)
		return 0;
	// Bounds the writer by both the caller's room and MAX_APDU, so a long list of properties ends
	// in a failure instead of running past the buffer.
	ServiceWriter out(apdu, std::min<size_t>(max_apdu, MAX_APDU));
	out.confirmedHeader(invoke_id, SERVICE_CONFIRMED_READ_PROP_MULTIPLE);
	for (const BACnet_Read_Access_Data* record = read_access_data; record && out.ok(); record = record->next)
	{
		// Values beyond these limits do not fit the 10 bits of type and 22 bits of instance in a
		// BACnet object identifier.
		if (record->object_type > BACNET_MAX_OBJECT || record->object_instance > BACNET_MAX_INSTANCE)
			out.fail();
		out.add([&](uint8_t* at) { return encode_context_object_id(at, OBJECT_TAG, record->object_type, record->object_instance); })
		    .add([](uint8_t* at) { return encode_opening_tag(at, PROPERTY_LIST_TAG); });
		for (const BACnet_Property_Reference* reference = record->listOfProperties; reference && out.ok();
		     reference = reference->next)
		{
			out.add([&](uint8_t* at) { return encode_context_enumerated(at, REQUEST_PROPERTY_TAG, reference->propertyIdentifier); });
			// The whole property is expressed by omission; its marker value is not sent as an
			// index.
			if (reference->propertyArrayIndex != BACNET_ARRAY_ALL)
				out.add([&](uint8_t* at) { return encode_context_unsigned(at, REQUEST_INDEX_TAG, reference->propertyArrayIndex); });
		}
		out.add([](uint8_t* at) { return encode_closing_tag(at, PROPERTY_LIST_TAG); });
	}
	return out.result();
}

int rpm_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Access_Data* first)
{
	return decodeReadAccessList(apdu, apdu_len, first, false, [](ServiceReader& in, BACnet_Property_Reference& reference) {
		if (!in.propertyIdentifier(REQUEST_PROPERTY_TAG, &reference.propertyIdentifier))
			return false;
		// Has to be noted before the read below, after which an absent index and one sent with the
		// BACNET_ARRAY_ALL value look the same.
		const bool indexSent = in.isContextTag(REQUEST_INDEX_TAG);
		if (!in.optionalUnsigned(REQUEST_INDEX_TAG, &reference.propertyArrayIndex, BACNET_ARRAY_ALL))
			return false;
		// Only this reference is marked and decoding goes on, so the other properties of the
		// request can still be answered. ReadProperty, with its single property, fails as a whole
		// instead.
		if (indexSent && reference.propertyArrayIndex == BACNET_ARRAY_ALL)
		{
			reference.error_class = ERROR_CLASS_PROPERTY;
			reference.error_code = ERROR_CODE_INVALID_ARRAY_INDEX;
		}
		return true;
	});
}

// First of the pieces of an acknowledgement. For each object follow object_begin, then for each
// property object_property and either its value or its error, then object_end. Each function
// returns the length of its own piece, and the caller advances the write position by it.
int rpm_ack_encode_apdu_init(uint8_t* apdu, uint8_t invoke_id)
{
	ServiceWriter out(apdu);
	out.complexAckHeader(invoke_id, SERVICE_CONFIRMED_READ_PROP_MULTIPLE);
	return out.result();
}

int rpm_ack_encode_apdu_object_begin(uint8_t* apdu, BACNET_OBJECT_TYPE object_type, uint32_t object_instance)
{
	// Checked before the writer is created, so a bad identifier leaves the buffer untouched.
	if (object_type > BACNET_MAX_OBJECT || object_instance > BACNET_MAX_INSTANCE)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.add([&](uint8_t* at) { return encode_context_object_id(at, OBJECT_TAG, object_type, object_instance); })
	    .add([](uint8_t* at) { return encode_opening_tag(at, PROPERTY_LIST_TAG); });
	return out.result();
}

int rpm_ack_encode_apdu_object_property(uint8_t* apdu, BACNET_PROPERTY_ID property, uint32_t array_index)
{
	ServiceWriter out(apdu);
	out.add([&](uint8_t* at) { return encode_context_enumerated(at, RESULT_PROPERTY_TAG, property); });
	if (array_index != BACNET_ARRAY_ALL)
		out.add([&](uint8_t* at) { return encode_context_unsigned(at, RESULT_INDEX_TAG, array_index); });
	return out.result();
}

// Takes octets that are already encoded and only puts the value tags around them.
int rpm_ack_encode_apdu_object_property_value(uint8_t* apdu, const uint8_t* application_data, uint32_t length)
{
	ServiceWriter out(apdu);
	out.enclosed(RESULT_VALUE_TAG, application_data, length);
	return out.result();
}

// Stands in place of the value, so one unreadable property does not spoil the results of the
// others.
int rpm_ack_encode_apdu_object_property_error(uint8_t* apdu, BACNET_ERROR_CLASS error_class,
                                              BACNET_ERROR_CODE error_code)
{
	ServiceWriter out(apdu);
	out.add([](uint8_t* at) { return encode_opening_tag(at, RESULT_ERROR_TAG); })
	    .add([&](uint8_t* at) { return encode_application_enumerated(at, error_class); })
	    .add([&](uint8_t* at) { return encode_application_enumerated(at, error_code); })
	    .add([](uint8_t* at) { return encode_closing_tag(at, RESULT_ERROR_TAG); });
	return out.result();
}

// Closes the list opened by rpm_ack_encode_apdu_object_begin; without it the next object would be
// read as part of this one.
int rpm_ack_encode_apdu_object_end(uint8_t* apdu)
{
	return encode_closing_tag(apdu, PROPERTY_LIST_TAG);
}

int rpm_ack_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Access_Data* first)
{
	// The list of results is optional: an object may come back with none.
	return decodeReadAccessList(apdu, apdu_len, first, true, decodeResult);
}

// Releases the chains of requests as well as acknowledgements, and those of
// rp_ack_fully_decode_service_request.
void rpm_ack_free_all(BACnet_Read_Access_Data* first)
{
	if (!first)
		return;
	BACnet_Read_Access_Data* record = first;
	while (record)
	{
		BACnet_Read_Access_Data* next = record->next;
		freeReferences(record->listOfProperties);
		// The first record belongs to the caller and may be a local variable; only the later ones
		// came from calloc.
		if (record != first)
			std::free(record);
		record = next;
	}
	// Drops the links to freed memory, so a second call finds nothing left to release.
	first->listOfProperties = nullptr;
	first->next = nullptr;
}
