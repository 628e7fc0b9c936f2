//
// TulBusManager.h
//
// The base of the bus managers: one worker per enabled field bus.
//

#ifndef ZT_Peripherals_Bus_TulBusManager_INCLUDED
#define ZT_Peripherals_Bus_TulBusManager_INCLUDED

#include "ZT_Peripherals/DataPassthroughPort.h"

#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/NotificationQueue.h>

#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {

class TulBusManager: public ZT::Utility::NotificationQueueWorker
	/// A notification-queue worker that serves one field bus: it answers READ port-value
	/// notifications with RESULT (or, for reads that carry an event, in the request itself before
	/// setting the event), writes WRITE values to its ports and publishes changes of its ports as
	/// COV_EVENT to its subscribers. The peripheral manager creates one per enabled bus, with the
	/// bus's row id, its topology, a queue of its own and the subscribers of the bus, runs it on
	/// the default pool and routes to it by the answers of the members below.
{
public:
	enum SndRcvStatus
		/// The bit of a bus's status port that a bus event raises.
	{
		STATUS_SENT = 0,         /// A frame was sent.
		STATUS_RECEIVED = 1,     /// A frame or message was received.
		STATUS_SEND_ERROR = 2,   /// Sending failed or was retried.
		STATUS_EVENT = 3         /// A bus-specific event.
	};

	TulBusManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// Creates the worker on queue (owned by the caller) with a copy of the subscribers, if any.

	~TulBusManager() override;

	unsigned int getIdDvBus() const;
		/// The dv_bus id the bus manager was created for.

	unsigned int getIdDvBusTopology() const;
		/// The dv_bus_topology id of the bus.

	virtual bool publishCOV() const;
		/// True for buses that publish changes themselves (router buses): they receive the
		/// COV_EVENT, DEBOUNCED_VALUE and PULSE subscriptions. False here.

	virtual bool autoConfigure() const;
		/// True for buses that create devices they find: they receive the DEVICE_CREATED
		/// subscriptions. False here.

	virtual DataPassthroughPort getPassthroughPort(unsigned int deviceInstance);
		/// The pass-through port and serial address behind which the device is reached; {-1, -1}
		/// here. Called on the caller's thread.

	virtual void statusIndicate(int idPort, SndRcvStatus status);
		/// Raises bit status of the status port idPort towards the port-link manager: when idPort is
		/// 0 or more and a link starts at that bit, a DEBOUNCED_VALUE with the bit and its mask bit
		/// set goes to the port-link manager's queue.

protected:
	unsigned int _idDvBus;
	unsigned int _idDvBusTopology;

private:
	TulBusManager(const TulBusManager&) = delete;
	TulBusManager& operator=(const TulBusManager&) = delete;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_TulBusManager_INCLUDED
