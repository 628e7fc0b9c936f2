//
// TulI2C_Manager.h
//
// The bus manager of an I2C adapter.
//

#ifndef ZT_Peripherals_Bus_I2C_TulI2C_Manager_INCLUDED
#define ZT_Peripherals_Bus_I2C_TulI2C_Manager_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "Bus/I2C/TulDriver.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace I2C {

class TulI2C_Manager: public TulBusManager
	/// Serves the ports of one Linux I2C adapter, /dev/i2c-<bus number>, through its driver: the
	/// device file is opened when the bus thread starts and closed when the manager is destroyed.
	/// A failed transfer gives the port's value reliability 7 (unreliable other).
{
public:
	TulI2C_Manager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
		std::vector<Subscriber>* subscribers, unsigned char busNumber);
		/// Creates the manager of adapter busNumber (the bus row's bus_id); subscribers may be null.

	~TulI2C_Manager() override;
		/// Closes the device file.

	void initBus() override;
		/// Opens the device file.

	DataPortInfo* getNewPortInfo() override;
		/// A new DataPortInfoI2C.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
		/// The driver's readRegisterValue; option is not used.

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// The driver's writeRegisterValue; option is not used.

private:
	TulDriver _driver;
};

} } } } // namespace ZT::Peripherals::Bus::I2C

#endif // ZT_Peripherals_Bus_I2C_TulI2C_Manager_INCLUDED
