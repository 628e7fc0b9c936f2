//
// writeprop.h
//
// WriteProperty (clause 15.9): the request, with the value carried encoded.
//

#ifndef BACnetStack_writeprop_INCLUDED
#define BACnetStack_writeprop_INCLUDED

#include <bacnet-stack/config.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/enums.h>
#include <cstdint>

struct BACnet_Write_Property_Data
	/// The parameters of a WriteProperty request, with room for a value as long as an APDU.
{
	BACNET_OBJECT_TYPE object_type;       /// The object's type.
	uint32_t object_instance;             /// The object's instance number.
	BACNET_PROPERTY_ID object_property;   /// The property.
	uint32_t array_index;                 /// The array element, or BACNET_ARRAY_ALL for the whole property.
	uint8_t application_data[MAX_APDU];   /// The encoded value (without its enclosing tags).
	int application_data_len;             /// Octets used of application_data.
	uint8_t priority;                     /// 1 to 16, or BACNET_NO_PRIORITY when none is sent.
	BACNET_ERROR_CLASS error_class;       /// The error of a refused write.
	BACNET_ERROR_CODE error_code;         /// The error of a refused write.
};

/// Writes a WriteProperty request APDU (confirmed, unsegmented, accepting MAX_APDU octets); the priority
/// is sent unless it is BACNET_NO_PRIORITY. BACNET_STATUS_ERROR when application_data_len is negative or
/// the APDU does not fit.
int wp_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Write_Property_Data* data);

/// Reads the parameters of a WriteProperty request: object, property, array index (BACNET_ARRAY_ALL when
/// none is given), the value's octets copied into application_data, and the priority (1 to 16, or
/// BACNET_NO_PRIORITY when none is given). The octets consumed; BACNET_STATUS_OUT_OF_RANGE when a priority is
/// given that is not 1 to 16 (0 included); BACNET_STATUS_MISSING_PARAMETER when the parameters end before the
/// property or the value; BACNET_STATUS_INVALID_ARRAY_INDEX (the rest decoded) when the array index was sent as
/// 4294967295; BACNET_STATUS_ERROR for other malformed parameters. The error members stay.
int wp_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Write_Property_Data* data);

#endif // BACnetStack_writeprop_INCLUDED
