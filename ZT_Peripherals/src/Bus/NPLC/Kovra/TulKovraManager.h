//
// TulKovraManager.h
//
// The common part of the power-line bus managers: the serial link to the plug-in boards.
//

#ifndef ZT_Peripherals_Bus_NPLC_Kovra_TulKovraManager_INCLUDED
#define ZT_Peripherals_Bus_NPLC_Kovra_TulKovraManager_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include <Poco/Mutex.h>

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {

class TulDevPortRS232;

namespace NPLC {
namespace Kovra {

class TulKovraManager: public TulBusManager
	/// Reads and writes the local registers of the plug-in boards on the bus's serial line
	/// (serial addresses 1-3; 255 names the board the controller sits on and is sent as 1) in
	/// checksummed frames (KovraFrame). The master and the slave managers build on it; its own
	/// ports are not read or written as registers.
	///
	/// Every power-line manager on one serial device shares one port object, counted by its
	/// users; the last one to go closes it. Each manager has its own frame counter.
{
public:
	TulKovraManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers, unsigned char busNumber);
		/// No port yet, frame counter 0, reply timeout 500000 us. The bus number is not kept.

	~TulKovraManager() override;
		/// Gives up this manager's use of the shared port.

	void initBus() override;
		/// Binds the bus to the port of its serial device, opening it when no other power-line
		/// manager has. A device path that is no serial terminal (below /dev/tty or /dev/pts/)
		/// throws Poco::InvalidArgumentException with code 550.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// -1: power-line ports are not registers here.

	unsigned char getChecksum(const ZT::Utility::OctetBuffer& frame) const;
	void setChecksum(ZT::Utility::OctetBuffer& frame) const;
	bool validateChecksum(const ZT::Utility::OctetBuffer& frame) const;
		/// As KovraFrame.

	int readLocalRegister(ZT::Utility::OctetBuffer& out, unsigned int serialAddress, unsigned int reg, int offset, int count, bool isRetry) const;
		/// One read: the number of data octets now in out, or a failure code (<= 0): -1 serial
		/// address outside 1-3 and 255, -2 no reply also after one retry 300 ms later (log 551),
		/// -255 checksum (log 553), -301 reply of another frame (log 554 unless local), the
		/// negative error code of an error status (log 555, 556), a port failure unchanged.

	int writeLocalRegister(const ZT::Utility::OctetBuffer& data, unsigned int serialAddress, unsigned int reg, int offset) const;
		/// One write: the status octet of the reply (0x81 on success), -1 for a serial address
		/// outside 1-3 or a reply that is not 6 octets (log 552), -255 checksum (log 553).

	TulDevPortRS232* port() const;
		/// The bound port; null before initBus().

protected:
	TulDevPortRS232* _pPort;
	mutable unsigned char _frameCounter;
	int _replyTimeoutUs;
		/// Silence allowed after the last octet of a reply.

	struct SharedPort
	{
		std::string device;          /// The device path the port was opened with.
		TulDevPortRS232* pPort;
	};
	static std::vector<SharedPort> _devPorts;
	static Poco::FastMutex _devPortsMutex;
		/// The ports of every power-line manager of the process, one per serial device.

private:
	TulKovraManager(const TulKovraManager&) = delete;
	TulKovraManager& operator=(const TulKovraManager&) = delete;
};

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra

#endif // ZT_Peripherals_Bus_NPLC_Kovra_TulKovraManager_INCLUDED
