//
// timesync.h
//
// TimeSynchronization and UTCTimeSynchronization (clause 16.7 and 16.8): a date and a time of day.
//

#ifndef BACnetStack_timesync_INCLUDED
#define BACnetStack_timesync_INCLUDED

#include <bacnet-stack/datetime.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Writes a TimeSynchronization APDU with the local date and time; BACNET_STATUS_ERROR for a null date or time.
int timesync_encode_apdu(uint8_t* apdu, const BACnet_Date* date, const BACnet_Time* time);

/// Writes a UTCTimeSynchronization APDU with the UTC date and time; BACNET_STATUS_ERROR for a null date or time.
int timesync_utc_encode_apdu(uint8_t* apdu, const BACnet_Date* date, const BACnet_Time* time);

/// Reads the parameters of either service (the octets after the two header octets): exactly an
/// application Date and an application Time. Either output may be null.
int timesync_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, BACnet_Date* date, BACnet_Time* time);

#endif // BACnetStack_timesync_INCLUDED
