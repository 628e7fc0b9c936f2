//
// handler_object_access.cpp
//
// The object-access services a server executes: ReadProperty, ReadPropertyMultiple, WriteProperty and
// ReadRange.
//

#include "net/HandlerReply.h"

#include <bacnet-stack/config.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/writeprop.h>
#include <vector>

using namespace BACnetStackNet;

namespace
{

/// Octets an acknowledgement is built in before its length is checked: any single piece appended to an
/// answer that still fits MAX_APDU (a value of at most MAX_APDU octets and its few header octets) fits behind it.
constexpr size_t ANSWER_ROOM = 2 * MAX_APDU + 64;

// The caller encodes each piece at end() and passes the returned length to append(), which moves
// the end on. Once full() is true it stays so, and loops must stop appending, because the buffer
// has room for only a limited overshoot.
class RpmAnswer
	/// A ReadPropertyMultiple acknowledgement being written: appends its pieces and notes when it has grown
	/// beyond what the requester takes (the answer is then an Abort).
{
public:
	RpmAnswer(uint8_t invoke_id, unsigned limit)
		: _limit(limit)
	{
		// Runs after the member initialisers, so _length and _tooLong already hold their defaults.
		append(rpm_ack_encode_apdu_init(_apdu, invoke_id));
	}

	uint8_t* end()
	{
		return _apdu + _length;
	}

	void append(int length)
	{
		// An encoder's negative status must not be added: cast to size_t it would become a huge
		// length.
		if (length < 0)
			_tooLong = true;
		else
			_length += static_cast<size_t>(length);
		// The piece is already in the buffer at this point. With a limit of 480, an answer of 470
		// octets that gains 20 is marked too long at 490.
		if (_length > _limit)
			_tooLong = true;
	}

	// For a value that could not be produced at all, so that there is no piece to append.
	void tooLong()
	{
		_tooLong = true;
	}

	bool full() const
	{
		return _tooLong;
	}

	const uint8_t* apdu() const
	{
		return _apdu;
	}

	int length() const
	{
		// The error status replaces the length, so a truncated answer cannot go out as if it were
		// complete.
		return _tooLong ? BACNET_STATUS_ERROR : static_cast<int>(_length);
	}

private:
	// Left uninitialised; only the first _length octets have meaning.
	uint8_t _apdu[ANSWER_ROOM];
	size_t _length = 0;
	size_t _limit;
	bool _tooLong = false;
};

/// One result of a ReadPropertyMultiple: the property's value or its error.
void readOneProperty(RpmAnswer& answer, BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                     BACNET_PROPERTY_ID property, uint32_t array_index)
{
	// The property reference comes first, since value and error alike follow it in the result.
	answer.append(rpm_ack_encode_apdu_object_property(answer.end(), property, array_index));
	if (answer.full())
		return;
	// The value is read into its own buffer because its length, or whether it is an error, is
	// known only after the read.
	uint8_t value[MAX_APDU];
	BACnet_Read_Property_Data data{};
	data.object_type = object_type;
	data.object_instance = object_instance;
	data.object_property = property;
	data.array_index = array_index;
	data.application_data = value;
	data.application_data_len = MAX_APDU;
	// Reported if the object fails without setting a reason of its own.
	data.error_class = ERROR_CLASS_SERVICES;
	data.error_code = ERROR_CODE_OTHER;
	const int length = Device_Read_Property(&data);
	// A value that does not fit ends the whole answer, while any other failure becomes an error
	// entry for this property and the remaining ones are still read.
	if (length == BACNET_STATUS_ABORT || length > MAX_APDU)
		answer.tooLong();
	else if (length < 0)
		answer.append(rpm_ack_encode_apdu_object_property_error(answer.end(), data.error_class, data.error_code));
	else
		answer.append(rpm_ack_encode_apdu_object_property_value(answer.end(), value, static_cast<uint32_t>(length)));
}

/// The properties ALL, REQUIRED or OPTIONAL stand for on that object (a copy: the object refills its lists
/// when it is asked again, as a read of Property_List does).
std::vector<BACNET_PROPERTY_ID> expandedProperties(BACNET_OBJECT_TYPE object_type, uint32_t object_instance,
                                                   BACNET_PROPERTY_ID special)
{
	BACnet_Special_Property_List lists{};
	Device_Objects_Property_List(object_type, object_instance, &lists);
	std::vector<BACNET_PROPERTY_ID> properties;
	auto add = [&properties](const BACnet_Property_List_Part& part) {
		// Each list ends at its count or at the first negative entry, whichever comes first, and a
		// null list adds nothing.
		for (unsigned i = 0; part.pList && i < part.count && part.pList[i] >= 0; ++i)
			properties.push_back(static_cast<BACNET_PROPERTY_ID>(part.pList[i]));
	};
	// The three tests together give: REQUIRED only the required list, OPTIONAL only the optional
	// one, ALL both and then the proprietary one.
	if (special != PROP_OPTIONAL)
		add(lists.Required);
	if (special != PROP_REQUIRED)
		add(lists.Optional);
	if (special == PROP_ALL)
		add(lists.Proprietary);
	return properties;
}

class RpmRequest
	/// The read-access records of a decoded ReadPropertyMultiple, released whatever way the handler ends.
{
public:
	RpmRequest() = default;
	// A copy would point to the same records, and both destructors would release them.
	RpmRequest(const RpmRequest&) = delete;
	RpmRequest& operator=(const RpmRequest&) = delete;

	~RpmRequest()
	{
		rpm_ack_free_all(&first);
	}

	// The head of the list lies inside this object; further records hang on its next pointer. It
	// is zeroed, so the destructor also finds a defined state when decoding fails early.
	BACnet_Read_Access_Data first{};
};

} // namespace

// Builds the acknowledgement in place: header, then the value written straight behind it by
// Device_Read_Property, then the closing tag. If the read fails, the buffer is dropped and an
// Abort or Error is sent instead.
void handler_read_property(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                           BACnet_Confirmed_Service_Data* service_data)
{
	BACnet_Read_Property_Data data{};
	const int decoded = rp_decode_service_request(service_request, service_len, &data);
	if (decoded == BACNET_STATUS_INVALID_ARRAY_INDEX)
	{
		sendError(src, service_data, SERVICE_CONFIRMED_READ_PROPERTY, ERROR_CLASS_PROPERTY,
		          ERROR_CODE_INVALID_ARRAY_INDEX);
		return;
	}
	if (decoded < 0)
	{
		rejectUndecodable(src, service_data, service_len, decoded);
		return;
	}
	// Must come before the header is encoded, so that the answer names the same instance that is
	// read.
	data.object_instance = requestedInstance(data.object_type, data.object_instance);

	uint8_t apdu[MAX_APDU];
	int length = rp_ack_encode_apdu_init(apdu, service_data->invoke_id, &data);
	// A null buffer only measures. The closing tag's room is held back from the value: with a
	// header of 12 octets and a tag of 1, the value may take MAX_APDU - 13.
	const int closingTag = rp_ack_encode_apdu_object_property_end(nullptr);
	data.application_data = apdu + length;
	data.application_data_len = MAX_APDU - length - closingTag;
	data.error_class = ERROR_CLASS_SERVICES;
	data.error_code = ERROR_CODE_OTHER;
	const int valueLength = Device_Read_Property(&data);
	// Tested before the general negative case, as an abort status would otherwise go out as an
	// Error.
	if (valueLength == BACNET_STATUS_ABORT || valueLength > data.application_data_len)
	{
		sendAbort(src, service_data, ABORT_REASON_SEGMENTATION_NOT_SUPPORTED);
		return;
	}
	if (valueLength < 0)
	{
		sendError(src, service_data, SERVICE_CONFIRMED_READ_PROPERTY, data.error_class, data.error_code);
		return;
	}
	length += valueLength;
	length += rp_ack_encode_apdu_object_property_end(apdu + length);
	sendAnswer(src, service_data, apdu, length);
}

// Walks the decoded records in request order and writes one result for each property, so an
// unreadable property does not spoil the others. Only an undecodable request or an answer that
// grows too long fails as a whole.
void handler_read_property_multiple(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                    BACnet_Confirmed_Service_Data* service_data)
{
	RpmRequest request;
	const int decoded = rpm_decode_service_request(service_request, service_len, &request.first);
	// 0 counts as a failure here too: a request without a single record has nothing to answer.
	if (decoded <= 0)
	{
		rejectUndecodable(src, service_data, service_len, decoded);
		return;
	}

	// The limit is what the requester accepts, not the size of the local buffer.
	RpmAnswer answer(service_data->invoke_id, service_data->max_resp);
	for (BACnet_Read_Access_Data* object = &request.first; object && !answer.full(); object = object->next)
	{
		const uint32_t instance = requestedInstance(object->object_type, object->object_instance);
		answer.append(rpm_ack_encode_apdu_object_begin(answer.end(), object->object_type, instance));
		for (BACnet_Property_Reference* reference = object->listOfProperties; reference && !answer.full();
		     reference = reference->next)
		{
			const BACNET_PROPERTY_ID property = reference->propertyIdentifier;
			if (reference->error_class == ERROR_CLASS_PROPERTY && reference->error_code == ERROR_CODE_INVALID_ARRAY_INDEX)
			{
				// The index was sent as 4294967295: no element, and not the whole property either.
				answer.append(rpm_ack_encode_apdu_object_property(answer.end(), property, BACNET_ARRAY_ALL));
				answer.append(rpm_ack_encode_apdu_object_property_error(answer.end(), reference->error_class,
				                                                        reference->error_code));
				continue;
			}
			if (property != PROP_ALL && property != PROP_REQUIRED && property != PROP_OPTIONAL)
			{
				readOneProperty(answer, object->object_type, instance, property, reference->propertyArrayIndex);
				continue;
			}
			// Without this check an unknown object would expand to whatever its lists hold,
			// possibly nothing. Instead the special property itself is returned with an error.
			// Single properties need no such check, as their read reports the error.
			if (!Device_Valid_Object_Id(object->object_type, instance))
			{
				answer.append(rpm_ack_encode_apdu_object_property(answer.end(), property, reference->propertyArrayIndex));
				answer.append(
				    rpm_ack_encode_apdu_object_property_error(answer.end(), ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT));
				continue;
			}
			for (BACNET_PROPERTY_ID each : expandedProperties(object->object_type, instance, property))
			{
				readOneProperty(answer, object->object_type, instance, each, BACNET_ARRAY_ALL);
				// Expansion can name many properties, so the loop must stop as soon as the limit
				// is passed.
				if (answer.full())
					break;
			}
		}
		answer.append(rpm_ack_encode_apdu_object_end(answer.end()));
	}
	sendAnswer(src, service_data, answer.apdu(), answer.length());
}

// The acknowledgement depends only on what Device_Write_Property returns; on false, the class and
// code it left in data go into the Error.
void handler_write_property(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                            BACnet_Confirmed_Service_Data* service_data)
{
	BACnet_Write_Property_Data data{};
	const int decoded = wp_decode_service_request(service_request, service_len, &data);
	if (decoded == BACNET_STATUS_INVALID_ARRAY_INDEX)
	{
		sendError(src, service_data, SERVICE_CONFIRMED_WRITE_PROPERTY, ERROR_CLASS_PROPERTY,
		          ERROR_CODE_INVALID_ARRAY_INDEX);
		return;
	}
	if (decoded < 0)
	{
		rejectUndecodable(src, service_data, service_len, decoded);
		return;
	}
	data.object_instance = requestedInstance(data.object_type, data.object_instance);
	data.error_class = ERROR_CLASS_SERVICES;
	data.error_code = ERROR_CODE_OTHER;
	if (Device_Write_Property(&data))
		sendSimpleAck(src, service_data, SERVICE_CONFIRMED_WRITE_PROPERTY);
	else
		sendError(src, service_data, SERVICE_CONFIRMED_WRITE_PROPERTY, data.error_class, data.error_code);
}

// Finds the object type's range function, which describes the property and supplies the handler
// that encodes the items. The checks before that handler run from the general to the particular:
// decoding, object and property, array index, kind of range.
void handler_read_range(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                        BACnet_Confirmed_Service_Data* service_data)
{
	BACnet_Read_Range_Data data{};
	const int decoded = rr_decode_service_request(service_request, service_len, &data);
	// An index sent as 4294967295 names no element; a property that takes ReadRange is a list, which has none.
	const bool allIndexSent = decoded == BACNET_STATUS_INVALID_ARRAY_INDEX;
	if (decoded < 0 && !allIndexSent)
	{
		rejectUndecodable(src, service_data, service_len, decoded);
		return;
	}
	// Also reached after the invalid-index status, so it relies on the decoder having filled in
	// object and property by then.
	data.object_instance = requestedInstance(data.object_type, data.object_instance);

	// The range function of an object that does not exist leaves the error as it finds it.
	data.error_class = ERROR_CLASS_OBJECT;
	data.error_code = ERROR_CODE_UNKNOWN_OBJECT;
	BACnet_RR_Prop_Info info{};
	// Null for a type without any range property, which changes the prepared error from "unknown
	// object" to "not a list".
	const rr_info_function rangeInfo = Device_Objects_RR_Info(data.object_type);
	if (!rangeInfo)
	{
		data.error_class = ERROR_CLASS_SERVICES;
		data.error_code = ERROR_CODE_PROPERTY_IS_NOT_A_LIST;
	}
	if (!rangeInfo || !rangeInfo(&data, &info) || !info.Handler)
	{
		sendError(src, service_data, SERVICE_CONFIRMED_READ_RANGE, data.error_class, data.error_code);
		return;
	}
	// Placed after the lookup, so an unknown object or a property that is no list is reported in
	// preference to the index.
	if (allIndexSent)
	{
		sendError(src, service_data, SERVICE_CONFIRMED_READ_RANGE, ERROR_CLASS_PROPERTY,
		          ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY);
		return;
	}
	// RequestTypes is a set of bits. Reading all items is exempt, as it must work for every list.
	if (data.RequestType != RR_READ_ALL && (info.RequestTypes & data.RequestType) == 0)
	{
		sendError(src, service_data, SERVICE_CONFIRMED_READ_RANGE, ERROR_CLASS_SERVICES,
		          ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
		return;
	}

	// The range function fills MAX_APDU - Overhead octets: the answer must fit what the requester takes.
	if (service_data->max_resp < MAX_APDU)
		data.Overhead += static_cast<int>(MAX_APDU - service_data->max_resp);
	// The items get a buffer of their own, because the header encoded in front of them depends on
	// what the handler leaves in data.
	uint8_t items[MAX_APDU];
	// Replaces the lookup's "unknown object", which would be wrong for a failure while the items
	// are encoded.
	data.error_class = ERROR_CLASS_SERVICES;
	data.error_code = ERROR_CODE_OTHER;
	const int itemsLength = info.Handler(items, &data);
	if (itemsLength == BACNET_STATUS_ABORT)
	{
		// Not one item fits what the requester takes.
		sendAbort(src, service_data, ABORT_REASON_SEGMENTATION_NOT_SUPPORTED);
		return;
	}
	if (itemsLength < 0)
	{
		sendError(src, service_data, SERVICE_CONFIRMED_READ_RANGE, data.error_class, data.error_code);
		return;
	}
	data.application_data = items;
	data.application_data_len = itemsLength;
	uint8_t apdu[MAX_APDU];
	sendAnswer(src, service_data, apdu, rr_ack_encode_apdu(apdu, service_data->invoke_id, &data));
}
