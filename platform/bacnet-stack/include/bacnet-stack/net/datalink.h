//
// datalink.h
//
// Start-up and upkeep of the data link from the process environment:
//
//   BACNET_IFACE          interface whose IPv4 address this node takes (default: the first that is up and
//                         not a loopback, else the loopback)
//   BACNET_IP_PORT        UDP port (default 47808)
//   BACNET_APDU_TIMEOUT   milliseconds a confirmed request waits for its answer (default: the APDU layer's)
//   BACNET_APDU_RETRIES   times a confirmed request is sent again (default: the APDU layer's)
//
// Values that are not whole numbers in range are ignored (the default stays). BBMD and foreign-device
// settings are not read: this node registers with no BBMD.
//

#ifndef BACnetStack_net_datalink_INCLUDED
#define BACnetStack_net_datalink_INCLUDED

#include <cstdint>

/// Reads the environment, sets the APDU time-out and retries, and opens the B/IP socket (bip_init). False
/// when the socket cannot be opened.
bool dlenv_init(void);

/// Advances the data link's time by that many seconds. Without a BBMD registration there is nothing to
/// renew; the call is there for the server loop's fixed set of timers.
void dlenv_maintenance_timer(uint16_t seconds);

#endif // BACnetStack_net_datalink_INCLUDED
