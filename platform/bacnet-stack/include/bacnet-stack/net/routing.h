//
// routing.h
//
// The gateway of the controller: its own device (index 0) on the local B/IP network and the routed virtual
// devices (indexes 1 and up) on the network numbers of a DNET list, a list of ints ending with a negative
// entry. The devices are selected through the routing callbacks of callbacks.h.
//
// Received NPDUs go through routing_npdu_handler:
// - an APDU for the local network, for a network of the DNET list or for all networks goes to apdu_handler
//   once for every device it is addressed to (a broadcast reaches each device; a DADR selects the device
//   whose MAC it is), with that device current; the sender's address carries SNET/SADR when it came
//   through a router; a confirmed request that names a network we do not serve is answered with a
//   Reject-Message-To-Network, anything else for such a network is dropped;
// - a confirmed request that came as a broadcast is dropped, for every device (clause 5.4.5.1): one for the
//   local network that the data link took as a broadcast (bvlc_take_broadcast_received), and one for all
//   networks or for every station of a network (DNET without DADR). A request for a routed device's DADR is
//   served, whichever way the data link carried it;
// - Who-Is-Router-To-Network is answered with I-Am-Router-To-Network for our networks (all of them, or the
//   one asked for when it is ours; one whose network number is cut short is dropped); What-Is-Network-Number is not answered (we do not configure the local
//   network number); other network-layer messages are taken without action, unknown ones addressed to us
//   are answered with Reject-Message-To-Network (unknown message type);
// - malformed NPDUs are dropped.
// Replies to a routed device's requests carry that device's address as source (routed_get_my_address).
//
// One thread drives the gateway (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_routing_INCLUDED
#define BACnetStack_net_routing_INCLUDED

#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Serves one received NPDU of pdu_len octets from src (network 0 and the sender's MAC, as bvlc_receive
/// gives it) as the gateway for the networks of DNET_list. Whether it came as a broadcast is taken from the
/// data link (bvlc_take_broadcast_received), so the NPDU is the one bvlc_receive returned last.
void routing_npdu_handler(BACnet_Device_Address* src, int* DNET_list, uint8_t* pdu, uint16_t pdu_len);

/// The network of the routed device at index (1 and up) of a device table.
typedef uint16_t (*routed_device_network_function)(int index);

/// Routed_Device_GetNext over a table of device_count devices (index 0 the controller's own, 1 and up the
/// routed ones, network_of giving each routed device's network); every definition of that callback is this
/// walk. A global broadcast reaches every device; network 0 the controller's device alone; a network of
/// DNET_list (Routed_Device_Is_Valid_Network) the routed devices on that network. Each device is selected with
/// Routed_Device_Address_Lookup, so a DADR selects the device whose MAC it is. On true *cursor is the next
/// index to try, or -1 when no index follows (the last device of the table, or the last a routed destination
/// can reach, MAX_NUM_DEVICES); on false it is -1. False for a null dest or cursor and a cursor out of range.
bool routed_device_get_next(const BACnet_Device_Address* dest, const int* DNET_list, int* cursor, int device_count,
                            routed_device_network_function network_of);

/// Broadcasts I-Am-Router-To-Network with the networks of DNET_list (ending with a negative entry) on the
/// local network; nothing is sent for an empty list. The octets sent, or 0.
int Send_I_Am_Router_To_Network(const int DNET_list[]);

/// Sends Who-Is-Router-To-Network to dst (null: a local broadcast), asking for network dnet, or for every
/// network when dnet is negative. The octets sent, or 0.
int Send_Who_Is_Router_To_Network(const BACnet_Device_Address* dst, int dnet);

/// Sends Reject-Message-To-Network for network dnet with that reason to dst. The octets sent, or 0.
int Send_Reject_Message_To_Network(const BACnet_Device_Address* dst, BACNET_NETWORK_REJECT_REASON reason,
                                   uint16_t dnet);

#endif // BACnetStack_net_routing_INCLUDED
