//
// application.cpp
//
// Application data values, date-times, device-object(-property) references and write checks.
//

#include <bacnet-stack/application.h>

namespace
{

/// Writes the content of value (no tag) as its application type gives it; -1 for an unknown tag.
int encodeContent(uint8_t* apdu, const BACnet_Application_Data_Value& value)
{
	switch (value.tag)
	{
	case BACNET_APPLICATION_TAG_NULL:
		// Zero is a valid content length here, so callers must test for a negative result, not for
		// zero, to detect failure.
		return 0;
	case BACNET_APPLICATION_TAG_BOOLEAN:
		// This one-octet form is used under a context tag. An application-tagged boolean is
		// encoded elsewhere and has no content octet.
		if (apdu) apdu[0] = value.value.boolean ? 1 : 0;
		return 1;
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		return encode_unsigned(apdu, value.value.unsigned_int);
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		return encode_signed(apdu, value.value.signed_int);
	case BACNET_APPLICATION_TAG_REAL:
		return encode_real(apdu, value.value.real);
	case BACNET_APPLICATION_TAG_DOUBLE:
		return encode_double(apdu, value.value.double_real);
	case BACNET_APPLICATION_TAG_OCTET_STRING:
		return encode_octet_string(apdu, &value.value.octet_string);
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		return encode_character_string(apdu, &value.value.character_string);
	case BACNET_APPLICATION_TAG_BIT_STRING:
		return encode_bitstring(apdu, &value.value.bit_string);
	case BACNET_APPLICATION_TAG_ENUMERATED:
		return encode_enumerated(apdu, value.value.enumerated);
	case BACNET_APPLICATION_TAG_DATE:
		return encode_date(apdu, &value.value.date);
	case BACNET_APPLICATION_TAG_TIME:
		return encode_time(apdu, &value.value.time);
	case BACNET_APPLICATION_TAG_OBJECT_ID:
		return encode_object_id(apdu, value.value.object_id.type, value.value.object_id.instance);
	default:
		return BACNET_STATUS_ERROR;
	}
}

/// Reads len_value content octets of the application type tag into value.
int decodeContent(const uint8_t* apdu, uint32_t apdu_len, uint32_t len_value, uint8_t tag,
                  BACnet_Application_Data_Value& value)
{
	switch (tag)
	{
	case BACNET_APPLICATION_TAG_NULL:
		// A NULL that announces content is malformed.
		return len_value == 0 ? 0 : BACNET_STATUS_ERROR;
	case BACNET_APPLICATION_TAG_BOOLEAN:
		return decode_context_boolean_value(apdu, apdu_len, len_value, &value.value.boolean);
	case BACNET_APPLICATION_TAG_UNSIGNED_INT:
		return decode_unsigned(apdu, apdu_len, len_value, &value.value.unsigned_int);
	case BACNET_APPLICATION_TAG_SIGNED_INT:
		return decode_signed(apdu, apdu_len, len_value, &value.value.signed_int);
	case BACNET_APPLICATION_TAG_REAL:
		return decode_real(apdu, apdu_len, len_value, &value.value.real);
	case BACNET_APPLICATION_TAG_DOUBLE:
		return decode_double(apdu, apdu_len, len_value, &value.value.double_real);
	case BACNET_APPLICATION_TAG_OCTET_STRING:
		return decode_octet_string(apdu, apdu_len, len_value, &value.value.octet_string);
	case BACNET_APPLICATION_TAG_CHARACTER_STRING:
		return decode_character_string(apdu, apdu_len, len_value, &value.value.character_string);
	case BACNET_APPLICATION_TAG_BIT_STRING:
		return decode_bitstring(apdu, apdu_len, len_value, &value.value.bit_string);
	case BACNET_APPLICATION_TAG_ENUMERATED:
		return decode_enumerated(apdu, apdu_len, len_value, &value.value.enumerated);
	case BACNET_APPLICATION_TAG_DATE:
		return decode_date(apdu, apdu_len, len_value, &value.value.date);
	case BACNET_APPLICATION_TAG_TIME:
		return decode_time(apdu, apdu_len, len_value, &value.value.time);
	case BACNET_APPLICATION_TAG_OBJECT_ID:
		// The length has to be checked here because decode_object_id is not told what the tag
		// announced.
		if (len_value != 4) return BACNET_STATUS_ERROR;
		return decode_object_id(apdu, apdu_len, &value.value.object_id.type, &value.value.object_id.instance);
	default:
		return BACNET_STATUS_ERROR;
	}
}

/// Writes a tag of the given class and number with the value's content behind it.
int encodeUnderTag(uint8_t* apdu, uint8_t tag_number, bool context, const BACnet_Application_Data_Value& value)
{
	// The tag carries the content length and precedes the content, so the content is measured with
	// a null buffer before anything is written. An Unsigned of 5 has one content octet, giving a
	// tag with length 1 and a total of 2.
	const int contentLen = encodeContent(nullptr, value);
	// The negative status becomes 0, the value by which the encoders here report that nothing was
	// encoded.
	if (contentLen < 0) return 0;
	const int tagLen = encode_tag(apdu, tag_number, context, static_cast<uint32_t>(contentLen));
	if (apdu) encodeContent(apdu + tagLen, value);
	return tagLen + contentLen;
}

/// Runs a production between an opening and a closing tag of tag_number.
template <typename Encode>
int encodeEnclosed(uint8_t* apdu, uint8_t tag_number, Encode encodeInner)
{
	// The opening tag is already in the buffer when the inner production runs. If that fails, the
	// result is 0 and the buffer content must be disregarded.
	int len = encode_opening_tag(apdu, tag_number);
	// A null buffer is passed on as null, never as null plus an offset, so that the inner encoder
	// also just counts.
	const int inner = encodeInner(apdu ? apdu + len : nullptr);
	// An inner result of 0 counts as failure, so an empty pair of tags is never reported as an
	// encoding.
	if (inner <= 0) return 0;
	len += inner;
	len += encode_closing_tag(apdu ? apdu + len : nullptr, tag_number);
	return len;
}

// Reads an opening tag, the inner production and the matching closing tag, and returns the octets
// of all three. The inner decoder is given everything behind the opening tag, closing tag
// included, and has to stop by itself at the end of its production. A date-time under tag 2 takes
// 1 + 10 + 1 = 12 octets.
template <typename Decode>
int decodeEnclosed(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number, Decode decodeInner)
{
	if (!decode_is_opening_tag_number(apdu, apdu_len, tag_number)) return BACNET_STATUS_ERROR;
	uint32_t len = static_cast<uint32_t>(decode_tag_number(apdu, apdu_len, nullptr));
	const int inner = decodeInner(apdu + len, apdu_len - len);
	// An inner length beyond what is left would make the unsigned subtractions below wrap around.
	if (inner < 0 || static_cast<uint32_t>(inner) > apdu_len - len) return BACNET_STATUS_ERROR;
	len += static_cast<uint32_t>(inner);
	// The closing tag must follow the inner production directly, so surplus octets in between are
	// an error. The inner decoder may have stored its result by now, so callers have to go by the
	// return value.
	if (!decode_is_closing_tag_number(apdu + len, apdu_len - len, tag_number)) return BACNET_STATUS_ERROR;
	len += static_cast<uint32_t>(decode_tag_number(apdu + len, apdu_len - len, nullptr));
	return static_cast<int>(len);
}

/// Adds a part's result to a running length; false (and the length unusable) on a failed part.
bool advance(int part, uint32_t& len)
{
	// The sign is tested before the conversion, since a negative status turned unsigned would
	// become a huge length. A part of 0 passes and adds nothing.
	if (part < 0) return false;
	len += static_cast<uint32_t>(part);
	return true;
}

bool isDevice(const BACnet_Object_Id& id)
{
	// The type alone decides whether a reference names a device; the encoders leave the device out
	// for any other type.
	return id.type == OBJECT_DEVICE;
}

void setNoDevice(BACnet_Object_Id& id)
{
	// Zeroed members would not do as a marker for an absent device, because type 0 with instance 0
	// is a valid object identifier.
	id.type = BACNET_NO_DEV_TYPE;
	id.instance = BACNET_NO_DEV_ID;
}

void setError(BACNET_ERROR_CLASS* error_class, BACNET_ERROR_CODE* error_code, BACNET_ERROR_CLASS cls,
              BACNET_ERROR_CODE code)
{
	// Either pointer may be null when the caller does not want that part.
	if (error_class) *error_class = cls;
	if (error_code) *error_code = code;
}

} // namespace

// Application data values

int bacapp_encode_application_data(uint8_t* apdu, const BACnet_Application_Data_Value* value)
{
	if (!value) return 0;
	// An application boolean holds its value in the length field of the tag. The general path
	// would instead announce one octet and append it.
	if (value->tag == BACNET_APPLICATION_TAG_BOOLEAN) return encode_application_boolean(apdu, value->value.boolean);
	return encodeUnderTag(apdu, value->tag, false, *value);
}

int bacapp_encode_context_data(uint8_t* apdu, uint8_t tag_number, const BACnet_Application_Data_Value* value)
{
	if (!value) return 0;
	// The context number goes into the tag, while the value's own tag member still selects how the
	// content is written.
	return encodeUnderTag(apdu, tag_number, true, *value);
}

int bacapp_encode_data(uint8_t* apdu, const BACnet_Application_Data_Value* value)
{
	if (!value) return 0;
	// A record filled by bacapp_decode_context_data has the flag and the number set, so it is
	// encoded again under the same context tag.
	return value->context_specific ? bacapp_encode_context_data(apdu, value->context_tag, value)
	                               : bacapp_encode_application_data(apdu, value);
}

int bacapp_decode_application_data(const uint8_t* apdu, uint32_t apdu_len, BACnet_Application_Data_Value* value)
{
	// A context tag is refused because its number does not tell the type of the content.
	if (!value || !apdu || apdu_len == 0 || decode_is_context_specific(apdu, apdu_len)) return BACNET_STATUS_ERROR;
	uint8_t tag = 0;
	uint32_t lenValue = 0;
	const int tagLen = decode_tag_number_and_value(apdu, apdu_len, &tag, &lenValue);
	if (tagLen < 0 || tag > BACNET_APPLICATION_TAG_OBJECT_ID) return BACNET_STATUS_ERROR;
	// Decoding goes into a local record, so the caller's record is unchanged unless the whole
	// value is good.
	BACnet_Application_Data_Value decoded = {};
	decoded.tag = tag;
	// An application boolean carries its value in the tag itself.
	const int len = tag == BACNET_APPLICATION_TAG_BOOLEAN
	                    ? decode_application_boolean(apdu, apdu_len, &decoded.value.boolean)
	                    : tagLen + decodeContent(apdu + tagLen, apdu_len - static_cast<uint32_t>(tagLen), lenValue,
	                                             tag, decoded);
	// One test covers both branches: a negative content result pulls the sum below the tag length,
	// for example 1 + (-1) = 0. A NULL adds 0 and passes, as its length equals that of the tag.
	if (len < tagLen) return BACNET_STATUS_ERROR;
	// The link belongs to the caller's chain and not to the decoded value, so it survives the
	// overwrite.
	decoded.next = value->next;
	*value = decoded;
	return len;
}

int bacapp_decode_context_data(const uint8_t* apdu, uint32_t apdu_len, BACnet_Application_Data_Value* value,
                               uint8_t tag)
{
	// The tag parameter is the application type to read the content as, since the octets
	// themselves do not say. The context number found is not checked against anything, just
	// recorded. Opening and closing tags are refused because they have no content of their own.
	if (!value || !decode_is_context_specific(apdu, apdu_len) || decode_is_opening_tag(apdu, apdu_len) ||
	    decode_is_closing_tag(apdu, apdu_len) || tag > BACNET_APPLICATION_TAG_OBJECT_ID)
		return BACNET_STATUS_ERROR;
	uint8_t contextTag = 0;
	uint32_t lenValue = 0;
	const int tagLen = decode_tag_number_and_value(apdu, apdu_len, &contextTag, &lenValue);
	if (tagLen < 0) return BACNET_STATUS_ERROR;
	BACnet_Application_Data_Value decoded = {};
	decoded.context_specific = true;
	decoded.context_tag = contextTag;
	// A context-tagged NULL is an empty tag; only an octet string may be empty as a value of its own.
	decoded.tag = lenValue == 0 && tag != BACNET_APPLICATION_TAG_OCTET_STRING ? uint8_t(BACNET_APPLICATION_TAG_NULL) : tag;
	// The type passed on is the one just chosen, not the one asked for. The single octet 0x08
	// (context tag 0, length 0) read as an Unsigned therefore gives a NULL record and a result of
	// 1.
	const int contentLen =
	    decodeContent(apdu + tagLen, apdu_len - static_cast<uint32_t>(tagLen), lenValue, decoded.tag, decoded);
	if (contentLen < 0) return BACNET_STATUS_ERROR;
	decoded.next = value->next;
	*value = decoded;
	return tagLen + contentLen;
}

bool bacapp_copy(BACnet_Application_Data_Value* dest, const BACnet_Application_Data_Value* src)
{
	if (!dest || !src) return false;
	// Copying a record onto itself succeeds without touching it.
	if (dest == src) return true;
	// The destination keeps its own link. Taking over the source's link would splice the two
	// chains together.
	BACnet_Application_Data_Value* next = dest->next;
	*dest = *src;
	dest->next = next;
	return true;
}

// Date-times

int bacapp_encode_datetime(uint8_t* apdu, const BACnet_DateTime* value)
{
	if (!value) return 0;
	const int dateLen = encode_application_date(apdu, &value->date);
	// Without a date the time is not attempted, so a result of 0 means there is no usable
	// encoding.
	if (dateLen <= 0) return 0;
	// Date and time take five octets each, one for the tag and four of content, so a full
	// date-time is 10 octets.
	return dateLen + encode_application_time(apdu ? apdu + dateLen : nullptr, &value->time);
}

int bacapp_encode_context_datetime(uint8_t* apdu, uint8_t tag_number, const BACnet_DateTime* value)
{
	// A null value makes the inner encoder return 0, which encodeEnclosed turns into 0 for the
	// whole.
	return encodeEnclosed(apdu, tag_number, [&](uint8_t* out) { return bacapp_encode_datetime(out, value); });
}

int bacapp_decode_datetime(const uint8_t* apdu, uint32_t apdu_len, BACnet_DateTime* value)
{
	BACnet_DateTime decoded = {};
	uint32_t len = 0;
	// The running length is both the offset of the next part and, at the end, the result. Both
	// parts are required, and the caller's value is stored after the second has been read.
	if (!advance(decode_application_date(apdu, apdu_len, &decoded.date), len)) return BACNET_STATUS_ERROR;
	if (!advance(decode_application_time(apdu + len, apdu_len - len, &decoded.time), len)) return BACNET_STATUS_ERROR;
	// With a null value the octets are still checked and measured.
	if (value) *value = decoded;
	return static_cast<int>(len);
}

int bacapp_decode_context_datetime(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                   BACnet_DateTime* value)
{
	return decodeEnclosed(apdu, apdu_len, tag_number,
	                      [&](const uint8_t* in, uint32_t len) { return bacapp_decode_datetime(in, len, value); });
}

// Device-object references

int bacapp_encode_device_obj_ref(uint8_t* apdu, const BACNET_DEVICE_OBJECT_REFERENCE* value)
{
	if (!value) return 0;
	int len = 0;
	// The device is optional. When it is left out the length stays 0 and the object identifier is
	// written at the start.
	if (isDevice(value->device_identifier))
	{
		len = encode_context_object_id(apdu, 0, value->device_identifier.type, value->device_identifier.instance);
		if (len <= 0) return 0;
	}
	// The object keeps context tag 1 with or without a device before it, which is how a reader
	// tells the two forms apart. The reference takes 5 octets without a device and 10 with one.
	const int objectLen = encode_context_object_id(apdu ? apdu + len : nullptr, 1, value->object_identifier.type,
	                                               value->object_identifier.instance);
	if (objectLen <= 0) return 0;
	return len + objectLen;
}

int bacapp_encode_context_device_obj_ref(uint8_t* apdu, uint8_t tag_number,
                                         const BACNET_DEVICE_OBJECT_REFERENCE* value)
{
	return encodeEnclosed(apdu, tag_number, [&](uint8_t* out) { return bacapp_encode_device_obj_ref(out, value); });
}

int bacapp_decode_device_obj_ref(const uint8_t* apdu, uint32_t apdu_len, BACNET_DEVICE_OBJECT_REFERENCE* value)
{
	BACNET_DEVICE_OBJECT_REFERENCE decoded = {};
	uint32_t len = 0;
	// Looking at the next tag decides whether a device was sent. Once tag 0 is there, a malformed
	// identifier is an error and is not treated as absent.
	if (decode_is_context_tag(apdu, apdu_len, 0))
	{
		if (!advance(decode_context_object_id(apdu, apdu_len, 0, &decoded.device_identifier.type,
		                                      &decoded.device_identifier.instance),
		             len))
			return BACNET_STATUS_ERROR;
	}
	else
	{
		setNoDevice(decoded.device_identifier);
	}
	// The object is required. It is read from offset 0 when no device came first, otherwise from
	// behind the device.
	if (!advance(decode_context_object_id(apdu + len, apdu_len - len, 1, &decoded.object_identifier.type,
	                                      &decoded.object_identifier.instance),
	             len))
		return BACNET_STATUS_ERROR;
	if (value) *value = decoded;
	return static_cast<int>(len);
}

int bacapp_decode_context_device_obj_ref(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                         BACNET_DEVICE_OBJECT_REFERENCE* value)
{
	return decodeEnclosed(apdu, apdu_len, tag_number, [&](const uint8_t* in, uint32_t len) {
		return bacapp_decode_device_obj_ref(in, len, value);
	});
}

// Device-object-property references

int bacapp_encode_device_obj_property_ref(uint8_t* apdu, const BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value)
{
	if (!value) return 0;
	// The order differs from the reference without a property: the object comes first under tag 0
	// and the optional device last under tag 3.
	int len = encode_context_object_id(apdu, 0, value->object_identifier.type, value->object_identifier.instance);
	if (len <= 0) return 0;
	len += encode_context_enumerated(apdu ? apdu + len : nullptr, 1,
	                                 static_cast<uint32_t>(value->property_identifier));
	// Only BACNET_ARRAY_ALL means that there is no index. An index of 0 is a real one and is sent.
	if (value->array_index != BACNET_ARRAY_ALL)
		len += encode_context_unsigned(apdu ? apdu + len : nullptr, 2, value->array_index);
	if (isDevice(value->device_identifier))
	{
		// The device is written behind whatever came before, so its offset depends on the index.
		// With property 85, index 3 and a device the parts are 5 + 2 + 2 + 5 = 14 octets.
		const int deviceLen = encode_context_object_id(apdu ? apdu + len : nullptr, 3, value->device_identifier.type,
		                                               value->device_identifier.instance);
		if (deviceLen <= 0) return 0;
		len += deviceLen;
	}
	return len;
}

int bacapp_encode_context_device_obj_property_ref(uint8_t* apdu, uint8_t tag_number,
                                                  const BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value)
{
	return encodeEnclosed(apdu, tag_number,
	                      [&](uint8_t* out) { return bacapp_encode_device_obj_property_ref(out, value); });
}

// Parts are read in ascending tag order, and an optional one counts as absent when its tag is not
// next. Octets behind the last part are not examined here; the returned length tells the caller
// where they start.
int bacapp_decode_device_obj_property_ref(const uint8_t* apdu, uint32_t apdu_len,
                                          BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value)
{
	BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE decoded = {};
	uint32_t len = 0;
	if (!advance(decode_context_object_id(apdu, apdu_len, 0, &decoded.object_identifier.type,
	                                      &decoded.object_identifier.instance),
	             len))
		return BACNET_STATUS_ERROR;
	uint32_t property = 0;
	if (!advance(decode_context_enumerated(apdu + len, apdu_len - len, 1, &property), len)) return BACNET_STATUS_ERROR;
	// The record's enumeration holds property identifiers up to 2^31 - 1; nothing larger names a property.
	if (property > MAX_BACNET_PROPERTY_ID) return BACNET_STATUS_ERROR;
	decoded.property_identifier = static_cast<BACNET_PROPERTY_ID>(property);
	// The default has to be set explicitly, because the zero from initialisation would be read as
	// index 0.
	decoded.array_index = BACNET_ARRAY_ALL;
	// The second condition runs only when tag 2 comes next, so a missing index is accepted while a
	// malformed one fails the whole reference.
	if (decode_is_context_tag(apdu + len, apdu_len - len, 2) &&
	    !advance(decode_context_unsigned(apdu + len, apdu_len - len, 2, &decoded.array_index), len))
		return BACNET_STATUS_ERROR;
	// Marked absent first, then overwritten if tag 3 follows.
	setNoDevice(decoded.device_identifier);
	if (decode_is_context_tag(apdu + len, apdu_len - len, 3) &&
	    !advance(decode_context_object_id(apdu + len, apdu_len - len, 3, &decoded.device_identifier.type,
	                                      &decoded.device_identifier.instance),
	             len))
		return BACNET_STATUS_ERROR;
	if (value) *value = decoded;
	return static_cast<int>(len);
}

int bacapp_decode_context_device_obj_property_ref(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                                  BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value)
{
	return decodeEnclosed(apdu, apdu_len, tag_number, [&](const uint8_t* in, uint32_t len) {
		return bacapp_decode_device_obj_property_ref(in, len, value);
	});
}

// Checks of written values

bool WPValidateArgType(const BACnet_Application_Data_Value* value, uint8_t expected_tag,
                       BACNET_ERROR_CLASS* error_class, BACNET_ERROR_CODE* error_code)
{
	// A null value is reported as a wrong data type. On success the error outputs are left
	// untouched, so callers should read them only after a false result.
	if (value && value->tag == expected_tag) return true;
	setError(error_class, error_code, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE);
	return false;
}

bool WPValidateString(const BACnet_Application_Data_Value* value, uint32_t max_len, bool empty_allowed,
                      BACNET_ERROR_CLASS* error_class, BACNET_ERROR_CODE* error_code)
{
	// The type has to be checked first, because the character string member is meaningful only
	// under that tag. The check has set the error already when it fails.
	if (!WPValidateArgType(value, BACNET_APPLICATION_TAG_CHARACTER_STRING, error_class, error_code)) return false;
	const size_t length = characterstring_length(&value->value.character_string);
	// The limit is inclusive: a length equal to max_len passes. An empty string is refused with
	// the same out-of-range error as one that is too long, unless empty_allowed is set.
	if ((length == 0 && !empty_allowed) || length > max_len)
	{
		setError(error_class, error_code, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
		return false;
	}
	return true;
}
