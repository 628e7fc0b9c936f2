//
// DataPortInfoI2C.h
//
// The configuration of an I2C port.
//

#ifndef ZT_Peripherals_Bus_I2C_DataPortInfoI2C_INCLUDED
#define ZT_Peripherals_Bus_I2C_DataPortInfoI2C_INCLUDED

#include "ZT_Peripherals/Bus/DataPortInfo.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace I2C {

class DataPortInfoI2C: public DataPortInfo
	/// A port of an I2C bus, read for: address (the slave, device extended property 51), the low
	/// octet of property_id (bit 7 set: the slave's plain data stream; else the register number
	/// 0 to 127) and the bit range, whose octet span is the count of octets moved.
{
public:
	DataPortInfoI2C();
	~DataPortInfoI2C() override;
};

} } } } // namespace ZT::Peripherals::Bus::I2C

#endif // ZT_Peripherals_Bus_I2C_DataPortInfoI2C_INCLUDED
