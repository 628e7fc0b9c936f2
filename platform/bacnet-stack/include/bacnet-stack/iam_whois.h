//
// iam_whois.h
//
// I-Am and Who-Is (clause 16.1 and 16.10): device discovery.
//

#ifndef BACnetStack_iam_whois_INCLUDED
#define BACnetStack_iam_whois_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Writes an I-Am APDU of the Device object with that instance; BACNET_STATUS_ERROR for an instance
/// above BACNET_MAX_INSTANCE or a segmentation value outside BACnetSegmentation.
int iam_encode_apdu(uint8_t* apdu, uint32_t device_id, unsigned max_apdu, BACNET_SEGMENTATION segmentation,
                    uint16_t vendor_id);

/// Reads the parameters of an I-Am (the octets after the two header octets). Any output may be null.
/// BACNET_STATUS_ERROR unless they are exactly a Device object identifier, an Unsigned maximum APDU
/// length, a BACnetSegmentation and a vendor identifier of at most 16 bits.
int iam_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, uint32_t* device_id, unsigned* max_apdu,
                               BACNET_SEGMENTATION* segmentation, uint16_t* vendor_id);

/// Writes a Who-Is APDU. Limits between 0 and BACNET_MAX_INSTANCE ask the devices of that range; a negative
/// limit asks every device (no range is sent). A limit above BACNET_MAX_INSTANCE gives 0: nothing written.
int whois_encode_apdu(uint8_t* apdu, int32_t low_limit, int32_t high_limit);

/// Reads the parameters of a Who-Is (the octets after the two header octets). No parameters at all are a
/// Who-Is for every device: both limits become -1 and the result is 0. Otherwise both limits must be there,
/// each at most BACNET_MAX_INSTANCE; the result is the octets consumed. Either output may be null.
int whois_decode_service_request(const uint8_t* apdu, uint32_t apdu_len, int32_t* low_limit, int32_t* high_limit);

#endif // BACnetStack_iam_whois_INCLUDED
