//
// TulI2C_Manager.cpp
//

#include "Bus/I2C/TulI2C_Manager.h"

#include "Bus/I2C/DataPortInfoI2C.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace I2C {

// Hands the register reads and writes of the ports to a driver that owns the adapter's device
// file. Construction leaves that driver closed, so initBus() has to run before the first transfer.
TulI2C_Manager::TulI2C_Manager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers, unsigned char busNumber):
	TulBusManager(idDvBus, idDvBusTopology, queue, subscribers),
	_driver(busNumber)
{
}

TulI2C_Manager::~TulI2C_Manager()
{
}

void TulI2C_Manager::initBus()
{
	_driver.openBus();
}

DataPortInfo* TulI2C_Manager::getNewPortInfo()
{
	// The manager keeps no pointer to the new object; it belongs to the caller.
	return new DataPortInfoI2C;
}

// pInfo is dereferenced unchecked and must not be null.
int TulI2C_Manager::readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int)
{
	return _driver.readRegisterValue(*pInfo, buffer);
}

int TulI2C_Manager::writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int)
{
	return _driver.writeRegisterValue(*pInfo, buffer);
}

} } } } // namespace ZT::Peripherals::Bus::I2C
