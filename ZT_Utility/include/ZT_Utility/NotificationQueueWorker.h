//
// NotificationQueueWorker.h
//
// The base of every long-running worker: one thread serving one notification queue.
//

#ifndef ZT_Utility_NotificationQueueWorker_INCLUDED
#define ZT_Utility_NotificationQueueWorker_INCLUDED

#include "ZT_Utility/Notification.h"

#include <Poco/AutoPtr.h>
#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>

#include <vector>

namespace ZT {
namespace Utility {

class NotificationQueueWorker: public Poco::Runnable
	/// A runnable that takes notifications from its read queue and publishes results to other
	/// queues. A notification it routes goes to its reply queue if it has one, else signals its
	/// event if it has one, else goes to every subscriber whose filter matches its action.
	///
	/// Every worker understands SUBSCRIBE, UNSUBSCRIBE, STOP_RUNNING and SANITY_REQUEST through
	/// handleNotification(). A process-wide counter tells how many constructed workers have not yet
	/// reported from run() that they run; the daemon waits on it while it starts a group of workers.
	///
	/// A concrete worker's run() calls workerStarted() once when its loop is about to begin, then
	/// loops on waitDequeueNotification(), handles the actions it knows, hands the others to
	/// handleNotification() and leaves the loop when that returns true.
{
public:
	struct Subscriber
		/// A queue that receives the notifications whose action matches the filter.
	{
		Subscriber();
			/// A null queue with filter UNDEFINED.

		Subscriber(Poco::NotificationQueue* pQueue, Notification::ACTION action);

		static Subscriber create(Poco::NotificationQueue* pQueue, Notification::ACTION action);

		Poco::NotificationQueue* pQueue;
			/// The queue to deliver to. Not owned.

		Notification::ACTION action;
			/// The filter; UNDEFINED receives every action.
	};

	NotificationQueueWorker(Poco::NotificationQueue* pReadQueue, const std::vector<Subscriber>* pSubscribers);
		/// Counts the worker as starting. Uses pReadQueue as read queue if it is not null (the
		/// caller keeps owning it), else creates and owns a queue of its own. Copies the given
		/// subscribers, if any.

	~NotificationQueueWorker() override;
		/// Deletes the read queue if the worker created it (releasing what is still in it).
		/// The starting-workers counter is not touched.

	void run() override = 0;

	virtual bool handleNotification(Poco::AutoPtr<Poco::Notification> pNf);
		/// Handles the actions every worker understands. Returns true when the run loop shall
		/// end (STOP_RUNNING, after clearing the read queue). SUBSCRIBE and UNSUBSCRIBE change
		/// the subscriber list; SANITY_REQUEST is answered at the head of the requester's queue.
		/// Throws Poco::NullPointerException for a null notification.

	void enqueueNotification(Poco::AutoPtr<Notification> pNf, bool urgent) const;
		/// Routes one notification: into its response queue, else by setting its event, else to
		/// every matching subscriber (one object, one reference per queue). Urgent puts it at the
		/// head of each receiving queue. Throws Poco::NullPointerException for a null notification
		/// or a matching subscriber without a queue (the subscribers before it have been served).

	Poco::Notification* waitDequeueNotification(long milliseconds);
		/// Takes the next notification from the read queue, waiting without limit when
		/// milliseconds is below 1, else at most that long (null when the time is up).
		/// The caller receives the queue's reference.

	static int startWorker();
		/// Counts one more starting worker and returns the new count.

	static int workerStarted();
		/// Counts one starting worker less and returns the new count.

	static int startingWorkers();
		/// Returns the number of workers constructed whose run() has not yet reported.

protected:
	Poco::NotificationQueue* _pReadQueue;
		/// The queue this worker serves.

	std::vector<Subscriber> subscribers;
		/// The subscriptions, in the order they were made. Guarded by _mutexSubscribers.

	bool ownsReadQueue;
		/// True when the worker created the read queue.

	mutable Poco::FastMutex _mutexSubscribers;
		/// Lets any thread publish through the worker while its own thread changes the list.

private:
	NotificationQueueWorker(const NotificationQueueWorker&) = delete;
	NotificationQueueWorker& operator=(const NotificationQueueWorker&) = delete;

	void subscribe(Poco::NotificationQueue* pQueue, Notification::ACTION filter);
	void unsubscribe(Poco::NotificationQueue* pQueue, Notification::ACTION filter);

	static int _startingWorkers;
	static Poco::FastMutex _mutexStartingWorkers;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_NotificationQueueWorker_INCLUDED
