//
// fuzz_rr.cpp
//
// ReadRange request parameters: a decoded request re-encodes to one that decodes the same, and the
// overhead it announces leaves room for items.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/readrange.h>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_Read_Range_Data request{};
	if (rr_decode_service_request(data, ServiceFuzzing::inputLength(size), &request) <= 0)
		return 0;
	require(request.Overhead > 0 && request.Overhead < MAX_APDU);
	uint8_t apdu[MAX_APDU];
	const int encoded = rr_encode_apdu(apdu, 1, &request);
	require(encoded > 4);
	BACnet_Read_Range_Data again{};
	require(rr_decode_service_request(apdu + 4, static_cast<uint32_t>(encoded - 4), &again) == encoded - 4);
	require(again.RequestType == request.RequestType && again.object_property == request.object_property &&
	        again.array_index == request.array_index);
	if (request.RequestType != RR_READ_ALL)
		require(again.Count == request.Count);
	if (request.RequestType == RR_BY_POSITION || request.RequestType == RR_BY_SEQUENCE)
		require(again.Range.RefIndex == request.Range.RefIndex);
	if (request.RequestType == RR_BY_TIME)
		require(datetime_compare(&again.Range.RefTime, &request.Range.RefTime) == 0);
	return 0;
}
