//
// DataPortInfoGPIO.cpp
//

#include "Bus/GPIO/DataPortInfoGPIO.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Nullable.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

namespace
{
	// Loads a port like its base class and then swaps the configured pin number for the one the
	// active controller's processor uses. The base load must come first, because the lookup is
	// keyed by the property_id it fills in.
	const char* const SQL_CPU_PIN =
		"SELECT cpu_gpio FROM hw_cpu_gpio WHERE id_hw_cpu=(SELECT id_hw_cpu FROM dv_controller where active <> 0) AND id_hw_gpio=?";
}

DataPortInfoGPIO::DataPortInfoGPIO()
{
}

DataPortInfoGPIO::~DataPortInfoGPIO()
{
}

int DataPortInfoGPIO::getFromDB(unsigned int portId)
{
	const int result = DataPortInfo::getFromDB(portId);
	if (result <= 0)
		return result;

	poco_check_ptr(ZT::Utility::Data::pDB);
	Poco::Nullable<int> cpuPin;
	int gpio = property_id;
	Poco::Data::Statement statement(*ZT::Utility::Data::pDB);
	statement << SQL_CPU_PIN, into(cpuPin), use(gpio), now;
	// cpuPin starts out null, so a pin without a table row keeps its configured number.
	if (!cpuPin.isNull() && cpuPin.value() >= 0)
		property_id = cpuPin.value();
	return result;
}

} } } } // namespace ZT::Peripherals::Bus::GPIO
