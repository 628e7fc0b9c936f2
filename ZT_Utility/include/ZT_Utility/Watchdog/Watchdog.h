//
// Watchdog.h
//
// The worker that checks that the daemon's other workers still answer.
//

#ifndef ZT_Utility_Watchdog_Watchdog_INCLUDED
#define ZT_Utility_Watchdog_Watchdog_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"
#include "ZT_Utility/Watchdog/Parameters.h"

#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>

#include <vector>

namespace ZT {
namespace Utility {
namespace Watchdog {

class Watchdog: public NotificationQueueWorker
	/// Checks the liveness of the watched workers in sanity cycles: once the sanity interval has
	/// passed since the last complete cycle, it puts a sanity request at the head of every
	/// watched queue and expects as many answers in its own queue within the response time-out.
	/// Meanwhile it keeps the heartbeat services of its escalation steps fed.
	///
	/// When a cycle is not answered in time the watchdog barks: it logs definition 101, commits
	/// the open transaction of its session and carries out the current escalation step. A step
	/// with a positive result puts the watchdog into escalation for good: one more step per
	/// response time-out, whether the workers recover or not, until no step is left; then the
	/// services are disabled and run() returns. A step with result 0 sends it back to waiting for
	/// the answers of the open cycle.
	///
	/// The daemon runs it on a thread of its own. run() never reports the worker as started, so
	/// the watchdog stays counted among the starting workers. STOP_RUNNING in its queue ends
	/// run() with the services disabled. The object must not be deleted before the thread that
	/// runs run() has ended.
{
public:
	Watchdog(const Parameters& parameters, Poco::NotificationQueue* pReadQueue);
		/// Copies the parameters (sharing their services), counts the watchdog as a starting
		/// worker on pReadQueue (owned by the caller) and initialises the services (init() and
		/// loading(): a systemd service sends "RELOADING=1").

	~Watchdog() override;
		/// Releases the parameters and with them this copy's share of the services.

	void watchThreads(const std::vector<Poco::NotificationQueue*>& queues);
		/// Adds every queue, in order, to the watched queues. Duplicates are kept; each answer
		/// counts once. Any thread; may be called while run() runs.

	std::vector<Subscriber> getWatchedThreads() const;
		/// A copy of the watched queues, each with the filter SANITY_REQUEST.

	void setShuttingDown();
		/// From now on no sanity cycle and no new escalation starts; an escalation under way goes
		/// on. When this returns, no sanity request is being sent any more.

	bool getShuttingDown() const;
		/// True after setShuttingDown().

	void run() override;
		/// Supervises until STOP_RUNNING arrives or no escalation step is left.

	int bark();
		/// One escalation step: -1 if no step is left; otherwise logs definition 101 with the
		/// type of the current and of the next step (0: none), commits the session's open
		/// transaction at once, carries the step out, makes the next step current and returns the
		/// step's result.

private:
	bool sendSanityRequests();
		/// Puts a sanity request at the head of every watched queue unless shut-down has begun;
		/// true if a cycle was started.

	std::size_t watchedCount() const;

	Parameters _parameters;
	bool _shuttingDown;
	mutable Poco::FastMutex _mutex;
		/// Guards the shutting-down flag and, together with the base's lock, the watched queues.
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_Watchdog_INCLUDED
