//
// KemDebounceManager.cpp
//

#include "ZT_Peripherals/KemDebounceManager.h"

#include <Poco/AutoPtr.h>

namespace ZT {
namespace Peripherals {

KemDebounceManager::KemDebounceManager(unsigned int /*controllerId*/, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_waitTime(-1)
{
}

KemDebounceManager::~KemDebounceManager()
{
}

void KemDebounceManager::run()
{
	workerStarted();
	for (;;)
	{
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(_waitTime));
		if (pNf.isNull())
			continue;
		if (handleNotification(pNf))
			return;
	}
}

} } // namespace ZT::Peripherals
