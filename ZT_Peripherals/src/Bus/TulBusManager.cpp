//
// TulBusManager.cpp
//

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include "ZT_Peripherals/KemPortLinkManager.h"
#include "ZT_Peripherals/NotificationPortValue.h"

namespace ZT {
namespace Peripherals {
namespace Bus {

TulBusManager::TulBusManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_idDvBus(idDvBus),
	_idDvBusTopology(idDvBusTopology)
{
}

TulBusManager::~TulBusManager()
{
}

unsigned int TulBusManager::getIdDvBus() const
{
	return _idDvBus;
}

unsigned int TulBusManager::getIdDvBusTopology() const
{
	return _idDvBusTopology;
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

} } } // namespace ZT::Peripherals::Bus
