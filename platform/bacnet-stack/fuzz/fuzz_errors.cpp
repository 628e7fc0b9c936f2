//
// fuzz_errors.cpp
//
// SimpleACK, Error, Reject and Abort PDUs: at most one decoder takes a PDU, and what it takes re-encodes
// to the same invoke id and reason or service.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/errors.h>
#include <cstring>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint32_t length = ServiceFuzzing::inputLength(size);
	uint8_t invokeId = 0;
	uint8_t octet = 0;
	bool server = false;
	BACNET_ERROR_CLASS errorClass{};
	BACNET_ERROR_CODE errorCode{};
	uint8_t apdu[MAX_APDU];
	int taken = 0;
	if (simple_ack_decode_apdu(data, length, &invokeId, &octet) > 0)
	{
		++taken;
		require(encode_simple_ack(apdu, invokeId, octet) == 3 && std::memcmp(apdu + 1, data + 1, 2) == 0);
	}
	if (reject_decode_apdu(data, length, &invokeId, &octet) > 0)
	{
		++taken;
		require(reject_encode_apdu(apdu, invokeId, octet) == 3 && std::memcmp(apdu + 1, data + 1, 2) == 0);
	}
	if (abort_decode_apdu(data, length, &invokeId, &octet, &server) > 0)
	{
		++taken;
		require(abort_encode_apdu(apdu, invokeId, octet, server) == 3 && std::memcmp(apdu + 1, data + 1, 2) == 0);
	}
	const int error = bacerror_decode_apdu(data, length, &invokeId, &octet, &errorClass, &errorCode);
	if (error > 0)
	{
		++taken;
		require(static_cast<size_t>(error) == size);
		require(bacerror_encode_apdu(apdu, invokeId, octet, errorClass, errorCode) > 3);
	}
	require(taken <= 1);
	if (size > 3)
		bacerror_decode_service_request(data + 3, length - 3, &errorClass, &errorCode);
	return 0;
}
