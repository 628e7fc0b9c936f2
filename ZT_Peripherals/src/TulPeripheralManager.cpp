//
// TulPeripheralManager.cpp
//

#include "ZT_Peripherals/TulPeripheralManager.h"

#include "Bus/GPIO/InterruptInfo.h"
#include "Bus/GPIO/TulGPIO_InputInterruptManager.h"
#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "ZT_Peripherals/Bus/TulBusManagerFactory.h"
#include "ZT_Peripherals/Entity/DvController.h"
#include "KemDebounceManager.h"
#include "KemPoller.h"
#include "KemPortLinkManager.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"
#include "NotificationPollRegister.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Platform/BusyThreadPool.h"
#include "ZT_Utility/Data/TableChangeWatch.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Event.h>
#include <Poco/Exception.h>
#include <Poco/Nullable.h>
#include <Poco/Thread.h>

#include <algorithm>
#include <iostream>

namespace ZT {
namespace Peripherals {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::range;
using Poco::Data::Keywords::use;
using ZT::Platform::BusyThreadPool;
using ZT::Utility::Message2;
using ZT::Utility::Notification;
using ZT::Utility::NotificationQueueWorker;

namespace
{
	// These names are given to the pool as thread names and reused in releaseWorkers() to report
	// which worker has not ended.
	const std::string DEBOUNCE_THREAD("PM Debounce Manager");
	const std::string PORT_LINK_THREAD("PM Port Link Manager");
	const std::string POLL_THREAD("PM Poll Manager");
	const std::string INTERRUPT_THREAD("PM Interrupt Manager");

	// Shared limits of two polling loops. With 5000 and 100, startBus() and stopAll() sleep at
	// most 50 times before they report a frozen worker and go on.
	const long STOP_WAIT_MS = 5000;
	const long STOP_POLL_MS = 100;

	const int LOG_NO_ROUTE = 603;
		/// Log definition of a port that no queue serves.
	const int ERROR_SUBSCRIPTION_FILTER = 605;
		/// Log definition of a subscription filter that no peripheral worker publishes.

	const unsigned int PASSTHROUGH_PORT_ONLY = 0x7FFFFFFF;
		/// Asks a bus for its pass-through port alone.

	const unsigned int LOG_BUS_LEFT_OUT = 621;
		/// A bus that does not run: {0} its id_dv_bus, {1} why.

	const int MAX_PARENT_DEPTH = 16;
		/// A longer chain of parent ports is a loop in the configuration.

	const char* const SQL_BUSES =
		"SELECT a.id_dv_bus, a.bus_id, a.id_dv_bus_type, a.id_dv_bus_topology, b.remote, "
		"(SELECT CAST(value AS INTEGER) FROM dv_x_property_value WHERE id_dv_x_property=2 AND id_dv_bus=a.id_dv_bus) AS thread_priority, "
		"(SELECT CAST(value AS INTEGER) FROM dv_x_property_value WHERE id_dv_x_property=3 AND id_dv_bus=a.id_dv_bus) AS start_order, "
		"b.name FROM dv_bus a, dv_bus_type b, dv_controller c WHERE a.id_dv_bus_type=b.id_dv_bus_type "
		"AND a.id_dv_controller=c.id_dv_controller AND c.id_dv_controller=? AND a.enabled<>0 ORDER BY start_order";

	const char* const SQL_BINARY_INPUT_PORTS =
		"SELECT DISTINCT a.id_dv_port FROM dv_bi a,dv_port b,dv_device c WHERE a.id_dv_port=b.id_dv_port "
		"AND b.id_dv_device=c.id_dv_device AND c.id_dv_bus=? AND b.enabled<>0 AND c.enabled=1 AND c.template=0 ORDER BY 1";

	// Gives a row when the port, its device and its bus are all enabled. It does not filter by
	// controller: a port on another controller's bus gets a row too, but getQueue() then finds no
	// such bus in _buses. The poll rate is null for a port without that property.
	const char* const SQL_PORT_ROUTE =
		"SELECT c.id_dv_bus, (SELECT value FROM dv_x_property_value WHERE id_dv_x_property=110 AND id_dv_port=a.id_dv_port) as 'poll_rate_ms', "
		"a.id_dv_port_parent FROM dv_port a,dv_device b,dv_bus c WHERE a.id_dv_device=b.id_dv_device AND b.id_dv_bus=c.id_dv_bus "
		"AND a.id_dv_port=? AND c.enabled<>0 AND b.enabled<>0 AND a.enabled<>0";

	// Keep this list in step with the query. A table that the query reads but that is not watched
	// would leave outdated routes in portRoute() after a change.
	const std::vector<std::string> ROUTE_TABLES{"dv_port", "dv_device", "dv_bus", "dv_x_property_value"};
		/// The tables that SQL_PORT_ROUTE reads.

	const char* const SQL_BUS_INTERRUPTS =
		"SELECT a.id_dv_interrupt,a.thread_priority,a.gpio_nr,c.cpu_gpio,a.edge FROM dv_interrupt a,dv_device b,dv_bus x,dv_controller y "
		"LEFT OUTER JOIN hw_cpu_gpio c ON c.id_hw_cpu=y.id_hw_cpu AND c.id_hw_gpio = a.gpio_nr WHERE x.id_dv_controller = y.id_dv_controller "
		"AND b.id_dv_bus = x.id_dv_bus AND y.active > 0 AND a.id_dv_device=b.id_dv_device AND b.enabled=1 AND b.template=0 AND b.id_dv_bus=? ORDER BY 4";

	const char* const SQL_INTERRUPT_PORTS = "SELECT id_dv_port FROM dv_interrupt_port_to_read WHERE id_dv_interrupt=?";

	class NotificationPortValueRequest: public NotificationPortValue
		/// A read whose caller waits on the event. The event lives in the notification, so that a
		/// bus that answers after the caller gave up still sets a live event.
	{
	public:
		NotificationPortValueRequest()
		{
			// The base class hands out a pointer to the member, so whoever answers the
			// notification wakes waitAnswer() without knowing this class.
			pEvent = &_answered;
		}

		bool waitAnswer(long milliseconds)
		{
			return _answered.tryWait(milliseconds);
		}

	private:
		// Private, so the request cannot live on the stack or be deleted directly. Reference
		// counting ends it, which keeps the event alive while a bus queue still holds the request.
		~NotificationPortValueRequest() override = default;

		Poco::Event _answered;
	};

	ZT::Utility::Data::TulDbSession& session()
	{
		// Throws Poco::NullPointerException while no database is open, so the session has to be
		// set before the manager is constructed.
		poco_check_ptr(ZT::Utility::Data::pDB);
		return *ZT::Utility::Data::pDB;
	}

	void console(const std::string& text)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << text << std::endl;
	}

	// Releases a worker that never ran: it still counts as starting.
	template <class Worker>
	void deleteUnstarted(std::unique_ptr<Worker>& pWorker, bool started)
	{
		// An empty pointer is skipped. That covers a worker that was never created as well as one
		// that releaseWorkers() let go of because its thread still runs.
		if (pWorker && !started)
			NotificationQueueWorker::workerStarted();
		pWorker.reset();
	}
}

// Set by start() and cleared by destroy(). Methods that work with the instance copy the pointer
// into a local first, so that the null check and the use see the same object. The copy does not
// keep the object alive: destroy() belongs after the last caller is done.
std::atomic<TulPeripheralManager*> TulPeripheralManager::_pPeripheralManager(nullptr);

TulPeripheralManager::DataBusManager::DataBusManager():
	idDvBus(0),
	busType(BUS_GPIO),
	idDvBusTopology(0),
	busNr(0),
	remote(false),
	threadPriority(0),
	started(false)
{
}

// Builds the queues and workers without starting a thread. The queues come first because the
// workers take plain pointers to them. Values flow from a bus as COV_EVENT into the debounce
// queue, and from the debounce manager as DEBOUNCED_VALUE into the port-link queue. The poller
// starts without subscribers; they arrive later through routeSubscription().
TulPeripheralManager::TulPeripheralManager(int controllerId):
	_pDebounceQueue(new Poco::NotificationQueue),
	_pPortLinkQueue(new Poco::NotificationQueue),
	_pPollQueue(new Poco::NotificationQueue),
	_interruptStarted(false),
	_debounceStarted(false),
	_portLinkStarted(false),
	_pollerStarted(false)
{
	try
	{
		_pRouteTablesWatch.reset(new ZT::Utility::Data::TableChangeWatch(session(), ROUTE_TABLES));
		std::vector<NotificationQueueWorker::Subscriber> debounceSubscribers{
			NotificationQueueWorker::Subscriber(_pPortLinkQueue.get(), Notification::DEBOUNCED_VALUE)};
		_pDebounceManager.reset(new KemDebounceManager(static_cast<unsigned int>(controllerId), _pDebounceQueue.get(), &debounceSubscribers));
		_pPortLinkManager.reset(new KemPortLinkManager(controllerId, _pPortLinkQueue.get()));
		dbGetBuses(controllerId);
		_pPoller.reset(new KemPoller(controllerId, _pPollQueue.get(), nullptr));
	}
	catch (...)
	{
		// The destructor does not run for an object whose constructor throws, so the workers
		// created so far are released here. Those that were not reached are still empty pointers,
		// which releaseWorkers() accepts.
		releaseWorkers();
		throw;
	}
}

TulPeripheralManager::~TulPeripheralManager()
{
	releaseWorkers();
	// Gives back the thread slots that startWorkers() added, after the workers have been released.
	if (_addedCapacity > 0)
		BusyThreadPool::defaultPool().addCapacity(-_addedCapacity);
}

// Does nothing for a negative id, which is what getActiveControllerId() returns when there is no
// active controller, or when an instance exists already. If the constructor throws, nothing has
// been published yet and the exception simply passes on.
void TulPeripheralManager::start(int controllerId)
{
	if (controllerId < 0 || _pPeripheralManager)
		return;

	// Published before any thread starts: the workers route through the manager while they start
	// (the poller registers its ports, the port-link manager writes), and the bus list no longer
	// changes.
	TulPeripheralManager* pManager = new TulPeripheralManager(controllerId);
	_pPeripheralManager = pManager;
	try
	{
		pManager->startWorkers();
	}
	catch (...)
	{
		// The order matters. Workers that already run may still route through the instance, so
		// they are stopped while it is published; then the pointer is cleared, and after that the
		// object is deleted. stopWorkers() considers just those workers whose start flag was set.
		pManager->stopWorkers();
		_pPeripheralManager = nullptr;
		delete pManager;
		throw;
	}
}

// Creates a queue and a manager for each enabled bus, in start order. All rows are fetched before
// the first bus is built, so the per-bus queries run after this result has been read to its end.
void TulPeripheralManager::dbGetBuses(int controllerId)
{
	_buses.clear();

	struct Row
	{
		int idDvBus = 0;
		int busNr = 0;
		int busType = 0;
		int idDvBusTopology = 0;
		int remote = 0;
		Poco::Nullable<int> threadPriority;
		Poco::Nullable<int> startOrder;
		std::string name;
	};
	std::vector<Row> rows;
	Row row;
	int boundController = controllerId;
	Poco::Data::Statement buses(session());
	// The into() bindings follow the selected columns by position. The range lets each execute()
	// fetch at most one row into the same Row object, which is then copied into the list.
	buses << SQL_BUSES, into(row.idDvBus), into(row.busNr), into(row.busType), into(row.idDvBusTopology), into(row.remote),
		into(row.threadPriority), into(row.startOrder), into(row.name), use(boundController), range(0, 1);
	while (!buses.done())
	{
		// An empty result still takes one execute(), which returns 0; without the test a default
		// row with bus id 0 would be added.
		if (buses.execute() > 0)
			rows.push_back(row);
	}

	// Every bus runs on a thread of its own: beyond the bound, the buses last in start order stay off.
	for (std::size_t i = MAX_BUSES; i < rows.size(); ++i)
		leaveOut(rows[i].idDvBus, "more than " + std::to_string(MAX_BUSES) + " enabled buses");
	// Cuts the list after the surplus buses have been reported, so no queue, manager or thread is
	// made for them.
	if (rows.size() > static_cast<std::size_t>(MAX_BUSES))
		rows.resize(MAX_BUSES);

	for (const Row& found: rows)
	{
		DataBusManager bus;
		bus.idDvBus = static_cast<unsigned int>(found.idDvBus);
		bus.idDvBusTopology = static_cast<unsigned int>(found.idDvBusTopology);
		bus.busNr = static_cast<unsigned int>(found.busNr);
		bus.name = found.name;
		bus.remote = found.remote != 0;
		// Poco knows the priorities 0 to 4 only; any other number would fail the thread's start.
		bus.threadPriority = found.threadPriority.isNull() ? 0 : std::min(std::max(found.threadPriority.value(), 0), 4);

		std::vector<DataPortValueWithId> binaryInputs;
		// One query decides two things: whether the bus gets the debounce manager as subscriber,
		// and which ports its first read covers.
		const bool debounced = dbGetDebounceOrPulseEneabled(bus, binaryInputs);
		std::vector<NotificationQueueWorker::Subscriber> subscribers{
			NotificationQueueWorker::Subscriber(_pDebounceQueue.get(), Notification::COV_EVENT)};
		// The queue is created before the manager, which is given a plain pointer to it.
		bus.pQueue.reset(new Poco::NotificationQueue);
		bus.pManager.reset(Bus::TulBusManagerFactory::create(found.busType, bus.idDvBus, bus.idDvBusTopology,
			static_cast<unsigned char>(bus.busNr), bus.pQueue.get(), debounced ? &subscribers : nullptr));
		bus.busType = static_cast<BUS_TYPE>(found.busType);

		// The bus's first job: the current values of its binary inputs, for the debounce manager.
		if (debounced)
		{
			NotificationPortValue::Ptr pRead(new NotificationPortValue);
			pRead->ports = binaryInputs;
			pRead->action = Notification::READ;
			pRead->responseQueue = _pDebounceQueue.get();
			// Queued before the bus thread exists, so the read is waiting when the thread starts.
			// startBus() watches the queue run empty to see that the bus has begun to work.
			bus.pQueue->enqueueNotification(pRead);
		}
		// Moving the entry leaves the queue and the manager at their addresses, so the pointers
		// already handed out stay valid even when the vector grows.
		_buses.push_back(std::move(bus));
	}
}

// Collects the ids of the bus's enabled binary inputs, each once, and returns whether there are
// any. Ports on disabled devices or on device templates do not count.
bool TulPeripheralManager::dbGetDebounceOrPulseEneabled(const DataBusManager& bus, std::vector<DataPortValueWithId>& ports)
{
	unsigned int idPort = 0;
	unsigned int idBus = bus.idDvBus;
	Poco::Data::Statement statement(session());
	statement << SQL_BINARY_INPUT_PORTS, into(idPort), use(idBus), range(0, 1);
	while (!statement.done())
	{
		if (statement.execute() > 0)
			ports.push_back(DataPortValueWithId(idPort));
	}
	return !ports.empty();
}

// Counts the controller's enabled buses without the one asked about, so a bus that is already
// enabled is not counted against itself. With MAX_BUSES - 1 others there is room for it; with
// MAX_BUSES others there is none.
bool TulPeripheralManager::admitsAnotherBus(int controllerId, int busId)
{
	int enabled = 0;
	session() << "SELECT count(*) FROM dv_bus WHERE id_dv_controller=? AND enabled<>0 AND id_dv_bus<>?", into(enabled),
		use(controllerId), use(busId), now;
	return enabled < MAX_BUSES;
}

void TulPeripheralManager::leaveOut(int idDvBus, const std::string& reason)
{
	console(" Bus " + std::to_string(idDvBus) + " does not run: " + reason);
	// The logger may not exist; the console line is written in either case.
	if (ZT::Utility::KemLogSystem::pLogger)
		ZT::Utility::KemLogSystem::pLogger->log(Message2(LOG_BUS_LEFT_OUT, std::to_string(idDvBus), reason));
}

// Starts consumers before producers: the debounce and port-link managers take what the buses send,
// and the poller comes last because its reads go to the bus queues. Each flag is set after its
// start has returned. If a start throws, the flag stays false, and the worker is neither asked to
// stop nor treated as having run.
void TulPeripheralManager::startWorkers()
{
	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	// The buses bring their threads with them; the daemon's other workers keep what the pool had for them.
	_addedCapacity = static_cast<int>(_buses.size());
	// The capacity has to grow before the first start, or the buses would take slots meant for
	// other users of the pool.
	pool.addCapacity(_addedCapacity);

	pool.startWithPriority(Poco::Thread::PRIO_NORMAL, *_pDebounceManager, DEBOUNCE_THREAD);
	_debounceStarted = true;

	pool.startWithPriority(Poco::Thread::PRIO_LOW, *_pPortLinkManager, PORT_LINK_THREAD);
	_portLinkStarted = true;

	startBuses();

	pool.startWithPriority(Poco::Thread::PRIO_NORMAL, *_pPoller, POLL_THREAD);
	_pollerStarted = true;
}

void TulPeripheralManager::startBuses()
{
	for (DataBusManager& bus: _buses)
		startBus(bus);
	// The interrupt manager exists only if some bus registered an interrupt. It starts after the
	// loop, so by then the interrupts of all started buses have been added.
	if (_pInterruptManager)
	{
		BusyThreadPool::defaultPool().startWithPriority(Poco::Thread::PRIO_HIGHEST, *_pInterruptManager, INTERRUPT_THREAD);
		_interruptStarted = true;
	}
}

// Starts the thread of one bus, registers its interrupts and waits a limited time for its queue to
// run empty. A missing thread costs just this bus; any other exception passes on to start(), which
// takes everything down again.
void TulPeripheralManager::startBus(DataBusManager& bus)
{
	const std::string threadName = bus.name + "(" + std::to_string(bus.busNr) + ")";
	std::cout << "START BUS: " << threadName << std::endl;
	try
	{
		// The cast relies on dbGetBuses() having limited the number to 0 to 4. A bus without a
		// configured priority has 0, which is Poco's lowest priority.
		BusyThreadPool::defaultPool().startWithPriority(static_cast<Poco::Thread::Priority>(bus.threadPriority), *bus.pManager,
			threadName);
	}
	catch (const Poco::NoThreadAvailableException&)
	{
		// The daemon runs on without this bus; its ports answer as unreachable.
		leaveOut(static_cast<int>(bus.idDvBus), "no thread available");
		return;
	}
	bus.started = true;

	// Read after the thread has started, so a bus that got no thread registers no interrupts.
	dbGetBusInterrupts(bus);

	// A bus that does not take its first read within the stop time is as good as frozen; the
	// other workers start all the same.
	for (long waited = 0; !bus.pQueue->empty(); waited += STOP_POLL_MS)
	{
		if (waited >= STOP_WAIT_MS)
		{
			// The bus stays marked as started: its thread exists, and stopWorkers() still has to
			// ask it to stop.
			console(" Bus " + bus.name + " seems frozen");
			return;
		}
		Poco::Thread::sleep(STOP_POLL_MS);
	}
}

// Registers every interrupt of the bus that has ports to read. The interrupt is given the bus's
// queue together with those ports.
void TulPeripheralManager::dbGetBusInterrupts(const DataBusManager& bus)
{
	struct Row
	{
		unsigned int idDvInterrupt = 0;
		Poco::Nullable<int> threadPriority;
		Poco::Nullable<int> gpioNr;
		Poco::Nullable<int> cpuGpio;
		Poco::Nullable<int> edge;
	};
	std::vector<Row> rows;
	Row row;
	unsigned int idBus = bus.idDvBus;
	Poco::Data::Statement interrupts(session());
	interrupts << SQL_BUS_INTERRUPTS, into(row.idDvInterrupt), into(row.threadPriority), into(row.gpioNr), into(row.cpuGpio),
		into(row.edge), use(idBus), range(0, 1);
	while (!interrupts.done())
	{
		if (interrupts.execute() > 0)
			rows.push_back(row);
	}

	std::vector<unsigned int> ports;
	for (const Row& found: rows)
	{
		ports.clear();
		dbGetInterruptPortsToRead(found.idDvInterrupt, ports);
		// An interrupt without ports would have nothing to read, so no pin is registered for it.
		if (ports.empty())
			continue;
		// The configured number is the controller's GPIO; the processor may know the pin by another.
		const int pin = !found.cpuGpio.isNull() ? found.cpuGpio.value() : (found.gpioNr.isNull() ? 0 : found.gpioNr.value());
		// Unset numbers become 0, for the edge as for the pin. As an example of the pin choice
		// above, GPIO 17 mapped to processor pin 40 gives 40; without a mapping row the outer join
		// yields null and 17 is used.
		const auto edge = static_cast<ZT::Utility::Hardware::TulGPIO::Edge>(found.edge.isNull() ? 0 : found.edge.value());
		Bus::GPIO::InterruptInfo info(bus.pQueue.get(), pin, edge, ports);
		addInterruptInfo(info);
	}
}

void TulPeripheralManager::dbGetInterruptPortsToRead(unsigned int idDvInterrupt, std::vector<unsigned int>& ports)
{
	ports.clear();
	unsigned int idPort = 0;
	Poco::Data::Statement statement(session());
	statement << SQL_INTERRUPT_PORTS, into(idPort), use(idDvInterrupt), range(0, 1);
	while (!statement.done())
	{
		if (statement.execute() > 0)
			ports.push_back(idPort);
	}
}

// Creates the interrupt manager with the first interrupt, so a controller without interrupts needs
// no thread for them. startBuses() starts that thread after its buses have added theirs.
int TulPeripheralManager::addInterruptInfo(Bus::GPIO::InterruptInfo& info)
{
	if (!_pInterruptManager)
	{
		_pInterruptQueue.reset(new Poco::NotificationQueue);
		_pInterruptManager.reset(new Bus::GPIO::TulGPIO_InputInterruptManager(_pInterruptQueue.get()));
	}
	return _pInterruptManager->addInterruptInfo(info);
}

// Ends the threads but keeps the instance, its workers and its queues; destroy() frees them. Until
// then queue pointers handed out earlier stay valid. Once the workers have ended, another call
// finds none busy and returns at once.
void TulPeripheralManager::stop()
{
	if (TulPeripheralManager* pManager = _pPeripheralManager)
		pManager->stopWorkers();
}

// Lists the started workers from producers to consumers: interrupts, poller, buses, debounce and
// port links. This is the order in which the stops are posted; stopAll() does not wait for one
// worker before it asks the next.
void TulPeripheralManager::stopWorkers()
{
	std::vector<StoppingWorker> workers;
	if (_interruptStarted)
		workers.push_back({_pInterruptQueue.get(), _pInterruptManager.get(), " Interrupt Manager seems frozen"});
	if (_pollerStarted)
		workers.push_back({_pPollQueue.get(), _pPoller.get(), " Poll Manager seems frozen"});
	for (DataBusManager& bus: _buses)
	{
		if (bus.started)
			workers.push_back({bus.pQueue.get(), bus.pManager.get(), " Bus " + bus.name + " seems frozen"});
	}
	if (_debounceStarted)
		workers.push_back({_pDebounceQueue.get(), _pDebounceManager.get(), " Debounce Manager seems frozen"});
	if (_portLinkStarted)
		workers.push_back({_pPortLinkQueue.get(), _pPortLinkManager.get(), " Port Link Manager seems frozen"});
	stopAll(workers);
}

void TulPeripheralManager::stopAll(const std::vector<StoppingWorker>& workers)
{
	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	// One reference-counted notification serves all queues; it is freed when the last holder drops
	// it.
	Poco::AutoPtr<Poco::Notification> pStop(new Notification(Notification::STOP_RUNNING, Notification::UNDEFINED, nullptr, nullptr));
	// Every worker is asked at once, in the stopping order, and all share one wait: a frozen
	// worker costs the stop its limit once, however many there are. A worker whose run() has
	// returned cannot take a stop; its queue would just hold it.
	for (const StoppingWorker& worker: workers)
	{
		// Urgent puts the stop ahead of the jobs already queued, so a long backlog does not delay
		// the end.
		if (pool.isBusy(*worker.pWorker))
			worker.pQueue->enqueueUrgentNotification(pStop);
	}
	const auto anyBusy = [&]
	{
		return std::any_of(workers.begin(), workers.end(), [&](const StoppingWorker& worker) { return pool.isBusy(*worker.pWorker); });
	};
	for (long waited = 0; anyBusy(); waited += STOP_POLL_MS)
	{
		if (waited >= STOP_WAIT_MS)
		{
			for (const StoppingWorker& worker: workers)
			{
				// Asked again here, so a worker that ended in the meantime is not reported as
				// frozen.
				if (pool.isBusy(*worker.pWorker))
					console(worker.frozenText);
			}
			return;
		}
		Poco::Thread::sleep(STOP_POLL_MS);
	}
}

void TulPeripheralManager::destroy()
{
	// The pointer is cleared before the destructor runs, so a call that arrives during the
	// deletion finds no manager. Without an instance this deletes null, which does nothing. The
	// threads are not asked to stop here: call stop() first, or running workers stay allocated.
	delete _pPeripheralManager.exchange(nullptr);
}

// Frees workers and queues and returns true if no thread was still running. Otherwise the running
// workers and all queues are deliberately given up without being deleted, since a live thread
// could still touch them. Workers that have ended are deleted in both cases.
bool TulPeripheralManager::releaseWorkers()
{
	BusyThreadPool& pool = BusyThreadPool::defaultPool();
	std::vector<std::string> running;
	if (_pInterruptManager && pool.isBusy(*_pInterruptManager))
		running.push_back(INTERRUPT_THREAD);
	if (_pPoller && pool.isBusy(*_pPoller))
		running.push_back(POLL_THREAD);
	for (const DataBusManager& bus: _buses)
	{
		if (bus.pManager && pool.isBusy(*bus.pManager))
			running.push_back(bus.name + "(" + std::to_string(bus.busNr) + ")");
	}
	if (_pDebounceManager && pool.isBusy(*_pDebounceManager))
		running.push_back(DEBOUNCE_THREAD);
	if (_pPortLinkManager && pool.isBusy(*_pPortLinkManager))
		running.push_back(PORT_LINK_THREAD);

	if (!running.empty())
	{
		// A thread that still runs may use its own object and post to any of the queues: all of
		// them stay, and so does every worker that has not ended.
		for (const std::string& name: running)
			console(" " + name + " has not ended; it stays allocated");
		// release() empties the pointer without deleting the object. The clean-up below then
		// passes over the running worker, and the reset() calls find the released queues gone
		// already.
		const auto keepIfRunning = [&](auto& pWorker)
		{
			if (pWorker && pool.isBusy(*pWorker))
				static_cast<void>(pWorker.release());
		};
		keepIfRunning(_pInterruptManager);
		keepIfRunning(_pPoller);
		for (DataBusManager& bus: _buses)
		{
			keepIfRunning(bus.pManager);
			static_cast<void>(bus.pQueue.release());
		}
		keepIfRunning(_pDebounceManager);
		keepIfRunning(_pPortLinkManager);
		static_cast<void>(_pInterruptQueue.release());
		static_cast<void>(_pPollQueue.release());
		static_cast<void>(_pDebounceQueue.release());
		static_cast<void>(_pPortLinkQueue.release());
	}

	// Pins configured for a worker that never ran are given back here; a worker that ran did so itself.
	if (_pInterruptManager && !_interruptStarted)
		_pInterruptManager->deconfigureInterrupts();
	// From here each worker goes before the queue it was given, because it holds a plain pointer
	// to it. The bus queues end with _buses.clear(), when all workers are gone.
	deleteUnstarted(_pInterruptManager, _interruptStarted);
	_pInterruptQueue.reset();
	deleteUnstarted(_pPoller, _pollerStarted);
	for (DataBusManager& bus: _buses)
		deleteUnstarted(bus.pManager, bus.started);
	deleteUnstarted(_pPortLinkManager, _portLinkStarted);
	deleteUnstarted(_pDebounceManager, _debounceStarted);
	_buses.clear();
	_pPollQueue.reset();
	_pDebounceQueue.reset();
	_pPortLinkQueue.reset();
	return running.empty();
}

// Unlike the other queue getters, this throws when there is no manager. The result is the size of
// the whole list, including entries kept by append: 2 queues already present plus debounce, poll,
// port link and 3 buses give 8. The pointers stay owned by the manager.
int TulPeripheralManager::getAllQueues(std::vector<Poco::NotificationQueue*>& queues, bool append)
{
	TulPeripheralManager* pManager = _pPeripheralManager;
	poco_check_ptr(pManager);
	if (!append)
		queues.clear();
	if (pManager->_pInterruptQueue)
		queues.push_back(pManager->_pInterruptQueue.get());
	queues.push_back(pManager->_pDebounceQueue.get());
	queues.push_back(pManager->_pPollQueue.get());
	// Asks the port-link manager itself, which answers null when no instance is live.
	if (Poco::NotificationQueue* pPortLinkQueue = KemPortLinkManager::getQueue())
		queues.push_back(pPortLinkQueue);
	for (const DataBusManager& bus: pManager->_buses)
		queues.push_back(bus.pQueue.get());
	return static_cast<int>(queues.size());
}

// Lists the queues of the buses whose managers publish changes of value. The list is empty and the
// result 0 without a manager.
int TulPeripheralManager::getRouterQueues(std::vector<Poco::NotificationQueue*>& queues)
{
	queues.clear();
	if (TulPeripheralManager* pManager = _pPeripheralManager)
	{
		for (const DataBusManager& bus: pManager->_buses)
		{
			if (bus.pManager->publishCOV())
				queues.push_back(bus.pQueue.get());
		}
	}
	return static_cast<int>(queues.size());
}

int TulPeripheralManager::getBusQueues(BUS_TYPE type, std::vector<Poco::NotificationQueue*>& queues)
{
	queues.clear();
	if (TulPeripheralManager* pManager = _pPeripheralManager)
	{
		for (const DataBusManager& bus: pManager->_buses)
		{
			if (bus.busType == type)
				queues.push_back(bus.pQueue.get());
		}
	}
	return static_cast<int>(queues.size());
}

int TulPeripheralManager::getActiveControllerId()
{
	const Poco::Nullable<int> id = Entity::DvController::getActiveController().getNullableVar<int>(Entity::DvController::_COL_ID_DV_CONTROLLER);
	return id.isNull() ? -1 : id.value();
}

// Looks a port's route up in a cache that is valid for one state of the watched tables, and
// otherwise in the database. kept tells whether the cache answered; getQueue() uses it to decide
// whether to visit the parent.
TulPeripheralManager::PortRoute TulPeripheralManager::portRoute(unsigned int idPort, bool& kept)
{
	kept = true;
	// Taken before the query, so that a table change during the query shows up as a different
	// count afterwards.
	const Poco::UInt64 version = _pRouteTablesWatch->count();
	{
		Poco::FastMutex::ScopedLock lock(_mutexPortRoutes);
		if (_portRoutesVersion != version)
		{
			// A change in a watched table drops all routes, as the counter does not tell which
			// ports it concerns.
			_portRoutes.clear();
			_portRoutesVersion = version;
		}
		const auto it = _portRoutes.find(idPort);
		if (it != _portRoutes.end())
			return it->second;
	}

	kept = false;
	PortRoute route;
	Poco::Nullable<int> pollRate;
	Poco::Nullable<int> idParent;
	unsigned int boundPort = idPort;
	// The mutex is not held during the query, so threads whose routes are kept do not wait for the
	// database. Two threads may query the same port at once; both then store the route.
	Poco::Data::Statement select(session());
	select << SQL_PORT_ROUTE, into(route.idBus), into(pollRate), into(idParent), use(boundPort);
	route.found = select.execute() > 0;
	// Rate 0 counts as polled; null and negative rates do not. When the query gives no row the
	// rate stays null, so a port that was not found is not polled either.
	route.polled = !pollRate.isNull() && pollRate.value() >= 0;
	route.idParent = idParent.isNull() ? 0 : idParent.value();

	// A change of the tables since the version was taken may not be in the row: it is not kept.
	Poco::FastMutex::ScopedLock lock(_mutexPortRoutes);
	// If the count was 7 before the query and is 8 now, the route is returned for this call but
	// not stored. A port that was not found is stored too, which saves repeating the query until
	// the tables change.
	if (_portRoutesVersion == version && _pRouteTablesWatch->count() == version)
		_portRoutes[idPort] = route;
	return route;
}

// Returns the queue that has to take an action on a port, or null after logging that there is
// none. The caller does not own the queue.
Poco::NotificationQueue* TulPeripheralManager::getQueue(unsigned int idPort, Notification::ACTION action, bool pollerMayAnswer, int depth)
{
	bool kept = false;
	const PortRoute route = portRoute(idPort, kept);

	// A port read from the tables, or one without a route, routes its parent as well, which logs a parent
	// without a route; ids below 1 are placeholders, not ports.
	if ((!kept || !route.found) && route.idParent > 0 && static_cast<unsigned int>(route.idParent) != idPort
		&& depth < MAX_PARENT_DEPTH)
	{
		// Called for its log entry; the returned queue is dropped. Parents that form a loop
		// usually end at a port whose route is kept by then. If routes cannot be kept because the
		// tables are changing, MAX_PARENT_DEPTH ends the recursion.
		getQueue(static_cast<unsigned int>(route.idParent), action, true, depth + 1);
	}

	Poco::NotificationQueue* pRoute = nullptr;
	// ADD has to get the bus queue even for a polled port, because enqueueNotification() stores it
	// in the registration for the poller to read through. Callers that need the bus itself pass
	// pollerMayAnswer as false.
	if (route.polled && action != Notification::ADD && pollerMayAnswer)
	{
		pRoute = _pPollQueue.get();
	}
	else if (route.found)
	{
		// A bus that is disabled, over the limit or on another controller is not in the list, and
		// the port gets no queue. A bus that found no thread is still listed: requests are queued
		// there, and getValue() runs into its timeout.
		for (const DataBusManager& bus: _buses)
		{
			if (bus.pManager->getIdDvBus() == static_cast<unsigned int>(route.idBus))
			{
				pRoute = bus.pQueue.get();
				break;
			}
		}
	}

	if (!pRoute && ZT::Utility::KemLogSystem::pLogger)
		ZT::Utility::KemLogSystem::pLogger->log(Message2(LOG_NO_ROUTE, idPort, static_cast<int>(action)));
	return pRoute;
}

// Chooses the queue by the notification's class. False means that nobody will take it: no manager,
// no ports or no route. A null notification and actions without a receiver count as handled and
// give true.
bool TulPeripheralManager::enqueueNotification(Poco::AutoPtr<Poco::Notification> pNf, bool urgent, bool pollerMayAnswer)
{
	TulPeripheralManager* pManager = _pPeripheralManager;
	if (!pManager)
		return false;
	if (pNf.isNull())
		return true;

	if (NotificationPortValue* pValues = dynamic_cast<NotificationPortValue*>(pNf.get()))
	{
		if (pValues->ports.empty())
			return false;
		// The first port decides for the whole notification, so a caller may put together only
		// ports that are served by the same queue.
		Poco::NotificationQueue* pQueue = pManager->getQueue(pValues->ports.front().idPort, pValues->action, pollerMayAnswer);
		if (!pQueue)
			return false;
		enqueue(*pQueue, pNf, urgent);
		return true;
	}
	if (NotificationPollRegister* pRegister = dynamic_cast<NotificationPollRegister*>(pNf.get()))
	{
		if (!pManager->_pPoller)
			return true;
		Poco::NotificationQueue* pQueue = pManager->getQueue(pRegister->idPort, pRegister->action, true);
		if (!pQueue)
			return false;
		// The bus queue must be set before the registration is queued, since the poller's thread
		// may take it at once.
		pRegister->pBusQueue = pQueue;
		enqueue(*pManager->_pPollQueue, pNf, urgent);
		return true;
	}
	if (NotificationApduGw* pGateway = dynamic_cast<NotificationApduGw*>(pNf.get()))
	{
		Poco::NotificationQueue* pQueue = pManager->getQueue(
			static_cast<unsigned int>(pGateway->cmd.passthroughPort.idDvPort), Notification::WRITE, true);
		if (!pQueue)
			return false;
		enqueue(*pQueue, pNf, urgent);
		return true;
	}
	if (NotificationPeripheralCommand* pCommand = dynamic_cast<NotificationPeripheralCommand*>(pNf.get()))
	{
		pManager->routePeripheralCommand(pNf, *pCommand, urgent);
		return true;
	}
	// The base class is tested last. Derived notifications such as NotificationPollRegister match
	// it too and would otherwise miss their own branch.
	if (const Notification* pNotification = dynamic_cast<const Notification*>(pNf.get()))
	{
		switch (pNotification->action)
		{
		case Notification::SUBSCRIBE:
		case Notification::UNSUBSCRIBE:
			return pManager->routeSubscription(pNf, *pNotification, urgent);
		case Notification::STOP_RUNNING:
			// Runs in the caller's thread and can block it for the whole stop time.
			stop();
			return true;
		default:
			return true;
		}
	}
	return true;
}

// Delivers a command to the buses named in busIds or, when that list is empty, to all buses of the
// types in busTypes. The selection is complete before the first delivery: the command is one
// shared object, and a bus may read deliveredCount and busIds as soon as it has it.
void TulPeripheralManager::routePeripheralCommand(const Poco::AutoPtr<Poco::Notification>& pNf, NotificationPeripheralCommand& command, bool urgent)
{
	std::vector<Poco::NotificationQueue*> selected;
	command.deliveredCount = 0;
	// Decided once before the loop, because the loop itself fills busIds. Testing the list again
	// would turn to selection by id after the first match.
	const bool byType = command.busIds.empty();
	for (const DataBusManager& bus: _buses)
	{
		if (byType)
		{
			if (std::find(command.busTypes.begin(), command.busTypes.end(), bus.busType) == command.busTypes.end())
				continue;
			// Tells the receivers and the sender which buses were chosen: if buses 3 and 7 have a
			// wanted type, busIds becomes 3, 7 and deliveredCount 2.
			command.busIds.push_back(static_cast<int>(bus.idDvBus));
		}
		else if (std::find(command.busIds.begin(), command.busIds.end(), static_cast<int>(bus.idDvBus)) == command.busIds.end())
		{
			continue;
		}
		selected.push_back(bus.pQueue.get());
		++command.deliveredCount;
	}

	if (selected.empty())
	{
		console(" TulPeripheralManager: no bus takes the peripheral command " + std::to_string(command.command));
		command.modifications = 0;
		// With no bus to answer, the reply is given here; otherwise a sender waiting on the event
		// or the response queue would get none.
		if (command.pEvent)
			command.pEvent->set();
		if (command.responseQueue)
			command.responseQueue->enqueueNotification(pNf);
		return;
	}
	for (Poco::NotificationQueue* pQueue: selected)
		enqueue(*pQueue, pNf, urgent);
}

// action2 names the kind of event subscribed to, and that decides which workers must know the
// subscriber. Changes of value come from the buses and the poller, debounced values and pulses
// from the debounce manager.
bool TulPeripheralManager::routeSubscription(const Poco::AutoPtr<Poco::Notification>& pNf, const Notification& subscription, bool urgent)
{
	switch (subscription.action2)
	{
	case Notification::WRITE:
		enqueue(*_pPortLinkQueue, pNf, urgent);
		return true;
	case Notification::COV_EVENT:
		busManagersWantToPublishCOV(pNf);
		enqueue(*_pPollQueue, pNf, urgent);
		return true;
	case Notification::DEBOUNCED_VALUE:
	case Notification::PULSE:
		busManagersWantToPublishCOV(pNf);
		enqueue(*_pDebounceQueue, pNf, urgent);
		return true;
	case Notification::ADD:
	case Notification::REMOVE:
		for (const DataBusManager& bus: _buses)
		{
			// Reaches the buses that have a pass-through port, recognised by an id of 0 or more.
			// These notifications go ahead of waiting jobs whatever the urgent argument says.
			if (bus.pManager->getPassthroughPort(PASSTHROUGH_PORT_ONLY).idDvPort >= 0)
				enqueue(*bus.pQueue, pNf, true);
		}
		return true;
	case Notification::DEVICE_CREATED:
		for (const DataBusManager& bus: _buses)
		{
			if (bus.pManager->autoConfigure())
				enqueue(*bus.pQueue, pNf, true);
		}
		return true;
	default:
		// An unknown filter is thrown back to the subscriber through enqueueNotification(),
		// instead of being reported as an unrouted notification.
		throw Poco::NullPointerException(Message2(0xFFFFFFFFu, static_cast<int>(subscription.action)).exMsg(), ERROR_SUBSCRIPTION_FILTER);
	}
}

void TulPeripheralManager::busManagersWantToPublishCOV(const Poco::AutoPtr<Poco::Notification>& pNf)
{
	for (const DataBusManager& bus: _buses)
	{
		if (bus.pManager->publishCOV())
			enqueue(*bus.pQueue, pNf, false);
	}
}

// Answers from the poller's cache where it can, and otherwise sends a request to the bus and
// blocks until the answer or the timeout. When the request fails to route or gets no answer in
// time, value carries an error reliability along with STATUS_FAILED.
int TulPeripheralManager::getValue(int idPort, DataPortValue& value, bool pollerMayAnswer, Notification::ACTION action)
{
	if (action != Notification::READ && action != Notification::READ_TYPED)
		throw Poco::InvalidArgumentException("TulPeripheralManager::getValue", 0);

	TulPeripheralManager* pManager = _pPeripheralManager;
	if (pManager && pollerMayAnswer)
	{
		Poco::NotificationQueue* pRoute = pManager->getQueue(static_cast<unsigned int>(idPort), action, true);
		if (!pRoute)
		{
			value.setError22(VR_CONFIGURATION_ERROR);
			return STATUS_FAILED;
		}
		if (pRoute == pManager->_pPollQueue.get())
		{
			if (action == Notification::READ)
			{
				const int state = pManager->_pPoller->getLastGoodValue(idPort, value, nullptr);
				// A state from STATUS_FAILED up means that the poller had no answer for the port,
				// and the read below goes to the bus instead.
				if (state < STATUS_FAILED)
					return state;
			}
			else
			{
				bool found = false;
				const DataPortValue::ValueType type = pManager->_pPoller->getPolledValueType(idPort, found);
				if (found)
				{
					// A typed read from the poller yields just an empty value of the right type,
					// not a reading.
					value = DataPortValue(type);
					return STATUS_OK;
				}
			}
		}
	}

	Poco::AutoPtr<NotificationPortValueRequest> pRequest(new NotificationPortValueRequest);
	pRequest->action = action;
	pRequest->ports.push_back(DataPortValueWithId(static_cast<unsigned int>(idPort), value));
	// pollerMayAnswer is false so that the request reaches the bus even for a polled port.
	if (!enqueueNotification(pRequest, false, false))
	{
		pRequest->failed = true;
		value.setError22(VR_CONFIGURATION_ERROR);
		return STATUS_FAILED;
	}
	// A bus thread that has ended, or that took its stop first, never answers; the caller (the
	// BACnet server thread among them) must not hang on it.
	if (!pRequest->waitAnswer(GET_VALUE_TIMEOUT_MS) || pRequest->ports.empty())
	{
		// Giving up drops this thread's reference only. The request stays alive in the queue, and
		// a late answer goes into an object that nobody reads any more.
		value.setError22(VR_COMMUNICATION_FAILURE);
		return STATUS_FAILED;
	}
	// Copied for a failed read as well, so the caller gets what the bus left in the port together
	// with STATUS_FAILED.
	value = pRequest->ports.front();
	return pRequest->failed ? STATUS_FAILED : STATUS_OK;
}

// Never waits for a bus. STATUS_NOT_CACHED tells the caller that the port has a route but the
// poller cannot answer; getValue() or requestValue() can then ask the bus.
int TulPeripheralManager::peekValue(int idPort, DataPortValue& value)
{
	TulPeripheralManager* pManager = _pPeripheralManager;
	Poco::NotificationQueue* pRoute = pManager ? pManager->getQueue(static_cast<unsigned int>(idPort), Notification::READ, true) : nullptr;
	if (!pRoute)
	{
		value.setError22(VR_CONFIGURATION_ERROR);
		return STATUS_FAILED;
	}
	if (pRoute != pManager->_pPollQueue.get())
		return STATUS_NOT_CACHED;
	const int state = pManager->_pPoller->getLastGoodValue(idPort, value, nullptr);
	return state < STATUS_FAILED ? state : STATUS_NOT_CACHED;
}

// Returns at once; the bus posts the answer to replyQueue. The request holds a plain pointer to
// that queue, so it must outlive the answer. False means that nothing was queued and no answer
// will come.
bool TulPeripheralManager::requestValue(int idPort, Poco::NotificationQueue& replyQueue)
{
	NotificationPortValue::Ptr pRead(new NotificationPortValue);
	pRead->action = Notification::READ;
	pRead->responseQueue = &replyQueue;
	pRead->ports.push_back(DataPortValueWithId(static_cast<unsigned int>(idPort)));
	return enqueueNotification(pRead, false, false);
}

DataPortValue::ValueType TulPeripheralManager::getConfiguredValueType(int idPort)
{
	// The query of the bus's own port information: a port without a type row reads as type 0 there too.
	Poco::Nullable<int> type;
	int port = idPort;
	Poco::Data::Statement select(session());
	select << "SELECT (SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=a.id_dv_port) "
			"FROM dv_port a WHERE a.id_dv_port=?",
		into(type), use(port), range(0, 1);
	if (select.execute() == 0)
		throw Poco::NotFoundException("TulPeripheralManager::getValueType()", 0);
	// A port that exists without a type row gives 0; the exception above is for an id that has no
	// dv_port row.
	return static_cast<DataPortValue::ValueType>(type.isNull() ? 0 : type.value());
}

// Unlike getConfiguredValueType(), this asks the poller or the bus, so it can block for as long as
// getValue() does. It throws when neither delivers a type.
DataPortValue::ValueType TulPeripheralManager::getValueType(int idPort)
{
	DataPortValue value;
	if (getValue(idPort, value, true, Notification::READ_TYPED) < STATUS_NO_VALUE)
		return value.getValueType();
	throw Poco::NotFoundException("TulPeripheralManager::getValueType()", 0);
}

// Checks whether a value fits the port before it is written. Whatever cannot be judged here, such
// as a missing manager, an unknown port or a bus that does not write register numbers, gives
// VR_NO_FAULT_DETECTED and is left to the bus.
ValueReliability TulPeripheralManager::rangeOf(int idPort, const DataPortValue& value)
{
	TulPeripheralManager* pManager = _pPeripheralManager;
	if (!pManager || idPort <= 0)
		return VR_NO_FAULT_DETECTED;
	int idBus = 0;
	Poco::Nullable<int> pollRate;
	Poco::Nullable<int> idParent;
	unsigned int port = static_cast<unsigned int>(idPort);
	Poco::Data::Statement route(session());
	// Queries directly instead of through getQueue(), so a port without a route causes no log
	// entry here. idBus keeps its 0 when there is no row.
	route << SQL_PORT_ROUTE, into(idBus), into(pollRate), into(idParent), use(port), now;
	const auto bus = std::find_if(pManager->_buses.begin(), pManager->_buses.end(),
		[idBus](const DataBusManager& one) { return one.pManager->getIdDvBus() == static_cast<unsigned int>(idBus); });
	if (bus == pManager->_buses.end() || !bus->pManager->writesRegisterNumbers())
		return VR_NO_FAULT_DETECTED;
	Bus::DataPortInfo info;
	try
	{
		if (info.getFromDB(port) < 1)
			return VR_NO_FAULT_DETECTED;
	}
	catch (const Poco::Exception&)
	{
		// A port its bus cannot load fails there, with its own reliability.
		return VR_NO_FAULT_DETECTED;
	}
	return info.rangeOf(value);
}

// Returns 1 when the write was queued, which does not yet mean that it was carried out, and -1
// when the port has no route. The write of a polled port goes through the poller, which forwards
// it to the bus and takes the value as the port's new one.
int TulPeripheralManager::setValue(int idPort, const DataPortValue& value, bool doNotPublish)
{
	NotificationPortValue::Ptr pWrite(new NotificationPortValue);
	pWrite->action = Notification::WRITE;
	pWrite->doNotPublish = doNotPublish;
	pWrite->ports.push_back(DataPortValueWithId(static_cast<unsigned int>(idPort), value));
	return enqueueNotification(pWrite, false, true) ? 1 : -1;
}

void TulPeripheralManager::activatePublishing()
{
	TulPeripheralManager* pManager = _pPeripheralManager;
	if (!pManager)
		return;
	Poco::AutoPtr<Poco::Notification> pActivate(new Notification(Notification::ACTIVATE_PUBLISHING, Notification::UNDEFINED, nullptr, nullptr));
	// Poller and buses share one notification, and urgent places it ahead of the values already
	// waiting in their queues.
	enqueue(*pManager->_pPollQueue, pActivate, true);
	for (const DataBusManager& bus: pManager->_buses)
		enqueue(*bus.pQueue, pActivate, true);
}

// Asks the bus manager directly in the caller's thread, not through its queue. An unknown bus id
// or a missing manager gives a default-constructed port.
DataPassthroughPort TulPeripheralManager::getPassthroughPort(int idDvBus, unsigned int deviceInstance)
{
	if (TulPeripheralManager* pManager = _pPeripheralManager)
	{
		for (const DataBusManager& bus: pManager->_buses)
		{
			if (bus.pManager->getIdDvBus() == static_cast<unsigned int>(idDvBus))
				return bus.pManager->getPassthroughPort(deviceInstance);
		}
	}
	return DataPassthroughPort();
}

void TulPeripheralManager::enqueue(Poco::NotificationQueue& queue, const Poco::AutoPtr<Poco::Notification>& pNf, bool urgent)
{
	if (urgent)
		queue.enqueueUrgentNotification(pNf);
	else
		queue.enqueueNotification(pNf);
}

} } // namespace ZT::Peripherals
