//
// KemApduGateway.h
//
// The channel to the BACnet devices behind the power-line master's pass-through ports.
//
#ifndef ZT_BACnetServer_Gateway_KemApduGateway_INCLUDED
#define ZT_BACnetServer_Gateway_KemApduGateway_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

#include <bacnet-stack/enums.h>

#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>
#include <Poco/Timestamp.h>

#include <atomic>
#include <memory>

struct BACnet_Read_Property_Data;


namespace ZT {
namespace BACnet {
class DataWriteProperty;
namespace Server {
namespace Gateway {


class KemApduGatewayPoller;


class KemApduGateway
	/// The process-wide facade of the APDU gateway: its queue and the poller thread that serves it.
	/// The BACnet server starts it when its device has a gateway on a power-line master bus, stops it
	/// on its own thread when it stops, and destroys it with itself. The facade's calls only build a
	/// notification for the poller, except readProperty, which reads the poller's cache.
{
public:
	static void start(int idBnDevice, Poco::NotificationQueue* responseQueue);
		/// Creates the gateway and starts its poller at low priority on the default thread pool,
		/// unless one exists. The poller's property table is loaded on the caller's thread.
	static void stop();
		/// Asks the poller to stop and waits (at most STOP_WAIT_MS) until it has taken the request
		/// (its queue is empty) or has ended.
	static void destroy();
		/// Deletes the gateway once its poller's run() has returned (waiting at most STOP_WAIT_MS;
		/// a poller still running is left alone, with a console line). No-op without a gateway.
	static bool isRunning();
		/// A gateway exists.
	static int readProperty(const KemObject::DataPropertyValueInfo& info, BACnet_Read_Property_Data& rp, BACNET_RELIABILITY& reliability);
		/// The cached value of the property into rp's buffer, with its reliability; see
		/// KemApduGatewayPoller::readProperty. Without a gateway: an empty value, reliability 7.
	static bool writeProperty(const KemObject::DataPropertyValueInfo& info, const DataWriteProperty& wp);
		/// Forwards the write to the remote device; false when no gateway runs.
	static void setReadRangeRefTime(int id, const Poco::Timestamp& refTime, bool startNow);
		/// Starts (or with time 0 and not startNow stops) the collection of a remote log buffer.
	static void srvBACnetTimeSync(int idDvBus, unsigned int deviceInstance, const Poco::Timestamp& time, bool utc);
		/// Forwards a time synchronisation to the remote device.

	static const long STOP_WAIT_MS = 5000;

private:
	KemApduGateway(int idBnDevice, Poco::NotificationQueue* responseQueue);
	~KemApduGateway();
	KemApduGateway(const KemApduGateway&) = delete;
	KemApduGateway& operator=(const KemApduGateway&) = delete;

	class PollerRunner;

	Poco::NotificationQueue _queue;
	std::unique_ptr<KemApduGatewayPoller> _pPoller;
	std::unique_ptr<PollerRunner> _pRunner;
	Poco::Event _ended;
		/// Set when the poller's run() has returned.
	std::atomic<bool> _started;

	static KemApduGateway* _pApduGateway;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_KemApduGateway_INCLUDED
