//
// fuzz_rp.cpp
//
// ReadProperty request parameters: a decoded request re-encodes to one that decodes the same.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/readprop.h>

using ServiceFuzzing::require;

// Decodes the input as request parameters, encodes the result and decodes that again; input the
// decoder refuses ends the run without a check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_Read_Property_Data request{};
	if (rp_decode_service_request(data, ServiceFuzzing::inputLength(size), &request) <= 0)
		return 0;
	uint8_t apdu[MAX_APDU];
	const int encoded = rp_encode_apdu(apdu, 1, &request);
	require(encoded > 4);
	BACnet_Read_Property_Data again{};
	// The decoder takes only the parameters, so the four header octets are skipped: 11 octets
	// encoded leave 7, all to be consumed.
	require(rp_decode_service_request(apdu + 4, static_cast<uint32_t>(encoded - 4), &again) == encoded - 4);
	require(request.object_type == again.object_type && request.object_instance == again.object_instance &&
	        request.object_property == again.object_property && request.array_index == again.array_index);
	return 0;
}
