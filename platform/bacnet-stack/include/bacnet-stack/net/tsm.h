//
// tsm.h
//
// The requesting side of the transaction state machine (clause 5.4.4), without segmentation: every
// confirmed request this node sends holds one transaction under its invoke id (1 to 255; 0 means "nothing
// sent") until its answer comes or its retransmissions run out. A transaction waits apdu_timeout()
// milliseconds for its answer, is then sent again, and after apdu_retries() retransmissions without an
// answer it fails: its invoke id stays taken, tsm_invoke_id_failed reports it, and the requester releases it
// with tsm_free_invoke_id. Only an answer from the address the request went to ends a transaction (an
// answer from anywhere else is dropped).
//
// Invoke ids are handed out in turn, so a new request does not reuse the id of the one just ended.
//
// One thread drives the transactions (the BACnet server thread); nothing here is locked.
//

#ifndef BACnetStack_net_tsm_INCLUDED
#define BACnetStack_net_tsm_INCLUDED

#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/records.h>
#include <cstdint>

/// Transactions in flight at most; a confirmed request beyond them is not sent (its sender gets 0).
#define MAX_TSM_TRANSACTIONS 64

/// Ends every transaction; all invoke ids become free.
void tsm_init(void);

/// True when a transaction can begin.
bool tsm_transaction_available(void);

/// Transactions that can still begin.
unsigned tsm_transaction_idle_count(void);

/// Reserves the next free invoke id for a request about to be sent, or 0 when every transaction is taken.
/// The id stays reserved until the request is recorded with tsm_set_confirmed_unsegmented_transaction or
/// released with tsm_free_invoke_id.
uint8_t tsm_next_free_invokeID(void);

/// Records the request under its reserved invoke id (the NPDU in pdu, as it goes to bvlc_send_pdu, with
/// the APDU behind the header) and starts its wait; the caller sends it once, retransmissions are the
/// layer's. Nothing happens for an id that is not reserved or a PDU longer than a B/IP datagram carries.
void tsm_set_confirmed_unsegmented_transaction(uint8_t invoke_id, const BACnet_Device_Address* dest,
                                               const BACnet_NPDU_Data* npdu_data, const uint8_t* pdu,
                                               uint16_t pdu_len);

/// Sends a confirmed request in a transaction of its own: reserves an invoke id, writes it into the APDU
/// (its third octet; the APDU is changed), puts the network header before it (with the current device's
/// address as source and data-expecting-reply set), records the transaction and sends it to dest. The
/// invoke id, or 0 when nothing was sent (no free transaction, communication disabled, the request too
/// long, or the send failed; no id stays reserved then).
uint8_t tsm_send_confirmed_apdu(const BACnet_Device_Address* dest, uint8_t* apdu, unsigned apdu_len);

/// Advances the waits by that many milliseconds: a transaction whose wait ran out is sent again and waits
/// anew, or fails when it has been sent again apdu_retries() times.
void tsm_timer_milliseconds(uint16_t milliseconds);

/// Ends the transaction with that invoke id when it waits for an answer from src: true, and the id is free
/// again. False (and nothing changes) when no such transaction waits, or it waits for another address.
bool tsm_answer_received(uint8_t invoke_id, const BACnet_Device_Address* src);

/// True when no transaction holds that invoke id (it is neither reserved, waiting nor failed).
bool tsm_invoke_id_free(uint8_t invoke_id);

/// True when the transaction with that invoke id failed: all its retransmissions went unanswered.
bool tsm_invoke_id_failed(uint8_t invoke_id);

/// Releases the invoke id, whatever its transaction's state.
void tsm_free_invoke_id(uint8_t invoke_id);

#endif // BACnetStack_net_tsm_INCLUDED
