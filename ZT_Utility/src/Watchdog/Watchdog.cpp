//
// Watchdog.cpp
//

#include "ZT_Utility/Watchdog/Watchdog.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/Watchdog/NotificationSanityRequest.h"
#include "ZT_Utility/Watchdog/NotificationSanityResponse.h"

#include <Poco/AutoPtr.h>
#include <Poco/Bugcheck.h>
#include <Poco/Stopwatch.h>

#include <iostream>

namespace ZT {
namespace Utility {
namespace Watchdog {

namespace {

const long WAKE_UP_MS = 500;
	// The loop wakes at least this often to send due heartbeats.

const int COMMIT_TAG = 101;
	// Names the watchdog's forced commit before an escalation step.

unsigned int elapsedSeconds(const Poco::Stopwatch& watch)
{
	return static_cast<unsigned int>(watch.elapsed() / 1000000);
}

} // namespace

Watchdog::Watchdog(const Parameters& parameters, Poco::NotificationQueue* pReadQueue):
	NotificationQueueWorker(pReadQueue, nullptr),
	_parameters(parameters),
	_shuttingDown(false)
{
	_parameters.initShutdownMethods();
}

Watchdog::~Watchdog()
{
}

void Watchdog::watchThreads(const std::vector<Poco::NotificationQueue*>& queues)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	Poco::FastMutex::ScopedLock lockList(_mutexSubscribers);
	for (Poco::NotificationQueue* pQueue : queues)
		subscribers.emplace_back(pQueue, Notification::SANITY_REQUEST);
}

std::vector<NotificationQueueWorker::Subscriber> Watchdog::getWatchedThreads() const
{
	Poco::FastMutex::ScopedLock lock(_mutexSubscribers);
	return subscribers;
}

void Watchdog::setShuttingDown()
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	_shuttingDown = true;
}

bool Watchdog::getShuttingDown() const
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	return _shuttingDown;
}

std::size_t Watchdog::watchedCount() const
{
	Poco::FastMutex::ScopedLock lock(_mutexSubscribers);
	return subscribers.size();
}

bool Watchdog::sendSanityRequests()
{
	// Holding the flag's lock while sending means that once setShuttingDown() has returned, the
	// daemon may free the watched queues without a request still on its way into one of them.
	Poco::FastMutex::ScopedLock lock(_mutex);
	if (_shuttingDown)
		return false;
	Poco::FastMutex::ScopedLock lockList(_mutexSubscribers);
	for (auto pIter = subscribers.begin(); pIter != subscribers.end(); ++pIter)
	{
		poco_check_ptr(pIter->pQueue);
		pIter->pQueue->enqueueUrgentNotification(new NotificationSanityRequest(_pReadQueue));
	}
	return true;
}

void Watchdog::run()
{
	_parameters.ready();
	Poco::Stopwatch cycleWatch;
	cycleWatch.start();
	bool cycleOpen = false;
	std::size_t answers = 0;
	int escalation = 0;
	const unsigned int interval = _parameters.getInterval();
	const unsigned int timeout = _parameters.getTimeout();

	// Barks once the response time-out has passed; false when the watchdog shall end.
	auto barkWhenDue = [&]() -> bool
	{
		if (elapsedSeconds(cycleWatch) < timeout)
			return true;
		escalation = bark();
		if (escalation < 0)
			return false;
		cycleWatch.restart();
		return true;
	};

	Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(WAKE_UP_MS));
	for (;;)
	{
		_parameters.tick();
		const std::size_t watched = watchedCount();
		const bool shuttingDown = getShuttingDown();

		if (shuttingDown || escalation != 0 || watched == 0)
		{
			// Passive: no cycles; an escalation under way goes on, one step per time-out.
			if (pNf && handleNotification(pNf))
				break;
			if (escalation != 0 && !barkWhenDue())
				break;
		}
		else if (pNf)
		{
			if (!dynamic_cast<NotificationSanityResponse*>(pNf.get()))
			{
				if (handleNotification(pNf))
					break;
			}
			else if (cycleOpen)
			{
				if (++answers == watched)
				{
					cycleWatch.restart();
					answers = 0;
					escalation = 0;
					cycleOpen = false;
				}
				else
				{
					escalation = 0;
					if (!barkWhenDue())
						break;
				}
			}
			else
			{
				std::cout << LogHelper::timeStamp(false) << "Watchdog unexpected behaviour A" << std::endl;
				escalation = 0;
			}
		}
		else if (cycleOpen)
		{
			escalation = 0;
			if (!barkWhenDue())
				break;
		}
		else
		{
			escalation = 0;
			if (elapsedSeconds(cycleWatch) >= interval && sendSanityRequests())
			{
				cycleWatch.restart();
				answers = 0;
				cycleOpen = true;
			}
		}

		pNf = waitDequeueNotification(WAKE_UP_MS);
	}

	_parameters.disableShutdownMethods();
}

int Watchdog::bark()
{
	ShutdownMethod* pMethod = _parameters.getCurrentShutdownMethod();
	if (!pMethod)
		return -1;

	if (KemLogSystem::pLogger)
		KemLogSystem::pLogger->log(Message2(101, static_cast<int>(pMethod->type), static_cast<int>(_parameters.getNextShutdownType())));

	// What the workers wrote so far reaches the disk before the step may end the process.
	Data::TulDbSession* pSession = _parameters.getSession();
	if (pSession && pSession->isTransaction())
	{
		// A file system without space keeps the writes pending; the step is carried out all the same.
		try
		{
			pSession->commit(0, COMMIT_TAG, true);
		}
		catch (const Poco::IOException& e)
		{
			std::cout << LogHelper::timeStamp(false) << " Watchdog: " << e.displayText() << std::endl;
		}
	}

	const int result = pMethod->shutdown();
	_parameters.setNextShutdownMethod();
	return result;
}

} } } // namespace ZT::Utility::Watchdog
