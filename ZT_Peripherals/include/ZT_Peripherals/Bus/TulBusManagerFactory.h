//
// TulBusManagerFactory.h
//
// Creates the bus manager of a bus kind.
//

#ifndef ZT_Peripherals_Bus_TulBusManagerFactory_INCLUDED
#define ZT_Peripherals_Bus_TulBusManagerFactory_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"
#include "ZT_Peripherals/BusType.h"

#include <functional>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {

class TulBusManagerFactory
	/// The one place that knows which bus manager serves which bus kind. Every kind has a creator
	/// that builds its bus manager from the bus's row id, topology, queue, subscribers and bus
	/// number (which only some kinds take). A kind without a creator cannot be started. Kinds are
	/// taken as the numbers of dv_bus_type, so that a number read from the database is checked
	/// before it is used as a BUS_TYPE.
{
public:
	using Creator = std::function<TulBusManager*(unsigned int idDvBus, unsigned int idDvBusTopology,
		Poco::NotificationQueue* queue, std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers,
		unsigned char busNr)>;
		/// Builds a bus manager; it must not start it.

	static TulBusManager* create(int busType, unsigned int idDvBus, unsigned int idDvBusTopology, unsigned char busNr,
		Poco::NotificationQueue* queue, std::vector<ZT::Utility::NotificationQueueWorker::Subscriber>* subscribers);
		/// Creates the bus manager of the kind; the caller owns it. A kind without a creator throws
		/// Poco::NotImplementedException with code 604 and the bus kind and bus id as parameters.

	static Creator setCreator(int busType, const Creator& creator);
		/// Makes creator build the bus managers of the kind from now on (an empty creator removes
		/// it), for buses driven by something other than their built-in manager, a simulator for
		/// example. Returns the creator it replaces, empty when there was none.
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_TulBusManagerFactory_INCLUDED
