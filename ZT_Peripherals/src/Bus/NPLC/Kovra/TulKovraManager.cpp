//
// TulKovraManager.cpp
//

#include "Bus/NPLC/Kovra/TulKovraManager.h"

#include "Bus/DataDevPort.h"
#include "Bus/NPLC/Kovra/KovraFrame.h"
#include "Bus/TulDevPortRS232.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <algorithm>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

using ZT::Utility::Message2;
using ZT::Utility::OctetBuffer;

namespace {

// Reads and writes the registers of the plug-in boards over a serial port that managers on the
// same device share. initBus() finds the port by its device path in a process-wide list or opens
// it, and the destructor removes and closes it with its last user; one mutex guards the list and
// both steps. A register call takes the next frame counter, has KovraFrame build the frame, waits
// for the reply and checks it. Without a port, as before initBus(), such a call returns an error
// code.
constexpr unsigned int LOCAL_ADDRESS = 255;
constexpr long RETRY_PAUSE_MS = 300;
constexpr unsigned int MESSAGE_TO_USER = 0xFFFFFFFF;
constexpr int LOG_NOT_A_SERIAL_DEVICE = 550;

bool isSerialTerminalPath(const std::string& path)
{
	// Accepts paths such as /dev/ttyUSB0 and /dev/pts/3.
	return path.find("/dev/tty") != std::string::npos || path.find("/dev/pts/") != std::string::npos;
}

} // namespace

std::vector<TulKovraManager::SharedPort> TulKovraManager::_devPorts;
Poco::FastMutex TulKovraManager::_devPortsMutex;

TulKovraManager::TulKovraManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers, unsigned char)
	: TulBusManager(idDvBus, idDvBusTopology, queue, subscribers)
	, _pPort(nullptr)
	, _frameCounter(0)
	, _replyTimeoutUs(500000)
{
}

TulKovraManager::~TulKovraManager()
{
	// Without initBus(), or after it refused the device path, there is no port to give back.
	if (!_pPort) return;
	Poco::FastMutex::ScopedLock lock(_devPortsMutex);
	// The entry leaves the list under the same lock that initBus() searches it with, so no other
	// manager can pick up a port that is about to be deleted.
	if (_pPort->decrementUseCnt() < 1)
	{
		_devPorts.erase(std::remove_if(_devPorts.begin(), _devPorts.end(), [this](const SharedPort& shared) { return shared.pPort == _pPort; }),
			_devPorts.end());
		_pPort->close();
		delete _pPort;
	}
}

void TulKovraManager::initBus()
{
	const DataDevPort settings(_idDvBus);
	// Held from the search to the new entry, so two managers starting together cannot open one
	// device twice.
	Poco::FastMutex::ScopedLock lock(_devPortsMutex);
	for (const SharedPort& shared: _devPorts)
	{
		if (shared.device == settings.port)
		{
			shared.pPort->incrementUseCnt();
			_pPort = shared.pPort;
			return;
		}
	}
	if (!isSerialTerminalPath(settings.port))
		throw Poco::InvalidArgumentException(Message2(MESSAGE_TO_USER, settings.port).exMsg(), LOG_NOT_A_SERIAL_DEVICE);
	_pPort = new TulDevPortRS232(_idDvBus, KovraFrame::START_BYTE, false);
	_devPorts.push_back(SharedPort{settings.port, _pPort});
	_pPort->open();
}

int TulKovraManager::readRegister(const DataPortInfo*, OctetBuffer&, int)
{
	return -1;
}

int TulKovraManager::writeRegister(const DataPortInfo*, const OctetBuffer&, int)
{
	return -1;
}

unsigned char TulKovraManager::getChecksum(const OctetBuffer& frame) const
{
	return KovraFrame::getChecksum(frame);
}

void TulKovraManager::setChecksum(OctetBuffer& frame) const
{
	KovraFrame::setChecksum(frame);
}

bool TulKovraManager::validateChecksum(const OctetBuffer& frame) const
{
	return KovraFrame::validateChecksum(frame);
}

TulDevPortRS232* TulKovraManager::port() const
{
	return _pPort;
}

int TulKovraManager::readLocalRegister(OctetBuffer& out, unsigned int serialAddress, unsigned int reg, int offset, int count, bool isRetry) const
{
	const bool local = serialAddress == LOCAL_ADDRESS;
	if (!local && (serialAddress < 1 || serialAddress > 3)) return KovraFrame::ERR_ADDRESS;
	if (!_pPort) return KovraFrame::ERR_NO_REPLY;

	// Each attempt, the retry included, takes its own counter, so a late reply to the first
	// attempt can be told from the reply to the second. The counter wraps from 255 to 0.
	const unsigned char counter = _frameCounter++;
	OctetBuffer frame;
	KovraFrame::buildRead(frame, static_cast<unsigned char>(local ? 1 : serialAddress), counter, reg, offset, count);
	const int r = _pPort->sndAndWaitData(frame, out, _replyTimeoutUs, 1, 1);
	// The port answers a silent board with 0 and a reply that does not begin with the start octet
	// with -2: neither is a reply, and both get the one retry.
	if (r == 0 || r == KovraFrame::ERR_NO_REPLY)
	{
		// isRetry ends the recursion after one more attempt, so an outside caller passes false to
		// get the retry. The failure is logged only the second time.
		if (!isRetry)
		{
			Poco::Thread::sleep(RETRY_PAUSE_MS);
			return readLocalRegister(out, serialAddress, reg, offset, count, true);
		}
		logTransferFailure(Message2(KovraFrame::LOG_NO_REPLY, KovraFrame::ERR_NO_REPLY, serialAddress, reg, offset, count));
		return KovraFrame::ERR_NO_REPLY;
	}

	// The check yields both the result and the log entry to write; the switch only adds the values
	// each entry needs and does not change the result.
	const KovraFrame::ReplyCheck check = KovraFrame::checkReadReply(out, r, counter, local, reg == 0);
	switch (check.logDef)
	{
	case KovraFrame::LOG_CHECKSUM:
		logTransferFailure(Message2(KovraFrame::LOG_CHECKSUM));
		break;
	case KovraFrame::LOG_COUNTER:
		logTransferFailure(Message2(KovraFrame::LOG_COUNTER, serialAddress, reg, counter, check.counterReceived));
		break;
	case KovraFrame::LOG_RX_BUFFER_ERROR:
		logTransferFailure(Message2(KovraFrame::LOG_RX_BUFFER_ERROR, check.status));
		break;
	case KovraFrame::LOG_REGISTER_ERROR:
		logTransferFailure(Message2(KovraFrame::LOG_REGISTER_ERROR, check.status, check.errorCode, serialAddress, reg, offset, count));
		break;
	default:
		break;
	}
	return check.result;
}

int TulKovraManager::writeLocalRegister(const OctetBuffer& data, unsigned int serialAddress, unsigned int reg, int offset) const
{
	if (serialAddress < 1 || serialAddress > 3) return KovraFrame::ERR_ADDRESS;
	if (!_pPort) return KovraFrame::ERR_ADDRESS;

	const unsigned char counter = _frameCounter++;
	OctetBuffer frame;
	KovraFrame::buildWrite(frame, static_cast<unsigned char>(serialAddress), counter, reg, offset, data);
	OctetBuffer reply(6);
	const int r = _pPort->sndAndWaitData(frame, reply, _replyTimeoutUs, 1, 1);
	// A write is answered with exactly 6 octets. Unlike a read it is not repeated here, and a
	// missing reply leaves open whether the board took the data.
	if (r != 6)
	{
		std::string hex;
		logTransferFailure(Message2(KovraFrame::LOG_WRITE_REPLY_SIZE, r, serialAddress, reg, offset, data.getHexString(hex, true)));
		return KovraFrame::ERR_ADDRESS;
	}
	if (!KovraFrame::validateChecksum(reply))
	{
		logTransferFailure(Message2(KovraFrame::LOG_CHECKSUM));
		return KovraFrame::ERR_CHECKSUM;
	}
	// The status is passed on as it came, so a refusal by the board is not negative either; a
	// caller must compare with 0x81 (129) to know that the write succeeded.
	return reply[4];
}

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra
