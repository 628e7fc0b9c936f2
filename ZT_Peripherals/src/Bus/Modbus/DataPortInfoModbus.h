//
// DataPortInfoModbus.h
//
// The configuration of a port of a Modbus TCP bus.
//

#ifndef ZT_Peripherals_Bus_Modbus_DataPortInfoModbus_INCLUDED
#define ZT_Peripherals_Bus_Modbus_DataPortInfoModbus_INCLUDED

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "Bus/DataUrlPort.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Modbus {

class DataPortInfoModbus: public DataPortInfo
	/// A port of a Modbus TCP bus: the port record with the network endpoint (url and service,
	/// device extended properties 53 and 54) of the device that owns it.
{
public:
	enum ModbusFunctionCode
		/// The function code in bits 16 to 23 of property_id.
	{
		READ_COILS = 1,
		READ_DISCRETE_INPUTS = 2,
		READ_HOLDING_REGISTERS = 3,
		READ_INPUT_REGISTERS = 4
	};

	DataPortInfoModbus();
	~DataPortInfoModbus() override;

	int getFromDB(unsigned int portId) override;
		/// Loads the port record, then the endpoint of its device: 1 when the port exists and
		/// both url and service are set, else 0.

	DataUrlPort urlPort;
		/// The endpoint of the port's device.
};

} } } } // namespace ZT::Peripherals::Bus::Modbus

#endif // ZT_Peripherals_Bus_Modbus_DataPortInfoModbus_INCLUDED
