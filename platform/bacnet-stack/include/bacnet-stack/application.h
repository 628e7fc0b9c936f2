//
// application.h
//
// Application data values (any primitive value with its tag), date-times and device-object(-property)
// references as whole productions, and the checks of a value written with WriteProperty.
//
// Results follow codec.h: octets written or consumed, BACNET_STATUS_ERROR (negative) on failure; decoders
// never read beyond the length they are given.
//

#ifndef BACnetStack_application_INCLUDED
#define BACnetStack_application_INCLUDED

#include <bacnet-stack/codec.h>
#include <bacnet-stack/datetime.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/strings.h>
#include <cstdint>

struct BACnet_Application_Data_Value
	/// One primitive value with its application tag, optionally sent under a context tag, and a link to
	/// the next value of a list. A trivial record: value-initialise it for a NULL with no next value.
{
	bool context_specific; /// True when the value travels under context_tag rather than its application tag.
	uint8_t context_tag;   /// The context tag number when context_specific is set.
	uint8_t tag;           /// The application tag (BACNET_APPLICATION_TAG) that says which member of value holds.
	union
	{
		bool boolean;
		uint32_t unsigned_int;
		int32_t signed_int;
		float real;
		double double_real;
		BACnet_Octet_String octet_string;
		BACnet_Character_String character_string;
		BACnet_Bit_String bit_string;
		uint32_t enumerated;
		BACnet_Date date;
		BACnet_Time time;
		BACnet_Object_Id object_id;
	} value;                             /// The value, by tag.
	BACnet_Application_Data_Value* next; /// The next value of a list (not owned), or null.
};

struct BACNET_DEVICE_OBJECT_REFERENCE
	/// BACnetDeviceObjectReference: an object, optionally on another device.
{
	BACnet_Object_Id device_identifier; /// The device; a type other than OBJECT_DEVICE means none.
	BACnet_Object_Id object_identifier; /// The object.
};

struct BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE
	/// BACnetDeviceObjectPropertyReference: a property (or one array element) of an object, optionally on
	/// another device.
{
	BACnet_Object_Id object_identifier;     /// The object.
	BACNET_PROPERTY_ID property_identifier; /// The property.
	uint32_t array_index;                   /// The array element, or BACNET_ARRAY_ALL for none.
	BACnet_Object_Id device_identifier;     /// The device; a type other than OBJECT_DEVICE means none.
};

// Application data values

/// Writes the value under its application tag (context_specific is not looked at).
int bacapp_encode_application_data(uint8_t* apdu, const BACnet_Application_Data_Value* value);

/// Writes the value's content under the given context tag: NULL as an empty context tag, BOOLEAN as one
/// content octet, the other types with their application content.
int bacapp_encode_context_data(uint8_t* apdu, uint8_t tag_number, const BACnet_Application_Data_Value* value);

/// Writes the value under context_tag when context_specific is set, else under its application tag.
int bacapp_encode_data(uint8_t* apdu, const BACnet_Application_Data_Value* value);

/// Reads one application-tagged value into value (context flag cleared; next left as it is). A context,
/// opening or closing tag, a reserved tag (13 to 15) or a malformed value is an error.
int bacapp_decode_application_data(const uint8_t* apdu, uint32_t apdu_len, BACnet_Application_Data_Value* value);

/// Reads one context-tagged primitive whose content is of the application type tag (the type the
/// production gives that context tag); an empty content of a type that cannot be empty reads as NULL.
/// value gets the context flag and number; next is left as it is.
int bacapp_decode_context_data(const uint8_t* apdu, uint32_t apdu_len, BACnet_Application_Data_Value* value,
                               uint8_t tag);

/// Copies tag, context flag and number and the value from src to dest; dest's next stays. False when
/// either is null.
bool bacapp_copy(BACnet_Application_Data_Value* dest, const BACnet_Application_Data_Value* src);

// Date-times (BACnetDateTime: an application Date followed by an application Time)

int bacapp_encode_datetime(uint8_t* apdu, const BACnet_DateTime* value);
int bacapp_encode_context_datetime(uint8_t* apdu, uint8_t tag_number, const BACnet_DateTime* value);
int bacapp_decode_datetime(const uint8_t* apdu, uint32_t apdu_len, BACnet_DateTime* value);
int bacapp_decode_context_datetime(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                   BACnet_DateTime* value);

// Device-object references (device-identifier [0] only for a device, object-identifier [1])

int bacapp_encode_device_obj_ref(uint8_t* apdu, const BACNET_DEVICE_OBJECT_REFERENCE* value);
int bacapp_encode_context_device_obj_ref(uint8_t* apdu, uint8_t tag_number,
                                         const BACNET_DEVICE_OBJECT_REFERENCE* value);

/// A reference without a device identifier reads with device type BACNET_NO_DEV_TYPE and instance
/// BACNET_NO_DEV_ID.
int bacapp_decode_device_obj_ref(const uint8_t* apdu, uint32_t apdu_len, BACNET_DEVICE_OBJECT_REFERENCE* value);
int bacapp_decode_context_device_obj_ref(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                         BACNET_DEVICE_OBJECT_REFERENCE* value);

// Device-object-property references (object-identifier [0], property-identifier [1], property-array-index
// [2] unless BACNET_ARRAY_ALL, device-identifier [3] only for a device)

int bacapp_encode_device_obj_property_ref(uint8_t* apdu, const BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value);
int bacapp_encode_context_device_obj_property_ref(uint8_t* apdu, uint8_t tag_number,
                                                  const BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value);

/// A missing array index reads as BACNET_ARRAY_ALL, a missing device as in bacapp_decode_device_obj_ref.
int bacapp_decode_device_obj_property_ref(const uint8_t* apdu, uint32_t apdu_len,
                                          BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value);
int bacapp_decode_context_device_obj_property_ref(const uint8_t* apdu, uint32_t apdu_len, uint8_t tag_number,
                                                  BACNET_DEVICE_OBJECT_PROPERTY_REFERENCE* value);

// Checks of written values

/// True when the value carries the expected application tag; otherwise false with error class property
/// and error code invalid-data-type.
bool WPValidateArgType(const BACnet_Application_Data_Value* value, uint8_t expected_tag,
                       BACNET_ERROR_CLASS* error_class, BACNET_ERROR_CODE* error_code);

/// True when the value is a character string of at most max_len octets, empty only when empty_allowed.
/// A wrong tag fails as in WPValidateArgType; a wrong length with error class property and error code
/// value-out-of-range.
bool WPValidateString(const BACnet_Application_Data_Value* value, uint32_t max_len, bool empty_allowed,
                      BACNET_ERROR_CLASS* error_class, BACNET_ERROR_CODE* error_code);

#endif // BACnetStack_application_INCLUDED
