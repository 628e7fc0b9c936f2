//
// DataPortInfoGPIO.h
//
// The configuration of a GPIO port.
//

#ifndef ZT_Peripherals_Bus_GPIO_DataPortInfoGPIO_INCLUDED
#define ZT_Peripherals_Bus_GPIO_DataPortInfoGPIO_INCLUDED

#include "ZT_Peripherals/Bus/DataPortInfo.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

class DataPortInfoGPIO: public DataPortInfo
	/// A port that is one processor pin: property_id is the pin's kernel GPIO number, translated
	/// through the CPU's pin table where the active controller's processor has an entry for it.
{
public:
	DataPortInfoGPIO();

	~DataPortInfoGPIO() override;

	int getFromDB(unsigned int portId) override;
		/// Loads the port as DataPortInfo does; when it was loaded, replaces property_id by the
		/// cpu_gpio that hw_cpu_gpio gives for the active controller's processor and property_id,
		/// if that is 0 or more. Returns the base's result.
};

} } } } // namespace ZT::Peripherals::Bus::GPIO

#endif // ZT_Peripherals_Bus_GPIO_DataPortInfoGPIO_INCLUDED
