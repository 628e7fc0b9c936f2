//
// NotificationCreateDevice.h
//
// A bus created a device from a template.
//

#ifndef ZT_Peripherals_NotificationCreateDevice_INCLUDED
#define ZT_Peripherals_NotificationCreateDevice_INCLUDED

#include "ZT_Utility/Notification.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {

class NotificationCreateDevice: public ZT::Utility::Notification
	/// Published with action DEVICE_CREATED when a bus copied a template device for a device that
	/// it found; the BACnet side creates the device's objects from it.
{
public:
	struct Port
		/// One port of the new device.
	{
		Port();
		Port(const std::string& name, int idPort);

		std::string name;
		int idPort;
	};

	NotificationCreateDevice();
		/// No action, empty names, bus ids 0, no ports.

	std::string templateName;
		/// The name of the template device that was copied.

	std::string deviceName;
		/// The name of the new device.

	unsigned int idTemplateBus;
		/// The dv_bus id of the template device.

	unsigned int idBus;
		/// The dv_bus id of the bus that created the device.

	std::vector<Port> ports;
		/// The ports of the new device.

protected:
	~NotificationCreateDevice() override;
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_NotificationCreateDevice_INCLUDED
