//
// KemDeviceManager.cpp
//

#include "ZT_BACnetServer/KemDeviceManager.h"

#include "ZT_BACnet/DataLink/BVLL/TulBVLL.h"

#include <Poco/Bugcheck.h>

namespace ZT {
namespace BACnet {
namespace Server {

namespace
{
	const std::size_t OBJECT_MAP_BUCKETS = 64;

	bool isServedDevice(unsigned int deviceInstance)
	{
		return KemDeviceManager::findDeviceManager(deviceInstance, false) != nullptr;
	}

	// The B/IP data link of libZT_BACnet moves its address only for devices served here; that library
	// cannot link this one (which links it), so the lookup is registered there while this one is loaded.
	struct ServedDeviceLookupRegistration
	{
		ServedDeviceLookupRegistration() { ZT::BACnet::DataLink::BVLL::TulBVLL::setServedDeviceLookup(&isServedDevice); }
		~ServedDeviceLookupRegistration() { ZT::BACnet::DataLink::BVLL::TulBVLL::setServedDeviceLookup(nullptr); }
	};
	const ServedDeviceLookupRegistration servedDeviceLookupRegistration;
}

std::vector<KemDeviceManager> KemDeviceManager::_globalDeviceManagers;
unsigned int KemDeviceManager::_globalCurrentDeviceIdx = 0;
KemDeviceManager* KemDeviceManager::_pGlobalDevManager = nullptr;
KemDeviceManager::PortBindingMap KemDeviceManager::_deviceObjectsByPresentValueIdDvPort(OBJECT_MAP_BUCKETS);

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

int KemDeviceManager::dbGetObjects(int)
{
	clearAll();
	return 0;
}

void KemDeviceManager::printStartupInformation()
{
}

void KemDeviceManager::createDevice(int, ZT::Peripherals::NotificationCreateDevice*)
{
}

bool KemDeviceManager::dbCreateDevice(int, ZT::Peripherals::NotificationCreateDevice*)
{
	return false;
}

void KemDeviceManager::covEvent(unsigned int, ZT::Utility::Notification::ACTION, ZT::Peripherals::DataPortValue&)
{
}

void KemDeviceManager::tickSeconds(unsigned int, const Poco::Timestamp&)
{
}

int KemDeviceManager::dbGetPortConnectableProperties(BACNET_OBJECT_TYPE, std::vector<unsigned int>& properties)
{
	properties.clear();
	return 0;
}

Poco::AutoPtr<KemObject> KemDeviceManager::getObject(BACNET_OBJECT_TYPE objectType, unsigned int instance) const
{
	ObjectMap::ConstIterator it = _objects.find((static_cast<unsigned int>(objectType) << 22) | (instance & 0x3FFFFFu));
	if (it == _objects.end())
		return Poco::AutoPtr<KemObject>();
	return it->second;
}

Poco::AutoPtr<KemObject> KemDeviceManager::getObject(const BACnet_Character_String&) const
{
	return Poco::AutoPtr<KemObject>();
}

std::uint16_t KemDeviceManager::getDeviceVendorIdentifier() const
{
	poco_check_ptr(_pDeviceObject);
	return DEFAULT_VENDOR_IDENTIFIER;
}

bool KemDeviceManager::deviceReinitialize(BACnet_Reinitialize_Device_Data&)
{
	return false;
}

void KemDeviceManager::deviceRestartProcedure()
{
}

void KemDeviceManager::systemClockChanged(int)
{
}

void KemDeviceManager::setParentDeviceObject()
{
}

bool KemDeviceManager::dbGetGatewayInfo(int)
{
	_deviceAddress.net = 0xFFFF;
	return false;
}

bool KemDeviceManager::objectInstanceChanged(unsigned int, unsigned int)
{
	return false;
}

bool KemDeviceManager::objectNameChanged(unsigned int, const std::string&)
{
	return false;
}

void KemDeviceManager::apduGwCovEvent(int, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference&,
	const ZT::Utility::OctetBuffer&, unsigned char)
{
}

void KemDeviceManager::apduGwFailEvent(int, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference&,
	const ZT::BACnet::DataError&)
{
}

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

KemDeviceManager* KemDeviceManager::getRoutedDeviceObject(int index)
{
	if (index == -1)
		return getCurrendDeviceManager();
	if (index < 0)
		return nullptr;
	return setCurrentDeviceManager(static_cast<unsigned int>(index));
}

void KemDeviceManager::clearAll()
{
	_deviceObjectsByPresentValueIdDvPort = PortBindingMap(OBJECT_MAP_BUCKETS);
	for (KemDeviceManager& manager: _globalDeviceManagers)
		manager.clearDeviceObjects();
	_globalDeviceManagers.clear();
	// The current device pointed into the vector.
	_pGlobalDevManager = nullptr;
	_globalCurrentDeviceIdx = 0;
}

unsigned int KemDeviceManager::getDeviceInstanceNr() const
{
	poco_check_ptr(_pDeviceObject);
	return _pDeviceObject->getObjectIdentifier() & 0x3FFFFFu;
}

void KemDeviceManager::clearDeviceObjects()
{
	// The Device object and the ticked objects belong to the maps.
	_pDeviceObject = nullptr;
	_tickList.clear();
	_objects = ObjectMap(OBJECT_MAP_BUCKETS);
	_objectsByName = ObjectNameMap(OBJECT_MAP_BUCKETS);
}

std::size_t deviceManagersSize()
{
	return KemDeviceManager::_globalDeviceManagers.size();
}

KemDeviceManager* getCurrendDeviceManager()
{
	if (KemDeviceManager::_pGlobalDevManager)
		return KemDeviceManager::_pGlobalDevManager;
	return getDeviceManager(KemDeviceManager::_globalCurrentDeviceIdx);
}

KemDeviceManager* getGatewayDeviceManager()
{
	return getDeviceManager(0);
}

bool isCurrentDeviceGateway()
{
	KemDeviceManager* pCurrent = getCurrendDeviceManager();
	return pCurrent && pCurrent == getGatewayDeviceManager();
}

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

KemDeviceManager* getDeviceManager(unsigned int index)
{
	if (index >= KemDeviceManager::_globalDeviceManagers.size())
		return nullptr;
	return &KemDeviceManager::_globalDeviceManagers[index];
}

} } } // namespace ZT::BACnet::Server
