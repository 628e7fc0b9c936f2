//
// KemDeviceManager.h
//
// The served BACnet devices: the controller's own device and its routed devices.
//

#ifndef ZT_BACnetServer_KemDeviceManager_INCLUDED
#define ZT_BACnetServer_KemDeviceManager_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"
#include "ZT_BACnetServer/Objects/KemObjectDevice.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Utility/Notification.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/enums.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/strings.h>

#include <Poco/AutoPtr.h>
#include <Poco/Clock.h>
#include <Poco/HashMap.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
class NotificationCreateDevice;
} // namespace Peripherals

namespace BACnet {
namespace Server {

class KemDeviceManager
	/// One served BACnet device with its address, its objects and its Device object. All device
	/// managers live by value in one class-wide vector: index 0 is the controller's own device,
	/// the others are devices routed behind its network numbers. One of them is the current device,
	/// which the stack's routed-device callbacks and the object code act on.
	///
	/// The class also keeps, for the whole process, which object properties are bound to which
	/// peripheral port, and hands peripheral values, APDU-gateway results, clock changes and ticks
	/// to the objects. Everything is loaded from the configuration database when the BACnet server
	/// is built.
	///
	/// Used only on the BACnet server thread (and on the daemon's thread before it starts).
{
public:
	using ObjectMap = Poco::HashMap<unsigned int, Poco::AutoPtr<KemObject>>;
		/// Objects by packed object identifier (type << 22 | instance).

	using ObjectNameMap = Poco::HashMap<std::string, Poco::AutoPtr<KemObject>>;
		/// Objects by Object_Name.

	struct PortObjectProperty
		/// One object property bound to a peripheral port.
	{
		PortObjectProperty(KemObject* pObject, unsigned int property);

		~PortObjectProperty();
			/// Does nothing: the object belongs to its device manager.

		KemObject* _pObject;
			/// The bound object; not owned.

		unsigned int _property;
			/// The bound property (a BACNET_PROPERTY_ID).
	};

	using PortBindingMap = Poco::HashMap<int, std::vector<PortObjectProperty>>;
		/// Object properties by the dv_port id that feeds them.

	struct LastPortValue
		/// What the server knows of a port whose value the poller does not keep: the value its bus
		/// last published or answered, the reliability of that value, and the read asked of the bus.
	{
		LastPortValue();

		ZT::Peripherals::DataPortValue value;
			/// The last value; meaningful once known is set.

		bool known;
			/// Whether a value came at all.

		std::uint32_t reliability;
			/// The reliability of the port now (0 while the value is good).

		bool pending;
			/// Whether a read of the bus is outstanding.

		Poco::Clock requested;
			/// When the outstanding read was asked.

		long retryMs;
			/// How long an unanswered read waits before the next one is asked.
	};

	using LastPortValueMap = Poco::HashMap<int, LastPortValue>;
		/// The last port values by dv_port id.

	static const std::uint16_t DEFAULT_VENDOR_IDENTIFIER = 4242;
		/// The vendor identifier of a device whose Vendor_Identifier text is empty.

	static const unsigned int MAX_APDU_SERVED = 1476;
		/// The largest APDU the served devices accept, as the start-up information tells.

	KemDeviceManager();
		/// Creates an empty device manager: no objects, no Device object, no gateway.

	// ---- Class-wide operations --------------------------------------------------------------

	static KemDeviceManager* findDeviceManager(unsigned int deviceInstance, bool makeCurrent);
		/// Returns the device manager that serves the device instance, or null. The current device
		/// is tried first and returned unchanged when it matches; otherwise the first match in
		/// vector order is returned and, with makeCurrent, becomes the current device.

	static KemDeviceManager* getRoutedDeviceObject(int index);
		/// Returns a device manager by index: -1 gives the current one, a valid index makes that
		/// one current and returns it, anything else gives null.

	static int dbGetObjects(int idBnDevice);
		/// Loads the controller's device (bn_device row idBnDevice) and the enabled devices behind
		/// its gateways with all their enabled objects, binds the objects' properties to their
		/// peripheral ports and fills the vector of device managers. Returns the number of objects
		/// created. Database errors and an unsupported object type propagate.

	static void printStartupInformation();
		/// Prints the served device's identity (or that there is none) on the console.

	static void createDevice(int idBnDevice, ZT::Peripherals::NotificationCreateDevice* pNotification);
		/// Creates the routed device that a bus scan reported (dbCreateDevice()) behind the
		/// controller's device idBnDevice. The running server does not load it: it is served from
		/// the next start of the server on.

	static int dbCreateDevice(int idBnDevice, ZT::Peripherals::NotificationCreateDevice* pNotification);
		/// Writes the routed device of a creation request into the database as a copy of the
		/// template device named in the request: a device behind the gateway of the bus that found
		/// it, its enabled objects and their properties bound to its own ports of the template's
		/// port names; the template's Trend Logs move to the controller's device idBnDevice and log
		/// the new device. Returns the new bn_device key, or 0 when there is no such template, no
		/// gateway on the bus, or the creation failed (then nothing of it is kept).

	static void covEvent(unsigned int idDvPort, ZT::Utility::Notification::ACTION action, ZT::Peripherals::DataPortValue& value);
		/// Hands a peripheral value of the port to every object property bound to it: COV_EVENT,
		/// DEBOUNCED_VALUE, PULSE and VALUE_RELIABILITY are handled, other actions ignored. A value
		/// that one object refuses does not keep it from the others. Values, reliabilities and the
		/// answers (RESULT, ERROR) to the reads of readPortValue() become the port's last value.

	static int readPortValue(int idDvPort, ZT::Peripherals::DataPortValue& value, std::uint32_t& reliability);
		/// The port's value for a read: the poller's value of a polled port, else (while port reads
		/// may wait, see setPortReadsWait) the bus's answer, waited for at most
		/// TulPeripheralManager::GET_VALUE_TIMEOUT_MS; once the server serves, never waiting for a bus,
		/// the value its bus last published or answered. The port's reliability goes to
		/// reliability. Results as TulPeripheralManager::getValue: STATUS_OK, STATUS_OLD_VALUE (a
		/// value whose reliability is not 0), STATUS_NO_VALUE or STATUS_FAILED (no value; an error
		/// value with the reliability). A port not polled is also asked for its value, the answer
		/// coming back to the BACnet queue (covEvent with RESULT); at most one read per port is
		/// outstanding, and one the bus leaves unanswered for TulPeripheralManager::GET_VALUE_TIMEOUT_MS
		/// marks the port communication-failure and is asked again after 10 s, then later and later
		/// (up to 10 min).

	static void setPortReadsWait(bool mayWait);
		/// Whether readPortValue() may wait for a bus: true (the default) while the configuration is
		/// loaded before the server thread runs; the server turns it off while it serves, since its
		/// thread must never wait on a bus.

	static void refreshPortValues();
		/// Asks the buses for the values of every bound port that the poller does not keep (at the
		/// start of the server), so that the first reads find them.

	static void tickSeconds(unsigned int seconds, const Poco::Timestamp& now);

	static void storedRowWritten(int idBnDeviceObject, int propertyId);
		/// Lets the served object of the bn_device_object row take the property's row that another writer
		/// stored (KemObject::storedRowWritten()); nothing when no device serves that row.
		/// Advances the ticked objects of every device, then the Device object of the controller's
		/// own device, by the elapsed whole seconds.

	static void clearAll();
		/// Forgets every port binding, releases every object of every device manager and empties
		/// the vector; there is no current device afterwards.

	static int dbGetPortConnectableProperties(BACNET_OBJECT_TYPE objectType, std::vector<unsigned int>& properties);
		/// Fills properties with the properties of the object type that may be bound to a port, in
		/// ascending order; returns their number.

	// ---- The device -------------------------------------------------------------------------

	Poco::AutoPtr<KemObject> getObject(BACNET_OBJECT_TYPE objectType, unsigned int instance) const;
		/// Returns the object of that type and instance, or null.

	Poco::AutoPtr<KemObject> getObject(const BACnet_Character_String& objectName) const;
		/// Returns the object with that Object_Name, or null (also for a name that is not ANSI text).

	unsigned int getDeviceInstanceNr() const;
		/// Returns the instance of the device's Device object. A device manager without Device
		/// object is a programming error: throws Poco::NullPointerException.

	std::uint16_t getDeviceVendorIdentifier() const;
		/// Returns the Device object's Vendor_Identifier, or DEFAULT_VENDOR_IDENTIFIER when its text
		/// is empty. Same programming-error check as getDeviceInstanceNr().

	bool deviceReinitialize(BACnet_Reinitialize_Device_Data& request);
		/// Checks a ReinitializeDevice request against the configured password and re-enables
		/// communication for a cold or warm start. False, with security/password-failure in the
		/// request, when the password does not match, and with services/service-request-denied
		/// when no password is configured.

	void deviceRestartProcedure();
		/// Runs the Device object's restart procedure.

	void systemClockChanged(int seconds);
		/// Tells every object of the device that the wall clock jumped by seconds (not for 0).

	void setParentDeviceObject();
		/// Gives every object of the device its Device object as parent.

	bool dbGetGatewayInfo(int idBnGw);
		/// Takes the network number, the APDU-gateway flag and the bus of the device's gateway (a
		/// bn_gw row). Returns whether the network number is above 0; without the row the network
		/// number becomes 65535 and the result is false.

	bool objectInstanceChanged(unsigned int oldObjectIdentifier, unsigned int newObjectIdentifier);
		/// Moves an object to a new packed identifier; false (and nothing changed) when the new one
		/// is taken or the old one is unknown.

	bool objectNameChanged(unsigned int objectIdentifier, const std::string& newName);
		/// Moves the object of that packed identifier (type and instance) in the name map to the new
		/// name; false when none has it.

	void apduGwCovEvent(int idBnDeviceObjectProperty, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference,
		const ZT::Utility::OctetBuffer& encodedValue, unsigned char priority);
		/// Takes a value that the APDU gateway read from a device behind it into the mirrored object.

	void apduGwFailEvent(int idBnDeviceObjectProperty, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference,
		const ZT::BACnet::DataError& error);
		/// Takes a failed APDU-gateway read into the reliability of the mirrored object.

	void clear(bool all);
		/// Releases the objects, the tick list and the Device object; with all also forgets the
		/// gateway (flag, network number, bus).

	void clearDeviceObjects();
		/// Releases the objects of both maps.

	BACnet_Device_Address& deviceAddress();
		/// The device's BACnet address: its MAC and, for a routed device, its network and station.

	const BACnet_Device_Address& deviceAddress() const;
		/// The device's BACnet address.

	bool isApduGatewayDevice() const;
		/// Whether the device sits behind a power-line master bus and is served through the APDU
		/// gateway.

	int getGatewayBusId() const;
		/// The dv_bus of the device's gateway; -1 when it has none.

	KemObjectDevice* getDeviceObject() const;
		/// The device's Device object, or null.

	std::size_t objectCount() const;
		/// The number of objects of the device.

	// ---- Members --------------------------------------------------------------------------

	BACnet_Device_Address _deviceAddress;
		/// MAC, network number and station address, set by the server and by dbGetGatewayInfo().

	ObjectMap _objects;
		/// The device's objects by packed object identifier; owns them.

	ObjectNameMap _objectsByName;
		/// The device's objects by Object_Name.

	std::vector<KemObject*> _tickList;
		/// The objects that receive tickSeconds(); not owned.

	KemObjectDevice* _pDeviceObject;
		/// The device's Device object, one of _objects; null until loaded.

	bool _apduGatewayDevice;
		/// True when the device is served through the APDU gateway (its gateway's bus is a
		/// power-line master).

	int _idDvBusGateway;
		/// The dv_bus of the device's gateway; -1 when none.

	static std::vector<KemDeviceManager> _globalDeviceManagers;
		/// All device managers; index 0 is the controller's own device.

	static unsigned int _globalCurrentDeviceIdx;
		/// Index of the current device.

	static KemDeviceManager* _pGlobalDevManager;
		/// The current device manager; null until one is selected.

	static PortBindingMap _deviceObjectsByPresentValueIdDvPort;
		/// For each peripheral port, the object properties bound to it.

	static LastPortValueMap _lastPortValues;
		/// For each bound or read port, its last value (see readPortValue).

	static bool _portReadsMayWait;
		/// See setPortReadsWait().

private:
	bool appendToDevices();
		/// Gives the objects their Device object and appends a copy of this device manager to the
		/// vector; false (nothing appended) without Device object.

	void attachDeviceObject();
		/// Tells the Device object its device manager (this element of the vector).

	static Poco::AutoPtr<KemObject> createObject(KemDeviceManager& building, int objectType, int idBnDeviceObject, int instance);
		/// The object factory: the served class of the object type; the Device object also becomes
		/// building's Device object. Poco::InvalidArgumentException (code 1505) for a type that is
		/// not served.

	static bool isTicked(int objectType);
		/// Whether objects of the type receive tickSeconds().

	static void notServed(int idBnDeviceObject, int objectType, int instance, const std::string& reason);
		/// Reports an object whose start failed, on the console and in the log (1532).

	static void keepPortValue(int idDvPort, ZT::Utility::Notification::ACTION action, const ZT::Peripherals::DataPortValue& value);
		/// Takes a value, reliability or read answer of a port into its last value.

	static void askPortValue(int idDvPort, LastPortValue& last);
		/// Asks the bus for the port's value unless a read is outstanding and not yet due again.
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
