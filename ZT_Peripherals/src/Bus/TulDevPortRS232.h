//
// TulDevPortRS232.h
//
// A shared serial device on a Linux serial terminal.
//

#ifndef ZT_Peripherals_Bus_TulDevPortRS232_INCLUDED
#define ZT_Peripherals_Bus_TulDevPortRS232_INCLUDED

#include "Bus/TulDevPort.h"

#include <Poco/Mutex.h>

#include <memory>

struct termios;

namespace ZT {
namespace Peripherals {
namespace Bus {

class TulDevPortRS232: public TulDevPort
	/// A serial device opened through RS232_OpenComport with the DataDevPort settings of a bus.
	///
	/// Every operation holds one recursive lock for its whole duration, so a request and its reply
	/// (sndAndWaitData) are one atomic exchange among the users of a shared device, and a user that
	/// waits for a frame keeps the other users waiting as long as the wait lasts.
	///
	/// Sharing: the bus manager that first needs the device creates the object (use count 1) and
	/// opens it; one configured with the same port reuses it with incrementUseCnt; one that ends
	/// calls decrementUseCnt and closes and deletes the object when the result is below 1.
{
public:
	TulDevPortRS232(unsigned int idDvBus, int startByte, bool saveSettings);
		/// Closed, use count 1. With saveSettings, open saves the device's settings and close puts
		/// them back.

	~TulDevPortRS232() override;
		/// Closes the device when it is open.

	int open() override;
		/// Reads the bus's settings (errors of DataDevPort propagate), and when the device is not
		/// open opens it; returns the descriptor or the negative code of RS232_OpenComport.

	void close() override;

	int rcvData(ZT::Utility::OctetBuffer& buf) override;
		/// -1 when closed; else one read of up to the buffer's size (the size is not changed).

	int sndData(const ZT::Utility::OctetBuffer& buf) override;
		/// -1 when closed; else one write of all the buffer's bytes.

	int waitData(ZT::Utility::OctetBuffer& buf, int timeoutUs, int lenIdx, int lenAdd) override;
		/// Receives one frame into buf (resized to 255 bytes first when it is smaller). Waits 100 ms,
		/// then polls every 30 ms; timeoutUs is the silence allowed after the last byte (negative:
		/// no limit). Results: the frame's length when complete (buf resized to what arrived);
		/// -received when the wait ended with an unfinished frame (buf resized); 0 when nothing
		/// arrived (buf keeps its size); -2 when the first byte is not the start byte (pending
		/// input is discarded). A frame whose length byte asks for more than the buffer holds gets
		/// the room; without a known length a full buffer ends the wait as an unfinished frame.
		/// A closed device gives 0 at once.

	int sndAndWaitData(const ZT::Utility::OctetBuffer& out, ZT::Utility::OctetBuffer& in, int timeoutUs, int lenIdx, int lenAdd) override;
		/// sndData(out), then, when that sent more than 0 bytes, waitData; else the send result.

	int getUseCnt() override;
	int incrementUseCnt() override;
	int decrementUseCnt() override;

	bool isDCDEnabled();
	bool isCTSEnabled();
	bool isDSREnabled();

	void enableDTR();
	void disableDTR();
	void enableRTS();
	void disableRTS();
	void flushRX();
	void flushTX();
	void flushRXTX();
		/// The RS232_ function of the same name on the descriptor; its result is dropped.

private:
	int onDevice(int (*function)(int));
		/// The serial function on the descriptor, under the lock.

	std::unique_ptr<struct termios> _pSavedSettings;
	int _useCnt;
	Poco::Mutex _mutex;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_TulDevPortRS232_INCLUDED
