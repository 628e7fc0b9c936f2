//
// ServiceHelper.h
//
// How any thread asks the BACnet client for a read, write, range read, Who-Is or COV subscription.
//

#ifndef ZT_BACnetServer_Client_ServiceHelper_INCLUDED
#define ZT_BACnetServer_Client_ServiceHelper_INCLUDED

#include "ZT_BACnetServer/Client/DataObjectKey.h"
#include "ZT_BACnetServer/Client/DataResponse.h"
#include "ZT_BACnetServer/Client/NotificationRequest.h"
#include "ZT_BACnetServer/Client/NotificationResponse.h"

#include "ZT_BACnet/DataError.h"
#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRangeAck.h"
#include "ZT_BACnet/ValueContainer.h"

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/HashMap.h>
#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>
#include <Poco/RefCountedObject.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {

class ServiceHelper
	/// The base of everything that talks to remote BACnet devices through the client engine on the
	/// BACnet server thread: the web service's handlers, the apps and the server's trend logs. A
	/// subclass names the BACnet queue, the queue its asynchronous answers and COV notifications
	/// arrive on, and the local object it asks for.
	///
	/// Synchronous calls block the caller on the request's event until the server thread has attached
	/// the answer, for at most apdu_timeout() x apdu_retries() + 3000 ms, and end within about a
	/// second when STOP_RUNNING heads the response queue; they return 0 (no answer), 1 (success) or 2
	/// (failure, the error in *error and logged as definition 2001, 2002 or 2003). They must not be
	/// called on the BACnet server thread.
	/// Asynchronous calls return the request's id (0 when nothing was sent); the answer arrives on
	/// getQueueResponse() with that id.
	///
	/// Device-addressed requests pass the per-device limits of bn_device_max_active_requests.
{
public:
	using ReadRangeResult = ZT::BACnet::Service::ObjectAccess::ReadRangeAck::Result;
	using Range = ZT::BACnet::Service::ObjectAccess::ReadRange::Range;

	ServiceHelper();
		/// Takes the time limit from the stack's APDU timeout and retries.

	virtual ~ServiceHelper();

	virtual Poco::NotificationQueue* getQueueBACnetClient() const = 0;
		/// The BACnet queue, or null when there is no BACnet client.

	virtual Poco::NotificationQueue* getQueueResponse() const = 0;
		/// Where asynchronous answers and COV notifications arrive; its head is watched for
		/// STOP_RUNNING while a synchronous call waits.

	virtual ZT::BACnet::DataType::BACnetDeviceObjectReference getDeviceObjectReferenceBACnetServer() const;
		/// The local object on whose behalf requests are made; none by default.

	int syncRP(const DataPropertyKey& key, ZT::BACnet::ValueContainer& value, ZT::BACnet::DataError* error,
		const std::string* text = nullptr);
	int syncRPM(unsigned int deviceInstance, std::vector<NotificationRequestRPM::Parameter> parameters,
		std::vector<DataResponseRPM>& out, ZT::BACnet::DataError* error, const std::string* text = nullptr);
	int syncRR(const DataPropertyKey& key, const Range& range, ReadRangeResult& out, ZT::BACnet::DataError* error,
		const std::string* text = nullptr);
	int syncWP(const DataPropertyKey& key, unsigned int priority, const ZT::BACnet::ValueContainer& value,
		ZT::BACnet::DataError* error);
	int syncSubscribeCOV(const DataPropertyKey& key, const NotificationRequestSubscribeCOV::Parameters& parameters,
		ZT::BACnet::DataError* error);
		/// The subscription's notifications arrive on getQueueResponse().
	int syncWhoIs(const ZT::BACnet::DataType::BACnetAddress& target, int low, int high, std::vector<DataResponseWhoIs>& out,
		ZT::BACnet::DataError* error);
		/// Appends one entry per I-Am until the collection period ends (then 1).

	std::uint32_t asyncRP(const DataPropertyKey& key);
	std::uint32_t asyncRPM(unsigned int deviceInstance, std::vector<NotificationRequestRPM::Parameter> parameters);
	std::uint32_t asyncRR(const DataPropertyKey& key, const Range& range);
	std::uint32_t asyncWP(const DataPropertyKey& key, unsigned int priority, const ZT::BACnet::ValueContainer& value);
	std::uint32_t asyncSubscribeCOV(const DataPropertyKey& key, const NotificationRequestSubscribeCOV::Parameters& parameters);
	std::uint32_t asyncWhoIs(const ZT::BACnet::DataType::BACnetAddress& target, int low, int high);

	bool tryWait(AnswerSignal& event);
		/// Waits in one-second slices up to the time limit; false at the limit or when STOP_RUNNING
		/// heads the response queue (the stop flag is then set for good).

	void manageFailureResponse(const ZT::BACnet::DataError& error) const;
		/// Logs the failure: definition 2002 (abort reason), 2003 (reject reason) or 2001 (class, code).

	void manageObjectAccessFailureResponse(Poco::AutoPtr<ZT::Utility::Notification> response, ZT::BACnet::DataError* error);
		/// Logs the error of a failure response and copies it to *error.

	static std::uint32_t getNewCOVSubscriberProcessIdentifier();
		/// A fresh subscriber process identifier; 0 when none is left.

	static bool stopRequested(Poco::NotificationQueue* queue);
		/// Whether a STOP_RUNNING notification heads the queue; looks under the queue's lock and takes
		/// nothing out.

	bool stopped() const;
		/// A stop request was seen while waiting.

	int timeLimitMs() const;

	void setTimeLimitMs(int limitMs);
		/// How long the synchronous calls wait from now on: a caller with a deadline of its own gives the
		/// time it has left. 0 or less: they do not wait. The limit belongs to this object, which (like its
		/// stop flag) serves one thread at a time: the web service makes a helper for each request.

	void setBoundDevicesOnly(bool boundOnly);
		/// From now on the synchronous device requests do not wait for a device the client has no address
		/// for: the client asks for its binding and they fail at once with unknown-device (result 2).

	void setWaitersPerDevice(unsigned int waiters, std::uint32_t unlimitedDevice);
		/// From now on the synchronous device requests of this object wait on one device only while fewer
		/// than waiters synchronous requests of such objects wait on it: a request that finds no free place
		/// within WAITER_ADMISSION_MS fails with device / busy (result 2) and is not sent. A device that answered
		/// its last request (within an APDU time-out) is slow, not silent: 16 more requests queue for its places
		/// for as long as their caller waits (timeLimitMs()) and the device goes on answering, and only those
		/// beyond fail so. 0 (the default)
		/// admits every request, as do the requests to unlimitedDevice (the controller's own, which answers
		/// without the network). The web service limits its request threads so: a device that does not
		/// answer holds a few of them for the client's time-out, not every thread the clients start.

	static bool isDeviceSilent(std::uint32_t deviceInstance);
		/// Whether the last limited synchronous request that ended on the device got no answer from it (no
		/// binding, or none within the client's time-out): a busy failure of such a device says it does not
		/// answer; of any other, that it is in use.

	static const unsigned int WAITER_ADMISSION_MS = 500;

	class RequestLink: public Poco::RefCountedObject
		/// One outstanding request of a limited device.
	{
	public:
		RequestLink(Poco::AutoPtr<NotificationRequestDeviceAccess> request, bool sent);

		Poco::AutoPtr<NotificationRequestDeviceAccess> request;
		Poco::AutoPtr<RequestLink> next;
		bool sent;
			/// Posted to the BACnet queue and counted as active.

	protected:
		~RequestLink() override;
	};

	class DeviceRequests
		/// The limit and the outstanding requests of one device, in arrival order.
	{
	public:
		DeviceRequests();

		std::uint32_t maxActiveRequests;
		std::uint32_t activeRequests;
		Poco::AutoPtr<RequestLink> head;
		Poco::AutoPtr<RequestLink> tail;
	};

	static void dbGetDeviceMaxActiveRequests();
		/// Rebuilds the per-device limits from bn_device_max_active_requests.

	void sequentialAppend(Poco::AutoPtr<NotificationRequestDeviceAccess> request);
		/// Posts the request to getQueueBACnetClient(), or holds it back while its device has all
		/// its requests in flight.

	static void sequentialNext(NotificationResponseBase* response, Poco::NotificationQueue* queue);
		/// Releases the slot of the answered request and posts the device's next held-back request
		/// onto queue when a slot is free.

	static bool getDeviceRequests(std::uint32_t deviceInstance, DeviceRequests& out);
		/// A copy of a limited device's state; false for an unlimited device.

	static const std::string _txtResponseNullPtr;

private:
	template <class Request>
	int syncDeviceRequest(Poco::AutoPtr<Request> request, Poco::AutoPtr<ZT::Utility::Notification>& answer,
		ZT::BACnet::DataError* error, ZT::Utility::Notification::ACTION success);
		/// Posts a device request and waits; 1 with the answer on success, 0 or 2 otherwise.

	template <class Request>
	std::uint32_t asyncDeviceRequest(Poco::AutoPtr<Request> request);

	static void post(Poco::NotificationQueue* queue, const Poco::AutoPtr<NotificationRequest>& request);
		/// Puts a request on the BACnet queue and wakes the server loop for it.
	static bool postNextHeldBack(DeviceRequests& device, Poco::AutoPtr<RequestLink> from, Poco::NotificationQueue* queue);
		/// Posts the first held-back request from the link on when a slot is free (without the wake-up); true
		/// when one was posted.

	int _timeLimitMs;
	bool _stop;
	bool _boundOnly;
	unsigned int _waitersPerDevice;
	std::uint32_t _unlimitedDevice;

	static Poco::HashMap<std::uint32_t, DeviceRequests> _sequentialRequests;
	static Poco::FastMutex _mutexSequentialRequests;
	static std::atomic<bool> _deviceLimitsSet;
		/// Some device has a limit: without one, requests are posted and answered without the lock.
};

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_ServiceHelper_INCLUDED
