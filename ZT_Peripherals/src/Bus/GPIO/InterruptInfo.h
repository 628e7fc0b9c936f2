//
// InterruptInfo.h
//
// One GPIO edge source and the ports read when it fires.
//

#ifndef ZT_Peripherals_Bus_GPIO_InterruptInfo_INCLUDED
#define ZT_Peripherals_Bus_GPIO_InterruptInfo_INCLUDED

#include "ZT_Peripherals/DataPortValueWithId.h"

#include "ZT_Utility/Hardware/TulGPIO.h"

#include <Poco/NotificationQueue.h>

#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace GPIO {

class InterruptInfo
	/// An input pin whose edges make the bus manager behind busQueue read portsToRead. Copies share
	/// the kept value descriptor of the pin: only fdCloseValue() of one of them closes it.
{
public:
	InterruptInfo(Poco::NotificationQueue* busQueue, int pin, ZT::Utility::Hardware::TulGPIO::Edge edge,
		const std::vector<unsigned int>& portIds);
		/// One entry in portsToRead per port id, in the given order, each a signed placeholder 0.

	Poco::NotificationQueue* busQueue;
		/// The queue of the bus manager that owns the ports. Not owned.

	ZT::Utility::Hardware::TulGPIO::Edge edge;
		/// 1 rising, 2 falling, 3 both; any other value configures no edge.

	ZT::Utility::Hardware::TulGPIO gpio;
		/// The pin and its kept value descriptor (-1 while closed).

	std::vector<DataPortValueWithId> portsToRead;
		/// The ports read on an edge.

	bool firstReadPending;
		/// Set while the state found at configuration has not been consumed yet.
};

} } } } // namespace ZT::Peripherals::Bus::GPIO

#endif // ZT_Peripherals_Bus_GPIO_InterruptInfo_INCLUDED
