//
// KemApduGatewayPoller.h
//
// The worker that talks to the BACnet devices behind the power-line master's pass-through ports.
//
#ifndef ZT_BACnetServer_Gateway_KemApduGatewayPoller_INCLUDED
#define ZT_BACnetServer_Gateway_KemApduGatewayPoller_INCLUDED

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"
#include "ZT_Peripherals/DataApduGwCmd.h"
#include "ZT_Peripherals/DataPassthroughPort.h"
#include "ZT_Utility/NotificationQueueWorker.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/enums.h>

#include <Poco/Clock.h>
#include <Poco/RWLock.h>
#include <Poco/Timestamp.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct BACnet_Read_Property_Data;


namespace ZT {
namespace Peripherals {
class NotificationApduGw;
}
namespace BACnet {
namespace Server {
namespace Gateway {


class KemApduMirror;
class NotificationApduGwRequestWP;
class NotificationApduGwRR_Init;
class NotificationApduGwTimeSync;


class KemApduGatewayPoller: public ZT::Utility::NotificationQueueWorker
	/// Serves the gateway queue on a thread of its own: polls the configured properties of the
	/// remote devices with ReadProperty (log buffers with ReadRange) and keeps the last value of each
	/// in a cache that the served objects read, forwards writes and time synchronisation, and hands
	/// the gateway-table events and the answers to mirror requests to the device mirror.
	///
	/// At most one poll per board (pass-through port and serial address) is in flight. Every counted
	/// request (poll or write) ends in exactly one outcome: its answer, a failure reported by the
	/// bus, a failure because it could not be routed, or a failure after requestTimeoutMs without
	/// answer; so no board stays busy for good. A reply that is short, malformed or not the kind the
	/// request expects fails that request alone (the property becomes unreliable) and the poller
	/// goes on.
{
public:
	struct DataPropertyToPoll
		/// One polled remote property.
	{
		DataPropertyToPoll();

		int id;
			/// bn_device_object_property row; -1 in a default record.
		ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference propRef;
			/// Object, property (whole), remote device.
		ZT::Peripherals::DataPassthroughPort passthroughPort;
			/// Where the device is reached; {-1, -1} when unknown.
		std::int64_t pollPeriod;
			/// Microseconds; 0 while a log collection fetches full chunks back to back.
		Poco::Clock lastPoll;
			/// When the last poll finished (or was scheduled).
		int pendingRequestId;
			/// The notification id of the outstanding poll; 0 when none.
		ZT::Utility::OctetBuffer value;
			/// The cached application data (of a log buffer: the records in transit).
		int reliability;
			/// 0xFFFF before the first good read, 0 after one, 12 after a failure.
		int pollType;
			/// 0 ReadProperty, 2 ReadRange.
		std::uint32_t rrRefSequenceNr;
			/// The next remote record to fetch; 0 = fetch by time.
		Poco::Timestamp rrStartTime;
			/// Reference time of the log collection; 0 = no collection.
		std::uint16_t rrCount;
			/// Records per ReadRange request.
		std::int64_t configuredPollPeriod;
			/// The period from the database, microseconds; -1 in a default record.

		bool isCollectionActive() const;
			/// A log collection runs: a start time or a next sequence number is known.
	};

	struct DataPortInUse
		/// One board on a master's pass-through port.
	{
		DataPortInUse();

		ZT::Peripherals::DataPassthroughPort passthroughPort;
		int inUse;
			/// Requests sent to the board whose outcome is not known yet.
		int lastPolledId;
			/// The entry polled last on the board; -1 initially.
		std::int64_t minWait;
			/// Microseconds until the board's next entry falls due; INT64_MAX when none.
	};

	struct IndexedBACnetDeviceObjectPropertyReferenceValue
		/// One write in flight.
	{
		IndexedBACnetDeviceObjectPropertyReferenceValue();

		int id;
			/// The written property's row; -1 = free slot.
		ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference propRef;
		ZT::Utility::OctetBuffer value;
		ZT::Peripherals::DataPassthroughPort passthroughPort;
		unsigned char priority;
	};

	static std::atomic<long> requestTimeoutMs;
		/// How long a poll or write waits for its answer before it fails with the error
		/// (communication, timeout), and a request of the device mirror before its command is given
		/// up; 60 000 ms unless changed.

	KemApduGatewayPoller(int idBnDevice, Poco::NotificationQueue* gatewayQueue, Poco::NotificationQueue* responseQueue);
		/// Loads the property table of the controller's device idBnDevice on the caller's thread.

	~KemApduGatewayPoller() override;

	void run() override;
		/// The loop: dispatches what arrives, polls what falls due, until STOP_RUNNING.

	int readProperty(int idBnDeviceObjectProperty, BACnet_Read_Property_Data& rp, BACNET_RELIABILITY& reliability);
		/// The cached value of the property into rp's buffer, with its reliability (any thread).
		/// Without a value: the encoding of an empty value and reliability 7. A value longer than the
		/// buffer is refused (error communication / abort-segmentation-not-supported, result
		/// BACNET_STATUS_ABORT), never cut.

	static int readNoValue(BACnet_Read_Property_Data& rp, BACNET_RELIABILITY& reliability);
		/// What a property without cached value reads as: the encoding of an empty value, reliability 7.

	int enqueueApduRequest(int deviceInstance, long long macAddress, int requestKey, const ZT::Peripherals::DataPassthroughPort& port,
		const ZT::Utility::OctetBuffer& payload, bool urgent, bool countInUse, ZT::Peripherals::DataApduGwCmd::Action action);
		/// Sends a gateway command through the peripheral manager; the answer comes back to the
		/// gateway queue. Returns the notification's id, or 0 when no bus took it (nothing counted).

	unsigned char getNextInvokeId();
		/// 1, 2, ..., 255, 0, 1, ...

private:
	struct DataOutstandingRequest
		/// A counted request whose outcome is not known yet.
	{
		int notificationId;
		int requestKey;
		bool isWrite;
		ZT::Peripherals::DataPassthroughPort passthroughPort;
		Poco::Clock sent;
		std::int64_t timeoutMicros;
	};

	KemApduGatewayPoller(const KemApduGatewayPoller&) = delete;
	KemApduGatewayPoller& operator=(const KemApduGatewayPoller&) = delete;

	void dbGetProperties();
	int send(int deviceInstance, long long macAddress, int requestKey, const ZT::Peripherals::DataPassthroughPort& port,
		const ZT::Utility::OctetBuffer& payload, bool urgent, bool countInUse, ZT::Peripherals::DataApduGwCmd::Action action, bool isWrite);
	DataPropertyToPoll* findEntry(int id);
	void dispatch(Poco::Notification* pNf);
	void handleGatewayAnswer(ZT::Peripherals::NotificationApduGw& answer);
	void handleReply(const DataOutstandingRequest& request, const ZT::Utility::OctetBuffer& reply);
	void handleError(int requestKey, const ZT::Utility::OctetBuffer& reply);
	void handleComplexAckRP(DataPropertyToPoll& entry, const ZT::Utility::OctetBuffer& serviceData);
	void handleComplexAckRR(DataPropertyToPoll& entry, const ZT::Utility::OctetBuffer& serviceData);
	void takeValue(DataPropertyToPoll& entry, const ZT::Utility::OctetBuffer& value, unsigned char priority);
	void handleSimpleAckWP(int requestKey);
	void handleFail(int requestKey, const ZT::BACnet::DataError& error);
	void handleWrite(const NotificationApduGwRequestWP& request);
	void handleReadRangeInit(const NotificationApduGwRR_Init& request);
	void handleTimeSync(const NotificationApduGwTimeSync& request);
	void updatePassthroughInfo(int requestKey, int serialAddress);
	bool poll(DataPropertyToPoll& entry);
	bool buildRequest(DataPropertyToPoll& entry, ZT::Utility::OctetBuffer& apdu);
	void pollAndUpdateWaitTime();
	void updateWaitTime();
	void expireRequests();
	void finishRequest(const DataOutstandingRequest& request);
	DataPortInUse* findPort(const ZT::Peripherals::DataPassthroughPort& port);
	void addPortInUse(const ZT::Peripherals::DataPassthroughPort& port, int count);
	void incrementPortInUse(const ZT::Peripherals::DataPassthroughPort& port);
	void decrementPortInUse(const ZT::Peripherals::DataPassthroughPort& port, bool runScheduler);
	IndexedBACnetDeviceObjectPropertyReferenceValue* findPendingWrite(int id);
	void postFail(int id, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& propRef, const ZT::BACnet::DataError& error);
	void postCOV(int id, const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference& propRef, const ZT::Utility::OctetBuffer& value,
		unsigned char priority);

	int _idBnDevice;
	Poco::NotificationQueue* _pResponseQueue;
	std::vector<DataPropertyToPoll> _properties;
		/// The property table in load order; its set of entries is fixed after construction.
	std::unordered_map<int, std::size_t> _propertyIndex;
		/// Row id to position in _properties.
	mutable Poco::RWLock _cacheLock;
		/// Guards value and reliability of every entry.
	std::vector<IndexedBACnetDeviceObjectPropertyReferenceValue> _pendingWrites;
	std::vector<DataPortInUse> _portsInUse;
	std::vector<DataOutstandingRequest> _outstanding;
	long _waitTime;
	Poco::Clock _lastActivity;
	unsigned char _invokeId;
	std::unique_ptr<KemApduMirror> _pMirror;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_KemApduGatewayPoller_INCLUDED
