//
// npdu.h
//
// The network layer protocol data unit (clause 6.2): the header that carries the protocol version, the
// control octet, destination and source network addresses, the hop count and, for network-layer messages,
// the message type. The codecs here keep no state; npdu_handler is the receive path of a node that routes
// nothing (routing_npdu_handler in routing.h is the gateway's).
//

#ifndef BACnetStack_net_npdu_INCLUDED
#define BACnetStack_net_npdu_INCLUDED

#include <bacnet-stack/records.h>
#include <cstdint>

/// The only version of the network protocol (clause 6.2.1).
#define BACNET_PROTOCOL_VERSION 1

/// Hop count of a message sent to a remote network (clause 6.2.2: at most 255).
#define NPDU_DEFAULT_HOP_COUNT 255

/// Most octets an NPDU header takes: version, control, DNET/DLEN/DADR, SNET/SLEN/SADR, hop count, message
/// type and vendor identifier.
#define NPDU_HEADER_MAX (2 + 3 + MAX_MAC_LEN + 3 + MAX_MAC_LEN + 1 + 1 + 2)

/// Bits of the control octet (clause 6.2.2).
#define NPDU_CONTROL_NETWORK_LAYER_MESSAGE 0x80
#define NPDU_CONTROL_DESTINATION_SPECIFIER 0x20
#define NPDU_CONTROL_SOURCE_SPECIFIER 0x08
#define NPDU_CONTROL_EXPECTING_REPLY 0x04
#define NPDU_CONTROL_PRIORITY_MASK 0x03
#define NPDU_CONTROL_RESERVED_MASK 0x50

/// Network priorities (clause 6.2.2).
typedef enum BACnetMessagePriority : uint8_t {
	MESSAGE_PRIORITY_NORMAL = 0,
	MESSAGE_PRIORITY_URGENT = 1,
	MESSAGE_PRIORITY_CRITICAL_EQUIPMENT = 2,
	MESSAGE_PRIORITY_LIFE_SAFETY = 3
} BACNET_MESSAGE_PRIORITY;

/// Network-layer message types (clause 6.2.4); 0x80 and up are proprietary and carry a vendor identifier.
typedef enum BACnetNetworkMessageType : uint8_t {
	NETWORK_MESSAGE_WHO_IS_ROUTER_TO_NETWORK = 0x00,
	NETWORK_MESSAGE_I_AM_ROUTER_TO_NETWORK = 0x01,
	NETWORK_MESSAGE_I_COULD_BE_ROUTER_TO_NETWORK = 0x02,
	NETWORK_MESSAGE_REJECT_MESSAGE_TO_NETWORK = 0x03,
	NETWORK_MESSAGE_ROUTER_BUSY_TO_NETWORK = 0x04,
	NETWORK_MESSAGE_ROUTER_AVAILABLE_TO_NETWORK = 0x05,
	NETWORK_MESSAGE_INIT_RT_TABLE = 0x06,
	NETWORK_MESSAGE_INIT_RT_TABLE_ACK = 0x07,
	NETWORK_MESSAGE_ESTABLISH_CONNECTION_TO_NETWORK = 0x08,
	NETWORK_MESSAGE_DISCONNECT_CONNECTION_TO_NETWORK = 0x09,
	NETWORK_MESSAGE_WHAT_IS_NETWORK_NUMBER = 0x12,
	NETWORK_MESSAGE_NETWORK_NUMBER_IS = 0x13,
	NETWORK_MESSAGE_PROPRIETARY_MIN = 0x80
} BACNET_NETWORK_MESSAGE_TYPE;

/// Reasons of a Reject-Message-To-Network (clause 6.4.4).
typedef enum BACnetNetworkRejectReason : uint8_t {
	NETWORK_REJECT_UNKNOWN_ERROR = 0,
	NETWORK_REJECT_NO_ROUTE = 1,
	NETWORK_REJECT_ROUTER_BUSY = 2,
	NETWORK_REJECT_UNKNOWN_MESSAGE_TYPE = 3,
	NETWORK_REJECT_MESSAGE_TOO_LONG = 4,
	NETWORK_REJECT_SECURITY = 5,
	NETWORK_REJECT_ADDRESSING = 6
} BACNET_NETWORK_REJECT_REASON;

struct BACnet_NPDU_Data
	/// What an NPDU header says besides its addresses.
{
	uint8_t protocol_version;                         /// BACNET_PROTOCOL_VERSION.
	bool data_expecting_reply;                        /// The message is a confirmed request (or similar).
	bool network_layer_message;                       /// A network-layer message follows, not an APDU.
	BACNET_NETWORK_MESSAGE_TYPE network_message_type; /// The message type of a network-layer message.
	uint16_t vendor_id;                               /// Vendor of a proprietary network-layer message.
	BACNET_MESSAGE_PRIORITY priority;                 /// The network priority.
	uint8_t hop_count;                                /// Hops left for a message to a remote network.
};

/// Fills npdu_data for an NPDU that carries an APDU.
void npdu_encode_npdu_data(BACnet_NPDU_Data* npdu_data, bool data_expecting_reply, BACNET_MESSAGE_PRIORITY priority);

/// Fills npdu_data for a network-layer message of that type.
void npdu_encode_npdu_network(BACnet_NPDU_Data* npdu_data, BACNET_NETWORK_MESSAGE_TYPE network_message_type,
                              bool data_expecting_reply, BACNET_MESSAGE_PRIORITY priority);

/// Writes an NPDU header into npdu (room for NPDU_HEADER_MAX octets; null: the length only). A dest with a
/// network number other than 0 is written as DNET, DLEN and DADR (DLEN 0 for a broadcast on that network)
/// with a hop count; a src with a network number other than 0 and a station address as SNET, SLEN and SADR.
/// Either address may be null. The octets written, or BACNET_STATUS_ERROR for an address longer than
/// MAX_MAC_LEN.
int npdu_encode_pdu(uint8_t* npdu, const BACnet_Device_Address* dest, const BACnet_Device_Address* src,
                    const BACnet_NPDU_Data* npdu_data);

/// Reads an NPDU header (up to and including the message type and vendor of a network-layer message) from
/// npdu_len octets. dest and src get the network addresses (network 0 and no station address when absent;
/// their MAC members are left alone); any output may be null. The header length, or BACNET_STATUS_ERROR when
/// the header is truncated, its version is not BACNET_PROTOCOL_VERSION, an address is longer than
/// MAX_MAC_LEN, SNET is 0xFFFF or 0, or a source specifier has SLEN 0.
int npdu_decode(const uint8_t* npdu, uint16_t npdu_len, BACnet_Device_Address* dest, BACnet_Device_Address* src,
                BACnet_NPDU_Data* npdu_data);

/// The receive path of a node that routes nothing: an APDU for the local network or a global broadcast goes
/// to apdu_handler with src (the SNET/SADR of a remote sender filled in); network-layer messages and APDUs
/// for other networks are dropped, malformed NPDUs too, and so is a confirmed request that came as a
/// broadcast (a global one, or a local one as the data link tells, bvlc_take_broadcast_received in bvlc.h:
/// the NPDU is the one bvlc_receive returned last).
void npdu_handler(BACnet_Device_Address* src, uint8_t* pdu, uint16_t pdu_len);

#endif // BACnetStack_net_npdu_INCLUDED
