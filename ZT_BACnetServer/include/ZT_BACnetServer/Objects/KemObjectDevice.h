//
// KemObjectDevice.h
//
// The BACnet Device object of a served device.
//

#ifndef ZT_BACnetServer_KemObjectDevice_INCLUDED
#define ZT_BACnetServer_KemObjectDevice_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

#include <string>

namespace ZT {
namespace BACnet {
namespace Server {

class KemObjectDevice: public KemObject
	/// The Device object (object type 8) of the controller's own device and of each routed
	/// device; its instance is the device instance.
{
public:
	KemObjectDevice(int idBnDeviceObject, int instance);

	BACNET_OBJECT_TYPE getObjectType() const override;
		/// Returns OBJECT_DEVICE.

	bool isDeviceInApduGateway() const;
		/// Whether the device lies behind the APDU gateway.

	int getIdDvBusApduGateway() const;
		/// The id of the APDU gateway's bus.

	int getObjectList(std::string& text) const;
		/// The number of objects of the device; text receives their packed object identifiers.

	bool objectNameChanged(unsigned objectId, const std::string& name);
		/// Updates the device's name index after an object's Object_Name was stored.

protected:
	~KemObjectDevice() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectDevice_INCLUDED
