//
// KemBACnetClient.h
//
// The BACnet client engine on the BACnet server thread.
//

#ifndef ZT_BACnetServer_Client_KemBACnetClient_INCLUDED
#define ZT_BACnetServer_Client_KemBACnetClient_INCLUDED

#include "ZT_BACnetServer/Client/DataObjectKey.h"
#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Client/NotificationResponse.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/ReadAccessResult.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/services.h>

#include <Poco/AutoPtr.h>
#include <Poco/Clock.h>
#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>

#include <cstdint>
#include <forward_list>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {

class KemBACnetClient
	/// The BACnet client engine. It lives on the BACnet server thread, the only thread that drives the
	/// protocol stack: it sends the requests that other threads post as notifications, binds device
	/// addresses, matches replies by invoke id and source address, ends requests that run out of time,
	/// answers every request with a response notification, keeps the COV subscriptions it made at remote
	/// devices and answers reads of the controller's own object lists and trend logs without the network.
	///
	/// The request list belongs to the server thread and has no lock; the COV state is guarded by
	/// _mutexCOV and may be asked for identifiers from any thread. One engine exists at a time.
{
public:
	class DataRequestDeviceAccess;

	class DataRequest
		/// One outstanding request.
	{
	public:
		explicit DataRequest(NotificationRequest* request);
		virtual ~DataRequest();

		virtual DataRequestDeviceAccess* deviceAccess();
			/// The request as one addressed to a device; null for a Who-Is.

		NotificationRequest::SERVICE service;
			/// What the record sends, set by its class (a property request's record is a ReadProperty):
			/// the engine sends and answers on it without trying the classes one by one.

		std::uint32_t notificationId;
		Poco::NotificationQueue* replyQueue;
		ZT::BACnet::DataType::BACnetDeviceObjectReference requester;
		Poco::AutoPtr<NotificationRequest> notification;
			/// The request notification: answers of a request with an event are attached to it.
		std::uint8_t invokeId;
			/// The transaction in flight; 0 when nothing is sent.
		ZT::BACnet::DataType::BACnetAddress address;
			/// The device's bound address; for Who-Is the filter of the answers.
		Poco::Clock started;
		Poco::Clock lastAttempt;
		bool attempted;
			/// The retry step worked on the request once: the first attempt is made at once, later ones
			/// at most one per 100 ms.
		bool reported;
			/// A console line about a stuck request was written already.
	};

	class DataRequestWhoIs: public DataRequest
	{
	public:
		explicit DataRequestWhoIs(NotificationRequestWhoIs* request);

		std::int32_t lowLimit;
		std::int32_t highLimit;
		std::vector<ZT::BACnet::DataType::BACnetAddress> responders;
			/// Sources already reported.
	};

	class DataRequestDeviceAccess: public DataRequest
	{
	public:
		explicit DataRequestDeviceAccess(NotificationRequestDeviceAccess* request);

		DataRequestDeviceAccess* deviceAccess() override;

		std::uint32_t deviceInstance;
		bool addressBound;
	};

	class DataRequestObjectAccess: public DataRequestDeviceAccess
	{
	public:
		explicit DataRequestObjectAccess(NotificationRequestObjectAccess* request);

		ZT::BACnet::DataType::ObjectIdentifier objectIdentifier;
	};

	class DataRequestPropertyAccess: public DataRequestObjectAccess
		/// Used as is for ReadProperty.
	{
	public:
		explicit DataRequestPropertyAccess(NotificationRequestPropertyAccess* request);

		DataPropertyRef propertyRef;
	};

	class DataRequestWP: public DataRequestPropertyAccess
	{
	public:
		explicit DataRequestWP(NotificationRequestWP* request);

		std::uint8_t priority;
		std::vector<ZT::BACnet::DataApplicationValue> values;
			/// The value as linked primitives.
	};

	class DataRequestRR: public DataRequestPropertyAccess
	{
	public:
		explicit DataRequestRR(NotificationRequestRR* request);

		BACnet_Read_Range_Data rangeData;
			/// Object, property, kind, reference and count as the stack takes them.
	};

	class DataRequestSubscribeCOV: public DataRequestPropertyAccess
	{
	public:
		explicit DataRequestSubscribeCOV(NotificationRequestSubscribeCOV* request);

		BACnet_Subscribe_COV_Data covData;
	};

	class DataRequestRPM: public DataRequestDeviceAccess
	{
	public:
		explicit DataRequestRPM(NotificationRequestRPM* request);
		~DataRequestRPM() override;

		BACnet_Read_Access_Data* readAccessData;
			/// One record per object with its property references; owned.
	};

	class DataRequestWPM: public DataRequestDeviceAccess
	{
	public:
		explicit DataRequestWPM(NotificationRequestWPM* request);
	};

	class DataCOVSubscriberProcess
		/// The subscriptions made under one subscriber process identifier.
	{
	public:
		class DataSubscription
		{
		public:
			DataSubscription(const DataPropertyKey& key, std::uint32_t timeRemaining);

			DataPropertyKey key;
			std::uint32_t timeRemaining;
				/// Seconds.
		};

		DataCOVSubscriberProcess(std::uint32_t processIdentifier, Poco::NotificationQueue* queue,
			const ZT::BACnet::DataType::BACnetDeviceObjectReference& subscriber);

		bool registerSubscription(const DataSubscription& subscription, bool cancel);
			/// Adds, refreshes or (cancel) removes the subscription of that key.

		bool monitorSubscriptions(unsigned int seconds);
			/// Counts the subscriptions down; true when none is left.

		bool covers(const BACnet_COV_Data& notification) const;
			/// Whether a subscription of the process names the notifying device and object and one of
			/// the notified properties.

		std::uint32_t processIdentifier;
		Poco::NotificationQueue* queue;
		ZT::BACnet::DataType::BACnetDeviceObjectReference subscriber;
		std::forward_list<DataSubscription> subscriptions;
			/// Newest first.
	};

	explicit KemBACnetClient(bool clientOnly, Poco::NotificationQueue* bacnetQueue = nullptr);
		/// Registers the engine's handlers with the stack. A client-only engine is not supported
		/// (Poco::NotImplementedException). bacnetQueue is where the per-device limits post the
		/// requests they held back when the engine answers.

	~KemBACnetClient();
		/// Unregisters the handlers and deletes the outstanding requests unanswered.

	void readProperty(NotificationRequestRP* request);
	void readPropertyMultiple(NotificationRequestRPM* request);
	void readRange(NotificationRequestRR* request);
	void writeProperty(NotificationRequestWP* request);
	void writePropertyMultiple(NotificationRequestWPM* request);
		/// Not carried out: answered at once with the error services / optional functionality not
		/// supported.
	void subscribeCOV(NotificationRequestSubscribeCOV* request);
	int whoIs(NotificationRequestWhoIs* request);
		/// Sends the Who-Is to the B/IP broadcast address at once; 0, or -1 when the request ended.

	void dispatch(NotificationRequest* request);
		/// Hands a request to the operation of its kind.

	int retryIfNeeded();
		/// The retry step over every outstanding request; 0.

	void tickSeconds(unsigned int seconds);
		/// The COV subscriptions' countdown.

	static void failRequest(NotificationRequest* request, const ZT::BACnet::DataError& error,
		Poco::NotificationQueue* bacnetQueue = nullptr);
		/// Answers a request that cannot be served (the client is off) with the error (any thread). The
		/// answer frees the request's slot of the per-device limits and posts what those held back to
		/// bacnetQueue.

	static int requestLimitMs();
		/// The longest a device request stays with the engine once its device is bound: the stack's
		/// transaction with all its retransmissions and one more APDU time-out. Any thread.

	static int localReadProperty(NotificationRequestRP* request, const std::string* text);
		/// Reads a property of an object of a served device (the controller's own or a routed one) from
		/// the object itself, without the network: 1 when answered, 0 when answered with an error, -1
		/// when the device is not served here. Server thread.

	static int localReadPropertyMultiple(NotificationRequestRPM* request, const std::string* text);
		/// Always -1.

	static int localReadRange(NotificationRequestRR* request, const std::string* text);
		/// Reads the log of a Trend Log (Multiple) of a served device: the number of records, or -1
		/// when not a local read. Server thread.

	static std::uint32_t getNewCOVSubscriberProcessIdentifier();
		/// 1, 2, ...; 0 when identifiers are used up. Any thread.

	static bool registerCOVSubscription(std::uint32_t processIdentifier, Poco::NotificationQueue* queue,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& subscriber,
		const DataCOVSubscriberProcess::DataSubscription& subscription, bool cancel);

	static void monitorCOVSubscriberProcesses(unsigned int seconds);

	static void enableCOVBroadcasts(Poco::NotificationQueue* queue);
	static void disableCOVBroadcasts(Poco::NotificationQueue* queue);
		/// Unconfirmed notifications with process identifier 0 go to every enabled queue.

	static void respondCOV(const BACnet_COV_Data& notification, const BACnet_Device_Address* source, bool confirmed);
		/// Delivers a notification to the process it names, when a subscription of that process covers it
		/// and the source is the notifying device's bound address.

	static void prepareLinkedPropertyValueList(BACnet_Property_Value* values, unsigned int count);

	static std::size_t outstandingRequests();
		/// Requests not yet answered.

	static void holdAnswers();
		/// The answers that the calling thread makes from now on wait for releaseAnswers(): the server
		/// loop holds those of a burst of replies, so that each caller is woken once for all of its answers
		/// instead of once per reply.

	static void releaseAnswers();
		/// Hands the held answers to their callers in the order they were made, and holds no more.

	static const unsigned int COV_VALUE_SLOTS = 10;

private:
	KemBACnetClient(const KemBACnetClient&) = delete;
	KemBACnetClient& operator=(const KemBACnetClient&) = delete;

	static void initServiceHandlers(bool install);
	static bool bindDeviceAddress(std::uint32_t deviceInstance, unsigned* maxApdu, BACnet_Device_Address* address);
		/// The address of a device: the controller's own B/IP address for its own device, else the
		/// stack's binding (false while there is none).
	static void prepareAddressBoundRequest(DataRequestDeviceAccess* request);
	static void forgetSilentBinding(const DataRequestDeviceAccess& request);
		/// A bound request got no answer: the device's binding to the request's address is dropped (unless
		/// it is the controller's own device or was bound anew meanwhile) and a Who-Is asks for the device.
	static void endRequestsAtTakenAddress(std::uint32_t deviceInstance, const BACnet_Device_Address* source);
		/// Another device announced itself from the address of outstanding requests: they fail, since any
		/// answer from there now comes from another device.
	static void reportDuplicate(std::uint32_t deviceInstance, const BACnet_Device_Address* source);
		/// A device announced itself from another address than the one it is bound to: logged once per
		/// device and address.
	static void addRequest(DataRequest* request);
	static bool retry(DataRequest* request);
	static bool retry(DataRequest* request, const Poco::Clock& now);
		/// The retry step at the time now (one reading of the clock for a walk over the requests).
	static std::uint8_t sendRequest(DataRequestDeviceAccess* request, bool& ok);
	static std::uint8_t sendReadRangeRequest(DataRequestRR* request, bool& ok);
	static std::unique_ptr<DataRequest> findAndRemoveRequestByAddress(std::uint8_t invokeId, const BACnet_Device_Address* source);
	static std::unique_ptr<DataRequest> removeRequestByAddress(std::uint8_t invokeId, const BACnet_Device_Address* source);
		/// As findAndRemoveRequestByAddress, without a console line when there is none.
	template <class Expected, bool exactly = false>
	static Expected* expectRequest(std::unique_ptr<DataRequest>& found);
		/// The request found as the kind a reply answers (exactly: that class, not one derived from it); a
		/// request of another kind is answered with unusableReply() and null is returned.
	static ZT::BACnet::DataError unusableReply();
		/// The failure of a request whose device answered with nothing that answers it: a reply of another
		/// kind, of a service the engine has no handler for, or one that does not decode.
	static std::unique_ptr<DataRequest> removeRequest(const DataRequest* request);
	static void respond(DataRequest* request, Poco::AutoPtr<NotificationResponseBase> response,
		Poco::NotificationQueue* bacnetQueue = _pBACnetQueue);
	static void handleFail(const BACnet_Device_Address* address, std::uint8_t invokeId, const ZT::BACnet::DataError& error);
	static void handleFail(DataRequest* request, const ZT::BACnet::DataError& error);
	static Poco::AutoPtr<NotificationResponseBase> errorResponse(const DataRequest* request, const ZT::BACnet::DataError& error);
	static void deliver(NotificationRequest* request, Poco::NotificationQueue* replyQueue,
		const Poco::AutoPtr<NotificationResponseBase>& response);
		/// Attaches the answer to a request with an event, or puts it on the reply queue.

	static void handlerIAm(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source);
	static void handlerAckRP(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
		BACnet_Confirmed_Service_ACK_Data* data);
	static void handlerAckRPM(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
		BACnet_Confirmed_Service_ACK_Data* data);
	static void handlerAckRR(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
		BACnet_Confirmed_Service_ACK_Data* data);
	static void handlerAckWP(BACnet_Device_Address* source, std::uint8_t invokeId);
	static void handlerConfirmedSubscribeCOVNotification(BACnet_Device_Address* source, std::uint8_t invokeId);
	static void handlerConfirmedCOVNotification(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
		BACnet_Confirmed_Service_Data* data);
	static void handlerUnconfirmedCOVNotification(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source);
	static void handlerError(BACnet_Device_Address* source, std::uint8_t invokeId, BACNET_ERROR_CLASS errorClass,
		BACNET_ERROR_CODE errorCode);
	static void handlerAbort(BACnet_Device_Address* source, std::uint8_t invokeId, std::uint8_t reason, bool server);
	static void handlerReject(BACnet_Device_Address* source, std::uint8_t invokeId, std::uint8_t reason);
	static void handlerUnhandledReply(BACnet_Device_Address* source, std::uint8_t invokeId);
		/// An answer of a service the engine has no handler for ended a transaction: its request, if it
		/// is the engine's, fails at once instead of staying listed under an invoke id the stack reuses.

	static void AppendObjectResponseRPM(const BACnet_Read_Access_Data* record, std::vector<DataResponseRPM>& results,
		const std::vector<ZT::BACnet::DataType::ReadAccessResult::ValueOctets>* octets = nullptr);

	static std::list<std::unique_ptr<DataRequest>> _pRequests;
		/// Outstanding requests in order of creation (server thread only).
	static Poco::NotificationQueue* _pBACnetQueue;

	static std::forward_list<DataCOVSubscriberProcess> _covSubscriberProcesses;
	static std::forward_list<Poco::NotificationQueue*> _covBroadcastQueues;
	static Poco::FastMutex _mutexCOV;
	static std::uint32_t _nextFreeSubscriberProcessIdentifier;

	struct HeldAnswer
	{
		Poco::AutoPtr<NotificationRequest> request;
		Poco::NotificationQueue* replyQueue;
		Poco::AutoPtr<NotificationResponseBase> response;
	};
	static thread_local bool _holdingAnswers;
	static thread_local std::vector<HeldAnswer> _heldAnswers;

	bool _clientOnly;
};

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_KemBACnetClient_INCLUDED
