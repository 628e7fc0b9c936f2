//
// errors.h
//
// The answers of a server that carry no data of their own (clause 20.1.4 to 20.1.9): SimpleACK, Error,
// Reject and Abort PDUs.
//
// The whole-PDU decoders take the APDU from its first octet, check its PDU type and fail for any octet
// beyond the PDU. Any output may be null.
//

#ifndef BACnetStack_errors_INCLUDED
#define BACnetStack_errors_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Writes a SimpleACK PDU for the confirmed service with that choice.
int encode_simple_ack(uint8_t* apdu, uint8_t invoke_id, uint8_t service_choice);

/// Reads a SimpleACK PDU.
int simple_ack_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* service_choice);

/// Writes an Error PDU of the confirmed service with that choice.
int bacerror_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint8_t service_choice, BACNET_ERROR_CLASS error_class,
                         BACNET_ERROR_CODE error_code);

/// Reads the parameters of an Error PDU (the octets after its three header octets): exactly an enumerated
/// error class and an enumerated error code, each at most 65535.
int bacerror_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACNET_ERROR_CLASS* error_class,
                                    BACNET_ERROR_CODE* error_code);

/// Reads a whole Error PDU.
int bacerror_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* service_choice,
                         BACNET_ERROR_CLASS* error_class, BACNET_ERROR_CODE* error_code);

/// Writes a Reject PDU with a BACnetRejectReason.
int reject_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint8_t reject_reason);

/// Reads a Reject PDU.
int reject_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* reject_reason);

/// Writes an Abort PDU with a BACnetAbortReason; server is true when the server of the transaction aborts it.
int abort_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint8_t abort_reason, bool server);

/// Reads an Abort PDU.
int abort_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* abort_reason, bool* server);

#endif // BACnetStack_errors_INCLUDED
