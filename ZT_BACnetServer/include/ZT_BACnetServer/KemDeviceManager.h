//
// KemDeviceManager.h
//
// The served BACnet devices: the controller's own device and its routed devices.
//

#ifndef ZT_BACnetServer_KemDeviceManager_INCLUDED
#define ZT_BACnetServer_KemDeviceManager_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"
#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

#include <Poco/AutoPtr.h>
#include <Poco/HashMap.h>

#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {

class KemDeviceManager
	/// One served BACnet device with its objects and its Device object. All device managers live
	/// by value in one class-wide vector: index 0 is the controller's own device, the others are
	/// devices routed behind its network numbers. One of them is the current device, which the
	/// stack's routed-device callbacks act on.
	///
	/// Used only on the BACnet server thread (and on the daemon's thread before it starts).
{
public:
	using ObjectMap = Poco::HashMap<unsigned int, Poco::AutoPtr<KemObject>>;

	KemDeviceManager();
		/// Creates an empty device manager: no objects, no Device object.

	static KemDeviceManager* findDeviceManager(unsigned int deviceInstance, bool makeCurrent);
		/// Returns the device manager that serves the device instance, or null. The current device
		/// is tried first and returned unchanged when it matches; otherwise the first match in
		/// vector order is returned and, with makeCurrent, becomes the current device.

	static KemDeviceManager* getRoutedDeviceObject(int index);
		/// Returns a device manager by index: -1 gives the current one, a valid index makes that
		/// one current and returns it, anything else gives null.

	static void clearAll();
		/// Releases every object of every device manager and empties the vector; there is no
		/// current device afterwards.

	unsigned int getDeviceInstanceNr() const;
		/// Returns the instance of the device's Device object. A device manager without Device
		/// object is a programming error: throws Poco::NullPointerException.

	void clearDeviceObjects();
		/// Releases the objects and forgets the Device object.

	ObjectMap _objects;
		/// The device's objects by packed object identifier; owns them.

	KemObjectDevice* _pDeviceObject;
		/// The device's Device object, one of _objects; null until loaded.

	static std::vector<KemDeviceManager> _globalDeviceManagers;
		/// All device managers; index 0 is the controller's own device.

	static unsigned int _globalCurrentDeviceIdx;
		/// Index of the current device.

	static KemDeviceManager* _pGlobalDevManager;
		/// The current device manager; null until one is selected.
};

std::size_t deviceManagersSize();
	/// Returns the number of device managers.

KemDeviceManager* getCurrendDeviceManager();
	/// Returns the current device manager: the selected one, else the one at the current index,
	/// or null when there are none.

KemDeviceManager* getGatewayDeviceManager();
	/// Returns the controller's own device manager (index 0), or null when there are none.

bool isCurrentDeviceGateway();
	/// Returns true when the current device manager is the controller's own device.

KemDeviceManager* setCurrentDeviceManager(unsigned int index);
	/// Makes the device manager at index current and returns it; null (and no change) for an
	/// index beyond the vector.

KemDeviceManager* getDeviceManager(unsigned int index);
	/// Returns the device manager at index, or null for an index beyond the vector.

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemDeviceManager_INCLUDED
