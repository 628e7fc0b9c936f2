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

KemDeviceManager::KemDeviceManager():
	_objects(OBJECT_MAP_BUCKETS),
	_pDeviceObject(nullptr)
{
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
	_pDeviceObject = nullptr;
	_objects = ObjectMap(OBJECT_MAP_BUCKETS);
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
