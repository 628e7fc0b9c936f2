//
// timesync.cpp
//

#include <bacnet-stack/timesync.h>

#include "ServiceReader.h"
#include "ServiceWriter.h"

#include <bacnet-stack/codec.h>

using BACnetStackServices::ServiceReader;
using BACnetStackServices::ServiceWriter;

namespace
{

// Both services carry a date followed by a time and differ only in the service choice, so the two
// public encoders share this body.
int encodeTimeSync(uint8_t* apdu, uint8_t service, const BACnet_Date* date, const BACnet_Time* time)
{
	if (!date || !time)
		return BACNET_STATUS_ERROR;
	ServiceWriter out(apdu);
	out.unconfirmedHeader(service)
	    .add([&](uint8_t* at) { return encode_application_date(at, date); })
	    .add([&](uint8_t* at) { return encode_application_time(at, time); });
	return out.result();
}

} // namespace

int timesync_encode_apdu(uint8_t* apdu, const BACnet_Date* date, const BACnet_Time* time)
{
	return encodeTimeSync(apdu, SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION, date, time);
}

int timesync_utc_encode_apdu(uint8_t* apdu, const BACnet_Date* date, const BACnet_Time* time)
{
	return encodeTimeSync(apdu, SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION, date, time);
}

// Serves either service, as the parameters look alike. The caller must already know which one
// arrived, since the service choice is not examined here.
int timesync_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Date* date, BACnet_Time* time)
{
	ServiceReader in(apdu, apdu_len);
	// Locals hold the results until both parts are read and nothing follows, so a failure leaves
	// the outputs untouched.
	BACnet_Date decodedDate{};
	BACnet_Time decodedTime{};
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_date(at, left, &decodedDate); });
	in.take([&](const uint8_t* at, uint32_t left) { return decode_application_time(at, left, &decodedTime); });
	if (!in.ok() || !in.atEnd())
		return BACNET_STATUS_ERROR;
	// Either output may be null when the caller does not need it.
	if (date)
		*date = decodedDate;
	if (time)
		*time = decodedTime;
	return in.result();
}
