//
// KemPoller.cpp
//

#include "ZT_Peripherals/KemPoller.h"

#include <Poco/AutoPtr.h>

namespace ZT {
namespace Peripherals {

KemPoller::KemPoller(int /*controllerId*/, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_waitTime(-1)
{
}

KemPoller::~KemPoller()
{
}

void KemPoller::run()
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
