//
// NotificationRequest.h
//
// The request notifications that other threads send to the BACnet client.
//

#ifndef ZT_BACnetServer_Client_NotificationRequest_INCLUDED
#define ZT_BACnetServer_Client_NotificationRequest_INCLUDED

#include "ZT_BACnetServer/Client/AnswerSignal.h"
#include "ZT_BACnetServer/Client/DataObjectKey.h"
#include "ZT_BACnetServer/Client/DataPropertyRef.h"

#include "ZT_BACnet/DataType/BACnetAddress.h"
#include "ZT_BACnet/DataType/BACnetDeviceObjectReference.h"
#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Utility/Notification.h"

#include <bacnet-stack/cov.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readrange.h>

#include <Poco/AutoPtr.h>
#include <Poco/Event.h>
#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ZT {
namespace BACnet {
namespace Client {

template <class Reference>
class DataObjectProperties: public ZT::BACnet::DataType::ObjectIdentifier
	/// One object (the base) and a list of its properties, for the requests that address several objects.
{
public:
	DataObjectProperties() = default;

	explicit DataObjectProperties(const ZT::BACnet::DataType::ObjectIdentifier& object):
		ZT::BACnet::DataType::ObjectIdentifier(object)
	{
	}

	~DataObjectProperties() override = default;

	std::vector<Reference> properties;
};

class NotificationRequest: public ZT::Utility::Notification
	/// The base of every request to the BACnet client. The engine attaches its answers to the
	/// request (when the request carries an event) or puts them on the response queue.
	///
	/// A synchronous caller lets the request own its signal (useOwnEvent()): the signal then lives
	/// as long as the last holder of the request, so an answer that arrives after the caller gave
	/// up (cancel()) signals a signal that still exists and is dropped.
{
public:
	using Ptr = Poco::AutoPtr<NotificationRequest>;

	enum SERVICE
		/// Which request it is, set by the class of the request: the engine dispatches every request on it
		/// instead of trying the classes one by one.
	{
		SERVICE_NONE,
		SERVICE_WHO_IS,
		SERVICE_READ_PROPERTY,
		SERVICE_READ_RANGE,
		SERVICE_WRITE_PROPERTY,
		SERVICE_SUBSCRIBE_COV,
		SERVICE_READ_PROPERTY_MULTIPLE,
		SERVICE_WRITE_PROPERTY_MULTIPLE
	};

	NotificationRequest(ACTION action, Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	void useOwnEvent();
		/// Makes the request's own auto-reset signal what its answers set (in place of pEvent).

	AnswerSignal& ownEvent();
		/// The request's own signal.

	bool waitedFor() const;
		/// A caller waits on the request's own signal or on pEvent: its answers are attached to it.

	void attachResponse(const Poco::AutoPtr<ZT::Utility::Notification>& answer);
		/// Appends an answer for the waiter and sets the event (server thread). A cancelled request
		/// takes no answer.

	Poco::AutoPtr<ZT::Utility::Notification> takeResponse();
		/// The oldest answer not yet taken, or null. Answers taken are kept as the last response.

	void cancel();
		/// The waiter gave up: later answers are dropped.

	bool answered() const;
		/// An answer was attached (any thread, without a lock).

	Poco::AutoPtr<ZT::Utility::Notification> response;
		/// The last answer taken by the waiter (or attached, for a request that nobody waits on).

	ZT::BACnet::DataType::BACnetDeviceObjectReference requester;
		/// The local object that asks.

	SERVICE service() const;
		/// The service the request asks for; SERVICE_NONE for a request of no class of its own.

protected:
	~NotificationRequest() override;

	SERVICE _service;

private:
	AnswerSignal _ownSignal;
	bool _usesOwnSignal;
	mutable Poco::FastMutex _responseMutex;
	std::vector<Poco::AutoPtr<ZT::Utility::Notification>> _pending;
		/// Answers not yet taken, oldest first. Most requests are answered once, and many through a queue instead:
		/// a vector costs them no allocation until an answer is attached (a deque allocates as it is made).
	std::atomic<bool> _cancelled;
	std::atomic<bool> _answered;
};

class NotificationRequestWhoIs: public NotificationRequest
	/// A Who-Is; its I-Am answers are filtered by address unless that is empty.
{
public:
	NotificationRequestWhoIs(Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetAddress& target, int low, int high,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	ZT::BACnet::DataType::BACnetAddress address;
		/// Only I-Am from this address count, unless it is empty.

	int lowLimit;
		/// The lowest device instance asked for; negative for every device.

	int highLimit;
		/// The highest; negative with a non-negative lowLimit: only device lowLimit.

protected:
	~NotificationRequestWhoIs() override;
};

class NotificationRequestDeviceAccess: public NotificationRequest
	/// A request addressed to one device.
{
public:
	using Ptr = Poco::AutoPtr<NotificationRequestDeviceAccess>;

	NotificationRequestDeviceAccess(ACTION action, unsigned int deviceInstance, Poco::NotificationQueue* responseQueue,
		Poco::Event* event, const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	unsigned int deviceInstance;
		/// The device asked.
	bool boundOnly;
		/// The request does not wait for the device's address: when the client has no binding for the
		/// device, it asks for one (Who-Is) and answers at once with unknown-device.

protected:
	~NotificationRequestDeviceAccess() override;
};

class NotificationRequestObjectAccess: public NotificationRequestDeviceAccess
	/// A request addressed to one object of a device.
{
public:
	NotificationRequestObjectAccess(ACTION action, const DataObjectKey& key, Poco::NotificationQueue* responseQueue,
		Poco::Event* event, const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	ZT::BACnet::DataType::ObjectIdentifier objectIdentifier;
		/// The object.

protected:
	~NotificationRequestObjectAccess() override;
};

class NotificationRequestPropertyAccess: public NotificationRequestObjectAccess
	/// A request addressed to one property of an object.
{
public:
	NotificationRequestPropertyAccess(ACTION action, const DataPropertyKey& key, Poco::NotificationQueue* responseQueue,
		Poco::Event* event, const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	DataPropertyKey getKey() const;
		/// Device, object and property of the request.

	DataPropertyRef propertyRef;
		/// The property and array index.

protected:
	~NotificationRequestPropertyAccess() override;
};

class NotificationRequestRP: public NotificationRequestPropertyAccess
	/// A ReadProperty.
{
public:
	NotificationRequestRP(const DataPropertyKey& key, Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	void getReadPropertyData(BACnet_Read_Property_Data& data) const;
		/// Object, property and array index; no application data. The error fields stay.

protected:
	~NotificationRequestRP() override;
};

class NotificationRequestRR: public NotificationRequestPropertyAccess
	/// A ReadRange.
{
public:
	NotificationRequestRR(const DataPropertyKey& key, const ZT::BACnet::Service::ObjectAccess::ReadRange::Range& range,
		Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	void getReadRangeData(BACnet_Read_Range_Data& data) const;
		/// Object, property, array index, request kind, the range's reference and count.

	ZT::BACnet::Service::ObjectAccess::ReadRange::Range range;
		/// Kind, reference and count.

protected:
	~NotificationRequestRR() override;
};

class NotificationRequestWP: public NotificationRequestPropertyAccess
	/// A WriteProperty.
{
public:
	NotificationRequestWP(const DataPropertyKey& key, unsigned char priority, const ZT::BACnet::ValueContainer& value,
		Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	unsigned char priority;
		/// The write priority.

	ZT::BACnet::ValueContainer value;
		/// The value to write.

protected:
	~NotificationRequestWP() override;
};

class NotificationRequestSubscribeCOV: public NotificationRequestPropertyAccess
	/// A SubscribeCOV, or with an increment a SubscribeCOVProperty (a subscription to one property of a remote
	/// object).
{
public:
	class Parameters
	{
	public:
		Parameters();

		std::uint32_t subscriberProcessIdentifier;
		bool cancellationRequest;
		bool issueConfirmedNotifications;
		std::uint32_t lifetime;
			/// Seconds.
		bool covIncrementPresent;
		float covIncrement;
			/// Sent only when present: the request is then a SubscribeCOVProperty of the key's property, else a
			/// SubscribeCOV of its object.
	};

	NotificationRequestSubscribeCOV(const DataPropertyKey& key, const Parameters& parameters,
		Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	void setBACnetSubscribeCOVData(BACnet_Subscribe_COV_Data& data) const;
		/// Fills the stack's record; no error, no link.

	Parameters parameters;

protected:
	~NotificationRequestSubscribeCOV() override;
};

class NotificationRequestRPM: public NotificationRequestDeviceAccess
	/// A ReadPropertyMultiple.
{
public:
	using Parameter = DataObjectProperties<DataPropertyRef>;
		/// One object and the properties to read of it.

	NotificationRequestRPM(unsigned int deviceInstance, const std::vector<Parameter>& parameters,
		Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	std::vector<Parameter> parameters;

protected:
	~NotificationRequestRPM() override;
};

class NotificationRequestWPM: public NotificationRequestDeviceAccess
	/// A WritePropertyMultiple. The engine does not carry it out and answers it with an error.
{
public:
	using Parameter = DataObjectProperties<DataPropertyRefWP>;
		/// One object and the properties (with priority and value) to write to it.

	NotificationRequestWPM(unsigned int deviceInstance, const std::vector<Parameter>& parameters,
		Poco::NotificationQueue* responseQueue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& requester);

	std::vector<Parameter> parameters;

protected:
	~NotificationRequestWPM() override;
};

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_NotificationRequest_INCLUDED
