//
// fuzz_rp_ack.cpp
//
// ReadProperty acknowledgement parameters, decoded both ways: the value found lies inside the input, the
// full decoder's allocations are all released, and a decoded acknowledgement re-encodes to the same.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <cstring>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const uint32_t length = ServiceFuzzing::inputLength(size);
	BACnet_Read_Access_Data full{};
	const int fullLength = rp_ack_fully_decode_service_request(data, length, &full);
	rpm_ack_free_all(&full);

	BACnet_Read_Property_Data ack{};
	const int decoded = rp_ack_decode_service_request(data, length, &ack);
	require(decoded < 0 ? fullLength < 0 : (fullLength == decoded || fullLength < 0));
	if (decoded <= 0)
		return 0;
	require(ack.application_data >= data && ack.application_data_len >= 0 &&
	        ack.application_data + ack.application_data_len <= data + size);
	uint8_t apdu[MAX_APDU];
	const int encoded = rp_ack_encode_apdu(apdu, 1, &ack);
	if (encoded < 0)
		return 0; // a value too long for one APDU of ours
	BACnet_Read_Property_Data again{};
	require(rp_ack_decode_service_request(apdu + 3, static_cast<uint32_t>(encoded - 3), &again) == encoded - 3);
	require(again.application_data_len == ack.application_data_len &&
	        std::memcmp(again.application_data, ack.application_data, static_cast<size_t>(ack.application_data_len)) == 0);
	return 0;
}
