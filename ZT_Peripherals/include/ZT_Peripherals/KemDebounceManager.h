//
// KemDebounceManager.h
//
// The worker that debounces binary inputs and counts pulses.
//

#ifndef ZT_Peripherals_KemDebounceManager_INCLUDED
#define ZT_Peripherals_KemDebounceManager_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/NotificationQueue.h>

#include <vector>

namespace ZT {
namespace Peripherals {

class KemDebounceManager: public ZT::Utility::NotificationQueueWorker
	/// The worker "PM Debounce Manager": turns raw samples of binary inputs into debounced contact
	/// states (DEBOUNCED_VALUE) and pulses (PULSE) for its subscribers. The peripheral manager
	/// creates it first, with the port-link queue subscribed for DEBOUNCED_VALUE; further
	/// subscribers arrive as SUBSCRIBE notifications routed by the peripheral manager.
{
public:
	KemDebounceManager(unsigned int controllerId, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// Creates the worker of the controller on queue (owned by the caller) with a copy of the
		/// subscribers. Counts as a starting worker until run() begins.

	~KemDebounceManager() override;

	void run() override;
		/// Reports the worker as started, then serves the queue until STOP_RUNNING; subscriptions,
		/// sanity requests and the stop go through handleNotification().

private:
	KemDebounceManager(const KemDebounceManager&) = delete;
	KemDebounceManager& operator=(const KemDebounceManager&) = delete;

	int _waitTime;
		/// How long run() waits for the next notification, in milliseconds; below 1 without limit.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_KemDebounceManager_INCLUDED
