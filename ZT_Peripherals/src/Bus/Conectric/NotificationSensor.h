//
// NotificationSensor.h
//
// Carries a parsed sensor message to the sensor-gateway bus manager.
//

#ifndef ZT_Peripherals_Bus_Conectric_NotificationSensor_INCLUDED
#define ZT_Peripherals_Bus_Conectric_NotificationSensor_INCLUDED

#include "ZT_Peripherals/Bus/Conectric/DataSensor.h"

#include <Poco/Notification.h>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace Conectric {

class NotificationSensor: public Poco::Notification
	/// One sensor message on its way from a socket connection to the bus queue.
{
public:
	NotificationSensor() = default;
	explicit NotificationSensor(const DataSensor& sensor): sensor(sensor) {}

	DataSensor sensor;
};

} } } } // namespace ZT::Peripherals::Bus::Conectric

#endif
