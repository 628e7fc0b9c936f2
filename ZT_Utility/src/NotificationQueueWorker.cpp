//
// NotificationQueueWorker.cpp
//

#include "ZT_Utility/NotificationQueueWorker.h"

#include "ZT_Utility/Watchdog/NotificationSanityResponse.h"

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>

#include <algorithm>

namespace ZT {
namespace Utility {

// Connects a worker's read queue with the queues of its subscribers. Notifications taken from the
// read queue go through handleNotification, which carries out control actions such as subscribing
// and stopping, while enqueueNotification sends results out to a response queue, an event or the
// matching subscribers. The subscriber list is guarded by a mutex per worker. Separately, a count
// shared by all workers rises on construction and falls with workerStarted, so startingWorkers
// tells how many have yet to report in.
int NotificationQueueWorker::_startingWorkers = 0;
Poco::FastMutex NotificationQueueWorker::_mutexStartingWorkers;

NotificationQueueWorker::Subscriber::Subscriber():
	pQueue(nullptr),
	action(Notification::UNDEFINED)
{
}

NotificationQueueWorker::Subscriber::Subscriber(Poco::NotificationQueue* pQueue, Notification::ACTION action):
	pQueue(pQueue),
	action(action)
{
}

NotificationQueueWorker::Subscriber NotificationQueueWorker::Subscriber::create(Poco::NotificationQueue* pQueue, Notification::ACTION action)
{
	return Subscriber(pQueue, action);
}

// Without a read queue the worker creates one and deletes it in the destructor; a queue passed in
// stays the caller's and must outlive its use here. The subscribers are copied, so the caller's
// vector is not kept.
NotificationQueueWorker::NotificationQueueWorker(Poco::NotificationQueue* pReadQueue, const std::vector<Subscriber>* pSubscribers):
	_pReadQueue(pReadQueue),
	ownsReadQueue(pReadQueue == nullptr)
{
	startWorker();
	if (ownsReadQueue)
		_pReadQueue = new Poco::NotificationQueue;
	if (pSubscribers)
		subscribers = *pSubscribers;
}

NotificationQueueWorker::~NotificationQueueWorker()
{
	if (ownsReadQueue)
		delete _pReadQueue;
}

// Returns true only for STOP_RUNNING, the signal to end the worker. False covers both handled
// control actions and notifications left to the caller, including those of a foreign type.
bool NotificationQueueWorker::handleNotification(Poco::AutoPtr<Poco::Notification> pNf)
{
	poco_check_ptr(pNf);
	Notification* pNotification = dynamic_cast<Notification*>(pNf.get());
	if (!pNotification)
		return false;

	switch (pNotification->action)
	{
	case Notification::SUBSCRIBE:
		subscribe(pNotification->responseQueue, pNotification->action2);
		return false;
	case Notification::UNSUBSCRIBE:
		unsubscribe(pNotification->responseQueue, pNotification->action2);
		return false;
	case Notification::STOP_RUNNING:
		// Notifications still waiting in the read queue are dropped on a stop.
		_pReadQueue->clear();
		return true;
	case Notification::SANITY_REQUEST:
		// The answer carries the requester's queue as its own response queue, so it goes straight
		// there, ahead of what is already waiting.
		enqueueNotification(new Watchdog::NotificationSanityResponse(pNotification->responseQueue, Watchdog::NotificationSanityResponse::ALIVE), true);
		return false;
	default:
		return false;
	}
}

void NotificationQueueWorker::subscribe(Poco::NotificationQueue* pQueue, Notification::ACTION filter)
{
	Poco::FastMutex::ScopedLock lock(_mutexSubscribers);
	// A subscription with UNDEFINED receives every action, so a narrower one for the same queue
	// adds nothing.
	const bool covered = std::any_of(subscribers.begin(), subscribers.end(), [&](const Subscriber& s)
	{
		return s.pQueue == pQueue && (s.action == Notification::UNDEFINED || s.action == filter);
	});
	if (!covered)
		subscribers.emplace_back(pQueue, filter);
}

void NotificationQueueWorker::unsubscribe(Poco::NotificationQueue* pQueue, Notification::ACTION filter)
{
	Poco::FastMutex::ScopedLock lock(_mutexSubscribers);
	auto it = std::find_if(subscribers.begin(), subscribers.end(), [&](const Subscriber& s)
	{
		// The filter must match exactly: removing READ does not narrow a subscription made with
		// UNDEFINED.
		return s.pQueue == pQueue && s.action == filter;
	});
	if (it != subscribers.end())
		subscribers.erase(it);
}

void NotificationQueueWorker::enqueueNotification(Poco::AutoPtr<Notification> pNf, bool urgent) const
{
	if (!pNf)
		throw Poco::NullPointerException("enqueueNotification");

	// A response queue takes precedence over an event, and an event over the subscribers; the
	// first one present ends the delivery.
	if (pNf->responseQueue)
	{
		if (urgent)
			pNf->responseQueue->enqueueUrgentNotification(pNf);
		else
			pNf->responseQueue->enqueueNotification(pNf);
		return;
	}
	if (pNf->pEvent)
	{
		pNf->pEvent->set();
		return;
	}

	// The lock is held through the loop so that the list cannot change under the iterator.
	// Matching queues receive the same object, not copies.
	Poco::FastMutex::ScopedLock lock(_mutexSubscribers);
	for (auto pIter = subscribers.begin(); pIter != subscribers.end(); ++pIter)
	{
		const bool matches = pIter->action == Notification::UNDEFINED
			|| pIter->action == pNf->action
			|| (pIter->action == Notification::COV_EVENT && pNf->action == Notification::VALUE_RELIABILITY);
		if (!matches)
			continue;
		poco_check_ptr(pIter->pQueue);
		if (urgent)
			pIter->pQueue->enqueueUrgentNotification(pNf);
		else
			pIter->pQueue->enqueueNotification(pNf);
	}
}

// A time below 1 waits without limit; otherwise null comes back when the time runs out. The caller
// takes over the reference to the returned notification.
Poco::Notification* NotificationQueueWorker::waitDequeueNotification(long milliseconds)
{
	if (milliseconds < 1)
		return _pReadQueue->waitDequeueNotification();
	return _pReadQueue->waitDequeueNotification(milliseconds);
}

int NotificationQueueWorker::startWorker()
{
	Poco::FastMutex::ScopedLock lock(_mutexStartingWorkers);
	return ++_startingWorkers;
}

// Must be called once per constructed worker, to balance the startWorker call in the constructor.
int NotificationQueueWorker::workerStarted()
{
	Poco::FastMutex::ScopedLock lock(_mutexStartingWorkers);
	return --_startingWorkers;
}

int NotificationQueueWorker::startingWorkers()
{
	Poco::FastMutex::ScopedLock lock(_mutexStartingWorkers);
	return _startingWorkers;
}

} } // namespace ZT::Utility
