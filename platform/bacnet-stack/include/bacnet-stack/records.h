//
// records.h
//
// Plain records shared by every part of the BACnet layer: object identifiers and device addresses.
//

#ifndef BACnetStack_records_INCLUDED
#define BACnetStack_records_INCLUDED

#include <bacnet-stack/config.h>
#include <cstdint>

/// Array index that stands for "no index": the whole property.
#define BACNET_ARRAY_ALL 0xFFFFFFFFu

/// Device instance that stands for "no device".
#define BACNET_NO_DEV_ID 0xFFFFFFFFu

/// Object type that stands for "no device type" in a device identifier.
#define BACNET_NO_DEV_TYPE 0xFFFFu

/// Network number of a global broadcast.
#define BACNET_BROADCAST_NETWORK 0xFFFFu

/// Result of a decoder that found its input malformed, truncated or of another tag.
#define BACNET_STATUS_ERROR (-1)

/// Result of a request decoder whose parameters are well formed but carry a value outside the range of its
/// type (a WriteProperty priority of 0 or above 16, a ReadRange count beyond INTEGER16): the request is
/// rejected with parameter-out-of-range. (-2 is BACNET_STATUS_ABORT of the stateful half.)
#define BACNET_STATUS_OUT_OF_RANGE (-3)

/// Result of a request decoder whose parameters are well formed but carry an enumerated value that is none of
/// its choices: the request is rejected with undefined-enumeration.
#define BACNET_STATUS_UNDEFINED_ENUMERATION (-4)

/// Result of a request decoder whose parameters end before a parameter that the service requires (a
/// ReadProperty without its property identifier, a WriteProperty without its value, a ReadPropertyMultiple
/// object with an empty list of properties): the request is rejected with missing-required-parameter.
#define BACNET_STATUS_MISSING_PARAMETER (-5)

/// Result of a request decoder whose parameters carry the array index 4294967295 explicitly. The records mark
/// "no index" with that same number (BACNET_ARRAY_ALL), so a sent index of that value is no element of any
/// array and must not read or write the whole property: the request is answered with invalid-array-index.
/// The record is filled as far as the decoder got, the array index left at BACNET_ARRAY_ALL.
#define BACNET_STATUS_INVALID_ARRAY_INDEX (-6)

struct BACnet_Object_Id
	/// An object identifier unpacked into its object type and instance number. Like every record of this
	/// layer it is a trivial type: value-initialise it (`BACnet_Object_Id id{};`) for all zero.
{
	uint16_t type;     /// Object type (10 bits on the wire).
	uint32_t instance; /// Instance number (22 bits on the wire).
};

struct BACnet_Device_Address
	/// Where a BACnet device is reached: the MAC on the local network, or a router's MAC plus the
	/// network number and station address of a remote device.
{
	uint8_t mac_len;          /// Octets used of mac; 0 is a local broadcast.
	uint8_t mac[MAX_MAC_LEN]; /// Local MAC (for B/IP: IPv4 address and UDP port, network byte order).
	uint16_t net;             /// Network number: 0 local, 0xFFFF global broadcast.
	uint8_t adr_len;          /// Octets used of adr; 0 with a remote net is a remote broadcast.
	uint8_t adr[MAX_MAC_LEN]; /// Station address on the remote network.
};

#endif // BACnetStack_records_INCLUDED
