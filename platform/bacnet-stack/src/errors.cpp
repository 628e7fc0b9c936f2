//
// errors.cpp
//

#include <bacnet-stack/errors.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"

#include <bacnet-stack/codec.h>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

// Decoded classes and codes above this are refused before they are cast to their enumeration
// types.
constexpr uint32_t LARGEST_ERROR_ENUMERATION = 65535;

// Simple ack, reject and abort share this layout: the PDU type with its flags, the invoke id, then
// one octet that is a service choice or a reason.
int encodeThreeOctets(uint8_t* apdu, uint8_t first, uint8_t second, uint8_t third)
{
	const uint8_t pdu[] = {first, second, third};
	ServiceWriter out(apdu);
	out.octets(pdu, sizeof(pdu));
	return out.result();
}

int decodeThreeOctets(const uint8_t* apdu, uint32_t apdu_len, BACNET_PDU_TYPE type, uint8_t* invokeId, uint8_t* third)
	/// A PDU of exactly three octets of the type (flags aside): its invoke id and its third octet.
{
	// The mask drops the flag bits, so an abort matches with or without its server flag. The
	// length must be exact: trailing octets are refused as well as a short PDU.
	if (!apdu || apdu_len != 3 || (apdu[0] & BACNET_PDU_TYPE_MASK) != type)
		return BACNET_STATUS_ERROR;
	// Both outputs are optional, and neither is touched unless the PDU has matched.
	if (invokeId)
		*invokeId = apdu[1];
	if (third)
		*third = apdu[2];
	return 3;
}

} // namespace

int encode_simple_ack(uint8_t* apdu, uint8_t invoke_id, uint8_t service_choice)
{
	return encodeThreeOctets(apdu, PDU_TYPE_SIMPLE_ACK, invoke_id, service_choice);
}

int simple_ack_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* service_choice)
{
	return decodeThreeOctets(apdu, apdu_len, PDU_TYPE_SIMPLE_ACK, invoke_id, service_choice);
}

// The class and the code follow the three header octets as two application-tagged enumerated
// values, in that order.
int bacerror_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint8_t service_choice, BACNET_ERROR_CLASS error_class,
                         BACNET_ERROR_CODE error_code)
{
	const uint8_t header[] = {PDU_TYPE_ERROR, invoke_id, service_choice};
	ServiceWriter out(apdu);
	out.octets(header, sizeof(header))
	    .add([&](uint8_t* at) { return encode_application_enumerated(at, error_class); })
	    .add([&](uint8_t* at) { return encode_application_enumerated(at, error_code); });
	return out.result();
}

// Expects only the part after the three header octets; bacerror_decode_apdu strips those before
// calling it.
int bacerror_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACNET_ERROR_CLASS* error_class,
                                    BACNET_ERROR_CODE* error_code)
{
	ServiceReader in(apdu, apdu_len);
	uint32_t decodedClass = 0;
	uint32_t decodedCode = 0;
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_enumerated(at, left, &decodedClass); });
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_enumerated(at, left, &decodedCode); });
	// Checks both values before either output is written, so a valid class followed by a bad code
	// changes nothing.
	if (!in.ok() || !in.atEnd() || decodedClass > LARGEST_ERROR_ENUMERATION || decodedCode > LARGEST_ERROR_ENUMERATION)
		return BACNET_STATUS_ERROR;
	if (error_class)
		*error_class = static_cast<BACNET_ERROR_CLASS>(decodedClass);
	if (error_code)
		*error_code = static_cast<BACNET_ERROR_CODE>(decodedCode);
	return in.result();
}

// Checks and skips the header here, leaves the rest to bacerror_decode_service_request, and
// returns a length that covers both.
int bacerror_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* service_choice,
                         BACNET_ERROR_CLASS* error_class, BACNET_ERROR_CODE* error_code)
{
	// Requiring three octets also keeps apdu_len - 3 from wrapping below zero. A bare header
	// passes this test and hands an empty body to the service decoder.
	if (!apdu || apdu_len < 3 || (apdu[0] & BACNET_PDU_TYPE_MASK) != PDU_TYPE_ERROR)
		return BACNET_STATUS_ERROR;
	const int length = bacerror_decode_service_request(apdu + 3, apdu_len - 3, error_class, error_code);
	if (length < 0)
		return length;
	// Written only after the body has been decoded, so a malformed error leaves the invoke id and
	// service choice untouched.
	if (invoke_id)
		*invoke_id = apdu[1];
	if (service_choice)
		*service_choice = apdu[2];
	return length + 3;
}

int reject_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint8_t reject_reason)
{
	return encodeThreeOctets(apdu, PDU_TYPE_REJECT, invoke_id, reject_reason);
}

int reject_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* reject_reason)
{
	return decodeThreeOctets(apdu, apdu_len, PDU_TYPE_REJECT, invoke_id, reject_reason);
}

int abort_encode_apdu(uint8_t* apdu, uint8_t invoke_id, uint8_t abort_reason, bool server)
{
	// The flag shares the first octet with the PDU type, and tells whether the server or the
	// client side of the transaction aborted it.
	const uint8_t first = static_cast<uint8_t>(PDU_TYPE_ABORT | (server ? BACNET_PDU_FLAG_ABORT_SERVER : 0));
	return encodeThreeOctets(apdu, first, invoke_id, abort_reason);
}

int abort_decode_apdu(const uint8_t* apdu, uint32_t apdu_len, uint8_t* invoke_id, uint8_t* abort_reason, bool* server)
{
	const int length = decodeThreeOctets(apdu, apdu_len, PDU_TYPE_ABORT, invoke_id, abort_reason);
	// A positive length proves that apdu is not null and holds three octets, so the flag may be
	// read only then. On failure server keeps its value.
	if (length > 0 && server)
		*server = (apdu[0] & BACNET_PDU_FLAG_ABORT_SERVER) != 0;
	return length;
}
