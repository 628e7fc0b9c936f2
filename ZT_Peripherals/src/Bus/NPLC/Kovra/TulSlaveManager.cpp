//
// TulSlaveManager.cpp
//

#include "Bus/NPLC/Kovra/TulSlaveManager.h"

#include "Bus/NPLC/Kovra/KemMasterGatewayTable.h"
#include "Bus/NPLC/Kovra/KovraFrame.h"
#include "Bus/NPLC/Kovra/KovraPacketManager.h"
#include "Bus/TulDevPortRS232.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Thread.h>

#include <algorithm>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

using ZT::Utility::KemLogSystem;
using ZT::Utility::LogHelper;
using ZT::Utility::Message2;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace {

constexpr unsigned int LOCAL_ADDRESS = 255;
constexpr unsigned int BOARD_ADDRESS = 1;
constexpr unsigned int REGISTER_RX_BUFFER = 0;
constexpr unsigned int REGISTER_MAC = 0x82;
constexpr unsigned int REGISTER_MODE = 0x8D;
constexpr unsigned int REGISTER_WAIT = 0xA4;
constexpr unsigned char SLAVE_MODE = 8;
// setUpPass takes the mode register as set only on this exact result; any other value makes it
// start the mode step again.
constexpr int WRITE_SUCCESS = 0x81;

constexpr long SET_UP_PAUSE_MS = 3000;
constexpr long WAIT_RETRY_PAUSE_MS = 150;
constexpr long CLOCK_ANSWER_PAUSE_MS = 1000;
// Both waits are in microseconds, while the sleeps above are in milliseconds; receivePass divides
// by 1000 where it sleeps instead.
constexpr int RECEIVE_TIMEOUT_US = 300000;
constexpr int RECEIVE_TIMEOUT_AFTER_TRAFFIC_US = 100000;

// Two negative values keep "not looked up yet" apart from "looked up, none found", so a bus
// without the port is not queried again on each indication.
constexpr int STATUS_PORT_UNKNOWN = -1;
constexpr int NO_STATUS_PORT = -2;

// Frame layout between board and slave: start, length (size - 3), serial address, counter,
// operation, payload, checksum.
constexpr std::size_t FRAME_OVERHEAD = 6;
constexpr std::size_t PAYLOAD_OFFSET = 5;
// The length octet holds size - 3, so 258 is the largest frame it can describe (255), which leaves
// 252 octets for the payload.
constexpr int MAX_FRAME_SIZE = 258;

enum SendState
{
	SEND_OK = 0,
	SEND_RECEIVED = 1,
	SEND_FAILED = 2,
	SEND_OK_INDICATED = 3,
	SEND_FAILED_INDICATED = 4
};

// The size test comes first because it guards the indexed reads after it, and it also demands at
// least one payload octet. A frame with 3 payload octets has 9 in all and must carry 6 in its
// length octet.
bool isBoardFrame(const OctetBuffer& frame, int received)
{
	return frame.size() > FRAME_OVERHEAD && static_cast<std::size_t>(received) == frame.size()
		&& frame[0] == KovraFrame::START_BYTE && frame[1] == frame.size() - 3
		&& frame[4] == TulSlaveManager::OP_FROM_BOARD && KovraFrame::validateChecksum(frame);
}

std::string hexOf(const OctetBuffer& buffer)
{
	std::string hex;
	return buffer.getHexString(hex, true);
}

} // namespace

TulSlaveManager::TulSlaveManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers, unsigned char busNumber)
	: TulKovraManager(idDvBus, idDvBusTopology, queue, subscribers, busNumber)
	, _awaitedId(0)
	, _statusPortId(STATUS_PORT_UNKNOWN)
	, _sendState(SEND_RECEIVED)
	, _mode(-1)
	, _waitMs(0)
	, _modeKnown(false)
	, _waitKnown(false)
	, _receiveTimeoutUs(RECEIVE_TIMEOUT_US)
	, _waitFailures(idDvBus, Poco::Timespan(PORT_FAILURE_REPEAT_SECONDS, 0))
{
}

TulSlaveManager::~TulSlaveManager()
{
}

void TulSlaveManager::initBus()
{
	TulKovraManager::initBus();
	if (_pPort && _pPort->isOpen())
	{
		OctetBuffer stale(255);
		_pPort->rcvData(stale);
	}
}

bool TulSlaveManager::publishCOV() const
{
	return true;
}

int TulSlaveManager::getDummyPort()
{
	if (_statusPortId == STATUS_PORT_UNKNOWN)
	{
		const int id = KemMasterGatewayTable::dbGetSpecialPort(_idDvBus, PORT_ID_STATUS);
		_statusPortId = id < 0 ? NO_STATUS_PORT : id;
	}
	return _statusPortId;
}

// Octets 03 E8 give 1000 and so 995 ms; 11 gives 6, while 10 stays 10, so the deduction never
// brings a wait down to 0, which would mean no limit.
int TulSlaveManager::upperLayerWaitMs(const OctetBuffer& registerA4)
{
	if (registerA4.size() < 2) return 0;
	const int wait = registerA4[0] << 8 | registerA4[1];
	return wait > 10 ? wait - 5 : wait;
}

void TulSlaveManager::run()
{
	workerStarted();
	initBus();
	OctetBuffer mac;
	const int ret = readLocalRegister(mac, LOCAL_ADDRESS, REGISTER_MAC, 0, 6, false);
	std::cout << "\nSlave MAC address: " << (ret > 0 ? hexOf(mac) : std::string()) << ", ret=" << ret << std::endl;

	try
	{
		// Blocks until the first notification arrives, so neither set-up nor reception starts
		// before the upper layer has spoken.
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(0));
		// Lives outside the loop because collecting a request, and later sending its answer
		// sequence by sequence, spans several receive passes.
		KovraPacketManager packets;
		for (;;)
		{
			if (pNf && handleNotification(pNf))
				return;
			if (!_modeKnown || !_waitKnown)
				setUpPass();
			else if (receivePass(packets))
				return;
			// Returns at once when the queue is empty; the pauses and waits inside the passes are
			// what keep this loop from spinning.
			pNf = _pReadQueue->dequeueNotification();
		}
	}
	catch (const Poco::Exception& exc)
	{
		std::cout << LogHelper::timeStamp(false) << " power-line slave bus " << _idDvBus << " caused exception: " << exc.displayText()
			<< ". Bus Manager will be stopped" << std::endl;
		stopRunning();
		// Rethrown as a plain Poco::Exception with message and code, so a caller cannot catch it
		// by its derived type.
		throw Poco::Exception(exc.message(), exc.code());
	}
}

// Each register has its own flag, so a repeated pass reads only what is still unknown. The closing
// pause applies after a successful pass too.
void TulSlaveManager::setUpPass()
{
	OctetBuffer out;
	// Whatever the board had received before the slave was ready is of no use any more.
	readLocalRegister(out, LOCAL_ADDRESS, REGISTER_RX_BUFFER, 0, 0, false);
	if (!_waitKnown)
	{
		if (readLocalRegister(out, BOARD_ADDRESS, REGISTER_WAIT, 0, 2, false) >= 2)
		{
			_waitMs = upperLayerWaitMs(out);
			_waitKnown = true;
		}
		else
		{
			KemLogSystem::logIfExists(Message2(LOG_REGISTER_UNREADABLE, static_cast<int>(REGISTER_WAIT)));
			Poco::Thread::sleep(WAIT_RETRY_PAUSE_MS);
		}
	}
	if (!_modeKnown)
	{
		if (readLocalRegister(out, BOARD_ADDRESS, REGISTER_MODE, 0, 1, false) >= 1)
		{
			_mode = out[0];
			_modeKnown = true;
			if (_mode != SLAVE_MODE)
			{
				const int written = writeLocalRegister(OctetBuffer(1, SLAVE_MODE), BOARD_ADDRESS, REGISTER_MODE, 0);
				if (written != WRITE_SUCCESS)
				{
					KemLogSystem::logIfExists(Message2(LOG_MODE_NOT_SET, written, static_cast<int>(REGISTER_MODE)));
					// Clearing the flag makes the next pass read the register again and repeat the
					// write if it still differs.
					_modeKnown = false;
				}
			}
		}
		else
		{
			KemLogSystem::logIfExists(Message2(LOG_REGISTER_UNREADABLE, static_cast<int>(REGISTER_MODE)));
		}
	}
	Poco::Thread::sleep(SET_UP_PAUSE_MS);
}

bool TulSlaveManager::receivePass(KovraPacketManager& packets)
{
	if (!_pPort || !_pPort->isOpen())
	{
		// A closed port answers at once; the pass still lasts its time instead of spinning.
		Poco::Thread::sleep(_receiveTimeoutUs / 1000);
		indicateIdle();
		return false;
	}
	OctetBuffer frame(255);
	const int received = _pPort->waitData(frame, _receiveTimeoutUs, 1, 3);
	// A pass that hears nothing tells nothing of the line: only a failed wait and a frame of the
	// board are transfers of it.
	const unsigned int line = static_cast<unsigned int>(std::max(getDummyPort(), 0));
	if (received < 0)
	{
		_waitFailures.beginTransfer(line);
		_waitFailures.log(Message2(LOG_WAIT_FAILED, received));
		_waitFailures.endTransfer(false);
		return false;
	}
	if (received > 0)
	{
		statusIndicate(getDummyPort(), STATUS_RECEIVED);
		_sendState = SEND_RECEIVED;
		if (isBoardFrame(frame, received))
		{
			_waitFailures.beginTransfer(line);
			_waitFailures.endTransfer(true);
			_receiveTimeoutUs = RECEIVE_TIMEOUT_AFTER_TRAFFIC_US;
			return handleFrame(frame, packets);
		}
	}
	indicateIdle();
	return false;
}

// Reports a send in two steps, one per idle pass. A successful send goes from state 0 to 3 with
// STATUS_SENT, then from 3 to 1 with STATUS_EVENT; a failed one goes from 2 to 4 and then to 1,
// also showing STATUS_SENT before STATUS_SEND_ERROR.
void TulSlaveManager::indicateIdle()
{
	switch (_sendState)
	{
	case SEND_OK:
		_sendState = SEND_OK_INDICATED;
		statusIndicate(getDummyPort(), STATUS_SENT);
		break;
	case SEND_FAILED:
		_sendState = SEND_FAILED_INDICATED;
		statusIndicate(getDummyPort(), STATUS_SENT);
		break;
	case SEND_OK_INDICATED:
		_sendState = SEND_RECEIVED;
		statusIndicate(getDummyPort(), STATUS_EVENT);
		_receiveTimeoutUs = RECEIVE_TIMEOUT_US;
		break;
	case SEND_FAILED_INDICATED:
		_sendState = SEND_RECEIVED;
		statusIndicate(getDummyPort(), STATUS_SEND_ERROR);
		_receiveTimeoutUs = RECEIVE_TIMEOUT_US;
		break;
	default:
		break;
	}
}

bool TulSlaveManager::handleFrame(const OctetBuffer& frame, KovraPacketManager& packets)
{
	OctetBuffer sequence;
	frame.getOctets(sequence, PAYLOAD_OFFSET, static_cast<int>(frame.size() - FRAME_OVERHEAD));

	// The high bit of the third octet tells replies from request sequences. The buffer goes into
	// getNextSequence as the acknowledgement and is then sent as the next sequence; on false
	// nothing is sent.
	if (sequence.size() >= 3 && (sequence[2] & 0x80) != 0)
	{
		// The master acknowledged (or refused) a sequence of the answer being sent.
		if (packets.getNextSequence(sequence))
			answer(frame, sequence);
		return false;
	}

	// On ACK or NAK the buffer holds the reply to send and the packet is not handed on. Any other
	// result is used as the command type of a complete packet.
	const int result = packets.collectSequence(sequence, 0);
	if (result == KovraPacketManager::CMD_ACK || result == KovraPacketManager::CMD_NAK)
	{
		std::cout << LogHelper::timeStamp(false) << " SLAVE send ACK/NAC back to MASTER: " << hexOf(sequence) << std::endl;
		answer(frame, sequence);
		return false;
	}
	// Must precede awaitAnswer, which compares the RESULT with the _awaitedId set here.
	enquePassthroughtRequest(packets);
	return awaitAnswer(frame, packets, result);
}

// Holds up the bus thread while it waits and takes a single notification: a port value that is not
// the awaited RESULT ends the wait without a reply, and other kinds go to handleNotification,
// whose stop request is passed up to run.
bool TulSlaveManager::awaitAnswer(const OctetBuffer& frame, KovraPacketManager& packets, int commandType)
{
	// Kept before setPacket reuses the object for the answer, so a later NAK still names the
	// request.
	const unsigned char packetId = packets.packetId();
	if (commandType == KovraPacketManager::CMD_TIME_SYNC)
	{
		// The upper layer takes the clock without answering, while the master waits for one.
		Poco::Thread::sleep(CLOCK_ANSWER_PAUSE_MS);
		std::cout << LogHelper::timeStamp(false) << " No Response from upper layer (timeout)" << std::endl;
		sendNak(frame, packetId);
		return false;
	}

	const bool expected = KovraPacketManager::isSlaveResponseExpected(static_cast<unsigned char>(commandType));
	Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(_waitMs));
	if (!pNf)
	{
		if (expected)
		{
			std::cout << LogHelper::timeStamp(false) << " No Response from upper layer (timeout)" << std::endl;
			sendNak(frame, packetId);
		}
		return false;
	}
	NotificationPortValue* pResult = dynamic_cast<NotificationPortValue*>(pNf.get());
	if (!pResult)
		return handleNotification(pNf);
	if (!expected || pResult->action != Notification::RESULT || pResult->id != _awaitedId)
		return false;

	// The answer goes back whole: an APDU is as long as it is, never cut to a register's width.
	OctetBuffer payload;
	// A RESULT without ports, or with a value that cannot be converted, continues with an empty
	// payload.
	if (!pResult->ports.empty())
	{
		try
		{
			pResult->ports[0].getOctetBuffer(payload, 4, 0.0f, 1.0f, true);
		}
		catch (const Poco::Exception& exc)
		{
			std::cout << LogHelper::timeStamp(false) << " power-line slave bus " << _idDvBus << ": answer not encodable: " << exc.displayText() << std::endl;
			payload.resize(0);
		}
	}
	// Only the first sequence is sent here; handleFrame fetches the following ones as the master
	// acknowledges.
	packets.setPacket(payload, KovraPacketManager::CMD_UPPER_LAYER_ANSWER, false);
	OctetBuffer first;
	if (packets.getFirstSequence(first, 0))
		answer(frame, first);
	else
		sendNak(frame, packetId);
	return false;
}

void TulSlaveManager::sendNak(const OctetBuffer& frame, unsigned char packetId)
{
	OctetBuffer nak(3);
	nak[0] = packetId;
	nak[1] = 1;
	nak[2] = KovraPacketManager::CMD_NAK;
	answer(frame, nak);
}

// Reads the frame without a size check, so it relies on isBoardFrame having accepted it. The send
// result is not returned but stays visible in _sendState.
void TulSlaveManager::answer(const OctetBuffer& frame, const OctetBuffer& payload)
{
	sndApplicativeMsg(payload, frame[2], frame[3]);
}

void TulSlaveManager::enquePassthroughtRequest(const KovraPacketManager& packet)
{
	NotificationPortValue::Ptr pNf(new NotificationPortValue);
	pNf->action = Notification::COV_EVENT;
	DataPortValueWithId value(0);
	// The event gets its own buffer, because awaitAnswer later refills the packet object with the
	// answer.
	value.setValue(Poco::Any(OctetBuffer(packet)), DataPortValue::VT_OCTET_STRING);
	pNf->ports.push_back(value);
	_awaitedId = pNf->id;
	enqueueNotification(pNf, false);
}

// Three payload octets make a frame of 9 with length octet 6 and the payload at 5 to 7. Without a
// port, or above the maximum size, nothing is sent and the result is -1.
int TulSlaveManager::sndApplicativeMsg(const OctetBuffer& payload, unsigned char serialAddress, unsigned char frameCounter)
{
	int result = -1;
	const std::size_t size = payload.size() + FRAME_OVERHEAD;
	if (_pPort && size <= static_cast<std::size_t>(MAX_FRAME_SIZE))
	{
		OctetBuffer frame(static_cast<unsigned int>(size));
		frame[0] = KovraFrame::START_BYTE;
		frame[1] = static_cast<unsigned char>(size - 3);
		frame[2] = serialAddress;
		frame[3] = frameCounter;
		frame[4] = OP_TO_BOARD;
		std::copy(payload.begin(), payload.end(), frame.begin() + PAYLOAD_OFFSET);
		// Has to follow the filling of all other octets, since the checksum is computed from them.
		KovraFrame::setChecksum(frame);
		result = _pPort->sndData(frame);
	}
	// Replaces the SEND_RECEIVED set by receivePass, so the following idle passes report this
	// outcome; a result of 0 counts as sent.
	_sendState = result < 0 ? SEND_FAILED : SEND_OK;
	return result;
}

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra
