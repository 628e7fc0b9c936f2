//
// config.h
//
// Sizes and limits of the BACnet layer.
//

#ifndef BACnetStack_config_INCLUDED
#define BACnetStack_config_INCLUDED

/// Largest APDU this controller sends or accepts (B/IP over Ethernet).
#define MAX_APDU 1476

/// Largest MAC or station address carried in a device address (B/IP uses 6 octets).
#define MAX_MAC_LEN 7

/// Room of an octet string record; no APDU can carry a longer one.
#define MAX_OCTET_STRING_BYTES MAX_APDU

/// Room of a character string record (in octets, whatever the character set).
#define MAX_CHARACTER_STRING_BYTES MAX_APDU

/// Room of a bit string record: 15 octets, 120 bits.
#define MAX_BITSTRING_BYTES 15

/// Largest object instance number (22 bits).
#define BACNET_MAX_INSTANCE 0x3FFFFF

/// Number of bits of the instance number inside an object identifier.
#define BACNET_INSTANCE_BITS 22

/// Largest object type number (10 bits).
#define BACNET_MAX_OBJECT 0x3FF

/// Write priority that stands for "no priority given".
#define BACNET_NO_PRIORITY 0

/// Highest-precedence slot of the priority array.
#define BACNET_MIN_PRIORITY 1

/// Lowest-precedence slot of the priority array.
#define BACNET_MAX_PRIORITY 16

#endif // BACnetStack_config_INCLUDED
