//
// KemApduGateway.cpp
//

#include "Gateway/KemApduGateway.h"
#include "Gateway/KemApduGatewayPoller.h"
#include "Gateway/NotificationApduGwRequestWP.h"
#include "Gateway/NotificationApduGwRR_Init.h"
#include "Gateway/NotificationApduGwTimeSync.h"

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Utility/Notification.h"

#include <bacnet-stack/readprop.h>

#include <Poco/Runnable.h>
#include <Poco/Thread.h>
#include <Poco/ThreadPool.h>

#include <iostream>


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


// Null means no gateway. start() sets it as its last step, stop() leaves it set, and destroy()
// clears it before it waits.
KemApduGateway* KemApduGateway::_pApduGateway = nullptr;


class KemApduGateway::PollerRunner: public Poco::Runnable
	/// Runs the poller and tells the gateway when its run() has returned, however it ends.
{
public:
	// Keeps references, so the poller and the event must outlive the run.
	PollerRunner(KemApduGatewayPoller& poller, Poco::Event& ended): _poller(poller), _ended(ended)
	{
	}

	void run() override
	{
		try
		{
			_poller.run();
		}
		catch (...)
		{
			// Set on an exception too, otherwise destroy() would wait out its full time for a
			// poller that has already ended. destroy() may delete the gateway once the event is
			// set, so no member is used after it.
			_ended.set();
			throw;
		}
		_ended.set();
	}

private:
	KemApduGatewayPoller& _poller;
	Poco::Event& _ended;
};


// The false makes _ended a manual-reset event: once set it stays set, so stop() and destroy() can
// both see it. The poller is created before the runner, which takes a reference to it.
KemApduGateway::KemApduGateway(int idBnDevice, Poco::NotificationQueue* responseQueue):
	_ended(false),
	_started(false)
{
	_pPoller.reset(new KemApduGatewayPoller(idBnDevice, &_queue, responseQueue));
	_pRunner.reset(new PollerRunner(*_pPoller, _ended));
}


// Defined here because the header only declares the poller and runner classes, and unique_ptr
// needs the complete types to delete them.
KemApduGateway::~KemApduGateway() = default;


void KemApduGateway::start(int idBnDevice, Poco::NotificationQueue* responseQueue)
{
	if (_pApduGateway)
		return;
	KemApduGateway* pGateway = new KemApduGateway(idBnDevice, responseQueue);
	try
	{
		ZT::Utility::NotificationQueueWorker::startWorker();
		Poco::ThreadPool::defaultPool().startWithPriority(Poco::Thread::PRIO_LOW, *pGateway->_pRunner);
	}
	catch (...)
	{
		// run() makes this call itself once it is on its thread. If that thread never started, it
		// is made here to match startWorker().
		ZT::Utility::NotificationQueueWorker::workerStarted();
		delete pGateway;
		throw;
	}
	pGateway->_started = true;
	_pApduGateway = pGateway;
}


void KemApduGateway::stop()
{
	KemApduGateway* pGateway = _pApduGateway;
	if (!pGateway || !pGateway->_pPoller)
		return;
	// The request queues behind the work already waiting, so that work is handled first.
	pGateway->_queue.enqueueNotification(
		new ZT::Utility::Notification(ZT::Utility::Notification::STOP_RUNNING, ZT::Utility::Notification::UNDEFINED, nullptr, nullptr));
	// Answers of the bus may still arrive behind the stop, so an ended poller counts as having taken it.
	for (long waited = 0; !pGateway->_queue.empty() && waited < STOP_WAIT_MS; waited += 100)
	{
		// The wait doubles as the pause between two looks at the queue: at most 5000 / 100 = 50
		// rounds.
		if (pGateway->_ended.tryWait(100))
			break;
	}
}


void KemApduGateway::destroy()
{
	KemApduGateway* pGateway = _pApduGateway;
	if (!pGateway)
		return;
	_pApduGateway = nullptr;
	// Without a stop() before, the poller has no reason to end and this waits the full time.
	if (pGateway->_started && !pGateway->_ended.tryWait(STOP_WAIT_MS))
	{
		// The poller still runs and may still use itself and its queue: both are left to the end of the process.
		std::cout << " APDU Gateway seems frozen" << std::endl;
		return;
	}
	delete pGateway;
}


bool KemApduGateway::isRunning()
{
	return _pApduGateway != nullptr;
}


// Runs on the caller's thread and does not go through the queue.
int KemApduGateway::readProperty(const KemObject::DataPropertyValueInfo& info, BACnet_Read_Property_Data& rp, BACNET_RELIABILITY& reliability)
{
	if (KemApduGateway* pGateway = _pApduGateway)
		return pGateway->_pPoller->readProperty(info.idBnDeviceObjectProperty, rp, reliability);
	return KemApduGatewayPoller::readNoValue(rp, reliability);
}


bool KemApduGateway::writeProperty(const KemObject::DataPropertyValueInfo& info, const DataWriteProperty& wp)
{
	KemApduGateway* pGateway = _pApduGateway;
	if (!pGateway)
		return false;
	// True tells only that the write was queued. Its outcome comes later through the response
	// queue.
	pGateway->_queue.enqueueNotification(new NotificationApduGwRequestWP(wp.record(), info));
	return true;
}


void KemApduGateway::setReadRangeRefTime(int id, const Poco::Timestamp& refTime, bool startNow)
{
	if (KemApduGateway* pGateway = _pApduGateway)
		pGateway->_queue.enqueueNotification(new NotificationApduGwRR_Init(id, refTime, startNow));
}


void KemApduGateway::srvBACnetTimeSync(int idDvBus, unsigned int deviceInstance, const Poco::Timestamp& time, bool utc)
{
	if (KemApduGateway* pGateway = _pApduGateway)
		pGateway->_queue.enqueueNotification(new NotificationApduGwTimeSync(idDvBus, deviceInstance, time, utc));
}


} } } } // namespace ZT::BACnet::Server::Gateway
