//
// KemPortLinkManager.h
//
// The worker that copies bit states from one port to another.
//

#ifndef ZT_Peripherals_KemPortLinkManager_INCLUDED
#define ZT_Peripherals_KemPortLinkManager_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>

namespace ZT {
namespace Peripherals {

class KemPortLinkManager: public ZT::Utility::NotificationQueueWorker
	/// The worker "PM Port Link Manager": writes linked output ports when a source bit takes a new
	/// debounced state. There is one instance per process while the peripheral manager lives; bus
	/// threads reach it through the static members.
{
public:
	KemPortLinkManager(int controllerId, Poco::NotificationQueue* queue);
		/// Creates the worker of the controller on queue (owned by the caller), without
		/// subscribers, and publishes it as the process's port-link manager.

	~KemPortLinkManager() override;
		/// Withdraws the instance: from then on getQueue() answers null.

	void run() override;
		/// Reports the worker as started, then serves the queue until STOP_RUNNING; subscriptions,
		/// sanity requests and the stop go through handleNotification(). Returns also when the
		/// queue is woken up without a notification.

	static Poco::NotificationQueue* getQueue();
		/// Returns the queue of the live instance, or null when there is none.

private:
	KemPortLinkManager(const KemPortLinkManager&) = delete;
	KemPortLinkManager& operator=(const KemPortLinkManager&) = delete;

	static Poco::FastMutex _mutexPortLinkManager;
		/// Orders the publication and withdrawal of the instance against look-ups from other threads.

	static KemPortLinkManager* _pPortLinkManager;
		/// The live instance, or null.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_KemPortLinkManager_INCLUDED
