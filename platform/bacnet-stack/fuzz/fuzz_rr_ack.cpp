//
// fuzz_rr_ack.cpp
//
// ReadRange acknowledgement parameters: the items found lie inside the input.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/readrange.h>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_Read_Range_Data ack{};
	if (rr_ack_decode_service_request(data, ServiceFuzzing::inputLength(size), &ack) <= 0)
		return 0;
	require(ack.application_data_len >= 0);
	// Without items the pointer is not looked at and may be null. Otherwise both ends are checked:
	// 5 octets found at offset 10 need an input of at least 15.
	require(ack.application_data_len == 0 ||
	        (ack.application_data >= data && ack.application_data + ack.application_data_len <= data + size));
	require(bitstring_bits_used(&ack.ResultFlags) <= 120);
	return 0;
}
