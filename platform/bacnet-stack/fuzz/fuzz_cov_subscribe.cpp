//
// fuzz_cov_subscribe.cpp
//
// SubscribeCOV parameters: a decoded subscription re-encodes to one that decodes the same.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/cov.h>

using ServiceFuzzing::require;

// Decodes the input, encodes the result with invoke id 1, decodes that again and compares the two
// field by field, aborting on any difference.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BACnet_Subscribe_COV_Data request{};
	if (cov_subscribe_decode_service_request(data, ServiceFuzzing::inputLength(size), &request) <= 0)
		return 0;
	uint8_t apdu[MAX_APDU];
	const int encoded = cov_subscribe_encode_apdu(apdu, 1, &request);
	require(encoded > 4);
	BACnet_Subscribe_COV_Data again{};
	// The service decoder takes parameters only, so the four header octets are skipped, and it
	// must use up exactly the rest.
	require(cov_subscribe_decode_service_request(apdu + 4, static_cast<uint32_t>(encoded - 4), &again) == encoded - 4);
	require(again.subscriberProcessIdentifier == request.subscriberProcessIdentifier &&
	        again.monitoredObjectIdentifier.type == request.monitoredObjectIdentifier.type &&
	        again.monitoredObjectIdentifier.instance == request.monitoredObjectIdentifier.instance &&
	        again.cancellationRequest == request.cancellationRequest &&
	        again.issueConfirmedNotifications == request.issueConfirmedNotifications &&
	        again.lifetime == request.lifetime);
	return 0;
}
