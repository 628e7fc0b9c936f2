//
// KemPortLinkManager.h
//
// The worker that drives output ports from input bits.
//

#ifndef ZT_Peripherals_KemPortLinkManager_INCLUDED
#define ZT_Peripherals_KemPortLinkManager_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>

#include <cstdint>
#include <unordered_map>

namespace ZT {
namespace Peripherals {

class KemPortLinkManager: public ZT::Utility::NotificationQueueWorker
	/// The worker "PM Port Link Manager": when bit bit_from of a port takes a new state (a
	/// DEBOUNCED_VALUE from the debounce manager, or a bus's status bit), it writes the on or off
	/// value of every dv_port_link row of that bit to the linked port or bit, through the
	/// peripheral manager's routing.
	///
	/// The links are read once, by the constructor; changes take effect at the next start of the
	/// peripherals. There is one instance per process while the peripheral manager lives; bus
	/// threads reach it through the static members.
{
public:
	struct DataPortLinkTo
		/// The target of one link.
	{
		unsigned int idPortTo;
			/// The port written.

		int bitTo;
			/// Negative: the whole value is written; 0 to 7: only that bit.

		int onValueTo;
			/// Written when the source bit is 1.

		int offValueTo;
			/// Written when the source bit is 0.
	};

	KemPortLinkManager(int controllerId, Poco::NotificationQueue* queue);
		/// Reads the controller's links, then publishes the worker as the process's port-link
		/// manager. The queue stays owned by the caller.

	~KemPortLinkManager() override;
		/// Withdraws the instance: from then on findPortLink() answers false and getQueue() null.

	void run() override;
		/// Reports the worker as started, then serves the queue until STOP_RUNNING or a wake-up
		/// without notification.

	static bool findPortLink(unsigned int idPortFrom, unsigned short bitFrom, unsigned short index, DataPortLinkTo& link);
		/// Copies link number index (from 0, in the order the links were read) of the source bit
		/// into link; false when there is no instance or no such link.

	static Poco::NotificationQueue* getQueue();
		/// Returns the queue of the live instance, or null when there is none.

private:
	KemPortLinkManager(const KemPortLinkManager&) = delete;
	KemPortLinkManager& operator=(const KemPortLinkManager&) = delete;

	void dbGetLinks(int controllerId);
		/// Fills the links; a link to a bit above 7 is reported on the console and left out.

	void writeLinks(unsigned int idPortFrom, unsigned int mask, unsigned int states) const;
		/// Writes the links of every bit under the mask, bit 0 first.

	static std::uint64_t linkKey(unsigned int idPortFrom, unsigned int bitFrom, unsigned int index);

	std::unordered_map<std::uint64_t, DataPortLinkTo> _links;
		/// By source port (bits 32 to 63), source bit (16 to 31) and index (0 to 15).

	static Poco::FastMutex _mutexPortLinkManager;
		/// Orders the publication and withdrawal of the instance against look-ups from other threads.

	static KemPortLinkManager* _pPortLinkManager;
		/// The live instance, or null.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_KemPortLinkManager_INCLUDED
