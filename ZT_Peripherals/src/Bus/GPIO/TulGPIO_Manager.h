//
// TulGPIO_Manager.h
//
// The bus manager of a GPIO bus.
//

#ifndef ZT_Peripherals_Bus_GPIO_TulGPIO_Manager_INCLUDED
#define ZT_Peripherals_Bus_GPIO_TulGPIO_Manager_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include "ZT_Utility/Hardware/TulGPIO.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

class TulGPIO_Manager: public TulBusManager
	/// Reads and drives processor pins through sysfs: every port is one pin (DataPortInfoGPIO), its
	/// register one byte, 0xFF for high and 0x00 for low. The manager keeps no state: each access
	/// opens and closes the pin's files. A pin that cannot be read or written is exported once and
	/// given the direction of its property (rw 1 input, 2 and 3 output), then tried again; pins are
	/// never unexported here.
{
public:
	TulGPIO_Manager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
		std::vector<Subscriber>* subscribers, unsigned char busNr);
		/// The bus number is not used.

	~TulGPIO_Manager() override;

	void initBus() override;
		/// Nothing to set up.

	DataPortInfo* getNewPortInfo() override;
		/// A new DataPortInfoGPIO.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Reads the pin into one byte: 0xFF high, 0x00 low; 0. On failure the negative result,
		/// which also goes into the buffer as 4 bytes, most significant first, with the line
		/// " GPIO ReadRegister error: <result>" on standard error.

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Drives the pin low when the low 32 bits of the buffer's number (its first 8 bytes, most
		/// significant first) are 0, else high; 0. On failure the negative result with the line
		/// " GPIO writeRegister error: <result>" on standard error.

	ZT::Utility::Hardware::TulGPIO::Direction dbGetDirection(const DataPortInfo* pInfo) const;
		/// The direction that the port's property asks for: rw 1 INPUT, 2 or 3 OUTPUT, anything
		/// else (no row included) DIRECTION_UNKNOWN.
};

} } } } // namespace ZT::Peripherals::Bus::GPIO

#endif // ZT_Peripherals_Bus_GPIO_TulGPIO_Manager_INCLUDED
