//
// KemObjectDevice.h
//
// The BACnet Device object of a served device.
//

#ifndef ZT_BACnetServer_KemObjectDevice_INCLUDED
#define ZT_BACnetServer_KemObjectDevice_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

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

protected:
	~KemObjectDevice() override;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemObjectDevice_INCLUDED
