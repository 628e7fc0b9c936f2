//
// readprop.h
//
// ReadProperty (clause 15.5): the request, its acknowledgement, and the acknowledgement decoded down to
// application values.
//

#ifndef BACnetStack_readprop_INCLUDED
#define BACnetStack_readprop_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/services.h>
#include <cstdint>

struct BACnet_Read_Property_Data
	/// The parameters of a ReadProperty request and of its acknowledgement. The value travels encoded: a
	/// server writes it into application_data, a decoded acknowledgement points application_data at it.
{
	BACNET_OBJECT_TYPE object_type;    /// The object's type.
	uint32_t object_instance;          /// The object's instance number.
	BACNET_PROPERTY_ID object_property; /// The property.
	uint32_t array_index;              /// The array element, or BACNET_ARRAY_ALL for the whole property.
	uint8_t* application_data;         /// The encoded value (without its enclosing tags), or null.
	int application_data_len;          /// Octets of application_data.
	BACNET_ERROR_CLASS error_class;    /// The error of a failed read.
	BACNET_ERROR_CODE error_code;      /// The error of a failed read.
};

/// Writes a ReadProperty request APDU (confirmed, unsegmented, accepting MAX_APDU octets).
int rp_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Property_Data* data);

/// Reads the parameters of a ReadProperty request into object, property and array index (BACNET_ARRAY_ALL
/// when none is given); the other members stay as they are. BACNET_STATUS_MISSING_PARAMETER when the
/// parameters end before the property identifier, BACNET_STATUS_INVALID_ARRAY_INDEX when the array index was
/// sent as 4294967295, BACNET_STATUS_ERROR for other malformed parameters.
int rp_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Property_Data* data);

/// Writes the start of a ReadProperty acknowledgement: the header, the object, the property, the array
/// index and the opening tag of the value. A server encodes the value right behind it and ends the APDU
/// with rp_ack_encode_apdu_object_property_end.
int rp_ack_encode_apdu_init(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Property_Data* data);

/// Writes the closing tag of the value of a ReadProperty acknowledgement.
int rp_ack_encode_apdu_object_property_end(uint8_t* apdu);

/// Writes a whole ReadProperty acknowledgement with the value in application_data.
int rp_ack_encode_apdu(uint8_t* apdu, uint8_t invoke_id, const BACnet_Read_Property_Data* data);

/// Reads the parameters of a ReadProperty acknowledgement: object, property, array index, and the value's
/// octets, to which application_data then points (inside apdu) with application_data_len. The error
/// members stay as they are.
int rp_ack_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Property_Data* data);

/// Reads the parameters of a ReadProperty acknowledgement down to application values: data gets the
/// object, its next member null, and a listOfProperties of one property reference allocated with calloc,
/// whose value is a chain of values allocated with calloc (see BACnet_Property_Reference for an empty
/// value). The caller releases the reference and every value with free, also after a failure, when
/// whatever was allocated is linked in data.
int rp_ack_fully_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Access_Data* data);

/// Reads the value octets of an acknowledgement that rp_ack_decode_service_request read into ack down to
/// application values, as rp_ack_fully_decode_service_request does, so that a reader that needs the octets and
/// the values decodes the acknowledgement once. The chain points into nothing of ack: ack's octets may go
/// once it returns. Returns the length of the octets, or a negative status; the caller releases what was
/// linked in data with free, also after a failure.
int rp_ack_decode_value_chain(const BACnet_Read_Property_Data* ack, BACnet_Read_Access_Data* data);

/// Reads the value octets of an acknowledgement that rp_ack_decode_service_request read into ack down to a
/// chain of application values, as rp_ack_decode_value_chain does, into records of the caller first: the
/// count records at room, then records allocated with calloc. A value record holds room for a string of
/// MAX_APDU octets: a reader that decodes one answer at a time keeps a few on its stack instead of taking them
/// from the heap for every answer. *first gets the chain, or null for a value without primitives; the caller
/// releases it with rp_ack_free_value_chain and the same room, also after a failure. Returns the length of the
/// octets, or a negative status.
int rp_ack_decode_value_chain_in(const BACnet_Read_Property_Data* ack, BACnet_Application_Data_Value* room,
                                 unsigned count, BACnet_Application_Data_Value** first);

/// Releases the records of a chain of rp_ack_decode_value_chain_in that did not come from room.
void rp_ack_free_value_chain(BACnet_Application_Data_Value* first, const BACnet_Application_Data_Value* room,
                             unsigned count);

#endif // BACnetStack_readprop_INCLUDED
