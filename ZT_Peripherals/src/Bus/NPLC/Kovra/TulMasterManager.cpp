//
// TulMasterManager.cpp
//

#include "Bus/NPLC/Kovra/TulMasterManager.h"

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "Bus/NPLC/Kovra/KovraFrame.h"
#include "Bus/TulDevPortRS232.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "NotificationKovra.h"

#include <Poco/Thread.h>

#include <algorithm>
#include <iostream>

using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

namespace
{
	// Carries gateway requests to power-line devices through the boards at serial addresses 1 to
	// 3, one request at a time per address. apduGwCmd() queues a request,
	// startNextPassthroughRequest() makes it a packet and sendPassthrough() hands its sequences to
	// the board. Reading an event line port runs eventLineInterrupt(), which fetches the board's
	// messages; each leads to the next sequence, a repeat, an ACK or the final answer. A nonzero
	// packet id in outgoing marks an address as busy until afterResponseSent() clears it and
	// starts the next request. Native register reads bypass this queue.
	const long SETTLE_MS = 2000;
	const long RETRY_PAUSE_MS = 50;
	const int SHORT_REPLY_TIMEOUT_US = 100000;
	const int REPLY_TIMEOUT_US = 500000;
	const int PASSTHROUGH_REPLY_TIMEOUT_US = 500000;
	const std::size_t PASSTHROUGH_REPLY_SIZE = 20;
	const unsigned int REGISTER_RX_BUFFER = 0;
	const unsigned int REGISTER_CLEAR_TX = 0x50;
	const unsigned int REGISTER_IRQ_SUMMARY = 0x70;
	const unsigned char IRQ_MESSAGE_FLAGS = 0x12;
	const unsigned char RX_UNEXPECTED_DATA = 0x22;
	const unsigned char PL_STATUS_OK = 0x80;
	const unsigned char PL_STATUS_FAILED_BITS = 0x16;
	const unsigned char PL_STATUS_CLOCK_DONE = 0x84;
	const std::size_t MESSAGE_HEADER = 9;

	std::string hexOf(const OctetBuffer& buffer)
	{
		std::string text;
		return buffer.getHexString(text, true);
	}

	OctetBuffer bigEndianInt(int value)
	{
		OctetBuffer out(4u);
		// Converted to unsigned first, so a negative code goes out in two's complement: -2 becomes
		// FF FF FF FE.
		const unsigned int v = static_cast<unsigned int>(value);
		for (int i = 0; i < 4; ++i)
			out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * (3 - i)));
		return out;
	}

	bool isMac48(std::uint64_t mac)
	{
		// A negative macAddress, cast to 64 unsigned bits, lies far above 48 ones and so counts as
		// no MAC.
		return mac <= KemMasterGatewayTable::MAC_48_ALL_ONES;
	}
}

// The time source is a function so that setClock() can replace it. The default, Poco::Clock, is
// monotonic and counts microseconds, so setting the system time does not move the time-outs.
TulMasterManager::TulMasterManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers, unsigned char busNumber):
	TulKovraManager(idDvBus, idDvBusTopology, queue, subscribers, busNumber),
	_gwTable(idDvBus, *this),
	_responseTimeoutUs(RESPONSE_TIMEOUT_US),
	_now([] { return Poco::Clock().raw(); })
{
	for (int i = 0; i < 3; ++i)
		_at[i].serialAddress = i + 1;
}

TulMasterManager::~TulMasterManager() = default;

void TulMasterManager::setClock(const MicrosecondClock& clock)
{
	_now = clock;
}

Poco::Clock::ClockVal TulMasterManager::now() const
{
	// 0 marks an address without a pending send; a clock that starts at 0 must not look like one.
	return std::max<Poco::Clock::ClockVal>(_now(), 1);
}

unsigned char TulMasterManager::getCommandType(DataApduGwCmd::Action action)
{
	switch (action)
	{
	case DataApduGwCmd::APDU_REQUEST:
	case DataApduGwCmd::APDU_REQUEST_10:
		return KovraPacketManager::CMD_APDU;
	case DataApduGwCmd::TIME_SYNC:
		return KovraPacketManager::CMD_TIME_SYNC;
	// An action not listed above goes out as a gateway command; it is not refused here.
	default:
		return KovraPacketManager::CMD_GATEWAY;
	}
}

TulMasterManager::DataAtSerialAddress* TulMasterManager::stateOf(int serialAddress)
{
	// Null outside 1 to 3, which callers use as the range check for addresses taken from the table
	// or from a port.
	return serialAddress >= 1 && serialAddress <= 3 ? &_at[serialAddress - 1] : nullptr;
}

// ---- Start ----

void TulMasterManager::initBus()
{
	TulKovraManager::initBus();
	Poco::Thread::sleep(SETTLE_MS);
	if (_pPort && _pPort->isOpen())
	{
		_gwTable.init(*this);
		// A silent board costs two reply waits and the 300 ms retry pause: about 500 ms with this
		// time-out, about 1300 ms with the normal one.
		_replyTimeoutUs = SHORT_REPLY_TIMEOUT_US;
		// Messages still in the boards' buffers belong to no request of this manager, so they are
		// read and dropped before the first one goes out.
		for (int address = 1; address <= 3; ++address)
			clearPLRXBuffer(address, false);
	}
	// Set on both paths, so that later register reads wait the full time again.
	_replyTimeoutUs = REPLY_TIMEOUT_US;
}

// ---- Requests ----

int TulMasterManager::apduGwCmd(const DataPortInfo& info, const NotificationApduGw& nf)
{
	const DataApduGwCmd& cmd = nf.cmd;
	// This reports a finished table change and is not a request: the mirrored table is updated and
	// no answer is sent.
	if (cmd.action == DataApduGwCmd::GW_TABLE_ACTION_DONE)
	{
		if (cmd.payload.size() > 0)
			_gwTable.mirrorActionDone(static_cast<std::uint64_t>(cmd.macAddress), cmd.deviceInstance, cmd.payload[0]);
		return 0;
	}

	const std::uint64_t mac = static_cast<std::uint64_t>(cmd.macAddress);
	KemMasterGatewayTable::DataGwTableRecord record;
	const int passthroughPort = _gwTable.getPassthroughPortId();
	// A broadcast (no instance, no 48-bit MAC) is refused like an unknown target: the boards offer no
	// way to learn when it has been carried out, and it would hold every serial address.
	const bool broadcast = !isMac48(mac) && cmd.deviceInstance < 0;
	if (passthroughPort >= 0 && static_cast<int>(info.id_dv_port) == passthroughPort && !broadcast
		&& getGwTableRecord(cmd.deviceInstance, mac, record) && stateOf(record.serialAddress))
	{
		DataPassthroughRequest request;
		request.action = cmd.action;
		request.deviceInstance = cmd.deviceInstance;
		// A request by device instance may come without a 48-bit MAC; the one from the table is
		// then the target.
		request.mac = isMac48(mac) ? mac : record.mac;
		request.idPassthroughPort = cmd.passthroughPort.idDvPort;
		request.serialAddress = cmd.passthroughPort.serialAddress;
		request.requestTag = cmd.requestKey;
		request.payload = cmd.payload;
		request.pReplyQueue = nf.responseQueue;
		request.notificationId = nf.id;
		DataAtSerialAddress& at = *stateOf(record.serialAddress);
		at.requests.push_back(request);
		// If the address is busy, the request waits until afterResponseSent() starts it. The 0
		// returned means accepted; the outcome comes later as a notification.
		if (at.outgoing.packetId() == 0)
			startNextPassthroughRequest(at);
		return 0;
	}

	// A temporary state carries the refusal, because the target may have no address here and a
	// request in progress must not be ended by it.
	DataAtSerialAddress refused;
	refused.serialAddress = cmd.passthroughPort.serialAddress;
	refused.deviceInstance = cmd.deviceInstance;
	refused.mac = mac;
	refused.requestTag = cmd.requestKey;
	refused.notificationId = nf.id;
	refused.pReplyQueue = nf.responseQueue;
	enqueueResponseError(refused, ERR_REFUSED, true);
	return ERR_REFUSED;
}

bool TulMasterManager::getGwTableRecord(int deviceInstance, std::uint64_t mac, KemMasterGatewayTable::DataGwTableRecord& record) const
{
	// The instance goes first; the MAC counts only when the instance is negative.
	if (deviceInstance >= 0)
		return _gwTable.getGwTableRecordByDeviceInstance(deviceInstance, record);
	return _gwTable.getGwTableRecordByMacAddress(mac, record);
}

int TulMasterManager::startNextPassthroughRequest(DataAtSerialAddress& at)
{
	if (at.requests.empty())
		return 0;
	// Copied and not referenced, because pop_front() destroys the element.
	const DataPassthroughRequest request = at.requests.front();
	at.requests.pop_front();
	// The new id, 1 to 255, marks the address busy. It must be set before sending, since
	// enqueueResponse() drops the answer of an idle address.
	at.outgoing.setPacket(request.payload, getCommandType(request.action), true);
	at.outgoing.targetMac = request.mac;
	at.incoming.reset();
	at.pReplyQueue = request.pReplyQueue;
	at.notificationId = request.notificationId;
	at.deviceInstance = request.deviceInstance;
	at.mac = request.mac;
	at.requestTag = request.requestTag;
	at.commandSerialAddress = request.serialAddress;
	// A failed send answers this request and starts the next one from within this call, so at may
	// already describe a later request on return.
	sendPassthroughRequestSequence(at, nullptr);
	return 1;
}

int TulMasterManager::sendPassthroughRequestSequence(DataAtSerialAddress& at, const OctetBuffer* pAck)
{
	if (pAck)
		std::cout << " *pAckFromLastSeq=" << hexOf(*pAck) << std::endl;
	// Each new sequence gets the full number of retries from the table, or none when the target is
	// no longer listed.
	at.retriesLeft = 0;
	KemMasterGatewayTable::DataGwTableRecord record;
	if (getGwTableRecord(at.deviceInstance, at.mac, record))
		at.retriesLeft = record.retries;

	OctetBuffer sequence;
	bool built = false;
	if (!pAck)
	{
		built = at.outgoing.getFirstSequence(sequence, 0);
	}
	else
	{
		// getNextSequence() works in place, so it gets a copy of the ACK. An ACK of another packet
		// turns into a NAK here and is sent like a sequence.
		sequence = *pAck;
		built = at.outgoing.getNextSequence(sequence);
	}
	// A NAK, an empty payload or an ACK with nothing left to send ends the request with an error.
	if (!built)
	{
		std::cout << "Kesta SEQUENCE ERROR OR NACK!!!! TulMasterManager::sendPassthroughRequestSequence(), ACK: "
			<< (pAck ? hexOf(*pAck) : std::string("NO ACK")) << std::endl;
		enqueueResponseError(at, ERR_NO_SEQUENCE);
		return ERR_NO_SEQUENCE;
	}
	// Kept so that retry() can repeat the same octets.
	at.lastSequence = sequence;
	return sendPassthrough(at, sequence);
}

// Sends request sequences, their repeats and the ACKs for an answer alike. The board's reply says
// only whether it took the frame; the device's message comes later through eventLineInterrupt().
int TulMasterManager::sendPassthrough(DataAtSerialAddress& at, const OctetBuffer& sequence)
{
	const unsigned char counter = _frameCounter++;
	OctetBuffer frame;
	KovraFrame::buildPassthrough(frame, static_cast<unsigned char>(at.serialAddress), counter, counter, at.outgoing.targetMac, sequence);
	OctetBuffer reply(static_cast<unsigned int>(PASSTHROUGH_REPLY_SIZE));
	// Without a port the result is 0, which is handled like a reply too short to judge.
	const int r = _pPort ? _pPort->sndAndWaitData(frame, reply, PASSTHROUGH_REPLY_TIMEOUT_US, 1, 1) : 0;

	int code = 0;
	if (r <= 5)
	{
		code = ERR_NO_REPLY;
	}
	else
	{
		reply.resize(std::min<std::size_t>(static_cast<std::size_t>(r), reply.size()), true);
		const unsigned char status = reply[4];
		if (!KovraFrame::validateChecksum(reply))
		{
			code = KovraFrame::ERR_CHECKSUM;
		}
		else if ((status & 0xF0) == 0x80)
		{
			// The response time-out counts from here, so it starts over with every frame the board
			// accepts.
			at.sentAt = now();
			statusIndicate(getEventLineIrqPort(at), STATUS_SENT);
			return 0;
		}
		else if ((status & 0xF0) == 0xC0 && reply.size() > 6 && reply[5] == RX_UNEXPECTED_DATA)
		{
			std::cout << " Kesta, PLRXBuffer has unexpected data" << std::endl;
			// Emptying the board's receive buffer does not save this request: it is still answered
			// with an error.
			clearPLRXBuffer(at.serialAddress, true);
			code = ERR_RX_UNEXPECTED;
		}
		else if ((status & 0xF0) == 0xC0)
		{
			const int written = writeLocalRegister(OctetBuffer(1u, 1), static_cast<unsigned int>(at.serialAddress), REGISTER_CLEAR_TX, 0);
			std::cout << " Kesta, PLTXBuffer queue is full, unexpected. Write to \"Clear PLTX Buffer 0x50\" returns " << written
				<< " (129=81h us success)" << std::endl;
			code = ERR_TX_FULL;
		}
		else
		{
			code = ERR_STATUS;
		}
	}
	std::cout << " TulMasterManager::sendPassthroughRequestSequence() error: " << code << std::endl;
	statusIndicate(getEventLineIrqPort(at), STATUS_SEND_ERROR);
	// Set before the answer is queued, because enqueueResponseError() may start the next request,
	// which can leave its own result here.
	at.lastResult = code;
	enqueueResponseError(at, code);
	return code;
}

int TulMasterManager::retry(DataAtSerialAddress& at)
{
	statusIndicate(getEventLineIrqPort(at), STATUS_SEND_ERROR);
	// The caller checks that a retry is left. With 2 retries in the table a sequence goes out at
	// most three times.
	--at.retriesLeft;
	return sendPassthrough(at, at.lastSequence);
}

// ---- Receive path ----

int TulMasterManager::readRegister(const DataPortInfo* pInfo, OctetBuffer& buffer, int)
{
	// The event line port of board n has the property id PORT_ID_PASSTHROUGH - n, so the
	// subtraction gives n back.
	const int serialAddress = PORT_ID_PASSTHROUGH - (pInfo ? pInfo->property_id : 0);
	DataAtSerialAddress* pAt = pInfo ? stateOf(serialAddress) : nullptr;
	if (!pAt)
	{
		std::cout << " Kesta Read local register serialAddress: " << 4 << std::endl;
		buffer = bigEndianInt(-1);
		return -1;
	}
	const int result = eventLineInterrupt(*pAt);
	// The port reads 1 when a request was finished and 0 otherwise. A failure also reads 0, since
	// eventLineInterrupt() has already dealt with it.
	buffer = OctetBuffer(1u, static_cast<unsigned char>(result < 0 ? 0 : result));
	return 0;
}

int TulMasterManager::writeRegister(const DataPortInfo*, const OctetBuffer&, int)
{
	return 0;
}

int TulMasterManager::eventLineInterrupt(DataAtSerialAddress& at)
{
	const unsigned int address = static_cast<unsigned int>(at.serialAddress);
	int failure = 0;
	OctetBuffer irq;
	const int r = readLocalRegister(irq, address, REGISTER_IRQ_SUMMARY, 0, 2, false);
	if (r <= 0)
	{
		std::cout << " UPPS A1 ret=" << r << std::endl;
		failure = r == 0 ? ERR_IRQ_READ : r;
	}
	else if (irq.size() >= 2 && (irq[0] & IRQ_MESSAGE_FLAGS) == IRQ_MESSAGE_FLAGS && irq[1] != 0)
	{
		// Octet 1 is the number of messages waiting; it counts only when both bits of 0x12 are set
		// in octet 0.
		const int count = irq[1];
		for (int i = 0; i < count && failure == 0; ++i)
		{
			OctetBuffer message;
			const int read = readLocalRegister(message, address, REGISTER_RX_BUFFER, 0, 0, false);
			if (read <= 0)
			{
				std::cout << " UPPS A0 ret=" << read << std::endl;
				// An unreadable message is skipped while others follow; only a failure at the last
				// one ends the request.
				if (i == count - 1)
					failure = read == 0 ? ERR_RX_READ : read;
				continue;
			}
			const int handled = managePassthroughResponse(at, message);
			if (handled < 0)
			{
				failure = handled;
			}
			else if (handled > 0)
			{
				at.lastResult = 0;
				statusIndicate(getEventLineIrqPort(at), STATUS_RECEIVED);
				return handled;
			}
			else
			{
				// The request goes on, has already been answered, or did not exist. Further
				// messages are left unread by this call.
				break;
			}
		}
	}
	if (failure == 0)
	{
		// After an error this status is held back, so that the error stays visible until an answer
		// is received.
		if (at.lastResult == 0)
			statusIndicate(getEventLineIrqPort(at), STATUS_EVENT);
		return 0;
	}
	statusIndicate(getEventLineIrqPort(at), STATUS_SEND_ERROR);
	at.lastResult = failure;
	// Has no effect on an idle address, where no requester waits.
	enqueueResponseError(at, failure);
	return failure;
}

int TulMasterManager::managePassthroughResponse(DataAtSerialAddress& at, const OctetBuffer& message)
{
	// Octets 7 and 8, status and payload length, are read below, so a shorter message is refused
	// first.
	if (message.size() < MESSAGE_HEADER)
		return ERR_SHORT_MESSAGE;
	// A message for an address with nothing in progress (a late answer, a stray sequence) has no
	// request to go to.
	if (at.outgoing.packetId() == 0)
		return 0;

	const unsigned char status = message[7];
	if (status != PL_STATUS_OK && (status & PL_STATUS_FAILED_BITS) != 0)
	{
		// 0x84 shares bit 0x04 with the failure bits 0x16, but for a clock message it means done.
		// The request ends without an answer, and 1 reports it as finished.
		if ((at.outgoing.commandByte() & 0xF0) == KovraPacketManager::CMD_TIME_SYNC && status == PL_STATUS_CLOCK_DONE)
		{
			afterResponseSent(at);
			return 1;
		}
		if (at.retriesLeft > 0)
		{
			Poco::Thread::sleep(RETRY_PAUSE_MS);
			// A failed send has already answered the request, so its code is dropped. Passing it
			// on would make the caller answer again and hit the next request, which may have
			// started by then.
			retry(at);
			return 0;
		}
		std::cout << " Kesta To many retries plMessageStatus = " << static_cast<int>(status) << ", serialAddress = " << at.serialAddress
			<< std::endl;
		return ERR_TRANSMISSION;
	}

	// Limits the announced length to the octets present: a 20-octet message has 11 after the
	// header, even if octet 8 says 30.
	const std::size_t n = std::min<std::size_t>(message[8], message.size() - MESSAGE_HEADER);
	OctetBuffer payload;
	message.getOctets(payload, MESSAGE_HEADER, static_cast<int>(n));
	if (payload.size() != n)
		payload.resize(n, true);
	if (KovraPacketManager::isPktSequence(payload))
	{
		// The id is not 0 here, as checked above; 0 would make collectSequence() act as the slave
		// and accept a packet with another id.
		const int collected = at.incoming.collectSequence(payload, at.outgoing.packetId());
		if (collected == KovraPacketManager::CMD_ACK)
		{
			sendPassthrough(at, payload);
			return 0;
		}
		// The NAK is not sent back; the request ends with an error instead.
		if (collected == KovraPacketManager::CMD_NAK)
			return ERR_ANSWER_REFUSED;
		enqueueResponseResult(at);
		return 1;
	}
	// Not a data sequence, so it is taken as the device's ACK or NAK of the request sequence sent
	// last. As above, a send error is already answered.
	sendPassthroughRequestSequence(at, &payload);
	return 0;
}

int TulMasterManager::clearPLRXBuffer(int serialAddress, bool verbose)
{
	const std::string prefix = " Kesta TulMasterManager::clearPLRXBuffer(" + std::to_string(serialAddress) + "), ";
	const unsigned int address = static_cast<unsigned int>(serialAddress);
	OctetBuffer irq;
	const int r = readLocalRegister(irq, address, REGISTER_IRQ_SUMMARY, 0, 2, false);
	if (r <= 0 || irq.size() < 2)
	{
		if (verbose && r < 0)
			std::cout << prefix << "FATAL! could not read IRQSummaryRegister from Kesta plugin at serial address " << serialAddress << std::endl;
		else if (verbose)
			std::cout << prefix << "Reading from IRQSummaryRegister returned " << 0 << std::endl;
		return r;
	}
	const int count = irq[1];
	if (verbose)
		std::cout << prefix << (count == 0 ? std::string("No messages in PLRXBuffer") : "msgCnt=" + std::to_string(count)) << std::endl;
	// Each read of register 0 fetches one message, which is dropped. A failed read does not stop
	// the loop.
	for (int i = 0; i < count; ++i)
	{
		OctetBuffer message;
		readLocalRegister(message, address, REGISTER_RX_BUFFER, 0, 0, false);
		if (verbose)
			std::cout << prefix << hexOf(message) << std::endl;
	}
	return count;
}

// ---- Answers ----

void TulMasterManager::enqueueResponse(DataAtSerialAddress& at, Notification::ACTION action, DataApduGwCmd::Action cmdAction,
	const OctetBuffer& payload, bool temporary)
{
	if (!temporary)
	{
		// Nothing in progress: nobody waits for this answer.
		if (at.outgoing.packetId() == 0)
			return;
		// A clock message expects no answer, so even an error is not passed to its requester; the
		// address is only freed.
		if (!at.outgoing.upperLayerResponseExpected())
		{
			afterResponseSent(at);
			return;
		}
	}
	Poco::AutoPtr<NotificationApduGw> pAnswer(new NotificationApduGw(cmdAction));
	pAnswer->action = action;
	pAnswer->id = at.notificationId;
	pAnswer->responseQueue = at.pReplyQueue;
	pAnswer->cmd.deviceInstance = at.deviceInstance;
	pAnswer->cmd.macAddress = static_cast<long long>(at.mac);
	pAnswer->cmd.requestKey = at.requestTag;
	pAnswer->cmd.passthroughPort = DataPassthroughPort(_gwTable.getPassthroughPortId(), at.serialAddress);
	pAnswer->cmd.payload = payload;
	enqueueNotification(pAnswer, false);
	// Must come last: it clears at.incoming, which payload may refer to, and starts the next
	// request, which overwrites the notification id and reply queue used above.
	if (!temporary)
		afterResponseSent(at);
}

void TulMasterManager::enqueueResponseResult(DataAtSerialAddress& at)
{
	enqueueResponse(at, Notification::RESULT, DataApduGwCmd::APDU_REQUEST, at.incoming, false);
}

void TulMasterManager::enqueueResponseError(DataAtSerialAddress& at, int, bool temporary)
{
	// The failure code is not passed on: the requester gets the same four octets whatever went
	// wrong.
	enqueueResponse(at, Notification::ERROR, DataApduGwCmd::APDU_REQUEST, bigEndianInt(ERROR_PAYLOAD), temporary);
}

void TulMasterManager::afterResponseSent(DataAtSerialAddress& at)
{
	if (at.outgoing.packetId() == 0)
		return;
	// The resets make the address idle, and sentAt 0 takes it out of the time-outs. Both must
	// happen before the next request sets them again.
	at.outgoing.reset();
	at.incoming.reset();
	at.sentAt = 0;
	startNextPassthroughRequest(at);
}

int TulMasterManager::getEventLineIrqPort(DataAtSerialAddress& at)
{
	// The separate flag keeps the lookup to one per address, whatever it returned.
	if (!at.eventLinePortKnown)
	{
		at.idEventLinePort = KemMasterGatewayTable::dbGetSpecialPort(_idDvBus, PORT_ID_PASSTHROUGH - at.serialAddress);
		at.eventLinePortKnown = true;
	}
	return at.idEventLinePort;
}

// ---- Time-outs ----

int TulMasterManager::runTimeoutMs()
{
	const Poco::Clock::ClockVal t = now();
	Poco::Clock::ClockVal shortest = -1;
	for (const DataAtSerialAddress& at: _at)
	{
		if (at.sentAt == 0)
			continue;
		// An overdue address counts as 0 and not as a negative number, which would look like
		// nothing pending.
		const Poco::Clock::ClockVal remaining = std::max<Poco::Clock::ClockVal>(at.sentAt + _responseTimeoutUs - t, 0);
		if (shortest < 0 || remaining < shortest)
			shortest = remaining;
	}
	if (shortest < 0)
		return -1;
	if (shortest == 0)
		return 1;
	// Rounded up so that the wait does not end before the time-out: 1500 us gives 2 ms and 2000 us
	// gives 3 ms.
	return static_cast<int>(shortest / 1000) + 1;
}

void TulMasterManager::runTimeoutExpire()
{
	std::cout << " Kesta TIMEOUT, NOT EVENT-LINE INTERRUPT!!!" << std::endl;
	const Poco::Clock::ClockVal t = now();
	for (DataAtSerialAddress& at: _at)
	{
		// Each address is tested on its own, since the wait ends with the earliest one. The error
		// answer frees the address and starts its next request.
		if (at.sentAt != 0 && t - at.sentAt >= _responseTimeoutUs)
			enqueueResponseError(at, ERR_TIMEOUT);
	}
}

// ---- Subscriptions and routing ----

void TulMasterManager::afterSubscribe(Notification::ACTION filter, Poco::NotificationQueue* pQueue)
{
	_gwTable.afterSubscribe(filter, pQueue);
}

DataPassthroughPort TulMasterManager::getPassthroughPort(unsigned int deviceInstance)
{
	return _gwTable.getPassthroughPort(deviceInstance);
}

// ---- Native register requests ----

void TulMasterManager::nativeKovra(NotificationKovra* pNf)
{
	Poco::AutoPtr<NotificationKovra> pAnswer;
	if (pNf->pEvent)
	{
		// A caller with an event reads the answer from its own notification, so request and answer
		// are one object. The true adds a reference and leaves the caller's in place.
		pAnswer = Poco::AutoPtr<NotificationKovra>(pNf, true);
	}
	else
	{
		pAnswer = new NotificationKovra;
		pAnswer->id = pNf->id;
		pAnswer->responseQueue = pNf->responseQueue;
		pAnswer->registerNr = pNf->registerNr;
		pAnswer->command = pNf->command;
	}

	int result = ERR_REFUSED;
	// Only reads are carried out; a write or an unknown command is refused, so that its caller is
	// never left waiting.
	if (pNf->command == 0)
	{
		result = nativeSetTarget(*pNf, *pAnswer);
		if (result >= 0)
			result = readLocalRegister(pAnswer->data, static_cast<unsigned int>(pAnswer->serialAddress), static_cast<unsigned int>(pAnswer->registerNr),
				pAnswer->offset, pAnswer->count, false);
	}
	// The code replaces whatever the failed read left in data.
	if (result < 0)
		pAnswer->data = bigEndianInt(result);
	pAnswer->action = result < 0 ? Notification::ERROR : Notification::RESULT;
	nativeResponse(pAnswer);
}

int TulMasterManager::nativeSetTarget(const NotificationKovra& request, NotificationKovra& answer) const
{
	KemMasterGatewayTable::DataGwTableRecord record;
	// answer may be the same object as request, so instance and MAC are used for the lookup before
	// they are overwritten below.
	if (!getGwTableRecord(request.deviceInstance, static_cast<std::uint64_t>(request.macAddress), record))
		return -1;
	answer.deviceInstance = record.instanceNr;
	answer.serialAddress = record.serialAddress;
	answer.macAddress = static_cast<long long>(record.mac);
	answer.count = request.count;
	if (record.mac < KemMasterGatewayTable::MAC_48_ALL_ONES)
	{
		// The offset is the device's place in its board's table, known only for entries the boards
		// reported; a record without it is refused instead of read at a made-up offset.
		if (record.index < 0)
			return ERR_REFUSED;
		// A device with index 3 is read at offset 2.
		answer.offset = record.index - 1;
	}
	else
	{
		answer.offset = request.offset;
	}
	return 0;
}

void TulMasterManager::nativeResponse(NotificationKovra* pAnswer)
{
	if (pAnswer->pEvent)
	{
		// The waiting caller may go on at once, so data and action have to be complete before
		// this.
		pAnswer->pEvent->set();
		return;
	}
	// The true adds a reference for the queue, because nativeKovra() still holds its own and
	// releases it on return.
	enqueueNotification(Poco::AutoPtr<Notification>(pAnswer, true), false);
}

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra
