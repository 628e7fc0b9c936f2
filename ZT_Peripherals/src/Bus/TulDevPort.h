//
// TulDevPort.h
//
// A serial device that several bus managers may share.
//

#ifndef ZT_Peripherals_Bus_TulDevPort_INCLUDED
#define ZT_Peripherals_Bus_TulDevPort_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

namespace ZT {
namespace Peripherals {
namespace Bus {

class TulDevPort
	/// One serial device as the bus managers see it: opened with the serial settings of a bus,
	/// shared by counting its users, with send, receive and framed exchanges on octet buffers.
{
public:
	explicit TulDevPort(unsigned int idDvBus, int startByte = -1);
		/// Closed (_fd -1); frames must begin with startByte when it is 0 to 255.

	virtual ~TulDevPort();

	virtual int open() = 0;
		/// Opens the device with the settings of the bus; the descriptor or a negative code.

	virtual void close() = 0;
		/// Closes the device when it is open.

	virtual int rcvData(ZT::Utility::OctetBuffer& buf) = 0;
		/// One read of up to the buffer's size into it.

	virtual int sndData(const ZT::Utility::OctetBuffer& buf) = 0;
		/// One write of all the buffer's bytes.

	virtual int waitData(ZT::Utility::OctetBuffer& buf, int timeoutUs, int lenIdx, int lenAdd) = 0;
		/// Receives one frame whose length byte is at lenIdx and that ends lenAdd bytes after the
		/// length that byte gives; timeoutUs is a silence time-out.

	virtual int sndAndWaitData(const ZT::Utility::OctetBuffer& out, ZT::Utility::OctetBuffer& in, int timeoutUs, int lenIdx, int lenAdd) = 0;
		/// Sends a request and receives its reply as one exchange among the device's users.

	virtual int getUseCnt() = 0;
	virtual int incrementUseCnt() = 0;
	virtual int decrementUseCnt() = 0;
		/// The number of users, after the change for the last two.

	bool isOpen() const;
		/// True when the device is open (_fd 0 or more).

	int _startByte;
		/// 0 to 255: the byte every received frame must begin with; -1: no test.

protected:
	unsigned int _idDvBus;
		/// The bus whose serial settings open the device.

	int _fd;
		/// The open descriptor; -1 when closed, the negative code of a failed open until the next.

private:
	TulDevPort(const TulDevPort&) = delete;
	TulDevPort& operator=(const TulDevPort&) = delete;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_TulDevPort_INCLUDED
