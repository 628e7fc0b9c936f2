//
// DataPortInfoI2C.cpp
//

#include "Bus/I2C/DataPortInfoI2C.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace I2C {

// Adds no state to its base class, so there is nothing to set up or free.
DataPortInfoI2C::DataPortInfoI2C()
{
}

DataPortInfoI2C::~DataPortInfoI2C()
{
}

} } } } // namespace ZT::Peripherals::Bus::I2C
