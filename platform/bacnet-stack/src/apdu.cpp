//
// apdu.cpp
//

#include <bacnet-stack/apdu.h>

namespace
{

// Clause 20.1.2.4: the APDU lengths a requester may announce, by their four-bit code.
constexpr unsigned MAX_APDU_BY_CODE[] = {50, 128, 206, 480, 1024, 1476};
constexpr unsigned MAX_APDU_CODES = sizeof(MAX_APDU_BY_CODE) / sizeof(MAX_APDU_BY_CODE[0]);

// Clause 20.1.2.4: the segment counts by their three-bit code; code 7 stands for more than 64.
constexpr unsigned MAX_SEGS_BY_CODE[] = {0, 2, 4, 8, 16, 32, 64, 65};
constexpr unsigned MAX_SEGS_CODES = sizeof(MAX_SEGS_BY_CODE) / sizeof(MAX_SEGS_BY_CODE[0]);

} // namespace

// Both arguments are rounded down to a table entry. For 10 segments and 1000 octets the codes are
// 3 (8 segments) and 3 (480 octets), which gives 0x33.
uint8_t encode_max_segs_max_apdu(unsigned max_segs, unsigned max_apdu)
{
	uint8_t segsCode = 0;
	for (unsigned code = 1; code < MAX_SEGS_CODES; ++code)
	{
		// The table ascends, so the last match is the largest entry that fits. A single segment
		// matches nothing and keeps code 0.
		if (max_segs >= MAX_SEGS_BY_CODE[code])
			segsCode = static_cast<uint8_t>(code);
	}
	uint8_t apduCode = 0;
	for (unsigned code = 0; code < MAX_APDU_CODES; ++code)
	{
		if (max_apdu >= MAX_APDU_BY_CODE[code])
			apduCode = static_cast<uint8_t>(code);
	}
	return static_cast<uint8_t>((segsCode << 4) | apduCode);
}

unsigned decode_max_apdu(uint8_t octet)
{
	const unsigned code = octet & 0x0F;
	// Codes 6 to 15 have no entry and are read as the smallest length, 50.
	return code < MAX_APDU_CODES ? MAX_APDU_BY_CODE[code] : MAX_APDU_BY_CODE[0];
}

unsigned decode_max_segs(uint8_t octet)
{
	// The mask leaves 0 to 7 and the table has eight entries, so no range check is needed. The top
	// bit is ignored.
	return MAX_SEGS_BY_CODE[(octet >> 4) & 0x07];
}

bool apdu_service_supported(BACNET_SERVICES_SUPPORTED service_supported)
{
	// A fixed list: a service without a case here is reported as unsupported.
	switch (service_supported)
	{
	case SERVICE_SUPPORTED_WHO_IS:
	case SERVICE_SUPPORTED_WHO_HAS:
	case SERVICE_SUPPORTED_I_AM:
	case SERVICE_SUPPORTED_READ_PROPERTY:
	case SERVICE_SUPPORTED_READ_PROP_MULTIPLE:
	case SERVICE_SUPPORTED_WRITE_PROPERTY:
	case SERVICE_SUPPORTED_READ_RANGE:
	case SERVICE_SUPPORTED_REINITIALIZE_DEVICE:
	case SERVICE_SUPPORTED_SUBSCRIBE_COV:
	case SERVICE_SUPPORTED_DEVICE_COMMUNICATION_CONTROL:
	case SERVICE_SUPPORTED_UNCONFIRMED_PRIVATE_TRANSFER:
	case SERVICE_SUPPORTED_TIME_SYNCHRONIZATION:
	case SERVICE_SUPPORTED_UTC_TIME_SYNCHRONIZATION:
		return true;
	default:
		return false;
	}
}
