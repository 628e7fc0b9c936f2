//
// DataPortInfoModbus.cpp
//

#include "Bus/Modbus/DataPortInfoModbus.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Modbus {

DataPortInfoModbus::DataPortInfoModbus()
{
}

DataPortInfoModbus::~DataPortInfoModbus()
{
}

int DataPortInfoModbus::getFromDB(unsigned int portId)
{
	const int result = DataPortInfo::getFromDB(portId);
	// A result of 0 or below is returned unchanged before the endpoint is looked up, so urlPort
	// then keeps its former content.
	if (result <= 0)
		return result;
	return urlPort.getFromDB(portId, true) ? 1 : 0;
}

} } } } // namespace ZT::Peripherals::Bus::Modbus
