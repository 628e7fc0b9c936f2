//
// TulDevPortRS232.cpp
//

#include "Bus/TulDevPortRS232.h"

#include "Bus/DataDevPort.h"
#include "ZT_Peripherals/Bus/RS232.h"

#include <Poco/Thread.h>

#include <termios.h>

namespace ZT {
namespace Peripherals {
namespace Bus {

namespace
{
	// Runs a serial device through the RS232_ functions, holding one mutex in each operation so
	// that several bus managers can share the port. open fills _fd, which the other operations
	// test or pass on, and close resets it. waitData gathers a frame from repeated polls until its
	// length byte is satisfied or the line stays silent too long. sndAndWaitData joins a send and
	// such a wait under a single lock.
	const unsigned int MIN_FRAME_BUFFER = 255;
	const long FIRST_WAIT_MS = 100;
	const int POLL_MS = 30;
}

TulDevPortRS232::TulDevPortRS232(unsigned int idDvBus, int startByte, bool saveSettings)
	: TulDevPort(idDvBus, startByte)
	, _pSavedSettings(saveSettings ? new struct termios() : nullptr)
	, _useCnt(1)
{
}

TulDevPortRS232::~TulDevPortRS232()
{
	// Closing has to happen here: once the base destructor runs, this class's close() can no
	// longer be reached.
	if (isOpen())
		close();
}

int TulDevPortRS232::open()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	const DataDevPort settings(_idDvBus);
	// A failed open leaves a negative code in _fd, so the next call tries again, while an open
	// device keeps its descriptor.
	if (_fd < 0)
		_fd = RS232_OpenComport(settings.port.c_str(), settings.baudRate, settings.getMode().c_str(), _pSavedSettings.get());
	return _fd;
}

void TulDevPortRS232::close()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (_fd >= 0)
	{
		RS232_CloseComport(_fd, _pSavedSettings.get());
		_fd = -1;
	}
}

int TulDevPortRS232::rcvData(ZT::Utility::OctetBuffer& buf)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (_fd < 0)
		return -1;
	return RS232_PollComport(_fd, buf.begin(), static_cast<int>(buf.size()));
}

int TulDevPortRS232::sndData(const ZT::Utility::OctetBuffer& buf)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (_fd < 0)
		return -1;
	return RS232_SendBuf(_fd, buf.begin(), static_cast<int>(buf.size()));
}

int TulDevPortRS232::waitData(ZT::Utility::OctetBuffer& buf, int timeoutUs, int lenIdx, int lenAdd)
{
	Poco::Mutex::ScopedLock lock(_mutex);
	if (buf.size() < MIN_FRAME_BUFFER)
		buf.resize(MIN_FRAME_BUFFER, false);
	if (_fd < 0)
		return 0;

	Poco::Thread::sleep(FIRST_WAIT_MS);
	unsigned int received = 0;
	unsigned int expected = 0;
	// Silence is counted in sleep time and starts afresh with each byte received. With timeoutUs
	// 100000 the allowance goes 100, 70, 40, 10, -20, so the fourth silent poll in a row ends the
	// wait.
	int allowanceMs = timeoutUs / 1000;
	int n = RS232_PollComport(_fd, buf.begin(), static_cast<int>(buf.size()));
	for (;;)
	{
		if (n > 0)
		{
			if (expected == 0)
			{
				if (_startByte >= 0 && buf[0] != _startByte)
				{
					// Empties the input, so that the rest of this frame is not taken for the start
					// of the next one.
					while (RS232_PollComport(_fd, buf.begin(), static_cast<int>(buf.size())) > 0)
					{
					}
					return -2;
				}
				// The length byte may come in a later read than the first: with lenIdx 1 it is
				// read once 2 bytes are there. A value of 0 leaves the length unknown.
				if (lenIdx >= 0 && received + static_cast<unsigned int>(n) > static_cast<unsigned int>(lenIdx))
					expected = buf[lenIdx];
			}
			received += static_cast<unsigned int>(n);
			allowanceMs = timeoutUs / 1000;
		}

		// With a length byte of 10 and lenAdd 6 the frame is complete at 16 bytes. Bytes beyond it
		// from the same read stay in the buffer and count in the result.
		const long long frameLength = static_cast<long long>(expected) + lenAdd;
		if (expected != 0 && received >= frameLength)
		{
			buf.resize(received, true);
			return static_cast<int>(received);
		}
		if (n <= 0 && allowanceMs <= 0 && timeoutUs >= 0)
			break;

		// A frame longer than the buffer gets the room its length byte asks for; without a known
		// length a full buffer ends the wait as an unfinished frame, so reads never leave the buffer.
		if (expected != 0 && frameLength > static_cast<long long>(buf.size()))
			buf.resize(static_cast<std::size_t>(frameLength), true);
		if (received >= buf.size())
			break;

		Poco::Thread::sleep(POLL_MS);
		if (allowanceMs > 0)
			allowanceMs -= POLL_MS;
		// Appends behind the bytes already received, limited to the room that is left.
		n = RS232_PollComport(_fd, buf.begin() + received, static_cast<int>(buf.size() - received));
	}

	if (received == 0)
		return 0;
	buf.resize(received, true);
	return -static_cast<int>(received);
}

int TulDevPortRS232::sndAndWaitData(const ZT::Utility::OctetBuffer& out, ZT::Utility::OctetBuffer& in, int timeoutUs, int lenIdx, int lenAdd)
{
	// Poco::Mutex lets the same thread lock again, as sndData and waitData do. The outer lock
	// keeps another user from sending between the request and its reply.
	Poco::Mutex::ScopedLock lock(_mutex);
	const int sent = sndData(out);
	if (sent > 0)
		return waitData(in, timeoutUs, lenIdx, lenAdd);
	return sent;
}

int TulDevPortRS232::getUseCnt()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	return _useCnt;
}

int TulDevPortRS232::incrementUseCnt()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	return ++_useCnt;
}

int TulDevPortRS232::decrementUseCnt()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	// The new count is taken under the lock, so of two users ending together one gets 1 and the
	// other 0, and just one of them closes the device.
	return --_useCnt;
}

int TulDevPortRS232::onDevice(int (*function)(int))
{
	// _fd is read and used under the lock, so another thread cannot close the device during the
	// call.
	Poco::Mutex::ScopedLock lock(_mutex);
	return function(_fd);
}

bool TulDevPortRS232::isDCDEnabled()
{
	return onDevice(RS232_IsDCDEnabled) != 0;
}

bool TulDevPortRS232::isCTSEnabled()
{
	return onDevice(RS232_IsCTSEnabled) != 0;
}

bool TulDevPortRS232::isDSREnabled()
{
	return onDevice(RS232_IsDSREnabled) != 0;
}

void TulDevPortRS232::enableDTR()
{
	onDevice(RS232_enableDTR);
}

void TulDevPortRS232::disableDTR()
{
	onDevice(RS232_disableDTR);
}

void TulDevPortRS232::enableRTS()
{
	onDevice(RS232_enableRTS);
}

void TulDevPortRS232::disableRTS()
{
	onDevice(RS232_disableRTS);
}

void TulDevPortRS232::flushRX()
{
	onDevice(RS232_flushRX);
}

void TulDevPortRS232::flushTX()
{
	onDevice(RS232_flushTX);
}

void TulDevPortRS232::flushRXTX()
{
	onDevice(RS232_flushRXTX);
}

} } } // namespace ZT::Peripherals::Bus
