//
// apdu.h
//
// What the APDU headers of clause 20.1 share: the PDU types (BACNET_PDU_TYPE in enums.h), the octet that
// announces the segments and APDU length a requester accepts, and the services this controller executes.
//

#ifndef BACnetStack_apdu_INCLUDED
#define BACnetStack_apdu_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Flags of the first octet of a confirmed request (with PDU_TYPE_CONFIRMED_SERVICE_REQUEST).
#define BACNET_PDU_FLAG_SEGMENTED_MESSAGE 0x08
#define BACNET_PDU_FLAG_MORE_FOLLOWS 0x04
#define BACNET_PDU_FLAG_SEGMENTED_RESPONSE_ACCEPTED 0x02

/// Flag of the first octet of an Abort PDU: sent by the server of the transaction.
#define BACNET_PDU_FLAG_ABORT_SERVER 0x01

/// The upper four bits of an APDU's first octet.
#define BACNET_PDU_TYPE_MASK 0xF0

/// The second octet of a confirmed request: the number of segments a requester accepts in its upper bits
/// (0 unspecified, 2 to 64, or more than 64) and the largest APDU it accepts in its lower four bits. A
/// number of segments without a code of its own takes the next smaller one; an APDU length between the
/// standard sizes takes the next smaller size (50 at least).
uint8_t encode_max_segs_max_apdu(unsigned max_segs, unsigned max_apdu);

/// The largest APDU a requester accepts, from the second octet of its confirmed request; the reserved codes
/// read as 50, the smallest size.
unsigned decode_max_apdu(uint8_t octet);

/// The number of segments a requester accepts from the second octet of its confirmed request: 0 for
/// unspecified, 65 for more than 64.
unsigned decode_max_segs(uint8_t octet);

/// True when this controller executes the service of that Protocol_Services_Supported bit as a server:
/// Who-Is, Who-Has, I-Am, ReadProperty, ReadPropertyMultiple, WriteProperty, ReadRange,
/// ReinitializeDevice, SubscribeCOV, DeviceCommunicationControl, UnconfirmedPrivateTransfer,
/// TimeSynchronization and UTCTimeSynchronization.
bool apdu_service_supported(BACNET_SERVICES_SUPPORTED service_supported);

#endif // BACnetStack_apdu_INCLUDED
