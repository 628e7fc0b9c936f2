//
// fuzz_wp.cpp
//
// WriteProperty request parameters: a decoded request re-encodes, when it fits, to one that decodes to the
// same object, property, value and priority.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/writeprop.h>
#include <cstring>
#include <memory>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The record is kept on the heap, zeroed by make_unique and released on each return path.
	auto request = std::make_unique<BACnet_Write_Property_Data>();
	if (wp_decode_service_request(data, ServiceFuzzing::inputLength(size), request.get()) <= 0)
		return 0;
	// Checked before the length is used: a negative one would turn into a huge size_t in the
	// memcmp below.
	require(request->application_data_len >= 0 && request->application_data_len <= MAX_APDU);
	uint8_t apdu[MAX_APDU];
	const int encoded = wp_encode_apdu(apdu, 1, request.get());
	// A decoded request may still fail to encode, as when value and header together exceed one
	// APDU, so this ends the run without a failure.
	if (encoded < 0)
		return 0;
	auto again = std::make_unique<BACnet_Write_Property_Data>();
	require(wp_decode_service_request(apdu + 4, static_cast<uint32_t>(encoded - 4), again.get()) == encoded - 4);
	// The order matters: the lengths are compared before memcmp runs, so the contents are compared
	// only over a length both records share.
	require(again->object_type == request->object_type && again->object_instance == request->object_instance &&
	        again->object_property == request->object_property && again->array_index == request->array_index &&
	        again->priority == request->priority && again->application_data_len == request->application_data_len &&
	        std::memcmp(again->application_data, request->application_data,
	                    static_cast<size_t>(request->application_data_len)) == 0);
	return 0;
}
