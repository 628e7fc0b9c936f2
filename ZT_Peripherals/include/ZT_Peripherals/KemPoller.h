//
// KemPoller.h
//
// The worker that reads polled ports and publishes their changes.
//

#ifndef ZT_Peripherals_KemPoller_INCLUDED
#define ZT_Peripherals_KemPoller_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/NotificationQueue.h>

#include <vector>

namespace ZT {
namespace Peripherals {

class KemPoller: public ZT::Utility::NotificationQueueWorker
	/// The worker "PM Poll Manager": reads polled ports at their rates through their bus managers,
	/// keeps their last good values and publishes changes as COV_EVENT to its subscribers. The
	/// peripheral manager starts it last, without subscribers; subscribers arrive as SUBSCRIBE
	/// notifications routed by the peripheral manager.
{
public:
	KemPoller(int controllerId, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// Creates the worker of the controller on queue (owned by the caller) with a copy of the
		/// subscribers, if any. Counts as a starting worker until run() begins.

	~KemPoller() override;

	void run() override;
		/// Reports the worker as started, then serves the queue until STOP_RUNNING; subscriptions,
		/// sanity requests and the stop go through handleNotification().

private:
	KemPoller(const KemPoller&) = delete;
	KemPoller& operator=(const KemPoller&) = delete;

	long _waitTime;
		/// How long run() waits for the next notification, in milliseconds; -1 without limit.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_KemPoller_INCLUDED
