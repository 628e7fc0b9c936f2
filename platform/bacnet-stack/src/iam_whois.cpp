//
// iam_whois.cpp
//

#include <bacnet-stack/iam_whois.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"

#include <bacnet-stack/codec.h>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

int iam_encode_apdu(uint8_t* apdu, uint32_t device_id, unsigned max_apdu, BACNET_SEGMENTATION segmentation,
                    uint16_t vendor_id)
{
	// Checked before anything is written. MAX_BACNET_SEGMENTATION is itself refused, so it acts as
	// the bound just past the usable values.
	if (device_id > BACNET_MAX_INSTANCE || segmentation >= MAX_BACNET_SEGMENTATION)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.unconfirmedHeader(SERVICE_UNCONFIRMED_I_AM)
	    .add([&](uint8_t* at) { return encode_application_object_id(at, OBJECT_DEVICE, device_id); })
	    .add([&](uint8_t* at) { return encode_application_unsigned(at, max_apdu); })
	    .add([&](uint8_t* at) { return encode_application_enumerated(at, segmentation); })
	    .add([&](uint8_t* at) { return encode_application_unsigned(at, vendor_id); });
	return out.result();
}

int iam_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, uint32_t* device_id, unsigned* max_apdu,
                               BACNET_SEGMENTATION* segmentation, uint16_t* vendor_id)
{
	// The values are read into wide locals, so they can be range-checked before being narrowed: a
	// vendor id of 65536 would otherwise come out as 0.
	ServiceReader in(apdu, apdu_len);
	uint16_t type = 0;
	uint32_t instance = 0;
	uint32_t maxApdu = 0;
	uint32_t segmented = 0;
	uint32_t vendor = 0;
	// Application tags give only the data type, so the order alone tells the parameters apart.
	// Swapping the two unsigned reads would exchange the APDU size and the vendor id without
	// causing a decoding error.
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_object_id(at, left, &type, &instance); });
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_unsigned(at, left, &maxApdu); });
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_enumerated(at, left, &segmented); });
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_unsigned(at, left, &vendor); });
	if (!in.ok() || !in.atEnd() || type != OBJECT_DEVICE || segmented >= MAX_BACNET_SEGMENTATION || vendor > UINT16_MAX)
		return BACNET_STATUS_ERROR;
	// Each output is optional, and none is written unless the whole message was valid.
	if (device_id)
		*device_id = instance;
	if (max_apdu)
		*max_apdu = maxApdu;
	if (segmentation)
		*segmentation = static_cast<BACNET_SEGMENTATION>(segmented);
	if (vendor_id)
		*vendor_id = static_cast<uint16_t>(vendor);
	return in.result();
}

int whois_encode_apdu(uint8_t* apdu, int32_t low_limit, int32_t high_limit)
{
	// The constant is cast so that the comparison stays signed; compared as unsigned, a limit of
	// -1 would become 4294967295 and be refused. A limit that is too large gives 0, with nothing
	// written, and not a negative status.
	if (low_limit > static_cast<int32_t>(BACNET_MAX_INSTANCE) || high_limit > static_cast<int32_t>(BACNET_MAX_INSTANCE))
		return 0;
	ServiceWriter out(apdu);
	out.unconfirmedHeader(SERVICE_UNCONFIRMED_WHO_IS);
	// The limits are sent as a pair or not at all. If either is negative both are left out, so (5,
	// -1) asks every device just as (-1, -1) does.
	if (low_limit >= 0 && high_limit >= 0)
	{
		out.add([&](uint8_t* at) { return encode_context_unsigned(at, 0, static_cast<uint32_t>(low_limit)); })
		    .add([&](uint8_t* at) { return encode_context_unsigned(at, 1, static_cast<uint32_t>(high_limit)); });
	}
	return out.result();
}

int whois_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, int32_t* low_limit, int32_t* high_limit)
{
	ServiceReader in(apdu, apdu_len);
	// -1 for both limits stands for a request without a range, the same convention
	// whois_encode_apdu accepts.
	int32_t low = -1;
	int32_t high = -1;
	if (!in.atEnd())
	{
		uint32_t first = 0;
		uint32_t last = 0;
		in.take([&](const uint8_t* at, uint32_t left) { return decode_context_unsigned(at, left, 0, &first); });
		in.take([&](const uint8_t* at, uint32_t left) { return decode_context_unsigned(at, left, 1, &last); });
		// Limiting both values to BACNET_MAX_INSTANCE also guarantees that the casts below stay
		// non-negative and cannot be confused with the -1 of an unlimited request.
		if (!in.ok() || !in.atEnd() || first > BACNET_MAX_INSTANCE || last > BACNET_MAX_INSTANCE)
			return BACNET_STATUS_ERROR;
		low = static_cast<int32_t>(first);
		high = static_cast<int32_t>(last);
	}
	if (low_limit)
		*low_limit = low;
	if (high_limit)
		*high_limit = high;
	return in.result();
}
