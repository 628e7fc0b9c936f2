//
// fuzz_whois.cpp
//
// Who-Is parameters: decoded limits re-encode to the same limits.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/iam_whois.h>

using ServiceFuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	int32_t low = 0;
	int32_t high = 0;
	const int length = whois_decode_service_request(data, ServiceFuzzing::inputLength(size), &low, &high);
	// Zero is not a failure here: a Who-Is without limits has no parameters, so an empty input
	// goes on to the round trip.
	if (length < 0)
		return 0;
	require(static_cast<size_t>(length) == size);
	uint8_t apdu[MAX_APDU];
	const int encoded = whois_encode_apdu(apdu, low, high);
	require(encoded >= 2);
	int32_t low2 = 0;
	int32_t high2 = 0;
	// An unconfirmed request has two header octets; when nothing follows them, the decoder gets
	// length 0 and must return 0.
	require(whois_decode_service_request(apdu + 2, static_cast<uint32_t>(encoded - 2), &low2, &high2) == encoded - 2);
	require(low == low2 && high == high2);
	return 0;
}
