//
// NotificationRequest.cpp
//

#include "ZT_BACnetServer/Client/NotificationRequest.h"

#include <bacnet-stack/strings.h>

namespace ZT {
namespace BACnet {
namespace Client {

using ZT::BACnet::DataType::BACnetDeviceObjectReference;
using ZT::Utility::Notification;

namespace
{
	/// Object, property and array index of a property request into a stack record that names them so
	/// (ReadProperty, ReadRange), with no application data yet.
	template <class Record>
	void setPropertyReference(const NotificationRequestPropertyAccess& request, Record& data)
	{
		data.object_type = request.objectIdentifier.getObjectType();
		data.object_instance = request.objectIdentifier.getInstance();
		data.object_property = request.propertyRef.propertyIdentifier;
		// The request has its own form of "no index"; getStackArrayIndex() gives the one the
		// stack's records use.
		data.array_index = request.propertyRef.getStackArrayIndex();
		// Whoever needs a buffer must attach it after this call, as localReadProperty() does.
		data.application_data = nullptr;
		data.application_data_len = 0;
	}
}

//
// NotificationRequest
//

NotificationRequest::NotificationRequest(ACTION requestAction, Poco::NotificationQueue* queue, Poco::Event* event,
		const BACnetDeviceObjectReference& requesterReference):
	Notification(requestAction, UNDEFINED, queue, event),
	requester(requesterReference),
	_service(SERVICE_NONE),
	_usesOwnSignal(false),
	_cancelled(false),
	_answered(false)
{
}

NotificationRequest::~NotificationRequest() = default;

// Makes attachResponse() set the request's own signal instead of pEvent. Call it before the
// request is handed over: the signal is chosen when an answer arrives, and a later switch would
// leave the waiter on a signal that was never set.
void NotificationRequest::useOwnEvent()
{
	_usesOwnSignal = true;
}

// The reference points into the request, so the waiter must keep the request alive while it waits.
AnswerSignal& NotificationRequest::ownEvent()
{
	useOwnEvent();
	return _ownSignal;
}

// False means that no signal will be set when an answer is attached.
bool NotificationRequest::waitedFor() const
{
	return _usesOwnSignal || pEvent != nullptr;
}

// Queues an answer and then wakes the waiter. The order matters: the answer is stored first, then
// the flag, then the signal, so a woken thread finds all of it.
void NotificationRequest::attachResponse(const Poco::AutoPtr<Notification>& answer)
{
	{
		Poco::FastMutex::ScopedLock lock(_responseMutex);
		// After cancel() the answer is dropped, with neither the flag nor the signal set.
		if (_cancelled)
			return;
		_pending.push_back(answer);
	}
	_answered.store(true, std::memory_order_release);
	// Signalled outside the lock, so the woken thread does not run straight into a held mutex in
	// takeResponse(). The own signal wins if an event was given as well.
	if (_usesOwnSignal)
		_ownSignal.set();
	else if (pEvent)
		pEvent->set();
}

// Hands out the answers in the order they arrived. A Who-Is can have several: after A and B, three
// calls give A, B and null.
Poco::AutoPtr<Notification> NotificationRequest::takeResponse()
{
	Poco::FastMutex::ScopedLock lock(_responseMutex);
	if (_pending.empty())
		return Poco::AutoPtr<Notification>();
	// The member keeps a reference to the answer taken last; an empty call returns null but leaves
	// the member unchanged.
	response = _pending.front();
	_pending.erase(_pending.begin());
	return response;
}

// Discards the waiting answers and refuses later ones. Both happen under the mutex of
// attachResponse(), so no answer can slip in between. It cannot be undone, and answered() keeps
// its value.
void NotificationRequest::cancel()
{
	Poco::FastMutex::ScopedLock lock(_responseMutex);
	_cancelled = true;
	_pending.clear();
}

NotificationRequest::SERVICE NotificationRequest::service() const
{
	return _service;
}

bool NotificationRequest::answered() const
{
	// Pairs with the release store in attachResponse(). It tells that an answer has arrived at
	// some time and stays true after takeResponse() has emptied the queue.
	return _answered.load(std::memory_order_acquire);
}

//
// NotificationRequestWhoIs
//

NotificationRequestWhoIs::NotificationRequestWhoIs(Poco::NotificationQueue* queue, Poco::Event* event,
		const ZT::BACnet::DataType::BACnetAddress& target, int low, int high, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequest(WHO_IS, queue, event, requesterReference),
	address(target),
	lowLimit(low),
	highLimit(high)
{
	// Set in the body because a derived class cannot initialise a member of its base; until here
	// the service is SERVICE_NONE.
	_service = SERVICE_WHO_IS;
}

NotificationRequestWhoIs::~NotificationRequestWhoIs() = default;

//
// Device, object and property requests
//

NotificationRequestDeviceAccess::NotificationRequestDeviceAccess(ACTION requestAction, unsigned int device,
		Poco::NotificationQueue* queue, Poco::Event* event, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequest(requestAction, queue, event, requesterReference),
	deviceInstance(device),
	boundOnly(false)
{
}

NotificationRequestDeviceAccess::~NotificationRequestDeviceAccess() = default;

// The key is split up: its device instance goes to the base class, and its conversion to a number
// gives the packed object identifier of type and instance.
NotificationRequestObjectAccess::NotificationRequestObjectAccess(ACTION requestAction, const DataObjectKey& key,
		Poco::NotificationQueue* queue, Poco::Event* event, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestDeviceAccess(requestAction, key.deviceInstance, queue, event, requesterReference),
	objectIdentifier(static_cast<std::uint32_t>(key))
{
}

NotificationRequestObjectAccess::~NotificationRequestObjectAccess() = default;

NotificationRequestPropertyAccess::NotificationRequestPropertyAccess(ACTION requestAction, const DataPropertyKey& key,
		Poco::NotificationQueue* queue, Poco::Event* event, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestObjectAccess(requestAction, key, queue, event, requesterReference),
	propertyRef(key)
{
}

NotificationRequestPropertyAccess::~NotificationRequestPropertyAccess() = default;

// Put together from the current members, so it follows any change made to them after construction.
DataPropertyKey NotificationRequestPropertyAccess::getKey() const
{
	return DataPropertyKey(deviceInstance, objectIdentifier, propertyRef);
}

//
// ReadProperty
//

NotificationRequestRP::NotificationRequestRP(const DataPropertyKey& key, Poco::NotificationQueue* queue, Poco::Event* event,
		const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestPropertyAccess(READ, key, queue, event, requesterReference)
{
	// The action READ is shared with ReadRange and ReadPropertyMultiple; only the service tells
	// these requests apart.
	_service = SERVICE_READ_PROPERTY;
}

NotificationRequestRP::~NotificationRequestRP() = default;

void NotificationRequestRP::getReadPropertyData(BACnet_Read_Property_Data& data) const
{
	setPropertyReference(*this, data);
}

//
// ReadRange
//

NotificationRequestRR::NotificationRequestRR(const DataPropertyKey& key,
		const ZT::BACnet::Service::ObjectAccess::ReadRange::Range& requestRange, Poco::NotificationQueue* queue,
		Poco::Event* event, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestPropertyAccess(READ, key, queue, event, requesterReference),
	range(requestRange)
{
	_service = SERVICE_READ_RANGE;
}

NotificationRequestRR::~NotificationRequestRR() = default;

// Fills the whole record for a range read, including the fields that belong to the answer, which
// start empty so that a read that finds nothing reports no items.
void NotificationRequestRR::getReadRangeData(BACnet_Read_Range_Data& data) const
{
	setPropertyReference(*this, data);
	bitstring_init(&data.ResultFlags);
	data.RequestType = range.getKind();
	data.Overhead = 0;
	data.ItemCount = 0;
	data.FirstSequence = 0;
	// RefIndex and RefTime share storage in the stack's record, so only the one that fits the kind
	// may be written. A range by position with reference 101 sets RefIndex to 101; a range by time
	// sets RefTime.
	if (data.RequestType == RR_BY_POSITION || data.RequestType == RR_BY_SEQUENCE || data.RequestType == RR_READ_ALL)
		data.Range.RefIndex = range.getReference();
	else
		data.Range.RefTime = range.getTime();
	data.Count = range.getCount();
}

//
// WriteProperty
//

NotificationRequestWP::NotificationRequestWP(const DataPropertyKey& key, unsigned char writePriority,
		const ZT::BACnet::ValueContainer& writeValue, Poco::NotificationQueue* queue, Poco::Event* event,
		const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestPropertyAccess(WRITE, key, queue, event, requesterReference),
	priority(writePriority),
	value(writeValue)
{
	_service = SERVICE_WRITE_PROPERTY;
}

NotificationRequestWP::~NotificationRequestWP() = default;

//
// SubscribeCOV
//

NotificationRequestSubscribeCOV::Parameters::Parameters():
	subscriberProcessIdentifier(0),
	cancellationRequest(false),
	issueConfirmedNotifications(false),
	lifetime(0),
	covIncrementPresent(false),
	covIncrement(0.0f)
{
}

NotificationRequestSubscribeCOV::NotificationRequestSubscribeCOV(const DataPropertyKey& key, const Parameters& subscription,
		Poco::NotificationQueue* queue, Poco::Event* event, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestPropertyAccess(SUBSCRIBE, key, queue, event, requesterReference),
	parameters(subscription)
{
	_service = SERVICE_SUBSCRIBE_COV;
}

NotificationRequestSubscribeCOV::~NotificationRequestSubscribeCOV() = default;

// Writes every field of the stack's record, so the caller need not clear it first.
void NotificationRequestSubscribeCOV::setBACnetSubscribeCOVData(BACnet_Subscribe_COV_Data& data) const
{
	data.subscriberProcessIdentifier = parameters.subscriberProcessIdentifier;
	data.monitoredObjectIdentifier.type = static_cast<std::uint16_t>(objectIdentifier.getObjectType());
	data.monitoredObjectIdentifier.instance = objectIdentifier.getInstance();
	data.cancellationRequest = parameters.cancellationRequest;
	data.issueConfirmedNotifications = parameters.issueConfirmedNotifications;
	data.lifetime = parameters.lifetime;
	// Reset as a whole first, so that no link or value from earlier use of the record remains in
	// the fields not set below.
	data.monitoredProperty = BACnet_Property_Reference{};
	data.monitoredProperty.propertyIdentifier = propertyRef.propertyIdentifier;
	data.monitoredProperty.propertyArrayIndex = propertyRef.getStackArrayIndex();
	data.monitoredProperty.value = nullptr;
	// Preset with a general property error, as is the pair of the subscription itself below, so
	// neither holds leftover codes.
	data.monitoredProperty.error_class = ERROR_CLASS_PROPERTY;
	data.monitoredProperty.error_code = ERROR_CODE_OTHER;
	data.covIncrementPresent = parameters.covIncrementPresent;
	data.covIncrement = parameters.covIncrement;
	data.error_class = ERROR_CLASS_PROPERTY;
	data.error_code = ERROR_CODE_OTHER;
	// Ends the list: the record describes exactly one subscription.
	data.next = nullptr;
}

//
// ReadPropertyMultiple and WritePropertyMultiple
//

NotificationRequestRPM::NotificationRequestRPM(unsigned int device, const std::vector<Parameter>& objects,
		Poco::NotificationQueue* queue, Poco::Event* event, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestDeviceAccess(READ, device, queue, event, requesterReference),
	parameters(objects)
{
	// Unlike the requests for one property, this one names only the device in its base; the
	// objects and properties are in parameters.
	_service = SERVICE_READ_PROPERTY_MULTIPLE;
}

NotificationRequestRPM::~NotificationRequestRPM() = default;

NotificationRequestWPM::NotificationRequestWPM(unsigned int device, const std::vector<Parameter>& objects,
		Poco::NotificationQueue* queue, Poco::Event* event, const BACnetDeviceObjectReference& requesterReference):
	NotificationRequestDeviceAccess(READ, device, queue, event, requesterReference),
	parameters(objects)
{
	_service = SERVICE_WRITE_PROPERTY_MULTIPLE;
}

NotificationRequestWPM::~NotificationRequestWPM() = default;

} } } // namespace ZT::BACnet::Client
