//
// apdu_layer.h
//
// The application layer's dispatch (clause 5): every APDU the network layer takes goes to apdu_handler,
// which hands it by PDU type and service choice to the function registered for it. Servers register
// handlers for the requests they execute; clients register handlers for the answers to their own requests
// (simple and complex acknowledgements, errors, rejects and aborts), which reach them only while the
// transaction they answer is in flight (tsm.h). One callback type per kind serves both.
//
// This node does not segment: a segmented request is answered with an Abort (segmentation-not-supported)
// and never reaches a handler; a segmented acknowledgement ends its transaction the same way. A server
// whose answer is longer than max_resp of the request answers with that Abort instead.
//
// While DeviceCommunicationControl has disabled communication (dcc.h) every APDU is dropped except the
// confirmed requests DeviceCommunicationControl and ReinitializeDevice.
//
// One thread drives the layer (the BACnet server thread); only apdu_timeout, apdu_retries and their setters
// may be called from any thread.
//

#ifndef BACnetStack_net_apdu_layer_INCLUDED
#define BACnetStack_net_apdu_layer_INCLUDED

#include <bacnet-stack/enums.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// The APDU time-out a node starts with (milliseconds).
#define APDU_TIMEOUT_DEFAULT 3000

/// The number of retransmissions a node starts with.
#define APDU_RETRIES_DEFAULT 3

struct BACnet_Confirmed_Service_Data
	/// What the header of a confirmed request says besides its service choice.
{
	bool segmented_message;           /// The request is one segment of several (never seen by a handler).
	bool more_follows;                /// More segments follow.
	bool segmented_response_accepted; /// The requester takes a segmented answer.
	unsigned max_segs;                /// Segments the requester takes: 0 unspecified, 65 more than 64.
	unsigned max_resp;                /// The longest answer (APDU octets) the requester takes, never above MAX_APDU.
	uint8_t invoke_id;                /// The requester's invoke id, to be echoed in the answer.
	uint8_t sequence_number;          /// Sequence number of a segment.
	uint8_t proposed_window_number;   /// Window size of a segmented request.
	BACNET_MESSAGE_PRIORITY priority; /// Network priority of the request; the answer goes with the same.
};

struct BACnet_Confirmed_Service_ACK_Data
	/// What the header of a complex acknowledgement says besides its service choice.
{
	bool segmented_message;         /// The acknowledgement is one segment of several (never seen by a handler).
	bool more_follows;              /// More segments follow.
	uint8_t invoke_id;              /// The invoke id of the request it answers.
	uint8_t sequence_number;        /// Sequence number of a segment.
	uint8_t proposed_window_number; /// Window size of a segmented acknowledgement.
};

/// Executes a confirmed request: its service parameters (the octets after the header) and the sender.
typedef void (*confirmed_function)(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                   BACnet_Confirmed_Service_Data* service_data);

/// Executes an unconfirmed request: its service parameters and the sender.
typedef void (*unconfirmed_function)(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src);

/// Takes a complex acknowledgement: its service parameters, the sender and the header data.
typedef void (*confirmed_ack_function)(uint8_t* service_request, uint16_t service_len, BACnet_Device_Address* src,
                                       BACnet_Confirmed_Service_ACK_Data* service_data);

/// Takes a simple acknowledgement of the request with that invoke id.
typedef void (*confirmed_simple_ack_function)(BACnet_Device_Address* src, uint8_t invoke_id);

/// Takes an Error answer to the request with that invoke id.
typedef void (*error_function)(BACnet_Device_Address* src, uint8_t invoke_id, BACNET_ERROR_CLASS error_class,
                               BACNET_ERROR_CODE error_code);

/// Takes an Abort of the transaction with that invoke id; server is true when the server aborted it.
typedef void (*abort_function)(BACnet_Device_Address* src, uint8_t invoke_id, uint8_t abort_reason, bool server);

/// Takes a Reject of the request with that invoke id.
typedef void (*reject_function)(BACnet_Device_Address* src, uint8_t invoke_id, uint8_t reject_reason);

/// Readies the layer: no handler registered, no transaction in flight. The APDU time-out and retries and
/// the DeviceCommunicationControl state stay as they are. No flags are defined: callers pass 0.
void apdu_init(unsigned flags = 0);

/// Serves one APDU of apdu_len octets from src: dispatches it to its handler, answers what the layer
/// answers itself (segmented requests, segmented acknowledgements) and drops what is malformed or
/// unexpected. priority is the network priority (BACNET_MESSAGE_PRIORITY) of the message that carried it: 0,
/// normal, for an APDU that came without a network header. An exception thrown by a handler passes through to
/// the caller; the layer's state is consistent at that point.
void apdu_handler(BACnet_Device_Address* src, uint8_t* apdu, uint16_t apdu_len,
                  uint8_t priority = MESSAGE_PRIORITY_NORMAL);

/// Registers the handler of a confirmed service (null: none). No flags are defined: callers pass 0.
void apdu_set_confirmed_handler(BACNET_CONFIRMED_SERVICE service_choice, confirmed_function handler,
                                unsigned flags = 0);

/// Registers the handler of an unconfirmed service (null: none). No flags are defined: callers pass 0.
void apdu_set_unconfirmed_handler(BACNET_UNCONFIRMED_SERVICE service_choice, unconfirmed_function handler,
                                  unsigned flags = 0);

/// Registers the handler of the complex acknowledgements of a confirmed service (null: none).
void apdu_set_confirmed_ack_handler(BACNET_CONFIRMED_SERVICE service_choice, confirmed_ack_function handler,
                                    unsigned flags = 0);

/// Registers the handler of the simple acknowledgements of a confirmed service (null: none).
void apdu_set_confirmed_simple_ack_handler(BACNET_CONFIRMED_SERVICE service_choice,
                                           confirmed_simple_ack_function handler, unsigned flags = 0);

/// Registers the handler of the Error answers to a confirmed service (null: none).
void apdu_set_error_handler(BACNET_CONFIRMED_SERVICE service_choice, error_function handler, unsigned flags = 0);

/// Registers the handler of every Abort that ends one of this node's transactions (null: none).
void apdu_set_abort_handler(abort_function handler, unsigned flags = 0);

/// Registers the handler of every Reject that ends one of this node's transactions (null: none).
void apdu_set_reject_handler(reject_function handler, unsigned flags = 0);

/// Takes an answer that ended one of this node's transactions (a complex or simple acknowledgement, or an Error)
/// but has no handler of its service; the invoke id names the transaction.
typedef void (*unhandled_reply_function)(BACnet_Device_Address* src, uint8_t invoke_id);

/// Registers the handler of the answers whose service has no handler of its kind (null: none; they then end
/// their transaction unseen).
void apdu_set_unhandled_reply_handler(unhandled_reply_function handler, unsigned flags = 0);

/// Registers the handler of the confirmed requests that have no handler of their own (null: none; such
/// requests are then dropped). It is the one that answers them with a Reject (unrecognized-service).
void apdu_set_unrecognized_service_handler_handler(confirmed_function handler, unsigned flags = 0);

/// Milliseconds a confirmed request waits for its answer before it is sent again. Any thread.
uint16_t apdu_timeout(void);

/// Sets the APDU time-out in milliseconds; it applies to the next wait that starts. Any thread.
void apdu_timeout_set(uint16_t milliseconds);

/// Times a confirmed request is sent again before its transaction fails. Any thread.
uint8_t apdu_retries(void);

/// Sets the number of retransmissions; it applies to transactions in flight too. Any thread.
void apdu_retries_set(uint8_t value);

/// Writes into pdu (room for MAX_PDU octets) the network header for dest, with the current device's address as
/// source (routed_get_my_address), and the APDU of apdu_len octets behind it: what bvlc_send_pdu takes. The
/// octets written, or BACNET_STATUS_ERROR for an APDU longer than MAX_APDU or an address that cannot be written.
int apdu_encode_pdu(uint8_t* pdu, const BACnet_Device_Address* dest, const BACnet_NPDU_Data* npdu_data,
                    const uint8_t* apdu, unsigned apdu_len);

/// Sends an answer to a confirmed request, or an Abort or Reject the layer writes itself: the APDU of
/// apdu_len octets goes to dest with the current device's address as source (routed_get_my_address) and
/// the given network priority. Bytes sent, or 0 or negative when nothing was sent.
int apdu_send_reply(const BACnet_Device_Address* dest, const uint8_t* apdu, unsigned apdu_len,
                    BACNET_MESSAGE_PRIORITY priority);

#endif // BACnetStack_net_apdu_layer_INCLUDED
