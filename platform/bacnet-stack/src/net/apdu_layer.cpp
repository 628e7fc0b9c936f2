//
// apdu_layer.cpp
//

#include <bacnet-stack/net/apdu_layer.h>

#include "net/CovTransactions.h"

#include <bacnet-stack/apdu.h>
#include <bacnet-stack/config.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{

// Service choices are one octet on the wire: a table per kind covers every choice a peer can send.
constexpr unsigned SERVICE_CHOICES = 256;

// The registered callbacks, indexed by the service choice octet, so a choice read from a PDU needs
// no bounds check. A null entry means that no handler is registered; each dispatch function
// decides what happens then.
struct Handlers
{
	confirmed_function confirmed[SERVICE_CHOICES] = {};
	unconfirmed_function unconfirmed[SERVICE_CHOICES] = {};
	confirmed_ack_function complexAck[SERVICE_CHOICES] = {};
	confirmed_simple_ack_function simpleAck[SERVICE_CHOICES] = {};
	error_function error[SERVICE_CHOICES] = {};
	// Aborts and Rejects carry no service choice, so one handler of each kind serves all services.
	abort_function abort = nullptr;
	reject_function reject = nullptr;
	// Takes the confirmed requests whose service has no entry of its own.
	confirmed_function unrecognized = nullptr;
	// Told of a SimpleACK, ComplexACK or Error whose service has no handler, so that an accepted
	// answer does not pass unnoticed.
	unhandled_reply_function unhandledReply = nullptr;
};

Handlers handlers;

// Another thread may read and set these (a client waits apdu_timeout() x apdu_retries()).
std::atomic<uint16_t> timeoutMilliseconds{APDU_TIMEOUT_DEFAULT};
std::atomic<uint8_t> retries{APDU_RETRIES_DEFAULT};

// Taking the table as a reference to an array of exactly SERVICE_CHOICES entries fixes its size at
// compile time. A service of 256 or more is ignored without a sign to the caller.
template <typename Function>
void setHandler(Function (&table)[SERVICE_CHOICES], uint32_t service, Function handler)
{
	if (service < SERVICE_CHOICES)
		table[service] = handler;
}

// Refuses a segmented PDU. The server flag tells the peer which side gives up: true when this node
// was asked, false when it was the one asking.
void sendAbort(BACnet_Device_Address* dest, uint8_t invokeId, bool server, BACNET_MESSAGE_PRIORITY priority)
{
	uint8_t apdu[3];
	const int length = abort_encode_apdu(apdu, invokeId, ABORT_REASON_SEGMENTATION_NOT_SUPPORTED, server);
	if (length > 0)
		apdu_send_reply(dest, apdu, static_cast<unsigned>(length), priority);
}

// Reads the header, then lets the request through a series of checks before a handler sees it. The
// service data lives on this stack frame, so a handler must not keep the pointer after it returns.
void confirmedRequest(BACnet_Device_Address* src, uint8_t* apdu, uint16_t apduLength, BACNET_MESSAGE_PRIORITY priority)
{
	// Header: type and flags, segments and APDU accepted, invoke id, [sequence number, window], service.
	BACnet_Confirmed_Service_Data data{};
	data.segmented_message = (apdu[0] & BACNET_PDU_FLAG_SEGMENTED_MESSAGE) != 0;
	data.more_follows = (apdu[0] & BACNET_PDU_FLAG_MORE_FOLLOWS) != 0;
	data.segmented_response_accepted = (apdu[0] & BACNET_PDU_FLAG_SEGMENTED_RESPONSE_ACCEPTED) != 0;
	// Segmentation adds two octets before the service choice, moving it from index 3 to 5. The
	// length check that follows therefore asks for at least 4 or 6 octets and covers every header
	// octet read after it.
	const unsigned serviceAt = data.segmented_message ? 5 : 3;
	if (apduLength <= serviceAt)
		return;
	data.max_segs = decode_max_segs(apdu[1]);
	// A requester that takes more than MAX_APDU is treated as taking MAX_APDU, because
	// apdu_encode_pdu refuses anything longer.
	data.max_resp = std::min<unsigned>(decode_max_apdu(apdu[1]), MAX_APDU);
	data.invoke_id = apdu[2];
	if (data.segmented_message)
	{
		data.sequence_number = apdu[3];
		data.proposed_window_number = apdu[4];
	}
	data.priority = priority;
	const uint8_t service = apdu[serviceAt];

	// DeviceCommunicationControl must stay reachable, as it is the service that enables
	// communication again. Other requests are dropped in silence, and since this check precedes
	// the segmentation one, they do not get an Abort either.
	if (dcc_communication_disabled() && service != SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL &&
	    service != SERVICE_CONFIRMED_REINITIALIZE_DEVICE)
		return;
	if (data.segmented_message)
	{
		sendAbort(src, data.invoke_id, true, priority);
		return;
	}
	uint8_t reject[MAX_APDU];
	// A positive length means the request is turned down, and the buffer then holds the reply to
	// send in place of running the service.
	const int rejectLength =
	    Routed_Device_Service_Approval(static_cast<BACNET_CONFIRMED_SERVICE>(service), 0, reject, data.invoke_id);
	if (rejectLength > 0)
	{
		apdu_send_reply(src, reject, static_cast<unsigned>(rejectLength), priority);
		return;
	}
	const confirmed_function handler = handlers.confirmed[service] ? handlers.confirmed[service] : handlers.unrecognized;
	// The handler gets the service parameters alone: of an unsegmented request of 10 octets, the 6
	// from index 4 on. With neither a handler nor the unrecognized one set, the request goes
	// unanswered.
	if (handler)
		handler(apdu + serviceAt + 1, static_cast<uint16_t>(apduLength - serviceAt - 1), src, &data);
}

void unconfirmedRequest(BACnet_Device_Address* src, uint8_t* apdu, uint16_t apduLength)
{
	// Two octets are the type and the service choice; such a request is valid here and reaches its
	// handler with a length of 0.
	if (apduLength < 2 || dcc_communication_disabled())
		return;
	if (const unconfirmed_function handler = handlers.unconfirmed[apdu[1]])
		handler(apdu + 2, static_cast<uint16_t>(apduLength - 2), src);
}

void complexAck(BACnet_Device_Address* src, uint8_t* apdu, uint16_t apduLength, BACNET_MESSAGE_PRIORITY priority)
{
	// Header: type and flags, invoke id, [sequence number, window], service.
	BACnet_Confirmed_Service_ACK_Data data{};
	data.segmented_message = (apdu[0] & BACNET_PDU_FLAG_SEGMENTED_MESSAGE) != 0;
	data.more_follows = (apdu[0] & BACNET_PDU_FLAG_MORE_FOLLOWS) != 0;
	// The header has no octet for accepted sizes, so each index is one lower than in a confirmed
	// request.
	const unsigned serviceAt = data.segmented_message ? 4 : 2;
	if (apduLength <= serviceAt)
		return;
	data.invoke_id = apdu[1];
	if (data.segmented_message)
	{
		data.sequence_number = apdu[2];
		data.proposed_window_number = apdu[3];
	}
	// A refused answer is dropped here, before any handler runs and before an Abort could go out
	// for a segmented one.
	if (!tsm_answer_received(data.invoke_id, src))
		return;
	if (data.segmented_message)
	{
		// This node takes no segments: the transaction ends here, for the server as for the requester.
		sendAbort(src, data.invoke_id, false, priority);
		if (handlers.abort)
			handlers.abort(src, data.invoke_id, ABORT_REASON_SEGMENTATION_NOT_SUPPORTED, false);
		return;
	}
	if (const confirmed_ack_function handler = handlers.complexAck[apdu[serviceAt]])
		handler(apdu + serviceAt + 1, static_cast<uint16_t>(apduLength - serviceAt - 1), src, &data);
	else if (handlers.unhandledReply)
		handlers.unhandledReply(src, data.invoke_id);
	// Reached whether or not a handler took the answer, and after that handler has returned.
	BACnetStackNet::covTransactionEnded(data.invoke_id);
}

void simpleAck(BACnet_Device_Address* src, const uint8_t* apdu, uint16_t apduLength)
{
	uint8_t invokeId = 0;
	uint8_t service = 0;
	// Decoding comes first because the invoke id is needed for the second test; a PDU that does
	// not decode leaves the transactions untouched.
	if (simple_ack_decode_apdu(apdu, apduLength, &invokeId, &service) <= 0 || !tsm_answer_received(invokeId, src))
		return;
	if (const confirmed_simple_ack_function handler = handlers.simpleAck[service])
		handler(src, invokeId);
	else if (handlers.unhandledReply)
		handlers.unhandledReply(src, invokeId);
	BACnetStackNet::covTransactionEnded(invokeId);
}

// The service choice in the PDU picks the handler, so each confirmed service can treat its own
// errors.
void errorPdu(BACnet_Device_Address* src, const uint8_t* apdu, uint16_t apduLength)
{
	uint8_t invokeId = 0;
	uint8_t service = 0;
	BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
	BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
	if (bacerror_decode_apdu(apdu, apduLength, &invokeId, &service, &errorClass, &errorCode) <= 0 ||
	    !tsm_answer_received(invokeId, src))
		return;
	if (const error_function handler = handlers.error[service])
		handler(src, invokeId, errorClass, errorCode);
	else if (handlers.unhandledReply)
		handlers.unhandledReply(src, invokeId);
	BACnetStackNet::covTransactionEnded(invokeId);
}

void rejectPdu(BACnet_Device_Address* src, const uint8_t* apdu, uint16_t apduLength)
{
	uint8_t invokeId = 0;
	uint8_t reason = 0;
	if (reject_decode_apdu(apdu, apduLength, &invokeId, &reason) <= 0 || !tsm_answer_received(invokeId, src))
		return;
	// Unlike acks and Errors, a Reject without a handler is not reported through unhandledReply.
	if (handlers.reject)
		handlers.reject(src, invokeId, reason);
	BACnetStackNet::covTransactionEnded(invokeId);
}

void abortPdu(BACnet_Device_Address* src, const uint8_t* apdu, uint16_t apduLength)
{
	uint8_t invokeId = 0;
	uint8_t reason = 0;
	bool server = false;
	// An Abort from the requesting side names the peer's own invoke id, not one of ours: this node keeps no
	// transaction as a server (it answers every request at once), so there is nothing to end.
	if (abort_decode_apdu(apdu, apduLength, &invokeId, &reason, &server) <= 0 || !server ||
	    !tsm_answer_received(invokeId, src))
		return;
	// The server flag is passed as a constant because the check above let only Aborts from the
	// server side through.
	if (handlers.abort)
		handlers.abort(src, invokeId, reason, true);
	BACnetStackNet::covTransactionEnded(invokeId);
}

} // namespace

// Replacing the whole structure clears every handler, so registration has to come after this call.
// The time-out and retry settings keep their values.
void apdu_init(unsigned)
{
	handlers = Handlers();
	tsm_init();
}

// Entry point for a received APDU. The check for an empty one lets the functions below read the
// first octet without a test of their own.
void apdu_handler(BACnet_Device_Address* src, uint8_t* apdu, uint16_t apdu_len, uint8_t networkPriority)
{
	if (!src || !apdu || apdu_len == 0)
		return;
	// Keeps just the priority bits of the network control octet, so that replies sent from here go
	// out at the priority of the PDU they answer.
	const auto priority = static_cast<BACNET_MESSAGE_PRIORITY>(networkPriority & NPDU_CONTROL_PRIORITY_MASK);
	// The upper bits give the PDU type; the lower ones hold flags that the dispatch functions read
	// themselves.
	switch (apdu[0] & BACNET_PDU_TYPE_MASK)
	{
	case PDU_TYPE_CONFIRMED_SERVICE_REQUEST:
		// No communication check here, unlike for the answers below: confirmedRequest makes its
		// own, because two services are exempt from it.
		confirmedRequest(src, apdu, apdu_len, priority);
		break;
	case PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST:
		unconfirmedRequest(src, apdu, apdu_len);
		break;
	case PDU_TYPE_SIMPLE_ACK:
		if (!dcc_communication_disabled())
			simpleAck(src, apdu, apdu_len);
		break;
	case PDU_TYPE_COMPLEX_ACK:
		if (!dcc_communication_disabled())
			complexAck(src, apdu, apdu_len, priority);
		break;
	case PDU_TYPE_ERROR:
		if (!dcc_communication_disabled())
			errorPdu(src, apdu, apdu_len);
		break;
	case PDU_TYPE_REJECT:
		if (!dcc_communication_disabled())
			rejectPdu(src, apdu, apdu_len);
		break;
	case PDU_TYPE_ABORT:
		if (!dcc_communication_disabled())
			abortPdu(src, apdu, apdu_len);
		break;
	default:
		// Segment-ACKs (this node never segments) and PDU types the standard does not define: nothing to
		// answer them with, so they are dropped.
		break;
	}
}

// A later registration for the same service replaces the earlier one. A null handler removes it,
// and its requests then fall to the unrecognized handler.
void apdu_set_confirmed_handler(BACNET_CONFIRMED_SERVICE service_choice, confirmed_function handler, unsigned)
{
	setHandler(handlers.confirmed, service_choice, handler);
}

void apdu_set_unconfirmed_handler(BACNET_UNCONFIRMED_SERVICE service_choice, unconfirmed_function handler, unsigned)
{
	setHandler(handlers.unconfirmed, service_choice, handler);
}

// A service may have entries in both ack tables; the type of the PDU that arrives decides which is
// used.
void apdu_set_confirmed_ack_handler(BACNET_CONFIRMED_SERVICE service_choice, confirmed_ack_function handler, unsigned)
{
	setHandler(handlers.complexAck, service_choice, handler);
}

void apdu_set_confirmed_simple_ack_handler(BACNET_CONFIRMED_SERVICE service_choice,
                                           confirmed_simple_ack_function handler, unsigned)
{
	setHandler(handlers.simpleAck, service_choice, handler);
}

void apdu_set_error_handler(BACNET_CONFIRMED_SERVICE service_choice, error_function handler, unsigned)
{
	setHandler(handlers.error, service_choice, handler);
}

void apdu_set_abort_handler(abort_function handler, unsigned)
{
	handlers.abort = handler;
}

void apdu_set_reject_handler(reject_function handler, unsigned)
{
	handlers.reject = handler;
}

void apdu_set_unhandled_reply_handler(unhandled_reply_function handler, unsigned)
{
	handlers.unhandledReply = handler;
}

void apdu_set_unrecognized_service_handler_handler(confirmed_function handler, unsigned)
{
	handlers.unrecognized = handler;
}

uint16_t apdu_timeout(void)
{
	return timeoutMilliseconds.load();
}

void apdu_timeout_set(uint16_t milliseconds)
{
	timeoutMilliseconds.store(milliseconds);
}

uint8_t apdu_retries(void)
{
	return retries.load();
}

void apdu_retries_set(uint8_t value)
{
	retries.store(value);
}

// Writes the network header into pdu, appends the APDU and returns the total length. The size of
// pdu is not passed in, so the caller must provide room for both parts, as apdu_send_reply does
// with MAX_PDU octets.
int apdu_encode_pdu(uint8_t* pdu, const BACnet_Device_Address* dest, const BACnet_NPDU_Data* npdu_data,
                    const uint8_t* apdu, unsigned apdu_len)
{
	if (!pdu || !dest || !npdu_data || !apdu || apdu_len > MAX_APDU)
		return BACNET_STATUS_ERROR;
	BACnet_Device_Address source{};
	routed_get_my_address(&source);
	const int headerLength = npdu_encode_pdu(pdu, dest, &source, npdu_data);
	if (headerLength <= 0)
		return BACNET_STATUS_ERROR;
	std::memcpy(pdu + headerLength, apdu, apdu_len);
	return headerLength + static_cast<int>(apdu_len);
}

// Wraps a finished APDU in a network header and hands it to the link layer, whose result it
// returns. A null dest or apdu, or an APDU above MAX_APDU, is caught by apdu_encode_pdu and comes
// back as BACNET_STATUS_ERROR with nothing sent.
int apdu_send_reply(const BACnet_Device_Address* dest, const uint8_t* apdu, unsigned apdu_len,
                    BACNET_MESSAGE_PRIORITY priority)
{
	if (apdu_len == 0)
		return BACNET_STATUS_ERROR;
	BACnet_NPDU_Data npduData{};
	// The false says that no reply is expected, since this PDU is itself a reply.
	npdu_encode_npdu_data(&npduData, false, priority);
	uint8_t pdu[MAX_PDU];
	const int length = apdu_encode_pdu(pdu, dest, &npduData, apdu, apdu_len);
	if (length <= 0)
		return BACNET_STATUS_ERROR;
	return bvlc_send_pdu(dest, &npduData, pdu, static_cast<unsigned>(length));
}
