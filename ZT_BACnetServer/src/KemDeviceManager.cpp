//
// KemDeviceManager.cpp
//

#include "KemDeviceManager.h"

#include "ZT_BACnet/DataLink/BVLL/TulBVLL.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/ValueContainer.h"

#include "ZT_BACnetServer/KemSystemClock.h"
#include "ZT_BACnetServer/Objects/KemPresentValueCache.h"
#include "KemRoutedDeviceCopy.h"

#include "Objects/KemObjectAnalogInput.h"
#include "Objects/KemObjectAnalogOutput.h"
#include "Objects/KemObjectAnalogValue.h"
#include "Objects/KemObjectBinaryInput.h"
#include "Objects/KemObjectBinaryOutput.h"
#include "Objects/KemObjectBinaryValue.h"
#include "Objects/KemObjectBitStringValue.h"
#include "Objects/KemObjectCharacterStringValue.h"
#include "Objects/KemObjectIntegerValue.h"
#include "Objects/KemObjectLargeAnalogValue.h"
#include "Objects/KemObjectMultiStateInput.h"
#include "Objects/KemObjectMultiStateOutput.h"
#include "Objects/KemObjectMultiStateValue.h"
#include "Objects/KemObjectOctetStringValue.h"
#include "Objects/KemObjectPositiveIntegerValue.h"
#include "Objects/KemObjectPulseConverter.h"
#include "ZT_BACnetServer/Objects/KemObjectTrendLog.h"
#include "Objects/KemObjectTrendLogMultiple.h"
#include "Objects/KemObjectStructuredView.h"

#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/ConvertIt.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <bacnet-stack/net/dcc.h>

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>

#include <algorithm>
#include <iostream>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {
namespace Server {

namespace
{
	// The initial bucket count for the hash maps built in this file. It does not limit the number
	// of entries, since Poco's hash maps grow by themselves.
	const std::size_t OBJECT_MAP_BUCKETS = 64;
	// Compared with the bus type in dbGetGatewayInfo(). A gateway on a bus of this type makes the
	// devices behind it APDU gateway devices, which get neither ticks nor port bindings.
	const int BUS_TYPE_POWER_LINE_MASTER = 102;
	const unsigned int LOG_REINITIALIZE_REFUSED = 1523;
	const unsigned int LOG_UNSUPPORTED_OBJECT_TYPE = 1505;
	const unsigned int LOG_OBJECT_NOT_STARTED = 1532;
	const unsigned int MESSAGE_WITHOUT_DEFINITION = 4294967295u;
	const char* const STARTUP_BANNER = "ZT TOVAK BACnet";
	// A read the bus leaves unanswered is asked again after twice the time it had, then after twice as
	// long each time, up to ten minutes.
	const long PORT_READ_RETRY_FIRST_MS = 2 * ZT::Peripherals::TulPeripheralManager::GET_VALUE_TIMEOUT_MS;
	const long PORT_READ_RETRY_MAX_MS = 600000;
	const char* const BACnet_Version = "1.0";

	// Passed as a plain function pointer to the data link library. It searches with makeCurrent
	// false, so a question from the data link does not switch the device that a request is being
	// handled for.
	bool isServedDevice(unsigned int deviceInstance)
	{
		return KemDeviceManager::findDeviceManager(deviceInstance, false) != nullptr;
	}

	// The B/IP data link of libZT_BACnet moves its address only for devices served here; that library
	// cannot link this one (which links it), so the lookup is registered there while this one is loaded.
	struct ServedDeviceLookupRegistration
	{
		ServedDeviceLookupRegistration() { ZT::BACnet::DataLink::BVLL::TulBVLL::setServedDeviceLookup(&isServedDevice); }
		// Withdraws the pointer when the static object is destroyed, so that the data link does
		// not keep calling a function that may have been unloaded.
		~ServedDeviceLookupRegistration() { ZT::BACnet::DataLink::BVLL::TulBVLL::setServedDeviceLookup(nullptr); }
	};
	// Exists for its constructor and destructor alone. Removing it as an unused variable would
	// leave the data link without its lookup.
	const ServedDeviceLookupRegistration servedDeviceLookupRegistration;
}

// The managers are held by value, so growing the vector moves them. Pointers to elements, such as
// _pGlobalDevManager and the one handed out by attachDeviceObject(), hold only while the vector is
// unchanged.
std::vector<KemDeviceManager> KemDeviceManager::_globalDeviceManagers;
unsigned int KemDeviceManager::_globalCurrentDeviceIdx = 0;
// Null until setCurrentDeviceManager() chooses a device. While it is null,
// getCurrendDeviceManager() falls back to _globalCurrentDeviceIdx.
KemDeviceManager* KemDeviceManager::_pGlobalDevManager = nullptr;
// Maps a port to the object properties bound to it, over all served devices. The bindings hold raw
// pointers, so the map has to be emptied before the objects are released, as clearAll() does.
KemDeviceManager::PortBindingMap KemDeviceManager::_deviceObjectsByPresentValueIdDvPort(OBJECT_MAP_BUCKETS);
// Holds the last value and reliability of each port for reads that may not wait. readPortValue()
// serves from it, and keepPortValue() fills it from answers and events.
KemDeviceManager::LastPortValueMap KemDeviceManager::_lastPortValues(OBJECT_MAP_BUCKETS);
// Chooses between the two ways readPortValue() gets a value that is not cached: waiting for the
// bus, or serving the last one and asking again in the background.
bool KemDeviceManager::_portReadsMayWait = true;

// With known false, the value must not be served yet, even though the reliability says no fault.
// readPortValue() turns that combination into a communication failure.
KemDeviceManager::LastPortValue::LastPortValue():
	known(false),
	reliability(RELIABILITY_NO_FAULT_DETECTED),
	pending(false),
	retryMs(PORT_READ_RETRY_FIRST_MS)
{
}

// Takes no ownership of the object. It stays alive through the AutoPtr entries in the object maps
// of its device manager.
KemDeviceManager::PortObjectProperty::PortObjectProperty(KemObject* pObject, unsigned int property):
	_pObject(pObject),
	_property(property)
{
}

KemDeviceManager::PortObjectProperty::~PortObjectProperty()
{
}

KemDeviceManager::KemDeviceManager():
	_deviceAddress(),
	_objects(OBJECT_MAP_BUCKETS),
	_objectsByName(OBJECT_MAP_BUCKETS),
	_pDeviceObject(nullptr),
	_apduGatewayDevice(false),
	_idDvBusGateway(-1)
{
	clear(true);
}

// Rebuilds the whole device list from the database: the given device and the enabled devices
// behind its gateways. One manager is filled row by row and copied into the list whenever the
// device changes, then a second pass finishes the objects. The result counts the objects created,
// including those of a device that ends up unserved for want of a Device object.
int KemDeviceManager::dbGetObjects(int idBnDevice)
{
	KemDeviceManager building;
	Poco::HashMap<int, std::vector<unsigned int>> portConnectable(OBJECT_MAP_BUCKETS);
	// Everything from an earlier load goes first, so pointers obtained before this call, to
	// managers or to objects held only by the maps, are invalid afterwards.
	clearAll();
	KemObject::dbFindUnreadableStoredValues();

	// The port bindings of the device under construction. They join the class-wide map only with their
	// device: a device that is not served (it has no Device object) releases its objects, and a binding
	// left behind would hand the next value of its port to a freed object.
	std::vector<std::pair<int, PortObjectProperty>> pendingBindings;
	// Closes the device under construction: either its manager and its port bindings are both
	// taken over, or neither is. The list of pending bindings is emptied in both cases, so none
	// leaks into the next device.
	const auto finishDevice = [&building, &pendingBindings](int idDevice)
	{
		if (building.appendToDevices())
		{
			for (const std::pair<int, PortObjectProperty>& binding: pendingBindings)
				_deviceObjectsByPresentValueIdDvPort[binding.first].push_back(binding.second);
		}
		else if (building.objectCount() > 0)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemDeviceManager: bn_device " << idDevice
				<< " has no enabled Device object; its " << building.objectCount() << " objects are not served" << std::endl;
		}
		pendingBindings.clear();
	};

	int idBnGw = -1;
	int idDevice = -1;
	int idObject = -1;
	int instanceNr = -1;
	int objectType = -1;
	std::string name;
	// The query has two placeholders for the same id, and each gets its own variable. Poco's use()
	// binds by reference, so both have to live as long as the statement.
	int controller = idBnDevice;
	int controllerAgain = idBnDevice;
	// Every object looks most of its properties up while it is built: each reads its rows once.
	KemObject::StartRows startRows;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	// Each row is one object with its Object_Name (property type 77), so an object without that
	// row does not appear here. The ordering keeps the rows of a device together, which the change
	// detection in the loop relies on. range(0, 1) makes each execute() fetch a single row into
	// the bound variables.
	select << "SELECT ifnull(e.id_bn_gw,-1),e.id_bn_device,a.id_bn_device_object,a.instance_nr,a.id_bn_object_type, c.value "
			"FROM bn_device_object a,bn_device_object_property c,bn_properties_in_object d,bn_device e "
			"LEFT OUTER JOIN bn_gw AS f ON f.id_bn_gw = e.id_bn_gw "
			"WHERE  a.id_bn_device=e.id_bn_device AND c.id_bn_device_object=a.id_bn_device_object "
			"AND c.id_bn_properties_in_object=d.id_bn_properties_in_object "
			"AND (e.id_bn_device=? OR e.id_bn_device IN (SELECT x.id_bn_device FROM bn_device x, bn_gw y WHERE  x.id_bn_gw=y.id_bn_gw AND y.id_bn_device=?)) "
			"AND a.enabled<>0 AND e.enabled<>0 AND e.template=0 AND (f.enabled IS NULL OR f.enabled<>0) AND d.id_bn_property_type=77 "
			"ORDER BY e.id_bn_gw,e.id_bn_device,a.id_bn_object_type,a.instance_nr",
		into(idBnGw), into(idDevice), into(idObject), into(instanceNr), into(objectType), into(name),
		use(controller), use(controllerAgain), range(0, 1);

	int created = 0;
	// Starts with the requested device. If the first row belongs to another device, finishDevice()
	// meets an empty manager, and neither appends nor reports anything.
	int previousDevice = idBnDevice;
	int previousGateway = -1;
	while (!select.done())
	{
		if (select.execute() == 0)
			break;
		if (idDevice != previousDevice)
		{
			finishDevice(previousDevice);
			// Drops the objects but keeps the gateway data. The next device may sit behind the
			// same gateway, in which case dbGetGatewayInfo() is not called again.
			building.clear(false);
			previousDevice = idDevice;
		}
		// Looked up only when the gateway changes. With gateways 3, 3, 4 in successive rows, the
		// query runs for the first and the third row.
		if (idBnGw != previousGateway && idBnGw >= 0)
			building.dbGetGatewayInfo(idBnGw);
		previousGateway = idBnGw;

		// A negative instance number means none was assigned, and the row id takes its place:
		// instance_nr -1 on row 57 gives instance 57.
		const int instance = instanceNr < 0 ? idObject : instanceNr;
		// A second row of the same type and instance would replace the first object in the map and free
		// it while the tick list and the port bindings still held it: the first row is served, the
		// other is reported and left out.
		const unsigned int objectIdentifier = (static_cast<unsigned int>(objectType) << 22) | (static_cast<unsigned int>(instance) & 0x3FFFFFu);
		if (building._objects.find(objectIdentifier) != building._objects.end())
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemDeviceManager: bn_device_object " << idObject
				<< " repeats object " << objectType << "," << instance << " of bn_device " << idDevice << "; it is not served"
				<< std::endl;
			continue;
		}
		Poco::AutoPtr<KemObject> pObject;
		try
		{
			// Construction and afterConstructMustCall() belong together. The object enters the
			// maps only after both succeed, so one that throws here is released by its AutoPtr.
			pObject = createObject(building, objectType, idObject, instance);
			pObject->afterConstructMustCall();
		}
		catch (const Poco::Exception& exc)
		{
			// One object whose rows do not make an object leaves the others served.
			notServed(idObject, objectType, instance, exc.displayText());
			continue;
		}
		++created;
		building._objects[pObject->getObjectIdentifier()] = pObject;
		// The second index shares ownership with the first. The key is the result of
		// storedElement(), not the raw column text.
		building._objectsByName[ZT::BACnet::ValueContainer::storedElement(name)] = pObject;

		// Objects behind the APDU gateway are fed by the gateway: no ticks, no port bindings.
		if (building._apduGatewayDevice)
			continue;
		if (isTicked(objectType))
			building._tickList.push_back(pObject.get());

		// The bindable properties depend on the object type alone, so they are queried once per
		// type and kept for the rest of the load.
		Poco::HashMap<int, std::vector<unsigned int>>::Iterator properties = portConnectable.find(objectType);
		if (properties == portConnectable.end())
		{
			std::vector<unsigned int> list;
			dbGetPortConnectableProperties(static_cast<BACNET_OBJECT_TYPE>(objectType), list);
			properties = portConnectable.insert(std::make_pair(objectType, list)).first;
		}
		for (unsigned int property: properties->second)
		{
			// Only a property that has a stored row and a port id of zero or more becomes a
			// binding. An object can be bound to several ports, and a port to several objects.
			KemObject::DataPropertyValueInfo info;
			if (pObject->dbGetPropertyValueInfo(static_cast<int>(property), info) > 0 && info.idDvPort >= 0)
				pendingBindings.emplace_back(info.idDvPort, PortObjectProperty(pObject.get(), property));
		}
	}
	// The loop closes a device when the next one begins, so the last device has to be closed here.
	finishDevice(previousDevice);
	if (!_globalDeviceManagers.empty())
		_globalCurrentDeviceIdx = 0;

	// An enabled object of the own device without its Object_Name row (one created with some of its properties
	// only) is not served: it is named, not left out without a word.
	{
		int unnamedObject = -1;
		int unnamedType = -1;
		int unnamedInstance = -1;
		int device = idBnDevice;
		// The main query joins on the name row and so cannot see these objects. This one asks for
		// exactly the enabled objects where that row does not exist.
		Poco::Data::Statement unnamed(*ZT::Utility::Data::pDB);
		unnamed << "SELECT a.id_bn_device_object, ifnull(a.id_bn_object_type, -1), ifnull(a.instance_nr, -1)"
				" FROM bn_device_object a, bn_device e WHERE a.id_bn_device = e.id_bn_device AND e.id_bn_device = ?"
				" AND a.enabled<>0 AND e.enabled<>0 AND e.template=0 AND NOT EXISTS (SELECT 1 FROM bn_device_object_property c,"
				" bn_properties_in_object d WHERE c.id_bn_device_object = a.id_bn_device_object"
				" AND d.id_bn_properties_in_object = c.id_bn_properties_in_object AND d.id_bn_property_type = 77)"
				" ORDER BY 1",
			into(unnamedObject), into(unnamedType), into(unnamedInstance), use(device), range(0, 1);
		while (!unnamed.done())
		{
			if (unnamed.execute() == 0)
				break;
			notServed(unnamedObject, unnamedType, unnamedInstance, "it has no Object_Name row");
		}
	}

	// A second pass over all devices, since afterAllRetrieved() may only run once each object of
	// each device has been created and every manager has its final address.
	for (KemDeviceManager& manager: _globalDeviceManagers)
	{
		// The vector is complete: the addresses of its elements stay as they are from here on.
		manager.attachDeviceObject();
		for (ObjectMap::Iterator it = manager._objects.begin(); it != manager._objects.end(); ++it)
		{
			// A null entry breaks the rule that the map holds real objects, so it ends the load
			// with an exception instead of being reported like a single failing object.
			if (it->second.isNull())
				throw Poco::NullPointerException("KemDeviceManager::dbGetObjects()");
			try
			{
				it->second->afterAllRetrieved();
			}
			catch (const Poco::Exception& exc)
			{
				// The object stays as far as it is built: its bindings are in place already.
				notServed(it->second->getIdBnDeviceObject(), it->second->getObjectType(), it->second->getInstance(),
					exc.displayText());
			}
		}
	}
	return created;
}

// Publishes a copy of this manager, provided it has a Device object. False tells the caller that
// the objects stay unserved and their port bindings must be dropped.
bool KemDeviceManager::appendToDevices()
{
	if (!_pDeviceObject)
		return false;
	// Done only now because rows are sorted by object type: objects of a lower type number than
	// Device are created before the Device object exists.
	setParentDeviceObject();
	_globalDeviceManagers.push_back(*this);
	// Copies share the objects; the current device is chosen anew once the vector is complete.
	_pGlobalDevManager = nullptr;
	return true;
}

// Turns a type number from the database into an object. The new object is owned by the returned
// AutoPtr. An unknown type throws, which dbGetObjects() catches per row, so the other objects
// still load.
Poco::AutoPtr<KemObject> KemDeviceManager::createObject(KemDeviceManager& building, int objectType, int idBnDeviceObject, int instance)
{
	switch (objectType)
	{
	case OBJECT_ANALOG_INPUT:
		return new KemObjectAnalogInput(idBnDeviceObject, instance);
	case OBJECT_ANALOG_OUTPUT:
		return new KemObjectAnalogOutput(idBnDeviceObject, instance);
	case OBJECT_ANALOG_VALUE:
		return new KemObjectAnalogValue(idBnDeviceObject, instance);
	case OBJECT_BINARY_INPUT:
		return new KemObjectBinaryInput(idBnDeviceObject, instance);
	case OBJECT_BINARY_OUTPUT:
		return new KemObjectBinaryOutput(idBnDeviceObject, instance);
	case OBJECT_BINARY_VALUE:
		return new KemObjectBinaryValue(idBnDeviceObject, instance);
	case OBJECT_DEVICE:
		{
			// A device has one Device object. A second one throws here, is reported as not started
			// by the load loop, and leaves the first in place.
			poco_assert_msg(building._pDeviceObject == nullptr, "kemDM._pDeviceObject == nullptr");
			Poco::AutoPtr<KemObjectDevice> pDevice(new KemObjectDevice(idBnDeviceObject, instance));
			// A plain pointer for quick access. Ownership goes out with the AutoPtr and ends up in
			// the object maps.
			building._pDeviceObject = pDevice.get();
			return pDevice;
		}
	case OBJECT_MULTI_STATE_INPUT:
		return new KemObjectMultiStateInput(idBnDeviceObject, instance);
	case OBJECT_MULTI_STATE_OUTPUT:
		return new KemObjectMultiStateOutput(idBnDeviceObject, instance);
	case OBJECT_MULTI_STATE_VALUE:
		return new KemObjectMultiStateValue(idBnDeviceObject, instance);
	case OBJECT_STRUCTURED_VIEW:
		return new KemObjectStructuredView(idBnDeviceObject, instance);
	case OBJECT_BITSTRING_VALUE:
		return new KemObjectBitStringValue(idBnDeviceObject, instance);
	case OBJECT_CHARACTERSTRING_VALUE:
		return new KemObjectCharacterStringValue(idBnDeviceObject, instance);
	case OBJECT_INTEGER_VALUE:
		return new KemObjectIntegerValue(idBnDeviceObject, instance);
	case OBJECT_LARGE_ANALOG_VALUE:
		return new KemObjectLargeAnalogValue(idBnDeviceObject, instance);
	case OBJECT_OCTETSTRING_VALUE:
		return new KemObjectOctetStringValue(idBnDeviceObject, instance);
	case OBJECT_POSITIVE_INTEGER_VALUE:
		return new KemObjectPositiveIntegerValue(idBnDeviceObject, instance);
	case OBJECT_PULSE_CONVERTER:
		return new KemObjectPulseConverter(idBnDeviceObject, instance);
	case OBJECT_TRENDLOG:
		return new KemObjectTrendLog(idBnDeviceObject, instance);
	case OBJECT_TREND_LOG_MULTIPLE:
		return new KemObjectTrendLogMultiple(idBnDeviceObject, instance);
	default:
		throw Poco::InvalidArgumentException(
			ZT::Utility::Message2(MESSAGE_WITHOUT_DEFINITION, objectType).exMsg(), LOG_UNSUPPORTED_OBJECT_TYPE);
	}
}

// Reports an object that could not be loaded, on the console and in the system log. Control
// characters in the reason are escaped for the log entry.
void KemDeviceManager::notServed(int idBnDeviceObject, int objectType, int instance, const std::string& reason)
{
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemDeviceManager: bn_device_object " << idBnDeviceObject
		<< " (object " << objectType << "," << instance << ") not started: " << reason << std::endl;
	ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_OBJECT_NOT_STARTED, idBnDeviceObject, objectType,
		instance, ZT::Utility::LogHelper::escapeControls(reason)));
}

// Decides which objects join the tick list during the load. A new object type that needs
// tickSeconds() has to be added here, or its ticks never arrive.
bool KemDeviceManager::isTicked(int objectType)
{
	return objectType == OBJECT_TRENDLOG || objectType == OBJECT_PULSE_CONVERTER || objectType == OBJECT_TREND_LOG_MULTIPLE;
}

// Gives the Device object a pointer to its manager. It must be called on the element in
// _globalDeviceManagers, not on the manager used for building, which is gone after the load.
void KemDeviceManager::attachDeviceObject()
{
	if (_pDeviceObject)
		_pDeviceObject->setDeviceManager(this);
}

// Prints the instance number of the first device in the list, so it has something to show only
// after dbGetObjects() has loaded the devices.
void KemDeviceManager::printStartupInformation()
{
	if (_globalDeviceManagers.empty())
	{
		std::cout << "No devices specified. Abort will probably happen" << std::endl << std::endl;
		return;
	}
	std::cout << std::endl
		<< STARTUP_BANNER << std::endl
		<< "BACnet Stack Version " << BACnet_Version << std::endl
		<< "BACnet Device ID: " << _globalDeviceManagers[0].getDeviceInstanceNr() << std::endl
		<< "Max APDU: " << MAX_APDU_SERVED << std::endl
		<< std::endl;
}

// Entry point for callers that do not need the id of the new device, as the result of
// dbCreateDevice() is dropped.
void KemDeviceManager::createDevice(int idBnDevice, ZT::Peripherals::NotificationCreateDevice* pNotification)
{
	dbCreateDevice(idBnDevice, pNotification);
}

// Creates a device in the database by copying a template, and returns its id, or 0 if nothing was
// created. A null notification, an unknown template, a target bus without a gateway and a failed
// copy all give 0. The method itself does not add the device to the served list.
int KemDeviceManager::dbCreateDevice(int idBnDevice, ZT::Peripherals::NotificationCreateDevice* pNotification)
{
	if (!pNotification)
		return 0;
	poco_check_ptr(ZT::Utility::Data::pDB);
	ZT::Utility::Data::TulDbSession& session = *ZT::Utility::Data::pDB;

	int idTemplateGw = -1;
	int idTemplateDevice = -1;
	{
		int templateBus = static_cast<int>(pNotification->idTemplateBus);
		std::string templateName = pNotification->templateName;
		Poco::Data::Statement select(session);
		// A template is found by the Object_Name (property type 77) of its Device object (type 8)
		// together with the bus of its gateway. If several match, the lowest device id wins.
		select << "SELECT a.id_bn_gw, a.id_bn_device FROM bn_device a, bn_gw b, bn_device_object c, "
				"bn_device_object_property d, bn_properties_in_object e "
				"WHERE a.template<>0 AND b.id_bn_gw=a.id_bn_gw AND b.id_dv_bus=? "
				"AND c.id_bn_device=a.id_bn_device AND c.id_bn_object_type=8 "
				"AND d.id_bn_device_object=c.id_bn_device_object AND d.id_bn_properties_in_object=e.id_bn_properties_in_object "
				"AND e.id_bn_object_type=8 AND e.id_bn_property_type=77 AND d.value=? "
				"ORDER BY a.id_bn_device LIMIT 1",
			into(idTemplateGw), into(idTemplateDevice), use(templateBus), use(templateName), range(0, 1);
		if (select.execute() == 0)
			return 0;
	}
	int idTargetGw = -1;
	{
		int bus = static_cast<int>(pNotification->idBus);
		Poco::Data::Statement select(session);
		// The new device needs a gateway on the target bus. Without one there is nothing to attach
		// it to, and the copy is not started.
		select << "SELECT a.id_bn_gw FROM bn_gw a WHERE a.id_dv_bus=? LIMIT 1", into(idTargetGw), use(bus), range(0, 1);
		if (select.execute() == 0)
			return 0;
	}

	try
	{
		// Undone by the copy's destructor unless committed.
		KemRoutedDeviceCopy copy(session, idBnDevice, *pNotification);
		// The result is returned only after commit(). An exception from either call leads to the
		// handlers below and the final return of 0.
		const int idNewDevice = copy.run(idTemplateGw, idTemplateDevice, idTargetGw);
		copy.commit();
		return idNewDevice;
	}
	catch (const Poco::Exception& ex)
	{
		std::cout << "UPS!! SOMETHING FAILED IN KemDeviceManager::dbCreateDevice(), everythgin rollbacked. "
			<< ex.displayText() << std::endl;
	}
	catch (...)
	{
		std::cout << "UPS!! SOMETHING FAILED IN KemDeviceManager::dbCreateDevice(), everythgin rollbacked" << std::endl;
	}
	return 0;
}

// Reads a port in up to three steps: the value the peripheral manager has cached, then either a
// waiting bus read or the last value kept here. The returned status describes the read, and
// reliability receives the matching BACnet code.
int KemDeviceManager::readPortValue(int idDvPort, ZT::Peripherals::DataPortValue& value, std::uint32_t& reliability)
{
	using ZT::Peripherals::TulPeripheralManager;
	reliability = RELIABILITY_NO_FAULT_DETECTED;
	const int polled = TulPeripheralManager::peekValue(idDvPort, value);
	// Every status but STATUS_NOT_CACHED is final, errors included. An outdated value is still
	// handed out, but marked as a communication failure.
	if (polled != TulPeripheralManager::STATUS_NOT_CACHED)
	{
		if (polled == TulPeripheralManager::STATUS_OLD_VALUE)
			reliability = RELIABILITY_COMMUNICATION_FAILURE;
		else if (polled != TulPeripheralManager::STATUS_OK && value.getValueType() == ZT::Peripherals::DataPortValue::VT_ERROR)
			reliability = value.getUInt32(true);
		return polled;
	}

	if (_portReadsMayWait)
	{
		const int status = TulPeripheralManager::getValue(idDvPort, value, false, ZT::Utility::Notification::READ);
		// The answer is stored as well, so that a later read that may not wait finds it. Errors
		// are stored the same way and mark the kept value as unreliable.
		keepPortValue(idDvPort, ZT::Utility::Notification::RESULT, value);
		if (status != TulPeripheralManager::STATUS_OK && value.getValueType() == ZT::Peripherals::DataPortValue::VT_ERROR)
			reliability = value.getUInt32(true);
		return status;
	}

	// Only the bus has the value, and the server thread never waits for a bus: the value it last
	// published or answered is served, and it is asked again for the next read.
	LastPortValue& last = _lastPortValues[idDvPort];
	// A request without an answer turns into a fault after the bus timeout, before it is repeated.
	// Poco clocks count in microseconds, hence the factor 1000. A fault already recorded is kept,
	// not overwritten.
	if (last.pending && last.reliability == RELIABILITY_NO_FAULT_DETECTED
		&& last.requested.isElapsed(TulPeripheralManager::GET_VALUE_TIMEOUT_MS * 1000))
	{
		last.reliability = RELIABILITY_COMMUNICATION_FAILURE;
	}
	askPortValue(idDvPort, last);
	reliability = last.reliability;
	// No value has arrived since the load, so the caller gets an error value. If no specific fault
	// is recorded, as on the first read, it carries a communication failure, so an empty value
	// never passes as a good one.
	if (!last.known)
	{
		value.setError22(static_cast<ZT::Peripherals::ValueReliability>(
			reliability != RELIABILITY_NO_FAULT_DETECTED ? reliability : static_cast<std::uint32_t>(RELIABILITY_COMMUNICATION_FAILURE)));
		reliability = value.getUInt32(true);
		return TulPeripheralManager::STATUS_FAILED;
	}
	value = last.value;
	// A kept value is returned even while the port is faulty. The status then says it is old, and
	// reliability gives the cause.
	return reliability == RELIABILITY_NO_FAULT_DETECTED ? TulPeripheralManager::STATUS_OK : TulPeripheralManager::STATUS_OLD_VALUE;
}

// Sends a read request without waiting for the answer, and at most one per retry interval. With a
// timeout T, a silent port is asked at once, again after 2T, then after another 4T, then 8T, up to
// the limit. The times are minimums, since a request is only sent when somebody reads the port.
void KemDeviceManager::askPortValue(int idDvPort, LastPortValue& last)
{
	if (last.pending)
	{
		if (!last.requested.isElapsed(static_cast<Poco::Clock::ClockDiff>(last.retryMs) * 1000))
			return;
		// Unanswered: a bus that does not answer is asked less and less often, so that its queue does
		// not fill up with reads.
		last.retryMs = std::min(last.retryMs * 2, PORT_READ_RETRY_MAX_MS);
	}
	// Answers come back through this queue. Without it no request is sent and pending is not set.
	if (!KemObject::_pQueueBACnetClient)
		return;
	if (ZT::Peripherals::TulPeripheralManager::requestValue(idDvPort, *KemObject::_pQueueBACnetClient))
	{
		// Set only when the request was accepted. keepPortValue() clears it when a result or an
		// error arrives, and puts the interval back to its first value.
		last.pending = true;
		last.requested.update();
	}
	else
		last.reliability = ZT::Peripherals::VR_CONFIGURATION_ERROR;
}

void KemDeviceManager::setPortReadsWait(bool mayWait)
{
	_portReadsMayWait = mayWait;
}

// Reads every bound port once and discards the results. The effect lies in readPortValue(), which
// stores the answer or sends a request, so later reads find a value. The loop is sound because
// readPortValue() changes _lastPortValues and not the map walked here.
void KemDeviceManager::refreshPortValues()
{
	for (PortBindingMap::Iterator it = _deviceObjectsByPresentValueIdDvPort.begin(); it != _deviceObjectsByPresentValueIdDvPort.end(); ++it)
	{
		ZT::Peripherals::DataPortValue value;
		std::uint32_t reliability = 0;
		readPortValue(it->first, value, reliability);
	}
}

// Records what the bus reports for a port. It runs for each event, ahead of the delivery to
// objects, and also after a waiting read.
void KemDeviceManager::keepPortValue(int idDvPort, ZT::Utility::Notification::ACTION action, const ZT::Peripherals::DataPortValue& value)
{
	using ZT::Utility::Notification;
	LastPortValueMap::Iterator it = _lastPortValues.find(idDvPort);
	if (it == _lastPortValues.end())
	{
		// Only ports that objects read are kept.
		if (_deviceObjectsByPresentValueIdDvPort.find(idDvPort) == _deviceObjectsByPresentValueIdDvPort.end())
			return;
		it = _lastPortValues.insert(std::make_pair(idDvPort, LastPortValue())).first;
	}
	LastPortValue& last = it->second;
	switch (action)
	{
	case Notification::RESULT:
	case Notification::ERROR:
		// Only an answer ends a pending request. A published value updates the entry but leaves
		// the request open.
		last.pending = false;
		last.retryMs = PORT_READ_RETRY_FIRST_MS;
		// An answer is a value like a published one.
		[[fallthrough]];
	case Notification::COV_EVENT:
	case Notification::DEBOUNCED_VALUE:
		// An error changes the reliability and leaves the last good value in place, which
		// readPortValue() then serves as old. An error without a code counts as a communication
		// failure.
		if (value.getValueType() == ZT::Peripherals::DataPortValue::VT_ERROR)
		{
			last.reliability = value.isNull ? static_cast<std::uint32_t>(RELIABILITY_COMMUNICATION_FAILURE) : value.getUInt32(true);
		}
		else
		{
			last.value = value;
			last.known = true;
			last.reliability = RELIABILITY_NO_FAULT_DETECTED;
		}
		break;
	// Carries a reliability code only: the kept value and a pending request are left as they are.
	case Notification::VALUE_RELIABILITY:
		last.reliability = value.getUInt32(true);
		break;
	default:
		break;
	}
}

// Delivers a port event to all bound object properties. Answers to reads end in keepPortValue(),
// while changes, debounced values, pulses and reliability events also reach the objects.
void KemDeviceManager::covEvent(unsigned int idDvPort, ZT::Utility::Notification::ACTION action, ZT::Peripherals::DataPortValue& value)
{
	using ZT::Utility::Notification;
	keepPortValue(static_cast<int>(idDvPort), action, value);
	if (action != Notification::COV_EVENT && action != Notification::DEBOUNCED_VALUE && action != Notification::PULSE
		&& action != Notification::VALUE_RELIABILITY)
		return;
	PortBindingMap::Iterator bindings = _deviceObjectsByPresentValueIdDvPort.find(static_cast<int>(idDvPort));
	if (bindings == _deviceObjectsByPresentValueIdDvPort.end())
		return;
	for (const PortObjectProperty& binding: bindings->second)
	{
		// One object that refuses the value does not keep it from the other bound properties.
		try
		{
			switch (action)
			{
			case Notification::COV_EVENT:
				binding._pObject->setPropertyValueFromPerpheralCOV(static_cast<int>(binding._property), value);
				break;
			case Notification::DEBOUNCED_VALUE:
				binding._pObject->debounced(static_cast<int>(binding._property), value);
				break;
			case Notification::PULSE:
				// A pulse counts; it says nothing about the reliability of the port.
				binding._pObject->pulse(static_cast<int>(binding._property));
				break;
			// Only VALUE_RELIABILITY gets here, since other actions were returned earlier.
			// Reliability belongs to the whole object, so it is set through the Present_Value
			// binding alone, and a port bound to another property does not alter it.
			default:
				if (binding._property == PROP_PRESENT_VALUE)
					binding._pObject->setReliability(value.getUInt32(true), false);
				break;
			}
		}
		catch (const Poco::Exception& ex)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemDeviceManager::covEvent: \"" << ex.displayText()
				<< "\" port " << idDvPort << std::endl;
		}
		catch (const std::exception& ex)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemDeviceManager::covEvent: \"" << ex.what()
				<< "\" port " << idDvPort << std::endl;
		}
	}
}

// Passes the time to the ticked objects of all devices, but to the Device object of the first
// device only. Device objects of routed devices get no tick.
void KemDeviceManager::tickSeconds(unsigned int seconds, const Poco::Timestamp& now)
{
	for (KemDeviceManager& manager: _globalDeviceManagers)
	{
		for (KemObject* pObject: manager._tickList)
			pObject->tickSeconds(seconds, now);
	}
	KemDeviceManager* pOwn = getGatewayDeviceManager();
	if (pOwn && pOwn->_pDeviceObject)
		pOwn->_pDeviceObject->tickSeconds(seconds);
}

// Tells the object behind a database row that one of its stored properties was written. Row ids
// are unique over all devices, so the search ends at the first match. An id that no served object
// has is ignored.
void KemDeviceManager::storedRowWritten(int idBnDeviceObject, int propertyId)
{
	for (KemDeviceManager& manager: _globalDeviceManagers)
	{
		for (ObjectMap::Iterator it = manager._objects.begin(); it != manager._objects.end(); ++it)
		{
			if (!it->second.isNull() && it->second->getIdBnDeviceObject() == idBnDeviceObject)
			{
				it->second->storedRowWritten(static_cast<BACNET_PROPERTY_ID>(propertyId));
				return;
			}
		}
	}
}

// Fills the list with the property numbers of the type that may be bound to a port, in ascending
// order, and returns their count. Earlier contents of the list are dropped.
int KemDeviceManager::dbGetPortConnectableProperties(BACNET_OBJECT_TYPE objectType, std::vector<unsigned int>& properties)
{
	properties.clear();
	int type = static_cast<int>(objectType);
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT id_bn_property_type FROM bn_properties_in_object WHERE id_bn_object_type=? AND port_connect>0 ORDER BY 1",
		into(properties), use(type), now;
	return static_cast<int>(properties.size());
}

// Finds an object by type and instance, or returns a null pointer. The result shares ownership, so
// the object outlives a reload for as long as the caller holds it.
Poco::AutoPtr<KemObject> KemDeviceManager::getObject(BACNET_OBJECT_TYPE objectType, unsigned int instance) const
{
	ObjectMap::ConstIterator it = _objects.find((static_cast<unsigned int>(objectType) << 22) | (instance & 0x3FFFFFu));
	if (it == _objects.end())
		return Poco::AutoPtr<KemObject>();
	return it->second;
}

Poco::AutoPtr<KemObject> KemDeviceManager::getObject(const BACnet_Character_String& objectName) const
{
	// Sized to twice the length plus a terminator: a name of 10 characters gets 22 bytes. A string
	// that cannot be copied as ANSI text matches no object.
	std::vector<char> text(2 * (static_cast<std::size_t>(objectName.length) + 1));
	if (!characterstring_ansi_copy(text.data(), text.size(), &objectName))
		return Poco::AutoPtr<KemObject>();
	ObjectNameMap::ConstIterator it = _objectsByName.find(std::string(text.data()));
	if (it == _objectsByName.end())
		return Poco::AutoPtr<KemObject>();
	return it->second;
}

// Needs a Device object: poco_check_ptr throws without one. An empty Vendor_Identifier gives the
// default.
std::uint16_t KemDeviceManager::getDeviceVendorIdentifier() const
{
	poco_check_ptr(_pDeviceObject);
	std::string text;
	_pDeviceObject->getPropertyValue(PROP_VENDOR_IDENTIFIER, text);
	if (text.empty())
		return DEFAULT_VENDOR_IDENTIFIER;
	return static_cast<std::uint16_t>(ZT::Utility::ConvertIt::getInt(text));
}

// Decides whether a ReinitializeDevice request is accepted, and fills in the error class and code
// if not. It does not restart the device itself. The password is checked before the state, so a
// wrong password gives the password error even for a state that is not supported.
bool KemDeviceManager::deviceReinitialize(BACnet_Reinitialize_Device_Data& request)
{
	// Without a configured password anyone on the network could restart the device.
	if (KemSystemClock::reinitPassword().empty())
	{
		request.error_class = ERROR_CLASS_SERVICES;
		request.error_code = ERROR_CODE_SERVICE_REQUEST_DENIED;
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_REINITIALIZE_REFUSED, getDeviceInstanceNr()));
		return false;
	}
	if (!characterstring_ansi_same(&request.password, KemSystemClock::reinitPassword().c_str()))
	{
		request.error_class = ERROR_CLASS_SECURITY;
		request.error_code = ERROR_CODE_PASSWORD_FAILURE;
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_REINITIALIZE_REFUSED, getDeviceInstanceNr()));
		return false;
	}
	// The device makes no backup of its configuration and takes none back: the backup and restore states
	// name a function it does not have, which an acknowledgement would claim it had carried out.
	if (request.state >= BACNET_REINIT_START_BACKUP && request.state <= BACNET_REINIT_ABORT_RESTORE)
	{
		request.error_class = ERROR_CLASS_SERVICES;
		request.error_code = ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED;
		return false;
	}
	// A restart ends a communication block set earlier by DeviceCommunicationControl. Other
	// accepted states leave that block as it is.
	if (request.state == BACNET_REINIT_COLDSTART || request.state == BACNET_REINIT_WARMSTART)
		dcc_set_status_duration(COMMUNICATION_ENABLE, 0);
	return true;
}

void KemDeviceManager::deviceRestartProcedure()
{
	if (_pDeviceObject)
		_pDeviceObject->deviceRestartProcedure();
}

// Tells each object of this device by how many seconds the clock was moved. A change of zero is
// dropped, so the objects never see it.
void KemDeviceManager::systemClockChanged(int seconds)
{
	if (seconds == 0)
		return;
	for (ObjectMap::Iterator it = _objects.begin(); it != _objects.end(); ++it)
	{
		if (it->second.isNull())
			throw Poco::NullPointerException("KemDeviceManager::systemClockChanged()");
		it->second->systemClockChanged(seconds);
	}
}

void KemDeviceManager::setParentDeviceObject()
{
	for (ObjectMap::Iterator it = _objects.begin(); it != _objects.end(); ++it)
	{
		if (it->second.isNull())
			throw Poco::NullPointerException("KemDeviceManager::setParentDeviceObject()");
		it->second->setParentDeviceObject(_pDeviceObject);
	}
}

// Loads network number, bus and kind of gateway into this manager. True is returned only for a
// gateway that exists and has a positive network number. The bus data is taken over for each
// gateway found, whatever the result.
bool KemDeviceManager::dbGetGatewayInfo(int idBnGw)
{
	int dnet = -1;
	int idDvBus = _idDvBusGateway;
	int busType = -1;
	int gateway = idBnGw;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT a.dnet,a.id_dv_bus,b.id_dv_bus_type FROM bn_gw a, dv_bus b WHERE a.id_dv_bus=b.id_dv_bus AND id_bn_gw=?",
		into(dnet), into(idDvBus), into(busType), use(gateway), range(0, 1);
	const bool found = select.execute() > 0;
	_deviceAddress.net = static_cast<std::uint16_t>(dnet);
	if (!found)
		return false;
	// Read again for each object in the load loop, so it has to be set before the first object
	// behind this gateway is created.
	_apduGatewayDevice = busType == BUS_TYPE_POWER_LINE_MASTER;
	_idDvBusGateway = idDvBus;
	return dnet > 0;
}

// Moves an object to a new key after its instance changed. An identifier already in use is
// refused, which includes old and new being equal. The name index, tick list and port bindings
// refer to the object and not to its number, so they need no update.
bool KemDeviceManager::objectInstanceChanged(unsigned int oldObjectIdentifier, unsigned int newObjectIdentifier)
{
	if (_objects.find(newObjectIdentifier) != _objects.end())
		return false;
	ObjectMap::Iterator it = _objects.find(oldObjectIdentifier);
	if (it == _objects.end())
		return false;
	// Holds a reference across the erase, so the object cannot be deleted between leaving the old
	// key and entering the new one.
	Poco::AutoPtr<KemObject> pObject = it->second;
	KemPresentValueCache::clear();
	_objects.erase(it);
	_objects[newObjectIdentifier] = pObject;
	return true;
}

// Moves an object to its new name in the name index. The old name is not passed in, so the index
// is searched by identifier. False means that no entry refers to such an object.
bool KemDeviceManager::objectNameChanged(unsigned int objectIdentifier, const std::string& newName)
{
	// Objects of different types share instance numbers: only the packed identifier names the one
	// that was renamed.
	for (ObjectNameMap::Iterator it = _objectsByName.begin(); it != _objectsByName.end(); ++it)
	{
		if (!it->second.isNull() && it->second->getObjectIdentifier() == objectIdentifier)
		{
			Poco::AutoPtr<KemObject> pObject = it->second;
			_objectsByName.erase(it);
			_objectsByName[newName] = pObject;
			return true;
		}
	}
	return false;
}

// Takes a value reported by a device behind an APDU gateway into the local object. Unknown objects
// are ignored, and exceptions end here, so the caller sees neither.
void KemDeviceManager::apduGwCovEvent(int, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference,
	const ZT::Utility::OctetBuffer& value, unsigned char priority)
{
	const ZT::BACnet::DataType::ObjectIdentifier object = reference.getObjectIdentifier();
	Poco::AutoPtr<KemObject> pObject = getObject(object.getObjectType(), object.getInstance());
	if (pObject.isNull())
		return;
	const BACNET_PROPERTY_ID property = reference.getPropertyIdentifier();
	try
	{
		// A Present_Value that is reported by COV and not commandable is set directly. Everything
		// else goes through writeProperty() with the given priority, as a commandable value needs
		// its priority slot.
		if (property == PROP_PRESENT_VALUE && (pObject->getCovFlags() & KemObject::COV_FLAG_PRESENT_VALUE)
			&& !pObject->isPropertyCommandable(PROP_PRESENT_VALUE))
		{
			ZT::BACnet::ValueContainer container;
			BACNET_ERROR_CLASS errorClass = ERROR_CLASS_DEVICE;
			BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
			ZT::BACnet::DataErrorRef errorRef(errorClass, errorCode);
			// An empty or undecodable value is dropped, and the return also skips the reliability
			// reset below, so a broken report does not make a faulty object look healthy.
			if (value.size() == 0 || container.decode(value.begin(), static_cast<int>(value.size()), 0, object.getObjectType(), property,
					static_cast<int>(reference.getArrayIndex()), errorRef) < 0)
				return;
			ZT::BACnet::DataApplicationValue applicationValue;
			pObject->setPresentValue(container.getValue(applicationValue), true, true);
		}
		else
		{
			BACnet_Write_Property_Data record{};
			ZT::BACnet::DataWriteProperty write(record, true);
			if (!write.set(reference, value, priority))
				return;
			pObject->writeProperty(write);
		}
		// A Present_Value that was taken over shows that the device answers again, which ends a
		// fault set by apduGwFailEvent().
		if (property == PROP_PRESENT_VALUE)
			pObject->setReliability(RELIABILITY_NO_FAULT_DETECTED, false);
	}
	catch (const Poco::Exception& ex)
	{
		std::cout << "KemDeviceManager::apduGwCovEvent: \"" << ex.displayText() << "\" Message: \"" << ex.message() << "\"" << std::endl;
	}
	catch (...)
	{
		std::cout << "KemDeviceManager::apduGwCovEvent \"...\" Exception" << std::endl;
	}
}

// The counterpart of apduGwCovEvent(): a failed read marks the object as unreliable and keeps its
// value. Only failures of Present_Value and Log_Buffer count, so a missing optional property does
// not put the object in fault.
void KemDeviceManager::apduGwFailEvent(int, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& reference,
	const ZT::BACnet::DataError& error)
{
	const ZT::BACnet::DataType::ObjectIdentifier object = reference.getObjectIdentifier();
	Poco::AutoPtr<KemObject> pObject = getObject(object.getObjectType(), object.getInstance());
	const BACNET_PROPERTY_ID property = reference.getPropertyIdentifier();
	if (pObject.isNull() || (property != PROP_PRESENT_VALUE && property != PROP_LOG_BUFFER))
		return;
	// An error of the bus carries its reliability code; every other failure is a communication failure.
	const std::uint32_t reliability = error.errorClass == static_cast<BACNET_ERROR_CLASS>(0xFFFC)
		? static_cast<std::uint32_t>(error.errorCode) : static_cast<std::uint32_t>(RELIABILITY_COMMUNICATION_FAILURE);
	pObject->setReliability(reliability, false);
}

// With all false, the network number, bus and gateway flag survive, which the load loop needs for
// several devices behind one gateway. With all true, the manager returns to its initial state.
void KemDeviceManager::clear(bool all)
{
	clearDeviceObjects();
	if (all)
	{
		_apduGatewayDevice = false;
		_deviceAddress.net = 0;
		_idDvBusGateway = -1;
	}
}

BACnet_Device_Address& KemDeviceManager::deviceAddress()
{
	return _deviceAddress;
}

const BACnet_Device_Address& KemDeviceManager::deviceAddress() const
{
	return _deviceAddress;
}

bool KemDeviceManager::isApduGatewayDevice() const
{
	return _apduGatewayDevice;
}

int KemDeviceManager::getGatewayBusId() const
{
	return _idDvBusGateway;
}

KemObjectDevice* KemDeviceManager::getDeviceObject() const
{
	return _pDeviceObject;
}

std::size_t KemDeviceManager::objectCount() const
{
	return _objects.size();
}

// Finds a served device by its instance number, trying the current device first because successive
// requests often go to the same one. With makeCurrent false the choice of current device stays
// untouched.
KemDeviceManager* KemDeviceManager::findDeviceManager(unsigned int deviceInstance, bool makeCurrent)
{
	KemDeviceManager* pCurrent = getCurrendDeviceManager();
	if (pCurrent && pCurrent->_pDeviceObject && pCurrent->getDeviceInstanceNr() == deviceInstance)
		return pCurrent;

	for (unsigned int index = 0; index < _globalDeviceManagers.size(); ++index)
	{
		KemDeviceManager& manager = _globalDeviceManagers[index];
		if (manager._pDeviceObject && manager.getDeviceInstanceNr() == deviceInstance)
		{
			if (makeCurrent)
				setCurrentDeviceManager(index);
			return &manager;
		}
	}
	return nullptr;
}

// Index -1 asks for the current device. An index of zero or more also makes that device the
// current one. Any other index gives null and leaves the choice as it was.
KemDeviceManager* KemDeviceManager::getRoutedDeviceObject(int index)
{
	if (index == -1)
		return getCurrendDeviceManager();
	if (index < 0)
		return nullptr;
	return setCurrentDeviceManager(static_cast<unsigned int>(index));
}

// Takes down the served state in order: first the bindings with their raw pointers, then the
// objects, then the managers.
void KemDeviceManager::clearAll()
{
	_deviceObjectsByPresentValueIdDvPort = PortBindingMap(OBJECT_MAP_BUCKETS);
	_lastPortValues = LastPortValueMap(OBJECT_MAP_BUCKETS);
	for (KemDeviceManager& manager: _globalDeviceManagers)
		manager.clearDeviceObjects();
	_globalDeviceManagers.clear();
	// The current device pointed into the vector.
	_pGlobalDevManager = nullptr;
	_globalCurrentDeviceIdx = 0;
}

// Keeps the lower 22 bits of the identifier. Device 1234 has 8 * 4194304 + 1234 = 33555666, and
// the mask gives 1234 back. A manager without a Device object throws, so callers test
// _pDeviceObject first where it may be null.
unsigned int KemDeviceManager::getDeviceInstanceNr() const
{
	poco_check_ptr(_pDeviceObject);
	return _pDeviceObject->getObjectIdentifier() & 0x3FFFFFu;
}

void KemDeviceManager::clearDeviceObjects()
{
	// The Device object and the ticked objects belong to the maps. An object that something else still holds
	// is served no more: its kept answer goes now, not when it is deleted.
	KemPresentValueCache::clear();
	_pDeviceObject = nullptr;
	// Plain pointers into the maps, so the list is emptied before the maps release their objects.
	_tickList.clear();
	_objects = ObjectMap(OBJECT_MAP_BUCKETS);
	_objectsByName = ObjectNameMap(OBJECT_MAP_BUCKETS);
}

std::size_t deviceManagersSize()
{
	return KemDeviceManager::_globalDeviceManagers.size();
}

// Returns null when no device is loaded. Before any device has been chosen it returns the first
// one, as the index starts at 0.
KemDeviceManager* getCurrendDeviceManager()
{
	if (KemDeviceManager::_pGlobalDevManager)
		return KemDeviceManager::_pGlobalDevManager;
	return getDeviceManager(KemDeviceManager::_globalCurrentDeviceIdx);
}

// The first device in the list counts as the gateway. The others are reached through it, and it is
// the one whose Device object is ticked.
KemDeviceManager* getGatewayDeviceManager()
{
	return getDeviceManager(0);
}

bool isCurrentDeviceGateway()
{
	KemDeviceManager* pCurrent = getCurrendDeviceManager();
	return pCurrent && pCurrent == getGatewayDeviceManager();
}

// Sets index and pointer together so that they name the same device. An index beyond the list
// returns null and keeps the previous choice.
KemDeviceManager* setCurrentDeviceManager(unsigned int index)
{
	KemDeviceManager* pManager = getDeviceManager(index);
	if (pManager)
	{
		KemDeviceManager::_globalCurrentDeviceIdx = index;
		KemDeviceManager::_pGlobalDevManager = pManager;
	}
	return pManager;
}

// The bounds check makes an empty list give null for each index. The returned pointer is valid
// until the device list is rebuilt.
KemDeviceManager* getDeviceManager(unsigned int index)
{
	if (index >= KemDeviceManager::_globalDeviceManagers.size())
		return nullptr;
	return &KemDeviceManager::_globalDeviceManagers[index];
}

} } } // namespace ZT::BACnet::Server
