//
// KemBACnetServer.h
//
// The worker that serves the controller's BACnet devices.
//

#ifndef ZT_BACnetServer_KemBACnetServer_INCLUDED
#define ZT_BACnetServer_KemBACnetServer_INCLUDED

#include "ZT_BACnetServer/KemSystemClock.h"

#include "ZT_Utility/ClockChange.h"
#include "ZT_Utility/NotificationQueueWorker.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/enums.h>
#include <bacnet-stack/records.h>

#include <Poco/Notification.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {
class KemBACnetClient;
class NotificationRequest;
class NotificationResponseBase;
} // namespace Client

namespace Server {

class KemDeviceManager;
namespace Gateway {
class NotificationApduGwResponse;
}

extern std::uint8_t Rx_Buf[1506];
	/// The buffer every received B/IP datagram is read into (server thread only).

class KemBACnetServer: public ZT::Utility::NotificationQueueWorker
	/// The worker "BACnet Server" on the BACnet queue: the only thread that drives the BACnet
	/// protocol stack and its client, and the consumer of the peripheral notifications that the
	/// daemon subscribes the BACnet queue to.
	///
	/// The loop never blocks on the queue: each pass handles the notifications queued (at most
	/// MAX_NOTIFICATIONS_PER_PASS; what they send goes out together at the end), waits at most 5 ms for
	/// a datagram (not at all while notifications are queued; posting a client request ends the wait)
	/// and dispatches it together with those taken with it (at most MAX_DATAGRAMS_PER_PASS, so that a
	/// steady stream of requests cannot hold notifications back; the answers to them go out together,
	/// and the client's answers are handed over together when they are done), then advances the
	/// stack's timers by the whole seconds elapsed on the monotonic clock.
	/// Wall-clock jumps are reported to the objects separately.
	///
	/// The daemon creates it, runs it on the default pool, puts an urgent STOP_RUNNING into the
	/// BACnet queue at shut-down and deletes it after the thread has ended.
{
public:
	static const std::uint16_t RX_BUFFER_SIZE = 1506;
		/// Octets of Rx_Buf.

	static const unsigned int RECEIVE_TIMEOUT_MS = 5;
		/// How long one pass waits for a datagram.

	static const unsigned int MAX_NOTIFICATIONS_PER_PASS = 32;
		/// The most queued notifications one pass handles before it looks at the data link again.

	static const unsigned int MAX_DATAGRAMS_PER_PASS = 32;
		/// The most datagrams one pass dispatches before it looks at the queue and the timers again.

	KemBACnetServer(int idBnDevice, Poco::NotificationQueue* queue, bool clientEnabled, std::vector<Subscriber>* subscribers);
		/// Creates the server of the bn_device row idBnDevice on queue (owned by the caller), with
		/// or without its client, with a copy of the subscribers, if any. Counts as a starting
		/// worker until run() reports. With an idBnDevice of 0 or more, the device row and the
		/// queue become the process-wide BACnet device and client queue of the served objects,
		/// the server settings are read and every served device is loaded (database errors and an
		/// unsupported object type propagate).

	~KemBACnetServer() override;
		/// Closes the B/IP socket and releases every served device and its objects.

	void run() override;
		/// Opens the data link (BACNET_IFACE, BACNET_IP_PORT), announces the devices, reports the
		/// worker as started, then serves the network and the BACnet queue until STOP_RUNNING.

	static void initServiceHandlers(unsigned int flags);
		/// Registers the stack's handlers of the services the served devices execute.

	static void handlerTimeSync(std::uint8_t* apdu, std::uint16_t length, BACnet_Device_Address* source);
		/// The stack's handler of TimeSynchronization.

	static void handlerTimeSyncUTC(std::uint8_t* apdu, std::uint16_t length, BACnet_Device_Address* source);
		/// The stack's handler of UTCTimeSynchronization.

	static void timeSync(std::uint8_t* apdu, std::uint16_t length, BACnet_Device_Address* source, bool utc);
		/// Sets the clock to the time a time synchronisation for the current device carries (when the
		/// server settings allow it). Requests that do not decode or carry no real date and time
		/// are ignored.

	static bool setSystemTime(const Poco::Timestamp& time, bool utc);
		/// Sets the system clock: time holds the date and time of day as a UTC-based time stamp;
		/// with utc they are UTC, else local wall-clock time. Hands the setting to KemSystemClock's
		/// clock writer (no shell) and returns at once: whether the request was taken.

	static bool setSystemTimeFromApduServer(const ZT::Utility::OctetBuffer& octets);
		/// Takes a clock message of the power-line master; sets the clock when it differs from the
		/// local time by more than 5 s. Returns whether it asked for the clock to be set.

	std::int64_t checkForSystemClockChange();
		/// Returns the wall-clock jump in seconds since the watch was last reset (and resets it);
		/// a jump is printed and handed to the controller's device.

	static void routedRequest(ZT::Utility::OctetBuffer& octets);
		/// Serves octets that the power-line master routed to this controller: a framed APDU or
		/// clock message.

	static void initializeDeviceAddresses();
		/// Gives the controller's device its B/IP MAC and each routed device its virtual MAC, and
		/// sends an I-Am for each.

	static void sendIamRouterForAllGateways(std::vector<int>& dnetList);
		/// Announces each network of the routed devices once and fills dnetList with them, ending
		/// with -1.

	static void deviceRestartProcedure();
		/// Runs the restart procedure of every routed device.

	ZT::BACnet::Client::KemBACnetClient* getClient();
		/// The client engine; null until the first client request (and always without the client).

	static bool _routedRequest;
		/// True only while the stack serves a routed APDU.

	static unsigned int _routedRequestID;
		/// The id of the notification that brought the routed APDU.

	static std::vector<Poco::NotificationQueue*> _routerQueues;
		/// The queues of the buses that route BACnet requests to this controller.

private:
	KemBACnetServer(const KemBACnetServer&) = delete;
	KemBACnetServer& operator=(const KemBACnetServer&) = delete;

	bool handleOne(Poco::AutoPtr<Poco::Notification> pNf);
		/// Handles one notification of the queue; true when the loop shall end.

	void handlePortValues(Poco::Notification& notification);

	void handleClientRequest(ZT::BACnet::Client::NotificationRequest* request);
		/// Hands a request to the engine (built on first use), or fails it when the client is off.

	void handleGatewayResult(Gateway::NotificationApduGwResponse& result);
		/// Hands an APDU-gateway result to the device manager of its remote device (made current).

	void startApduGateway();
		/// Starts the APDU gateway when the device has a gateway on a power-line master bus.

	static void routeClientResponse(ZT::BACnet::Client::NotificationResponseBase& response);
		/// Hands an answer on the BACnet queue to the served object that asked for it.
	void secondsElapsed(unsigned int seconds);
		/// The per-second maintenance for that many whole seconds.

	KemDeviceManager* _pGatewayDeviceManager;
		/// The controller's own device (index 0); set when run() starts.

	int _idBnDevice;
		/// The bn_device row of the controller's own device.

	bool _clientEnabled;
		/// Whether client requests are served.

	ZT::BACnet::Client::KemBACnetClient* _pClient;
		/// The client engine; built on the first client request, deleted at STOP_RUNNING.

	std::vector<int> _dnetList;
		/// The networks of the routed devices, each once, ending with -1.

	ZT::Utility::ClockChange _clockChange;
		/// The monotonic clock and the wall clock taken together; elapsed seconds and clock jumps
		/// are measured against it.

	unsigned int _addressCacheSeconds;
		/// Seconds not yet handed to the address cache.

	int _lastPerformedRequest;
		/// Code of the last notification handled (120 port values, 130 COV trigger, 150 device
		/// creation, 160 client request), for the stall report.

	Poco::Timestamp _lastPerformedRequestTS1;
		/// When the handling of that notification began.

	Poco::Timestamp _lastPerformedRequestTS2;
		/// When it ended.
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemBACnetServer_INCLUDED
