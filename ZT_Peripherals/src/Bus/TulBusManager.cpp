//
// TulBusManager.cpp
//

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include "ZT_Peripherals/Bus/DataDevInit.h"
#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/KemPortLinkManager.h"
#include "ZT_Peripherals/NotificationPortValue.h"

namespace ZT {
namespace Peripherals {
namespace Bus {

TulBusManager::PortMap TulBusManager::_ports;
Poco::Mutex TulBusManager::_portsMutex;
int TulBusManager::_portsUseCnt = 0;
TulBusManager::WrittenMap TulBusManager::_writtenPorts;
Poco::FastMutex TulBusManager::_writtenPortsMutex;

TulBusManager::TulBusManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_idDvBus(idDvBus),
	_idDvBusTopology(idDvBusTopology),
	_stringBuffer(false)
{
	Poco::Mutex::ScopedLock lock(_portsMutex);
	++_portsUseCnt;
}

TulBusManager::~TulBusManager()
{
	Poco::Mutex::ScopedLock lock(_portsMutex);
	if (--_portsUseCnt <= 0)
	{
		for (PortMap::Iterator it = _ports.begin(); it != _ports.end(); ++it)
			delete it->second;
		_ports.clear();
	}
}

unsigned int TulBusManager::getIdDvBus() const
{
	return _idDvBus;
}

unsigned int TulBusManager::getIdDvBusTopology() const
{
	return _idDvBusTopology;
}

void TulBusManager::run()
{
	workerStarted();
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(0));
		if (pNf && handleNotification(pNf))
		{
			stopRunning();
			return;
		}
	}
}

bool TulBusManager::publishCOV() const
{
	return false;
}

bool TulBusManager::autoConfigure() const
{
	return false;
}

DataPassthroughPort TulBusManager::getPassthroughPort(unsigned int)
{
	return DataPassthroughPort();
}

void TulBusManager::statusIndicate(int idPort, SndRcvStatus status)
{
	if (idPort < 0)
		return;
	KemPortLinkManager::DataPortLinkTo link;
	if (!KemPortLinkManager::findPortLink(static_cast<unsigned int>(idPort), static_cast<unsigned short>(status), 0, link))
		return;
	Poco::NotificationQueue* pQueue = KemPortLinkManager::getQueue();
	if (!pQueue)
		return;
	NotificationPortValue::Ptr pNf(new NotificationPortValue);
	pNf->action = ZT::Utility::Notification::DEBOUNCED_VALUE;
	DataPortValueWithId value(static_cast<unsigned int>(idPort));
	value.setOctetBit(static_cast<unsigned char>(status), true, false);
	pNf->ports.push_back(value);
	pQueue->enqueueNotification(pNf);
}

int TulBusManager::runTimeoutMs()
{
	return -1;
}

void TulBusManager::runTimeoutExpire()
{
}

void TulBusManager::stopRunning()
{
}

DataPortInfo* TulBusManager::getNewPortInfo()
{
	return new DataPortInfo;
}

bool TulBusManager::portAdded(DataPortInfo*)
{
	return true;
}

DataDevInit* TulBusManager::initGetQuery(Poco::Data::Statement&)
{
	return nullptr;
}

int TulBusManager::initExecute(const DataDevInit*)
{
	return 0;
}

int TulBusManager::apduGwCmd(const DataPortInfo&, const NotificationApduGw&)
{
	return -1;
}

void TulBusManager::nativeKovra(NotificationKovra*)
{
}

void TulBusManager::afterSubscribe(ZT::Utility::Notification::ACTION, Poco::NotificationQueue*)
{
}

void TulBusManager::beforeUnsubscribe(ZT::Utility::Notification::ACTION, Poco::NotificationQueue*)
{
}

void TulBusManager::pluginSpecificNotificaton(Poco::AutoPtr<Poco::Notification>)
{
}

bool TulBusManager::bytesReorderedIfNeeded() const
{
	return false;
}

int TulBusManager::busCommand(NotificationPeripheralCommand*)
{
	return BUS_COMMAND_NOT_SUPPORTED;
}

DataPortInfo* TulBusManager::getPortInfo(unsigned int)
{
	return nullptr;
}

void TulBusManager::readRegisters(NotificationPortValue*, bool)
{
}

void TulBusManager::writeRegisters(NotificationPortValue*)
{
}

int TulBusManager::readAndMaskPort(const DataPortInfo*, ZT::Utility::OctetBuffer&, unsigned int& divisor, Poco::Dynamic::Var*)
{
	divisor = 1;
	return 7;
}

int TulBusManager::maskAndWritePortValue(const DataPortInfo*, ZT::Utility::OctetBuffer&)
{
	return 7;
}

void TulBusManager::initPorts()
{
}

int TulBusManager::initExecute(const std::vector<DataDevInit*>& steps)
{
	for (const DataDevInit* pStep: steps)
	{
		const int result = initExecute(pStep);
		if (result != 0)
			return result;
	}
	return 0;
}

void TulBusManager::convertStringBufferToBuffer(ZT::Utility::OctetBuffer&, const DataPortInfo*, unsigned int& divisor, int)
{
	divisor = 1;
}

void TulBusManager::convertBufferToStringBuffer(ZT::Utility::OctetBuffer&, const DataPortInfo*)
{
}

int TulBusManager::autoConfigure(const std::string&, const std::string&, const std::string&, unsigned int)
{
	return AUTO_NO_TEMPLATE;
}

int TulBusManager::autoCreateDevice(int, const std::string&, const std::string&, const std::string&, unsigned int)
{
	return AUTO_NO_TEMPLATE;
}

void TulBusManager::enqueCreateDeviceToSubscribers(unsigned int, const std::string&, unsigned int, const std::string&)
{
}

void TulBusManager::dbGetAllPorts(int, std::vector<unsigned int>* pPortIds)
{
	if (pPortIds)
		pPortIds->clear();
}

int TulBusManager::dbGetDescendantPortIds(unsigned int, std::vector<unsigned int>& portIds, bool)
{
	portIds.clear();
	return 0;
}

int TulBusManager::reliabilityOf(int result)
{
	return (result >= 1 && result <= 65535) ? result : 7;
}

int TulBusManager::byteSpan(int bitOffset, int bitCount)
{
	return ((bitOffset + bitCount - 1) >> 3) - (bitOffset >> 3) + 1;
}

const DataPortInfo* TulBusManager::findRoot(const DataPortInfo* pInfo)
{
	return pInfo;
}

bool TulBusManager::dispatch(Poco::AutoPtr<Poco::Notification>)
{
	return false;
}

} } } // namespace ZT::Peripherals::Bus
