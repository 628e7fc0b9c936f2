//
// fuzz_timesync.cpp
//
// TimeSynchronization parameters: a decoded date and time re-encode to the same date and time.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/timesync.h>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_DateTime decoded{};
	if (timesync_decode_service_request(data, ServiceFuzzing::inputLength(size), &decoded.date, &decoded.time) <= 0)
		return 0;
	uint8_t apdu[MAX_APDU];
	const int encoded = timesync_encode_apdu(apdu, &decoded.date, &decoded.time);
	require(encoded == 12);
	BACnet_DateTime again{};
	require(timesync_decode_service_request(apdu + 2, 10, &again.date, &again.time) == 10);
	require(datetime_compare(&decoded, &again) == 0 && decoded.date.weekday == again.date.weekday);
	return 0;
}
