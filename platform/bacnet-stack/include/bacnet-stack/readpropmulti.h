//
// readpropmulti.h
//
// ReadPropertyMultiple (clause 15.7): the request as a list of read-access records, its decoding for a
// server, the pieces a server builds its acknowledgement from, and the acknowledgement decoded into
// read-access records with their values.
//

#ifndef BACnetStack_readpropmulti_INCLUDED
#define BACnetStack_readpropmulti_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/services.h>
#include <cstddef>
#include <cstdint>

/// Writes a ReadPropertyMultiple request APDU (confirmed, unsegmented, accepting MAX_APDU octets) for the
/// list of records: each object with its properties and array indexes (an index of BACNET_ARRAY_ALL is not
/// sent); values and errors of the records are not looked at. At most max_apdu octets (never more than
/// MAX_APDU) are written. 0 for a null list; BACNET_STATUS_ERROR when the APDU does not fit.
int rpm_encode_apdu(uint8_t* apdu, size_t max_apdu, uint8_t invoke_id, const BACnet_Read_Access_Data* read_access_data);

/// Reads the parameters of a ReadPropertyMultiple request into first and records chained behind it, one
/// per object, each with its list of property references (array index BACNET_ARRAY_ALL when none is given,
/// no value). Records after the first and every property reference are allocated with calloc and linked
/// as soon as they are allocated; rpm_ack_free_all releases them, also after a failure. A reference whose
/// array index was sent as 4294967295 keeps BACNET_ARRAY_ALL and carries error class property and code
/// invalid-array-index, which the server answers for it; every other reference carries class and code 0.
/// BACNET_STATUS_MISSING_PARAMETER for an object with an empty list of properties or parameters that end
/// early, BACNET_STATUS_ERROR for other malformed parameters.
int rpm_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Access_Data* first);

/// Writes the header of a ReadPropertyMultiple acknowledgement.
int rpm_ack_encode_apdu_init(uint8_t* apdu, uint8_t invoke_id);

/// Writes the start of one object's results: its identifier and the opening of its list of results.
int rpm_ack_encode_apdu_object_begin(uint8_t* apdu, BACNET_OBJECT_TYPE object_type, uint32_t object_instance);

/// Writes the property of one result: its identifier and, unless it is BACNET_ARRAY_ALL, the array index.
int rpm_ack_encode_apdu_object_property(uint8_t* apdu, BACNET_PROPERTY_ID property, uint32_t array_index);

/// Writes the value of one result: the encoded value between its enclosing tags.
int rpm_ack_encode_apdu_object_property_value(uint8_t* apdu, const uint8_t* application_data, uint32_t length);

/// Writes the error of one result in place of its value.
int rpm_ack_encode_apdu_object_property_error(uint8_t* apdu, BACNET_ERROR_CLASS error_class,
                                              BACNET_ERROR_CODE error_code);

/// Writes the end of one object's results.
int rpm_ack_encode_apdu_object_end(uint8_t* apdu);

/// Reads the parameters of a ReadPropertyMultiple acknowledgement into first and records chained behind it,
/// one per object, each with its property references: a value read is a chain of values; a property that
/// failed has no value and carries the error (see BACnet_Property_Reference for an empty value). Records
/// after the first, property references and values are allocated with calloc and linked as soon as they
/// are allocated; the caller releases them with free or rpm_ack_free_all, also after a failure.
int rpm_ack_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Read_Access_Data* first);

/// Releases what the decoders above allocated: the property references and values of first and of every
/// record chained behind it, and those records themselves. first, which belongs to the caller, is left
/// with no properties and no next record. Nothing happens for null.
void rpm_ack_free_all(BACnet_Read_Access_Data* first);

#endif // BACnetStack_readpropmulti_INCLUDED
