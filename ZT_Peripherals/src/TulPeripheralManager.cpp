//
// TulPeripheralManager.cpp
//

#include "ZT_Peripherals/TulPeripheralManager.h"

#include "ZT_Platform/BusyThreadPool.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>
#include <Poco/Thread.h>

#include <iostream>

namespace ZT {
namespace Peripherals {

using ZT::Platform::BusyThreadPool;
using ZT::Utility::Notification;

namespace
{
	const std::string DEBOUNCE_THREAD("PM Debounce Manager");
	const std::string PORT_LINK_THREAD("PM Port Link Manager");
	const std::string POLL_THREAD("PM Poll Manager");

	const long STOP_WAIT_MS = 5000;
	const long STOP_POLL_MS = 100;

	const int ERROR_SUBSCRIPTION_FILTER = 605;
		/// Log definition of a subscription filter that no peripheral worker publishes.
}

TulPeripheralManager* TulPeripheralManager::_pPeripheralManager = nullptr;

TulPeripheralManager::TulPeripheralManager():
	_pDebounceQueue(new Poco::NotificationQueue),
	_pPortLinkQueue(new Poco::NotificationQueue),
	_pPollQueue(new Poco::NotificationQueue)
{
}

TulPeripheralManager::~TulPeripheralManager()
{
	releaseWorker(_pPoller, _pPollQueue, POLL_THREAD);
	releaseWorker(_pPortLinkManager, _pPortLinkQueue, PORT_LINK_THREAD);
	releaseWorker(_pDebounceManager, _pDebounceQueue, DEBOUNCE_THREAD);
}

void TulPeripheralManager::start(int controllerId)
{
	if (controllerId < 0 || _pPeripheralManager)
		return;

	TulPeripheralManager* pManager = new TulPeripheralManager;
	try
	{
		pManager->startWorkers(controllerId);
	}
	catch (...)
	{
		pManager->stopWorkers();
		delete pManager;
		throw;
	}
	_pPeripheralManager = pManager;
}

void TulPeripheralManager::startWorkers(int controllerId)
{
	BusyThreadPool& pool = BusyThreadPool::defaultPool();

	std::vector<ZT::Utility::NotificationQueueWorker::Subscriber> debounceSubscribers{
		ZT::Utility::NotificationQueueWorker::Subscriber(_pPortLinkQueue.get(), Notification::DEBOUNCED_VALUE)};
	_pDebounceManager.reset(new KemDebounceManager(static_cast<unsigned int>(controllerId), _pDebounceQueue.get(), &debounceSubscribers));
	pool.startWithPriority(Poco::Thread::PRIO_NORMAL, *_pDebounceManager, DEBOUNCE_THREAD);

	_pPortLinkManager.reset(new KemPortLinkManager(controllerId, _pPortLinkQueue.get()));
	pool.startWithPriority(Poco::Thread::PRIO_LOW, *_pPortLinkManager, PORT_LINK_THREAD);

	_pPoller.reset(new KemPoller(controllerId, _pPollQueue.get(), nullptr));
	pool.startWithPriority(Poco::Thread::PRIO_NORMAL, *_pPoller, POLL_THREAD);
}

void TulPeripheralManager::stop()
{
	if (_pPeripheralManager)
		_pPeripheralManager->stopWorkers();
}

void TulPeripheralManager::stopWorkers()
{
	Poco::AutoPtr<Poco::Notification> pStop(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	// Only a worker that was started can take its stop; a queue whose worker never ran would
	// just hold the notification.
	if (_pPoller && pool.isBusy(*_pPoller))
		stopWorker(*_pPollQueue, pStop, " Poll Manager seems frozen");
	if (_pDebounceManager && pool.isBusy(*_pDebounceManager))
		stopWorker(*_pDebounceQueue, pStop, " Debounce Manager seems frozen");
	if (_pPortLinkManager && pool.isBusy(*_pPortLinkManager))
		stopWorker(*_pPortLinkQueue, pStop, " Port Link Manager seems frozen");
}

void TulPeripheralManager::stopWorker(Poco::NotificationQueue& queue, const Poco::AutoPtr<Poco::Notification>& pStop, const std::string& frozenText)
{
	queue.enqueueUrgentNotification(pStop);
	for (long waited = 0; !queue.empty(); waited += STOP_POLL_MS)
	{
		if (waited >= STOP_WAIT_MS)
		{
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << frozenText << std::endl;
			return;
		}
		Poco::Thread::sleep(STOP_POLL_MS);
	}
}

void TulPeripheralManager::destroy()
{
	delete _pPeripheralManager;
	_pPeripheralManager = nullptr;
}

template <class Worker>
void TulPeripheralManager::releaseWorker(std::unique_ptr<Worker>& pWorker, std::unique_ptr<Poco::NotificationQueue>& pQueue,
	const std::string& threadName)
{
	if (pWorker && BusyThreadPool::defaultPool().isBusy(*pWorker))
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " " << threadName
			<< " has not ended; it stays allocated" << std::endl;
		static_cast<void>(pWorker.release());
		static_cast<void>(pQueue.release());
		return;
	}
	pWorker.reset();
	pQueue.reset();
}

int TulPeripheralManager::getAllQueues(std::vector<Poco::NotificationQueue*>& queues, bool append)
{
	poco_check_ptr(_pPeripheralManager);
	if (!append)
		queues.clear();
	queues.push_back(_pPeripheralManager->_pDebounceQueue.get());
	queues.push_back(_pPeripheralManager->_pPollQueue.get());
	if (Poco::NotificationQueue* pPortLinkQueue = KemPortLinkManager::getQueue())
		queues.push_back(pPortLinkQueue);
	return static_cast<int>(queues.size());
}

bool TulPeripheralManager::enqueueNotification(Poco::AutoPtr<Poco::Notification> pNf, bool urgent, bool /*pollerMayAnswer*/)
{
	TulPeripheralManager* pManager = _pPeripheralManager;
	if (!pManager)
		return false;

	const Notification* pNotification = dynamic_cast<const Notification*>(pNf.get());
	if (!pNotification)
		return true;

	switch (pNotification->action)
	{
	case Notification::SUBSCRIBE:
	case Notification::UNSUBSCRIBE:
		return pManager->routeSubscription(pNf, *pNotification, urgent);
	case Notification::STOP_RUNNING:
		stop();
		return true;
	default:
		return true;
	}
}

bool TulPeripheralManager::routeSubscription(const Poco::AutoPtr<Poco::Notification>& pNf, const Notification& subscription, bool urgent)
{
	switch (subscription.action2)
	{
	case Notification::WRITE:
		enqueue(*_pPortLinkQueue, pNf, urgent);
		return true;
	case Notification::COV_EVENT:
		enqueue(*_pPollQueue, pNf, urgent);
		return true;
	case Notification::DEBOUNCED_VALUE:
	case Notification::PULSE:
		enqueue(*_pDebounceQueue, pNf, urgent);
		return true;
	case Notification::ADD:
	case Notification::REMOVE:
	case Notification::DEVICE_CREATED:
		// Only buses take these (the power-line master, the buses that create devices).
		return true;
	default:
		throw Poco::NullPointerException(
			ZT::Utility::Message2(0xFFFFFFFFu, static_cast<int>(subscription.action)).exMsg(), ERROR_SUBSCRIPTION_FILTER);
	}
}

void TulPeripheralManager::activatePublishing()
{
	if (!_pPeripheralManager)
		return;
	enqueue(*_pPeripheralManager->_pPollQueue,
		new Notification(Notification::ACTIVATE_PUBLISHING, Notification::UNDEFINED, nullptr, nullptr), true);
}

void TulPeripheralManager::enqueue(Poco::NotificationQueue& queue, const Poco::AutoPtr<Poco::Notification>& pNf, bool urgent)
{
	if (urgent)
		queue.enqueueUrgentNotification(pNf);
	else
		queue.enqueueNotification(pNf);
}

} } // namespace ZT::Peripherals
