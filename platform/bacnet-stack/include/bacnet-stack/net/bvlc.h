//
// bvlc.h
//
// The BACnet Virtual Link Control of B/IP (Annex J.2): every datagram starts with the type 0x81, a function
// and the length of the whole datagram. This node is a plain B/IP device, not a BBMD: it sends and takes
// Original-Unicast-NPDU and Original-Broadcast-NPDU, takes the NPDU of a Forwarded-NPDU with the original
// sender as source, and answers the BBMD and foreign-device functions it does not execute with a BVLC-Result
// NAK. Malformed datagrams (wrong type, a length that disagrees with the datagram, too short for their
// function) are dropped.
//
// One thread drives the data link (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_bvlc_INCLUDED
#define BACnetStack_net_bvlc_INCLUDED

#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// The BVLL type of B/IP.
#define BVLL_TYPE_BACNET_IP 0x81

/// Octets of the BVLC header of an Original-Unicast- or Original-Broadcast-NPDU.
#define BVLC_HEADER_LEN 4

/// Octets of the BVLC header of a Forwarded-NPDU (the original sender's B/IP MAC follows the four octets).
#define BVLC_FORWARDED_HEADER_LEN 10

/// Largest datagram: the BVLC header of a Forwarded-NPDU, the NPDU header and the largest APDU.
#define BIP_MPDU_MAX 1506

/// BVLC functions (Annex J.2).
typedef enum BACnetBvlcFunction : uint8_t {
	BVLC_RESULT = 0x00,
	BVLC_WRITE_BROADCAST_DISTRIBUTION_TABLE = 0x01,
	BVLC_READ_BROADCAST_DIST_TABLE = 0x02,
	BVLC_READ_BROADCAST_DIST_TABLE_ACK = 0x03,
	BVLC_FORWARDED_NPDU = 0x04,
	BVLC_REGISTER_FOREIGN_DEVICE = 0x05,
	BVLC_READ_FOREIGN_DEVICE_TABLE = 0x06,
	BVLC_READ_FOREIGN_DEVICE_TABLE_ACK = 0x07,
	BVLC_DELETE_FOREIGN_DEVICE_TABLE_ENTRY = 0x08,
	BVLC_DISTRIBUTE_BROADCAST_TO_NETWORK = 0x09,
	BVLC_ORIGINAL_UNICAST_NPDU = 0x0A,
	BVLC_ORIGINAL_BROADCAST_NPDU = 0x0B,
	BVLC_SECURE_BVLL = 0x0C
} BACNET_BVLC_FUNCTION;

/// Result codes of a BVLC-Result (Annex J.2.1.1).
typedef enum BACnetBvlcResult : uint16_t {
	BVLC_RESULT_SUCCESSFUL_COMPLETION = 0x0000,
	BVLC_RESULT_WRITE_BROADCAST_DISTRIBUTION_TABLE_NAK = 0x0010,
	BVLC_RESULT_READ_BROADCAST_DISTRIBUTION_TABLE_NAK = 0x0020,
	BVLC_RESULT_REGISTER_FOREIGN_DEVICE_NAK = 0x0030,
	BVLC_RESULT_READ_FOREIGN_DEVICE_TABLE_NAK = 0x0040,
	BVLC_RESULT_DELETE_FOREIGN_DEVICE_TABLE_ENTRY_NAK = 0x0050,
	BVLC_RESULT_DISTRIBUTE_BROADCAST_TO_NETWORK_NAK = 0x0060
} BACNET_BVLC_RESULT;

/// Waits at most timeout_ms for a datagram and takes the NPDU out of it: the NPDU's octets are copied to the
/// start of pdu (at most max_pdu) and their count is the result; 0 when nothing came, when the datagram was
/// dropped or answered by the BVLC itself, or when it was this node's own broadcast coming back. src gets the
/// sender: its B/IP MAC (the original sender's for a Forwarded-NPDU), network 0.
uint16_t bvlc_receive(BACnet_Device_Address* src, uint8_t* pdu, uint16_t max_pdu, unsigned timeout_ms);

/// True when the NPDU that bvlc_receive returned last came as a broadcast on the B/IP network: as an
/// Original-Broadcast-NPDU, or as a Forwarded-NPDU (which carries broadcasts only). The network layer takes the
/// answer once for that NPDU: the call, like the next bvlc_receive, sets it back to false.
bool bvlc_take_broadcast_received(void);

/// Sends an NPDU (header and APDU, as npdu_encode_pdu and an APDU encoder wrote it) to dest: to dest's MAC as
/// Original-Unicast-NPDU, or as Original-Broadcast-NPDU to the local broadcast address when dest is a
/// broadcast (MAC length 0, or network 0xFFFF). A remote dest (network not 0) goes to the MAC of the router
/// that dest carries, or by broadcast when that is empty. Bytes sent, or negative on failure.
///
/// While isRoutedRequest() is true nothing goes onto the network: the APDU (the octets behind the NPDU
/// header) is handed to routedRequestResponse and its length is the result.
int bvlc_send_pdu(const BACnet_Device_Address* dest, const BACnet_NPDU_Data* npdu_data, const uint8_t* pdu,
                  unsigned pdu_len);

/// Advances the BVLC's time by that many seconds. A node without BBMD tables keeps nothing that expires, so
/// nothing changes; the call is there for the server loop's fixed set of timers.
void bvlc_maintenance_timer(uint16_t seconds);

/// Writes a BVLC-Result with that code (six octets); the octets written.
int bvlc_encode_result(uint8_t* pdu, uint16_t result_code);

/// Reads the four-octet header of a datagram: its function and the length it announces. The header length
/// (4), or BACNET_STATUS_ERROR when the datagram is shorter than a header, is not of type 0x81, or announces
/// another length than pdu_len.
int bvlc_decode_header(const uint8_t* pdu, unsigned pdu_len, uint8_t* function, uint16_t* length);

#endif // BACnetStack_net_bvlc_INCLUDED
