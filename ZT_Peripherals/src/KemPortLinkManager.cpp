//
// KemPortLinkManager.cpp
//

#include "ZT_Peripherals/KemPortLinkManager.h"

#include <Poco/AutoPtr.h>

namespace ZT {
namespace Peripherals {

Poco::FastMutex KemPortLinkManager::_mutexPortLinkManager;
KemPortLinkManager* KemPortLinkManager::_pPortLinkManager = nullptr;

KemPortLinkManager::KemPortLinkManager(int /*controllerId*/, Poco::NotificationQueue* queue):
	NotificationQueueWorker(queue, nullptr)
{
	Poco::FastMutex::ScopedLock lock(_mutexPortLinkManager);
	_pPortLinkManager = this;
}

KemPortLinkManager::~KemPortLinkManager()
{
	Poco::FastMutex::ScopedLock lock(_mutexPortLinkManager);
	if (_pPortLinkManager == this)
		_pPortLinkManager = nullptr;
}

void KemPortLinkManager::run()
{
	workerStarted();
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(-1));
		if (pNf.isNull())
			return;
		if (handleNotification(pNf))
			return;
	}
}

Poco::NotificationQueue* KemPortLinkManager::getQueue()
{
	Poco::FastMutex::ScopedLock lock(_mutexPortLinkManager);
	return _pPortLinkManager ? _pPortLinkManager->_pReadQueue : nullptr;
}

} } // namespace ZT::Peripherals
