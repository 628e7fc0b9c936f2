//
// KemBACnetServer.h
//
// The worker that serves the controller's BACnet devices.
//

#ifndef ZT_BACnetServer_KemBACnetServer_INCLUDED
#define ZT_BACnetServer_KemBACnetServer_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"

#include <Poco/NotificationQueue.h>

#include <vector>

namespace ZT {
namespace BACnet {
namespace Server {

class KemBACnetServer: public ZT::Utility::NotificationQueueWorker
	/// The worker "BACnet Server" on the BACnet queue: the only thread that drives the BACnet
	/// protocol stack and its client, and the consumer of the peripheral notifications that the
	/// daemon subscribes the BACnet queue to.
	///
	/// The daemon creates it, runs it on the default pool, puts an urgent STOP_RUNNING into the
	/// BACnet queue at shut-down and deletes it after the thread has ended.
{
public:
	KemBACnetServer(int idBnDevice, Poco::NotificationQueue* queue, bool clientEnabled, std::vector<Subscriber>* subscribers);
		/// Creates the server of the bn_device row idBnDevice on queue (owned by the caller), with
		/// or without its client, with a copy of the subscribers, if any. Counts as a starting
		/// worker until run() reports. With an idBnDevice of 0 or more, the device row and the
		/// queue become the process-wide BACnet device and client queue of the served objects.

	~KemBACnetServer() override;
		/// Releases every served device and its objects.

	void run() override;
		/// Reports the worker as started, then serves the BACnet queue until STOP_RUNNING;
		/// subscriptions, sanity requests and the stop go through handleNotification().

private:
	KemBACnetServer(const KemBACnetServer&) = delete;
	KemBACnetServer& operator=(const KemBACnetServer&) = delete;

	int _idBnDevice;
		/// The bn_device row of the controller's own device.

	bool _clientEnabled;
		/// Whether client requests are served.
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemBACnetServer_INCLUDED
