//
// fuzz_iam.cpp
//
// I-Am parameters: whatever decodes re-encodes to parameters that decode to the same values.
//

#include "ServiceFuzzing.h"

#include <bacnet-stack/iam_whois.h>

using ServiceFuzzing::require;

// Decodes the input into four values, encodes them, decodes the result into a second set and
// aborts unless both sets agree.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	uint32_t device = 0;
	unsigned maxApdu = 0;
	BACNET_SEGMENTATION segmentation = SEGMENTATION_BOTH;
	uint16_t vendor = 0;
	const int length = iam_decode_service_request(data, ServiceFuzzing::inputLength(size), &device, &maxApdu,
	                                              &segmentation, &vendor);
	if (length <= 0)
		return 0;
	// A decoder that accepts the input must have used all of it; leftover octets count as a
	// failure.
	require(static_cast<size_t>(length) == size);
	uint8_t apdu[MAX_APDU];
	const int encoded = iam_encode_apdu(apdu, device, maxApdu, segmentation, vendor);
	require(encoded > 2);
	uint32_t device2 = 0;
	unsigned maxApdu2 = 0;
	BACNET_SEGMENTATION segmentation2 = SEGMENTATION_BOTH;
	uint16_t vendor2 = 0;
	// The two header octets are skipped, and the decoder must take exactly what remains.
	require(iam_decode_service_request(apdu + 2, static_cast<uint32_t>(encoded - 2), &device2, &maxApdu2,
	                                   &segmentation2, &vendor2) == encoded - 2);
	require(device == device2 && maxApdu == maxApdu2 && segmentation == segmentation2 && vendor == vendor2);
	return 0;
}
