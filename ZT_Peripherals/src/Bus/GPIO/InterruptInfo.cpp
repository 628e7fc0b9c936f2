//
// InterruptInfo.cpp
//

#include "Bus/GPIO/InterruptInfo.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

// Prepares a pin's record before it is handed to the interrupt manager. The placeholder values
// just carry the port ids, and firstReadPending starts true so that the level already present is
// consumed without requesting a read.
InterruptInfo::InterruptInfo(Poco::NotificationQueue* busQueue, int pin, ZT::Utility::Hardware::TulGPIO::Edge edge,
	const std::vector<unsigned int>& portIds):
	busQueue(busQueue),
	edge(edge),
	gpio(static_cast<unsigned int>(pin)),
	firstReadPending(true)
{
	portsToRead.reserve(portIds.size());
	for (unsigned int idPort: portIds)
	{
		DataPortValue placeholder(DataPortValue::VT_SIGNED);
		placeholder.setValue(Poco::Any(static_cast<std::int32_t>(0)), DataPortValue::VT_SIGNED);
		portsToRead.push_back(DataPortValueWithId(idPort, placeholder));
	}
}

} } } } // namespace ZT::Peripherals::Bus::GPIO
