//
// tsm.cpp
//

#include <bacnet-stack/net/tsm.h>

#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/send.h>
#include <cstring>

namespace
{

// Tracks confirmed requests in a fixed table so that they can be repeated until answered.
// tsm_send_confirmed_apdu reserves a slot and an invoke id, records the finished PDU and sends it;
// tsm_timer_milliseconds then counts down and retransmits, and tsm_answer_received frees the slot
// when the peer answers. A slot goes from Idle through Reserved to AwaitConfirmation, then back to
// Idle or on to Failed, where it stays until tsm_free_invoke_id.
enum class State : uint8_t
{
	Idle,              // the slot holds nothing
	Reserved,          // the invoke id is handed out, the request not yet recorded
	AwaitConfirmation, // the request went out and waits for its answer
	Failed             // every retransmission went unanswered; the requester releases the id
};

// Holds its own copy of address, NPDU data and octets, so a retransmission repeats the same PDU
// after the sender's buffers are gone.
struct Transaction
{
	State state = State::Idle;
	uint8_t invokeId = 0;
	uint8_t retries = 0;        // retransmissions so far
	uint32_t millisecondsLeft = 0;
	BACnet_Device_Address dest{};
	BACnet_NPDU_Data npduData{};
	uint16_t pduLength = 0;
	uint8_t pdu[MAX_PDU]{};
};

Transaction transactions[MAX_TSM_TRANSACTIONS];
Transaction* holders[256] = {};
	///< The transaction that holds each invoke id (any state but Idle), null for a free id: a look-up by id
	///< would otherwise walk every slot, each the size of a PDU, for every answer and every id handed out.
uint8_t lastInvokeId = 0;

Transaction* find(uint8_t invokeId)
{
	return invokeId == 0 ? nullptr : holders[invokeId];
}

void reserve(Transaction& transaction, uint8_t invokeId)
{
	transaction.state = State::Reserved;
	transaction.invokeId = invokeId;
	holders[invokeId] = &transaction;
}

Transaction* idleSlot()
{
	for (Transaction& transaction : transactions)
		if (transaction.state == State::Idle)
			return &transaction;
	return nullptr;
}

void release(Transaction& transaction)
{
	if (transaction.state != State::Idle && holders[transaction.invokeId] == &transaction)
		holders[transaction.invokeId] = nullptr;
	transaction.state = State::Idle;
	transaction.invokeId = 0;
	transaction.pduLength = 0;
}

void send(const Transaction& transaction)
{
	// A retransmission is an initiation of this node's own: it stays silent while DCC forbids that, and the
	// transaction runs out as if the peer had not answered.
	if (dcc_communication_enabled())
		bvlc_send_pdu(&transaction.dest, &transaction.npduData, transaction.pdu, transaction.pduLength);
}

} // namespace

void tsm_init(void)
{
	for (Transaction& transaction : transactions)
		release(transaction);
	for (Transaction*& holder : holders)
		holder = nullptr;
	lastInvokeId = 0;
}

bool tsm_transaction_available(void)
{
	return idleSlot() != nullptr;
}

unsigned tsm_transaction_idle_count(void)
{
	unsigned count = 0;
	for (const Transaction& transaction : transactions)
		if (transaction.state == State::Idle)
			++count;
	return count;
}

uint8_t tsm_next_free_invokeID(void)
{
	Transaction* slot = idleSlot();
	if (!slot)
		return 0;
	// Ids run 1 to 255 in turn; one still held by a transaction is skipped. With fewer slots than ids a
	// free id always turns up.
	uint8_t candidate = lastInvokeId;
	for (int tries = 0; tries < 255; ++tries)
	{
		candidate = static_cast<uint8_t>(candidate == 255 ? 1 : candidate + 1);
		if (!find(candidate))
		{
			lastInvokeId = candidate;
			reserve(*slot, candidate);
			return candidate;
		}
	}
	return 0;
}

// Accepts only a Reserved slot, so a request already waiting cannot be overwritten. On refused
// arguments the slot simply stays Reserved.
void tsm_set_confirmed_unsegmented_transaction(uint8_t invoke_id, const BACnet_Device_Address* dest,
                                               const BACnet_NPDU_Data* npdu_data, const uint8_t* pdu,
                                               uint16_t pdu_len)
{
	Transaction* transaction = find(invoke_id);
	if (!transaction || transaction->state != State::Reserved || !dest || !npdu_data || !pdu || pdu_len > MAX_PDU)
		return;
	transaction->dest = *dest;
	transaction->npduData = *npdu_data;
	std::memcpy(transaction->pdu, pdu, pdu_len);
	transaction->pduLength = pdu_len;
	transaction->retries = 0;
	transaction->millisecondsLeft = apdu_timeout();
	transaction->state = State::AwaitConfirmation;
}

uint8_t tsm_send_confirmed_apdu(const BACnet_Device_Address* dest, uint8_t* apdu, unsigned apdu_len)
{
	// A confirmed request header takes four octets, with the invoke id in the third; a shorter
	// APDU has no complete header to patch.
	if (!dest || !apdu || apdu_len < 4 || apdu_len > MAX_APDU || !dcc_communication_enabled())
		return 0;
	const uint8_t invokeId = tsm_next_free_invokeID();
	if (invokeId == 0)
		return 0;
	apdu[2] = invokeId;

	BACnet_NPDU_Data npduData{};
	npdu_encode_npdu_data(&npduData, true, MESSAGE_PRIORITY_NORMAL);
	uint8_t pdu[MAX_PDU];
	const int length = apdu_encode_pdu(pdu, dest, &npduData, apdu, apdu_len);
	if (length <= 0)
	{
		// Otherwise the reserved slot would stay occupied, as no timer clears it.
		tsm_free_invoke_id(invokeId);
		return 0;
	}
	const uint16_t pduLength = static_cast<uint16_t>(length);
	// Recorded before sending, so that an answer handled as soon as the PDU is out already finds
	// its transaction waiting.
	tsm_set_confirmed_unsegmented_transaction(invokeId, dest, &npduData, pdu, pduLength);
	if (bvlc_send_pdu(dest, &npduData, pdu, pduLength) <= 0)
	{
		tsm_free_invoke_id(invokeId);
		return 0;
	}
	return invokeId;
}

void tsm_timer_milliseconds(uint16_t milliseconds)
{
	for (Transaction& transaction : transactions)
	{
		if (transaction.state != State::AwaitConfirmation)
			continue;
		// Strictly greater keeps the unsigned subtraction from wrapping; a remainder equal to the
		// step counts as expired.
		if (transaction.millisecondsLeft > milliseconds)
		{
			transaction.millisecondsLeft -= milliseconds;
			continue;
		}
		// With a timeout of 3000 ms, 3 retries and steps of 1000 ms, the request is repeated after
		// 3000, 6000 and 9000 ms and fails at 12000.
		if (transaction.retries < apdu_retries())
		{
			++transaction.retries;
			transaction.millisecondsLeft = apdu_timeout();
			send(transaction);
		}
		else
			transaction.state = State::Failed;
	}
}

bool tsm_answer_received(uint8_t invoke_id, const BACnet_Device_Address* src)
{
	Transaction* transaction = find(invoke_id);
	// The address must match too, because another device may use the same invoke id. An answer
	// arriving after the transaction has Failed is not accepted.
	if (!transaction || transaction->state != State::AwaitConfirmation || !src || !address_match(&transaction->dest, src))
		return false;
	release(*transaction);
	return true;
}

// Also true once an answer has released the id, so a requester polls this for completion and
// tsm_invoke_id_failed for a time-out.
bool tsm_invoke_id_free(uint8_t invoke_id)
{
	return find(invoke_id) == nullptr;
}

bool tsm_invoke_id_failed(uint8_t invoke_id)
{
	const Transaction* transaction = find(invoke_id);
	return transaction && transaction->state == State::Failed;
}

void tsm_free_invoke_id(uint8_t invoke_id)
{
	if (Transaction* transaction = find(invoke_id))
		release(*transaction);
}
