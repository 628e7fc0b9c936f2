//
// TulPeripheralManager.h
//
// The process-wide owner and router of the peripheral workers.
//

#ifndef ZT_Peripherals_TulPeripheralManager_INCLUDED
#define ZT_Peripherals_TulPeripheralManager_INCLUDED

#include "ZT_Peripherals/BusType.h"
#include "ZT_Peripherals/DataPassthroughPort.h"
#include "ZT_Peripherals/DataPortValueWithId.h"
#include "ZT_Peripherals/ValueReliability.h"

#include "ZT_Utility/Notification.h"

#include <Poco/AutoPtr.h>
#include <Poco/Mutex.h>
#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZT {
namespace Utility {
namespace Data {
class TableChangeWatch;
}
}

namespace Peripherals {

namespace Bus {
class TulBusManager;
namespace GPIO {
class InterruptInfo;
class TulGPIO_InputInterruptManager;
}
}

class KemDebounceManager;
class KemPoller;
class KemPortLinkManager;
class NotificationPeripheralCommand;

class TulPeripheralManager
	/// The peripheral side of the daemon: one instance per process, created for the controller by
	/// start(). It reads the controller's enabled buses, creates one bus manager per bus through
	/// Bus::TulBusManagerFactory, and runs them with the workers "PM Debounce Manager", "PM Port
	/// Link Manager", "PM Poll Manager" and, when a bus has GPIO interrupts, "PM Interrupt Manager"
	/// on the default thread pool, each a notification-queue worker serving its own queue. It stops them in a fixed order and deletes them at shut-down.
	///
	/// Every component that wants something from a port or a bus goes through the static routing
	/// here: it finds the queue that serves a port (the poller's for polled reads, else the bus
	/// manager's), delivers port values, poll registrations, gateway and bus commands, forwards
	/// subscriptions to the workers that publish the filter, and offers a synchronous read
	/// (getValue) and an asynchronous write (setValue) of one port.
	///
	/// start(), stop() and destroy() run on the daemon's main thread, everything else on any
	/// thread. The manager is published before its threads start, so that workers may route while
	/// they start up; the bus list does not change between start() and destroy().
{
public:
	struct DataBusManager
		/// One configured bus.
	{
		DataBusManager();

		unsigned int idDvBus;
			/// dv_bus.id_dv_bus.

		BUS_TYPE busType;
			/// dv_bus.id_dv_bus_type.

		unsigned int idDvBusTopology;
			/// dv_bus.id_dv_bus_topology.

		unsigned int busNr;
			/// dv_bus.bus_id: the number of the bus among the buses of its kind.

		std::string name;
			/// dv_bus_type.name: the kind's name, which starts the thread name.

		bool remote;
			/// dv_bus_type.remote.

		int threadPriority;
			/// Extended property 2 of the bus, 0 (lowest) to 4 (highest); 0 without it.

		std::unique_ptr<Bus::TulBusManager> pManager;
			/// The bus manager; null until the bus is created.

		std::unique_ptr<Poco::NotificationQueue> pQueue;
			/// The bus manager's queue.

		bool started;
			/// Set once the bus manager was handed to the thread pool.
	};

	static const int STATUS_OK = 0;
	static const int STATUS_OLD_VALUE = 1;
	static const int STATUS_NO_VALUE = 2;
	static const int STATUS_FAILED = 3;
		/// The results of getValue: 0 a value, 1 and 2 the poller's states of a last good value that
		/// is old or of a port without a usable value, 3 failure.

	static const int STATUS_NOT_CACHED = 4;
		/// The result of peekValue for a port of which the poller keeps no value: only the bus has it.

	static const long GET_VALUE_TIMEOUT_MS = 5000;
		/// How long getValue waits for a bus to answer.

	static const int MAX_BUSES = 32;
		/// Most enabled buses one controller runs. Each runs on a thread of the default pool, whose
		/// capacity the manager raises by the number of buses it starts, so that the buses never take
		/// the threads of the daemon's other workers. Buses beyond it (in start order) are logged
		/// (definition 621) and left out, as is a bus that gets no thread all the same.

	static bool admitsAnotherBus(int controllerId, int busId = 0);
		/// Whether the controller has fewer than MAX_BUSES enabled buses in the database besides the bus
		/// busId (0 for a new one), so that it would run as well: the configuration service refuses to
		/// create, enable or move a bus otherwise.

	static void start(int controllerId);
		/// Creates the peripheral manager of the controller and starts its workers: debounce
		/// manager, port-link manager, the buses in start order, poller. Nothing happens with a
		/// negative id or when a manager exists. When a bus kind has no bus manager (code 604), a
		/// start-up query fails or a worker cannot be started, the workers already running are
		/// stopped, everything is released and the exception is passed on; no manager remains.

	static void stop();
		/// Stops the workers together: an urgent STOP_RUNNING into each queue in the stopping
		/// order (interrupt manager, poller, buses in bus order, debounce manager, port-link
		/// manager), then one wait of at most 5000 ms in all, in steps of 100 ms, until every
		/// worker has taken it and its run() has returned; each worker that has not then gets the
		/// console line " Interrupt Manager seems frozen", " Poll Manager seems frozen",
		/// " Bus <kind> seems frozen", " Debounce Manager seems frozen" or " Port Link Manager
		/// seems frozen". However many workers hang, the stop takes at most about 5 s. Nothing
		/// happens without a manager.

	static void destroy();
		/// Withdraws the manager and deletes it with its workers; call stop() first. A worker
		/// whose run() has not returned is never deleted: it, and every queue (another thread
		/// could still post there), are left to the end of the process, with a console line.

	static int getAllQueues(std::vector<Poco::NotificationQueue*>& queues, bool append);
		/// Appends the queues of the interrupt manager (if any), the debounce manager, the poller,
		/// the port-link manager and every bus in bus order, after emptying the list unless append is set; returns the list's size.
		/// Throws Poco::NullPointerException when there is no manager.

	static int getRouterQueues(std::vector<Poco::NotificationQueue*>& queues);
		/// Empties the list and adds the queue of every bus that publishes its changes itself.

	static int getBusQueues(BUS_TYPE type, std::vector<Poco::NotificationQueue*>& queues);
		/// Empties the list and adds the queue of every bus of the kind.

	static int getActiveControllerId();
		/// The id of the controller this system runs as (active and its own parent), -1 when there
		/// is none. Reads the main database.

	static bool enqueueNotification(Poco::AutoPtr<Poco::Notification> pNf, bool urgent, bool pollerMayAnswer);
		/// Routes a notification to the queue that serves it (urgent puts it at the head):
		/// - NotificationPortValue: to the queue of its first value's port (the poll queue for a
		///   polled port when pollerMayAnswer is set); false without values or route.
		/// - NotificationPollRegister: to the poll queue, with the serving bus queue filled in.
		/// - NotificationApduGw: to the queue of its pass-through port.
		/// - NotificationPeripheralCommand: to the buses it names (by id, else by kind).
		/// - SUBSCRIBE and UNSUBSCRIBE: by filter to the workers that publish it; a filter nobody
		///   publishes throws Poco::NullPointerException with code 605 and the action.
		/// - STOP_RUNNING: stop().
		/// Returns false when there is no manager or nothing could be delivered, else true (also
		/// for what it ignores).

	static int getValue(int idPort, DataPortValue& value, bool pollerMayAnswer, ZT::Utility::Notification::ACTION action);
		/// Reads a port synchronously with READ or READ_TYPED (another action throws
		/// Poco::InvalidArgumentException "TulPeripheralManager::getValue"). A polled port is
		/// answered from the poller's cache when pollerMayAnswer is set; otherwise the bus is asked
		/// and waited for at most GET_VALUE_TIMEOUT_MS. Returns a status: 0 value read, 1 and 2 the
		/// poller's states, 3 failure with an error value (reliability 10 without route,
		/// 12 when the bus did not answer in time, the bus's code when its read failed).

	static int peekValue(int idPort, DataPortValue& value);
		/// Reads a port without waiting: for a port the poller keeps, its state and value as getValue
		/// gives them (0, 1 or 2); STATUS_NOT_CACHED for a port it does not keep (or keeps no usable
		/// value of), whose value only its bus has (see requestValue); STATUS_FAILED with an error
		/// value of reliability 10 when the port has no route.

	static bool requestValue(int idPort, Poco::NotificationQueue& replyQueue);
		/// Asks the port's bus for its value without waiting: the bus answers on the reply queue with a
		/// RESULT NotificationPortValue (the value, or an error value with its reliability). False when
		/// the port has no route or there is no manager.

	static DataPortValue::ValueType getConfiguredValueType(int idPort);
		/// The port's value type as configured (what a READ_TYPED of its bus answers), read from the
		/// database without asking the bus (0 when none is configured); Poco::NotFoundException
		/// "TulPeripheralManager::getValueType()" for a port that does not exist.

	static DataPortValue::ValueType getValueType(int idPort);
		/// The port's value type through a READ_TYPED; Poco::NotFoundException
		/// "TulPeripheralManager::getValueType()" when it cannot be read.

	static ValueReliability rangeOf(int idPort, const DataPortValue& value);
		/// Whether a write of the value fits the port's register, as the port's bus would judge it
		/// (Bus::DataPortInfo::rangeOf, for a bus that writes register numbers), read from the
		/// database without asking the bus: VR_NO_FAULT_DETECTED when it does, or when there is no
		/// manager, no running bus of the port or no such port.

	static int setValue(int idPort, const DataPortValue& value, bool doNotPublish);
		/// Routes a WRITE of the value to the port without waiting for it; 1 when it was
		/// delivered, -1 otherwise. With doNotPublish the poller takes the value without publishing it.

	static void activatePublishing();
		/// Puts an urgent ACTIVATE_PUBLISHING on the poll queue and every bus queue, after which
		/// they publish their current values. Nothing happens without a manager.

	static DataPassthroughPort getPassthroughPort(int idDvBus, unsigned int deviceInstance);
		/// Asks the bus manager of the bus for the pass-through port of the device; {-1, -1} when
		/// no bus has that id or there is no manager.

private:
	explicit TulPeripheralManager(int controllerId);
		/// Creates the queues and the workers without starting them; the configuration is read here.

	~TulPeripheralManager();
		/// Deletes the workers whose run() has ended, then the queues (see releaseWorkers).

	TulPeripheralManager(const TulPeripheralManager&) = delete;
	TulPeripheralManager& operator=(const TulPeripheralManager&) = delete;

	void dbGetBuses(int controllerId);
		/// Reads the controller's enabled buses in start order and creates their bus managers.

	bool dbGetDebounceOrPulseEneabled(const DataBusManager& bus, std::vector<DataPortValueWithId>& ports);
		/// Lists the bus's ports with binary inputs; true when there is one.

	void startWorkers();
		/// Starts the workers on the default pool in the order debounce manager, port-link manager,
		/// buses, poller.

	void startBuses();
		/// Starts every bus in list order, then the interrupt manager, if there is one, at the
		/// highest priority as "PM Interrupt Manager".

	static void leaveOut(int idDvBus, const std::string& reason);
		/// The console line and log entry (definition 621) of a bus that does not run.

	void startBus(DataBusManager& bus);
		/// Starts one bus, reads its interrupts and waits (bounded) until it has taken what is in
		/// its queue.

	void dbGetBusInterrupts(const DataBusManager& bus);
		/// Hands every GPIO interrupt of the bus's enabled devices that has ports to read to the
		/// interrupt manager; the pin is the processor pin of the controller's CPU for the
		/// configured GPIO number, or that number itself.

	void dbGetInterruptPortsToRead(unsigned int idDvInterrupt, std::vector<unsigned int>& ports);
		/// Fills the list with the ports that the interrupt reads.

	int addInterruptInfo(Bus::GPIO::InterruptInfo& info);
		/// Creates the interrupt manager and its queue on first use and configures the interrupt
		/// there; the interrupt manager's result.

	void stopWorkers();
		/// Asks every started worker to stop, in the stopping order, and waits for them together.

	bool releaseWorkers();
		/// Deletes the workers and queues, unless a worker still runs; returns true when all
		/// were deleted.

	struct PortRoute
		/// What the tables say of a port's route: its bus, whether the poller serves its reads, its parent.
	{
		bool found = false;
			/// The port, its device and its bus are enabled.
		int idBus = 0;
		bool polled = false;
			/// The port has a poll rate (0 or more ms).
		int idParent = 0;
	};

	PortRoute portRoute(unsigned int idPort, bool& kept);
		/// The port's route as the tables give it, kept until the tables change (kept tells whether it was
		/// kept from before): a read of a port never parses its statement again while nothing changed.

	Poco::NotificationQueue* getQueue(unsigned int idPort, ZT::Utility::Notification::ACTION action, bool pollerMayAnswer, int depth = 0);
		/// The queue that serves the port (null, with log definition 603, when there is none).

	bool routeSubscription(const Poco::AutoPtr<Poco::Notification>& pNf, const ZT::Utility::Notification& subscription, bool urgent);
		/// Forwards a SUBSCRIBE or UNSUBSCRIBE to the workers that publish its filter.

	void routePeripheralCommand(const Poco::AutoPtr<Poco::Notification>& pNf, NotificationPeripheralCommand& command, bool urgent);
		/// Puts a bus command on the buses it names, or answers it at once when none does.

	void busManagersWantToPublishCOV(const Poco::AutoPtr<Poco::Notification>& pNf);
		/// Puts the notification on the queue of every bus that publishes its changes itself.

	static void enqueue(Poco::NotificationQueue& queue, const Poco::AutoPtr<Poco::Notification>& pNf, bool urgent);
		/// Puts the notification at the tail of the queue, or at its head when urgent.

	struct StoppingWorker
	{
		Poco::NotificationQueue* pQueue;
		const Poco::Runnable* pWorker;
		std::string frozenText;
	};

	static void stopAll(const std::vector<StoppingWorker>& workers);
		/// Puts the stop urgently into the queue of each running worker, in the list's order, then
		/// waits at most 5000 ms in all until their run() has returned; each that has not gets
		/// its frozen line.

	std::unique_ptr<Poco::NotificationQueue> _pDebounceQueue;
	std::unique_ptr<Poco::NotificationQueue> _pPortLinkQueue;
	std::unique_ptr<Poco::NotificationQueue> _pPollQueue;
		/// The queues of the debounce manager, the port-link manager and the poller.

	std::unique_ptr<Poco::NotificationQueue> _pInterruptQueue;
	std::unique_ptr<Bus::GPIO::TulGPIO_InputInterruptManager> _pInterruptManager;
	bool _interruptStarted;
		/// The GPIO interrupt worker and its queue, created with the first interrupt.

	std::unique_ptr<KemDebounceManager> _pDebounceManager;
	std::unique_ptr<KemPortLinkManager> _pPortLinkManager;
	std::unique_ptr<KemPoller> _pPoller;
		/// The workers.

	bool _debounceStarted;
	bool _portLinkStarted;
	bool _pollerStarted;
		/// Set once the worker was handed to the thread pool.

	std::vector<DataBusManager> _buses;
		/// The configured buses, in start order.

	int _addedCapacity = 0;
		/// Threads added to the default pool for the buses; given back when the manager is deleted.

	std::unique_ptr<ZT::Utility::Data::TableChangeWatch> _pRouteTablesWatch;
		/// Counts the changes of the tables that routes are read from.

	std::unordered_map<unsigned int, PortRoute> _portRoutes;
	Poco::UInt64 _portRoutesVersion = 0;
		/// The routes read while the watch's count was _portRoutesVersion; guarded by _mutexPortRoutes.

	Poco::FastMutex _mutexPortRoutes;

	static std::atomic<TulPeripheralManager*> _pPeripheralManager;
		/// The one manager, or null.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_TulPeripheralManager_INCLUDED
