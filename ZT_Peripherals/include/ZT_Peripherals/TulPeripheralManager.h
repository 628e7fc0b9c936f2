//
// TulPeripheralManager.h
//
// The process-wide owner and router of the peripheral workers.
//

#ifndef ZT_Peripherals_TulPeripheralManager_INCLUDED
#define ZT_Peripherals_TulPeripheralManager_INCLUDED

#include "ZT_Peripherals/KemDebounceManager.h"
#include "ZT_Peripherals/KemPoller.h"
#include "ZT_Peripherals/KemPortLinkManager.h"

#include "ZT_Utility/Notification.h"

#include <Poco/AutoPtr.h>
#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {

class TulPeripheralManager
	/// The peripheral side of the daemon: one instance per process, created for the controller by
	/// start(). Its construction starts the peripheral workers on the default thread pool, each a
	/// notification-queue worker serving its own queue: "PM Debounce Manager", "PM Port Link
	/// Manager" and "PM Poll Manager". It stops them in a fixed order and deletes them at
	/// shut-down, and it routes what other components send to the peripherals to the worker that
	/// serves it.
	///
	/// All public operations are static and act on the one instance; start(), stop() and
	/// destroy() run on the daemon's main thread, the routing on any thread.
{
public:
	static void start(int controllerId);
		/// Creates the peripheral manager of the controller, which starts its workers; nothing
		/// happens with a negative id or when a manager exists. When a worker cannot be started,
		/// the workers already running are stopped and the exception is passed on; no manager
		/// remains.

	static void stop();
		/// Stops the workers one after the other (poll manager, debounce manager, port-link
		/// manager): an urgent STOP_RUNNING into each queue, then a wait of at most 5000 ms, in
		/// steps of 100 ms, for the queue to be empty; a worker that does not take its stop gets a
		/// console line " ... seems frozen" and the stop goes on. Nothing happens without a manager.

	static void destroy();
		/// Deletes the manager and its workers; call stop() first. A worker whose thread has not
		/// yet ended is not deleted: it and its queue are left to the end of the process.

	static int getAllQueues(std::vector<Poco::NotificationQueue*>& queues, bool append);
		/// Appends the read queues of the debounce manager, the poll manager and the port-link
		/// manager, in this order, after emptying the list unless append is set; returns the
		/// list's size. Throws Poco::NullPointerException when there is no manager.

	static bool enqueueNotification(Poco::AutoPtr<Poco::Notification> pNf, bool urgent, bool pollerMayAnswer);
		/// Routes a notification to the worker that serves it. Returns false when there is no
		/// manager, else true. A SUBSCRIBE or UNSUBSCRIBE goes by its filter (action2): WRITE to
		/// the port-link manager, COV_EVENT to the poll manager, DEBOUNCED_VALUE and PULSE to the
		/// debounce manager; ADD, REMOVE and DEVICE_CREATED to the buses that take them (none
		/// without configured buses); any other filter throws Poco::NullPointerException with
		/// code 605 and the notification's action as parameter. A STOP_RUNNING stops the manager.
		/// Anything else is ignored. urgent puts the notification at the head of the queue.

	static void activatePublishing();
		/// Puts an urgent ACTIVATE_PUBLISHING into the poll manager's queue, after which the
		/// current values are published to the subscribers. Nothing happens without a manager.

private:
	TulPeripheralManager();
		/// Creates the queues; the workers come with startWorkers().

	~TulPeripheralManager();
		/// Deletes the workers whose threads have ended, then the queues (see releaseWorker).

	void startWorkers(int controllerId);
		/// Creates the workers of the controller and starts them on the default pool, in the
		/// order debounce manager, port-link manager, poll manager.

	TulPeripheralManager(const TulPeripheralManager&) = delete;
	TulPeripheralManager& operator=(const TulPeripheralManager&) = delete;

	bool routeSubscription(const Poco::AutoPtr<Poco::Notification>& pNf, const ZT::Utility::Notification& subscription, bool urgent);
		/// Forwards a SUBSCRIBE or UNSUBSCRIBE to the worker that publishes its filter.

	void stopWorkers();
		/// Asks every worker that was started to stop, in the stopping order, and waits for each.

	static void enqueue(Poco::NotificationQueue& queue, const Poco::AutoPtr<Poco::Notification>& pNf, bool urgent);
		/// Puts the notification at the tail of the queue, or at its head when urgent.

	static void stopWorker(Poco::NotificationQueue& queue, const Poco::AutoPtr<Poco::Notification>& pStop, const std::string& frozenText);
		/// Puts the stop urgently into the queue and waits at most 5000 ms for the queue to empty.

	template <class Worker>
	static void releaseWorker(std::unique_ptr<Worker>& pWorker, std::unique_ptr<Poco::NotificationQueue>& pQueue,
		const std::string& threadName);
		/// Deletes the worker and then its queue, unless the worker's thread still runs: then both
		/// are left allocated, with a console line, so that the thread never touches freed memory.

	std::unique_ptr<Poco::NotificationQueue> _pDebounceQueue;
	std::unique_ptr<Poco::NotificationQueue> _pPortLinkQueue;
	std::unique_ptr<Poco::NotificationQueue> _pPollQueue;
		/// The queues of the debounce manager, the port-link manager and the poller.

	std::unique_ptr<KemDebounceManager> _pDebounceManager;
	std::unique_ptr<KemPortLinkManager> _pPortLinkManager;
	std::unique_ptr<KemPoller> _pPoller;
		/// The workers; null until started.

	static TulPeripheralManager* _pPeripheralManager;
		/// The one manager, or null.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_TulPeripheralManager_INCLUDED
