//
// KemBACnetClient.cpp
//

#include "ZT_BACnetServer/Client/KemBACnetClient.h"

#include "ZT_BACnetServer/Client/ServiceHelper.h"
#include "KemDeviceManager.h"

#include "ZT_Utility/LogHelper.h"

#include <bacnet-stack/errors.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/tsm.h>

#include <Poco/Exception.h>

#include <cstring>
#include <iostream>

namespace ZT {
namespace BACnet {
namespace Client {

using ZT::BACnet::DataError;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Utility::Notification;

// Owns the record of each request that is listed and not yet answered; taking a record out of the
// list hands it to the caller. The code here takes no lock around it, so dispatch(),
// retryIfNeeded() and the stack's handlers have to run on one thread.
std::list<std::unique_ptr<KemBACnetClient::DataRequest>> KemBACnetClient::_pRequests;
// Set by the constructor and reset to null by the destructor, neither of which deletes the queue:
// it belongs to whoever passed it in and has to outlive the engine.
Poco::NotificationQueue* KemBACnetClient::_pBACnetQueue = nullptr;
std::forward_list<KemBACnetClient::DataCOVSubscriberProcess> KemBACnetClient::_covSubscriberProcesses;
std::forward_list<Poco::NotificationQueue*> KemBACnetClient::_covBroadcastQueues;
Poco::FastMutex KemBACnetClient::_mutexCOV;
std::uint32_t KemBACnetClient::_nextFreeSubscriberProcessIdentifier = 1;
// Per thread, like the list of held answers below: holdAnswers() and releaseAnswers() act only on
// answers produced on the thread that calls them.
thread_local bool KemBACnetClient::_holdingAnswers = false;
thread_local std::vector<KemBACnetClient::HeldAnswer> KemBACnetClient::_heldAnswers;

namespace
{
	// Poco::Clock differences are in microseconds, so this is 0.1 s between two steps of the same
	// request, however often retryIfNeeded() is called.
	const Poco::Clock::ClockDiff ATTEMPT_INTERVAL_US = 100000;
	const std::size_t RPM_BUFFER_SIZE = 1502;

	void console(const std::string& text)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << text << std::endl;
	}

	/// The time limit of a request that has no binding yet, and of a Who-Is, in microseconds.
	Poco::Clock::ClockDiff bindingLimitUs(bool deviceRequest)
	{
		// The timeout is cut to whole seconds before it is multiplied. With a timeout of 3500 ms
		// and 3 retries, a Who-Is gets 3 s and a device request without a binding 9 s, not 10.5 s.
		std::uint16_t seconds = static_cast<std::uint16_t>(apdu_timeout() / 1000);
		if (deviceRequest)
			seconds = static_cast<std::uint16_t>(seconds * apdu_retries());
		return static_cast<Poco::Clock::ClockDiff>(seconds) * 1000000;
	}

	/// The time limit of a bound request (KemBACnetClient::requestLimitMs).
	Poco::Clock::ClockDiff transactionLimitUs()
	{
		return static_cast<Poco::Clock::ClockDiff>(KemBACnetClient::requestLimitMs()) * 1000;
	}

	// Takes over the reference that a new response starts with and adds none, so the response is
	// deleted when the last AutoPtr to it goes. Pass it only a freshly created object.
	Poco::AutoPtr<NotificationResponseBase> asBase(NotificationResponseBase* response)
	{
		return Poco::AutoPtr<NotificationResponseBase>(response);
	}
}

//
// Request records
//

KemBACnetClient::DataRequest::DataRequest(NotificationRequest* request):
	service(NotificationRequest::SERVICE_NONE),
	notificationId(static_cast<std::uint32_t>(request->id)),
	replyQueue(request->responseQueue),
	requester(request->requester),
	notification(request, true),
	invokeId(0),
	attempted(false),
	reported(false)
{
}

KemBACnetClient::DataRequest::~DataRequest() = default;

// Stands in for a downcast: a record that addresses a device overrides it to return itself, others
// give null. retry() relies on the null to tell a Who-Is, which has no device to bind, from the
// rest.
KemBACnetClient::DataRequestDeviceAccess* KemBACnetClient::DataRequest::deviceAccess()
{
	return nullptr;
}

KemBACnetClient::DataRequestWhoIs::DataRequestWhoIs(NotificationRequestWhoIs* request):
	DataRequest(request),
	lowLimit(request->lowLimit),
	highLimit(request->highLimit)
{
	service = NotificationRequest::SERVICE_WHO_IS;
	address = request->address;
}

KemBACnetClient::DataRequestDeviceAccess::DataRequestDeviceAccess(NotificationRequestDeviceAccess* request):
	DataRequest(request),
	deviceInstance(request->deviceInstance),
	addressBound(false)
{
}

KemBACnetClient::DataRequestDeviceAccess* KemBACnetClient::DataRequestDeviceAccess::deviceAccess()
{
	return this;
}

KemBACnetClient::DataRequestObjectAccess::DataRequestObjectAccess(NotificationRequestObjectAccess* request):
	DataRequestDeviceAccess(request),
	objectIdentifier(request->objectIdentifier)
{
}

KemBACnetClient::DataRequestPropertyAccess::DataRequestPropertyAccess(NotificationRequestPropertyAccess* request):
	DataRequestObjectAccess(request),
	propertyRef(request->propertyRef)
{
	// The write, range and COV records derive from this class and set their own service
	// afterwards, because a base constructor runs first. A new derived record that leaves the
	// service alone would be sent as a ReadProperty.
	service = NotificationRequest::SERVICE_READ_PROPERTY;
}

KemBACnetClient::DataRequestWP::DataRequestWP(NotificationRequestWP* request):
	DataRequestPropertyAccess(request),
	priority(request->priority)
{
	service = NotificationRequest::SERVICE_WRITE_PROPERTY;
	request->value.getBACnetPrimitives(values);
}

KemBACnetClient::DataRequestRR::DataRequestRR(NotificationRequestRR* request):
	DataRequestPropertyAccess(request),
	rangeData{}
{
	service = NotificationRequest::SERVICE_READ_RANGE;
	request->getReadRangeData(rangeData);
}

KemBACnetClient::DataRequestSubscribeCOV::DataRequestSubscribeCOV(NotificationRequestSubscribeCOV* request):
	DataRequestPropertyAccess(request),
	covData{}
{
	service = NotificationRequest::SERVICE_SUBSCRIBE_COV;
	request->setBACnetSubscribeCOVData(covData);
}

KemBACnetClient::DataRequestRPM::DataRequestRPM(NotificationRequestRPM* request):
	DataRequestDeviceAccess(request),
	readAccessData(nullptr)
{
	service = NotificationRequest::SERVICE_READ_PROPERTY_MULTIPLE;
	// Points at the link to fill next: first the list head, then the next field of the record just
	// added. This keeps the order of the parameters without a special case for the first one. The
	// braces in each new expression zero the links, so both the outer and the inner list end in
	// null, and a request without parameters leaves the head null.
	BACnet_Read_Access_Data** ppNext = &readAccessData;
	for (const NotificationRequestRPM::Parameter& parameter: request->parameters)
	{
		auto* pRecord = new BACnet_Read_Access_Data{};
		pRecord->object_type = parameter.getObjectType();
		pRecord->object_instance = parameter.getInstance();
		*ppNext = pRecord;
		ppNext = &pRecord->next;
		BACnet_Property_Reference** ppProperty = &pRecord->listOfProperties;
		for (const DataPropertyRef& property: parameter.properties)
		{
			auto* pReference = new BACnet_Property_Reference{};
			pReference->propertyIdentifier = property.propertyIdentifier;
			pReference->propertyArrayIndex = property.getStackArrayIndex();
			*ppProperty = pReference;
			ppProperty = &pReference->next;
		}
	}
}

// Frees the two-level list with delete, matching the new in the constructor. The properties go
// first because the access record holds the only pointer to them, and each next pointer is read
// before its node is deleted.
KemBACnetClient::DataRequestRPM::~DataRequestRPM()
{
	while (readAccessData)
	{
		BACnet_Read_Access_Data* pNext = readAccessData->next;
		while (readAccessData->listOfProperties)
		{
			BACnet_Property_Reference* pNextProperty = readAccessData->listOfProperties->next;
			delete readAccessData->listOfProperties;
			readAccessData->listOfProperties = pNextProperty;
		}
		delete readAccessData;
		readAccessData = pNext;
	}
}

KemBACnetClient::DataRequestWPM::DataRequestWPM(NotificationRequestWPM* request):
	DataRequestDeviceAccess(request)
{
	service = NotificationRequest::SERVICE_WRITE_PROPERTY_MULTIPLE;
}

//
// The engine
//

KemBACnetClient::KemBACnetClient(bool clientOnly, Poco::NotificationQueue* bacnetQueue):
	_clientOnly(clientOnly)
{
	// Refused before any shared state is touched: the queue and the stack's handlers stay as they
	// were, and no destructor runs to reset them.
	if (_clientOnly)
		throw Poco::NotImplementedException();
	_pBACnetQueue = bacnetQueue;
	initServiceHandlers(true);
}

KemBACnetClient::~KemBACnetClient()
{
	// The handlers go first, so that the stack can no longer call into the engine while its list
	// is emptied. List, queue and handlers belong to the class and not to the instance, so
	// destroying one instance ends the outstanding requests of the whole class.
	initServiceHandlers(false);
	_pRequests.clear();
	_pBACnetQueue = nullptr;
}

// Installs and removes through the same calls, so that a handler added here is also taken out
// again when the engine goes.
void KemBACnetClient::initServiceHandlers(bool install)
{
	// The confirmed services whose error replies end a request through handlerError(). A service
	// newly sent by sendRequest() belongs in this list as well as among the acknowledgement
	// handlers below.
	const BACNET_CONFIRMED_SERVICE failing[] = {SERVICE_CONFIRMED_READ_PROPERTY, SERVICE_CONFIRMED_READ_PROP_MULTIPLE,
		SERVICE_CONFIRMED_READ_RANGE, SERVICE_CONFIRMED_WRITE_PROPERTY, SERVICE_CONFIRMED_WRITE_PROP_MULTIPLE,
		SERVICE_CONFIRMED_SUBSCRIBE_COV, SERVICE_CONFIRMED_SUBSCRIBE_COV_PROPERTY};
	// Without the engine the server binds announced devices itself.
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_I_AM, install ? handlerIAm : handler_i_am_add, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_COV_NOTIFICATION, install ? handlerUnconfirmedCOVNotification : nullptr, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_COV_NOTIFICATION, install ? handlerConfirmedCOVNotification : nullptr, 0);
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROPERTY, install ? handlerAckRP : nullptr, 0);
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_PROP_MULTIPLE, install ? handlerAckRPM : nullptr, 0);
	apdu_set_confirmed_ack_handler(SERVICE_CONFIRMED_READ_RANGE, install ? handlerAckRR : nullptr, 0);
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, install ? handlerAckWP : nullptr, 0);
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_WRITE_PROP_MULTIPLE, install ? handlerAckWP : nullptr, 0);
	// Both subscribe services share one handler, since sendRequest() chooses between them by
	// whether the subscription carries an increment.
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_SUBSCRIBE_COV,
		install ? handlerConfirmedSubscribeCOVNotification : nullptr, 0);
	apdu_set_confirmed_simple_ack_handler(SERVICE_CONFIRMED_SUBSCRIBE_COV_PROPERTY,
		install ? handlerConfirmedSubscribeCOVNotification : nullptr, 0);
	for (BACNET_CONFIRMED_SERVICE service: failing)
		apdu_set_error_handler(service, install ? handlerError : nullptr, 0);
	// Whatever else answers one of the engine's transactions ends its request too: left listed under an
	// invoke id that the stack hands out again, it would take the answer of a later request.
	apdu_set_unhandled_reply_handler(install ? handlerUnhandledReply : nullptr, 0);
	apdu_set_abort_handler(install ? handlerAbort : nullptr, 0);
	apdu_set_reject_handler(install ? handlerReject : nullptr, 0);
}

void KemBACnetClient::dispatch(NotificationRequest* request)
{
	// The service is set by the request's own class, so each cast names the class the object is.
	switch (request->service())
	{
	case NotificationRequest::SERVICE_WHO_IS:
		whoIs(static_cast<NotificationRequestWhoIs*>(request));
		return;
	case NotificationRequest::SERVICE_READ_RANGE:
		readRange(static_cast<NotificationRequestRR*>(request));
		return;
	case NotificationRequest::SERVICE_READ_PROPERTY:
		readProperty(static_cast<NotificationRequestRP*>(request));
		return;
	case NotificationRequest::SERVICE_WRITE_PROPERTY:
		writeProperty(static_cast<NotificationRequestWP*>(request));
		return;
	case NotificationRequest::SERVICE_SUBSCRIBE_COV:
		subscribeCOV(static_cast<NotificationRequestSubscribeCOV*>(request));
		return;
	case NotificationRequest::SERVICE_READ_PROPERTY_MULTIPLE:
		readPropertyMultiple(static_cast<NotificationRequestRPM*>(request));
		return;
	case NotificationRequest::SERVICE_WRITE_PROPERTY_MULTIPLE:
		writePropertyMultiple(static_cast<NotificationRequestWPM*>(request));
		return;
	case NotificationRequest::SERVICE_NONE:
		break;
	}
	// Reached for SERVICE_NONE and for a value outside the cases above. No record is listed for
	// such a request, so failRequest() builds a temporary one just to answer it.
	failRequest(request, DataError(ERROR_CLASS_SERVICES, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED));
}

void KemBACnetClient::readProperty(NotificationRequestRP* request)
{
	// A result of 0 or more means that the request is finished here and no record is made; a
	// negative one sends it over the network. The two other read services follow the same pattern.
	// In the network case the new record takes its own reference to the request, so the caller
	// keeps the one it has.
	if (localReadProperty(request, nullptr) >= 0)
		return;
	prepareAddressBoundRequest(new DataRequestPropertyAccess(request));
}

void KemBACnetClient::readPropertyMultiple(NotificationRequestRPM* request)
{
	if (localReadPropertyMultiple(request, nullptr) >= 0)
		return;
	prepareAddressBoundRequest(new DataRequestRPM(request));
}

void KemBACnetClient::readRange(NotificationRequestRR* request)
{
	if (localReadRange(request, nullptr) >= 0)
		return;
	prepareAddressBoundRequest(new DataRequestRR(request));
}

void KemBACnetClient::writeProperty(NotificationRequestWP* request)
{
	// Writes have no local shortcut, and neither have subscriptions: even one to the controller's
	// own device takes the network path, with the address that bindDeviceAddress() enters for it.
	prepareAddressBoundRequest(new DataRequestWP(request));
}

void KemBACnetClient::writePropertyMultiple(NotificationRequestWPM* request)
{
	// Nothing in the system sends it; an answer keeps a caller from waiting for good.
	DataRequestWPM record(request);
	// The record lives on the stack and is never listed. handleFail() therefore finds nothing to
	// remove and only answers from it. Adding it to the list would make the list delete an object
	// that it does not own.
	handleFail(&record, DataError(ERROR_CLASS_SERVICES, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED));
}

void KemBACnetClient::subscribeCOV(NotificationRequestSubscribeCOV* request)
{
	prepareAddressBoundRequest(new DataRequestSubscribeCOV(request));
}

int KemBACnetClient::whoIs(NotificationRequestWhoIs* request)
{
	auto* pRecord = new DataRequestWhoIs(request);
	BACnet_Device_Address broadcast{};
	bip_get_broadcast_address(&broadcast);
	Send_WhoIs_To_Network(&broadcast, pRecord->lowLimit, pRecord->highLimit);
	addRequest(pRecord);
	// The Who-Is has already gone out above. For a record without a device, retry() sends nothing:
	// it keeps the record listed and fails it once the binding limit has passed.
	return retry(pRecord) ? 0 : -1;
}

bool KemBACnetClient::bindDeviceAddress(std::uint32_t deviceInstance, unsigned* maxApdu, BACnet_Device_Address* address)
{
	// The controller's own device never answers its own Who-Is: requests to it (a trend log that samples
	// the controller's own objects) go to its own B/IP address and are served by its own stack, which
	// finds the address in its binding table.
	ZT::BACnet::Server::KemDeviceManager* pOwn = ZT::BACnet::Server::getGatewayDeviceManager();
	if (pOwn && pOwn->getDeviceInstanceNr() == deviceInstance)
	{
		BACnet_Device_Address own{};
		bip_get_my_address(&own);
		// The entry is written only when it is missing or differs from the current own address, so
		// a change of the controller's IP address is picked up by the next request to itself.
		if (!address_get_by_device(deviceInstance, maxApdu, address) || !address_match(address, &own))
			address_add_static(deviceInstance, MAX_APDU, &own);
	}
	// For an unknown device this returns false and notes in the stack's address table that a
	// binding is wanted, so that a later I-Am can fill it in. Calling it again is how retry()
	// learns whether that has happened.
	return address_bind_request(deviceInstance, maxApdu, address);
}

void KemBACnetClient::forgetSilentBinding(const DataRequestDeviceAccess& request)
{
	// The device did not answer at its bound address: it may have moved without announcing it, or a second
	// device with its instance may answer elsewhere. The binding goes, and the device is asked where it is, so
	// that the next request finds it wherever it answers now. The controller's own device is bound for good.
	ZT::BACnet::Server::KemDeviceManager* pOwn = ZT::BACnet::Server::getGatewayDeviceManager();
	if (pOwn && pOwn->getDeviceInstanceNr() == request.deviceInstance)
		return;
	if (!address_forget_binding(request.deviceInstance, &request.address.getDeviceAddress()))
		return;
	std::string text;
	request.address.getString(text, true);
	console(" KemBACnetClient: device " + std::to_string(request.deviceInstance) + " does not answer at " + text
		+ ": its binding is dropped and the device is looked up again");
	Send_WhoIs(static_cast<std::int32_t>(request.deviceInstance), static_cast<std::int32_t>(request.deviceInstance));
}

void KemBACnetClient::prepareAddressBoundRequest(DataRequestDeviceAccess* request)
{
	request->started.update();
	// The same instant serves as start and as current time, so the first step sees an elapsed time
	// of zero and cannot run into a time limit.
	const Poco::Clock now(request->started);
	unsigned maxApdu = 0;
	BACnet_Device_Address address{};
	request->addressBound = bindDeviceAddress(request->deviceInstance, &maxApdu, &address);
	if (request->addressBound)
		request->address = BACnetAddress(address);
	else
		Send_WhoIs(static_cast<std::int32_t>(request->deviceInstance), static_cast<std::int32_t>(request->deviceInstance));
	// From here on the list owns the record. Both handleFail() and retry() below may delete it, so
	// the pointer must not be used after either of them.
	addRequest(request);
	// Every device request's record holds the device request it was made of.
	if (!request->addressBound && static_cast<const NotificationRequestDeviceAccess*>(request->notification.get())->boundOnly)
	{
		// The Who-Is above binds a device that exists for the next request; this one does not wait for it.
		handleFail(request, DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_UNKNOWN_DEVICE));
		return;
	}
	// The record has no attempt yet, so the interval does not hold it back: a request whose device
	// is bound is normally sent within this call and does not wait for the next retryIfNeeded().
	retry(request, now);
}

void KemBACnetClient::addRequest(DataRequest* request)
{
	_pRequests.emplace_back(request);
}

int KemBACnetClient::retryIfNeeded()
{
	// One reading of the clock serves the whole walk.
	const Poco::Clock now;
	for (auto it = _pRequests.begin(); it != _pRequests.end();)
	{
		// The step may answer and remove the request it looks at; the walk goes on with the next one.
		DataRequest* pRequest = it->get();
		// Erasing from a std::list leaves the iterators to other elements valid, so moving on
		// before the step is enough. This holds as long as a step removes no request but its own.
		++it;
		retry(pRequest, now);
	}
	return 0;
}

std::size_t KemBACnetClient::outstandingRequests()
{
	return _pRequests.size();
}

bool KemBACnetClient::retry(DataRequest* request)
{
	return retry(request, Poco::Clock());
}

// Moves one request a step further: bind the device, send, then watch the stack's transaction
// until it ends or runs out of time. True means that the request is still under way. After false
// the caller must leave the record alone: except for a null request and for a requester without a
// device manager, handleFail() has already deleted it.
bool KemBACnetClient::retry(DataRequest* request, const Poco::Clock& now)
{
	if (!request)
		return false;
	// With the last attempt at 0 ms, a call at 60 ms returns here and one at 120 ms goes on. The
	// time limits are therefore also checked only at this pace.
	if (request->attempted && now - request->lastAttempt < ATTEMPT_INTERVAL_US)
		return true;
	request->attempted = true;
	request->lastAttempt = now;

	DataRequestDeviceAccess* pDevice = request->deviceAccess();
	if (!pDevice || !pDevice->addressBound)
	{
		if (pDevice)
		{
			unsigned maxApdu = 0;
			BACnet_Device_Address address{};
			// Looks again whether an I-Am has bound the device meanwhile; no further Who-Is is
			// sent from here. This comes before the limit check, so a binding that arrives just in
			// time still counts.
			pDevice->addressBound = bindDeviceAddress(pDevice->deviceInstance, &maxApdu, &address);
			if (pDevice->addressBound)
				pDevice->address = BACnetAddress(address);
		}
		if (!pDevice || !pDevice->addressBound)
		{
			if (now - request->started > bindingLimitUs(pDevice != nullptr))
			{
				handleFail(request, DataError(ERROR_CLASS_COMMUNICATION, static_cast<BACNET_ERROR_CODE>(124)));
				return false;
			}
			return true;
		}
	}

	// Bound: whatever state the request is in, it ends after the stack's own transaction span.
	const bool overdue = now - request->started > transactionLimitUs();
	// A nonzero invoke id means that the request is out and only its end is awaited. The time
	// limit runs from the start of the request and not from sending: with a 3000 ms timeout and 3
	// retries it is 15 s, so a device bound after 8 s leaves 7 s for the transaction.
	if (request->invokeId != 0)
	{
		// Copied because handleFail() deletes the record, while the id is still needed for the log
		// line and for freeing the transaction. For the same reason forgetSilentBinding(), which
		// reads the record, has to run before handleFail().
		const std::uint8_t invokeId = request->invokeId;
		if (tsm_invoke_id_failed(invokeId))
		{
			const std::uint32_t device = pDevice->deviceInstance;
			forgetSilentBinding(*pDevice);
			handleFail(request, DataError(ERROR_CLASS_COMMUNICATION, static_cast<BACNET_ERROR_CODE>(126)));
			console("KemBACnetClient::retry(): FAILED get a confirmation for the message. Could be BACNET DEVICE ID conflict on the network, device-instance="
				+ std::to_string(device) + ", invokeID=" + std::to_string(invokeId));
			// Freed only after the record has left the list, so the stack cannot hand out the id
			// again while an old request is still listed under it.
			tsm_free_invoke_id(invokeId);
			return false;
		}
		if (tsm_invoke_id_free(invokeId))
		{
			// The stack ended the transaction without the engine hearing of it: the request can no longer be
			// answered, and kept under an invoke id the stack hands out again it would take a later answer.
			console("KemBACnetClient::retry(): FREEING INVOKE ID FAILED device-instance=" + std::to_string(pDevice->deviceInstance)
				+ ", invokeID=" + std::to_string(invokeId));
			handleFail(request, unusableReply());
			return false;
		}
		// The stack still counts the transaction as running, but the request has used up its time.
		// Freeing the id below also stops the stack from repeating the message.
		if (overdue)
		{
			forgetSilentBinding(*pDevice);
			handleFail(request, DataError(ERROR_CLASS_COMMUNICATION, static_cast<BACNET_ERROR_CODE>(126)));
			tsm_free_invoke_id(invokeId);
			return false;
		}
		return true;
	}

	// Bound but never sent: each attempt so far either got no invoke id or found no device manager
	// for the requester. This check is what ends such a request, since no transaction exists that
	// could fail.
	if (overdue)
	{
		handleFail(request, DataError(ERROR_CLASS_COMMUNICATION, static_cast<BACNET_ERROR_CODE>(124)));
		return false;
	}
	// A request made on behalf of a local device waits while that device has no manager. It stays
	// listed although false is returned, is reported once, and is looked at again at each interval
	// until the manager appears or the limit above ends it.
	const ObjectIdentifier requesterDevice = request->requester.getDeviceIdentifier();
	if (requesterDevice.getObjectType() == OBJECT_DEVICE
		&& !ZT::BACnet::Server::KemDeviceManager::findDeviceManager(requesterDevice.getInstance(), true))
	{
		if (!request->reported)
		{
			console("WOW Missing Device Manager for deivce Instance: " + std::to_string(requesterDevice.getInstance()));
			request->reported = true;
		}
		return false;
	}
	bool ok = true;
	const std::uint8_t invokeId = sendRequest(pDevice, ok);
	// A refused request was answered and deleted inside sendRequest.
	if (!ok)
		return false;
	// An id of 0 means that the stack did not take the message. The record then still counts as
	// unsent, and the next step tries again.
	request->invokeId = invokeId;
	return true;
}

// Returns the invoke id, or 0 with ok still true when nothing could be sent now and a later
// attempt may succeed. When ok is false the request has been answered and its record deleted, so
// the caller must not write the id into it.
std::uint8_t KemBACnetClient::sendRequest(DataRequestDeviceAccess* request, bool& ok)
{
	ok = true;
	// The service is set by the record's own class, so each cast names the class the record is.
	switch (request->service)
	{
	case NotificationRequest::SERVICE_WRITE_PROPERTY:
	{
		auto* pWP = static_cast<DataRequestWP*>(request);
		return Send_Write_Property_Request(pWP->deviceInstance, pWP->objectIdentifier.getObjectType(),
			pWP->objectIdentifier.getInstance(), pWP->propertyRef.propertyIdentifier,
			pWP->values.empty() ? nullptr : &pWP->values.front(), pWP->priority, pWP->propertyRef.getStackArrayIndex());
	}
	case NotificationRequest::SERVICE_READ_PROPERTY_MULTIPLE:
	{
		std::uint8_t buffer[RPM_BUFFER_SIZE];
		std::memset(buffer, 0, sizeof(buffer));
		return Send_Read_Property_Multiple_Request(buffer, sizeof(buffer), request->deviceInstance,
			static_cast<DataRequestRPM*>(request)->readAccessData);
	}
	case NotificationRequest::SERVICE_READ_RANGE:
		return sendReadRangeRequest(static_cast<DataRequestRR*>(request), ok);
	case NotificationRequest::SERVICE_SUBSCRIBE_COV:
	{
		// A subscription with an increment is one to its property, the service that carries the increment.
		const BACnet_Subscribe_COV_Data& covData = static_cast<DataRequestSubscribeCOV*>(request)->covData;
		return covData.covIncrementPresent ? Send_COV_Subscribe_Property(request->deviceInstance, &covData)
			: Send_COV_Subscribe(request->deviceInstance, &covData);
	}
	case NotificationRequest::SERVICE_READ_PROPERTY:
	{
		auto* pRP = static_cast<DataRequestPropertyAccess*>(request);
		return Send_Read_Property_Request(pRP->deviceInstance, pRP->objectIdentifier.getObjectType(),
			pRP->objectIdentifier.getInstance(), pRP->propertyRef.propertyIdentifier, pRP->propertyRef.getStackArrayIndex());
	}
	default:
		break;
	}
	ok = false;
	handleFail(request, DataError(ERROR_CLASS_SERVICES, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED));
	return 0;
}

std::uint8_t KemBACnetClient::sendReadRangeRequest(DataRequestRR* request, bool& ok)
{
	ok = true;
	BACnet_Read_Range_Data& data = request->rangeData;
	// Only these four kinds of range are put on the wire. For any other value the request is
	// answered with an error here, as repeating it would not change the outcome.
	switch (data.RequestType)
	{
	case RR_BY_POSITION:
	case RR_BY_SEQUENCE:
	case RR_READ_ALL:
		break;
	case RR_BY_TIME:
		data.Range.RefTime.date.weekday = 255;
		break;
	case 16:
		ok = false;
		handleFail(request, DataError(ERROR_CLASS_SERVICES, ERROR_CODE_SERVICE_REQUEST_DENIED));
		return 0;
	default:
		ok = false;
		handleFail(request, DataError(ERROR_CLASS_SERVICES, ERROR_CODE_INCONSISTENT_PARAMETERS));
		return 0;
	}
	return Send_ReadRange_Request(request->deviceInstance, &data);
}

// Takes out the request that a reply belongs to. Invoke id and address must both match, so that a
// reply from another device using the same number does not end the wrong request.
std::unique_ptr<KemBACnetClient::DataRequest> KemBACnetClient::removeRequestByAddress(std::uint8_t invokeId,
	const BACnet_Device_Address* source)
{
	// Invoke id 0 marks a request not sent: no reply is ever its.
	if (invokeId == 0 || !source)
		return nullptr;
	for (auto it = _pRequests.begin(); it != _pRequests.end(); ++it)
	{
		DataRequest& request = **it;
		if (request.invokeId == invokeId && address_match(&request.address.getDeviceAddress(), source))
		{
			// Moved out before the erase, which would otherwise delete the record. The caller then
			// owns it and answers it when it is no longer listed, so that no second reply can find
			// it.
			std::unique_ptr<DataRequest> found(std::move(*it));
			_pRequests.erase(it);
			return found;
		}
	}
	return nullptr;
}

// The variant for replies that should belong to a request of the engine: a miss is logged.
// handlerUnhandledReply() uses the silent one, because a miss is normal there.
std::unique_ptr<KemBACnetClient::DataRequest> KemBACnetClient::findAndRemoveRequestByAddress(std::uint8_t invokeId,
	const BACnet_Device_Address* source)
{
	std::unique_ptr<DataRequest> found = removeRequestByAddress(invokeId, source);
	if (found)
		return found;
	std::string text;
	if (source)
		BACnetAddress(*source).getString(text, true);
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemBACnetClient::findAndRemoveRequestByAddress("
		<< static_cast<unsigned>(invokeId) << ", " << text << ") DID NOT FIND REQUEST!!!" << std::endl;
	return nullptr;
}

// Compares pointers only and never looks into the argument, so it may be called for a record that
// was never listed; the result is then null.
std::unique_ptr<KemBACnetClient::DataRequest> KemBACnetClient::removeRequest(const DataRequest* request)
{
	for (auto it = _pRequests.begin(); it != _pRequests.end(); ++it)
	{
		if (it->get() == request)
		{
			std::unique_ptr<DataRequest> found(std::move(*it));
			_pRequests.erase(it);
			return found;
		}
	}
	return nullptr;
}

// Answers a request without touching the list; the callers remove and delete the record. The
// requester and the id are filled in before delivery, because the receiver may be another thread
// that reads the response at once.
void KemBACnetClient::respond(DataRequest* request, Poco::AutoPtr<NotificationResponseBase> response,
	Poco::NotificationQueue* bacnetQueue)
{
	if (response.isNull())
		throw Poco::NullPointerException();
	response->requester = request->requester;
	response->id = static_cast<int>(request->notificationId);
	// A held answer carries its own references to the request and the response, so the record can
	// be deleted before releaseAnswers() runs. Holding delays only the delivery: the slot of the
	// per-device limits is freed right away below.
	if (_holdingAnswers)
		_heldAnswers.push_back(HeldAnswer{request->notification, request->replyQueue, response});
	else
		deliver(request->notification.get(), request->replyQueue, response);
	// The answer frees the request's slot of the per-device limits whoever receives it: a caller
	// that gave up, or a response queue whose owner does not account for answers.
	if (bacnetQueue && request->service != NotificationRequest::SERVICE_WHO_IS)
		ServiceHelper::sequentialNext(response.get(), bacnetQueue);
}

// A caller waiting on the request itself gets the response attached to it, and the reply queue is
// then left out. With neither a waiting caller nor a queue the response is dropped, and its last
// reference deletes it.
void KemBACnetClient::deliver(NotificationRequest* request, Poco::NotificationQueue* replyQueue,
	const Poco::AutoPtr<NotificationResponseBase>& response)
{
	if (request->waitedFor())
		request->attachResponse(response);
	else if (replyQueue)
		replyQueue->enqueueNotification(response);
}

// A flag and not a counter: calling it twice changes nothing, and the first releaseAnswers()
// delivers all that was held.
void KemBACnetClient::holdAnswers()
{
	_holdingAnswers = true;
}

void KemBACnetClient::releaseAnswers()
{
	// Cleared before the loop: an answer produced during delivery then goes straight out. Were it
	// still held, it would be appended to the vector being walked and could invalidate the
	// iteration.
	_holdingAnswers = false;
	// When a delivery throws, the remaining answers are discarded with the ones already delivered;
	// kept, the delivered ones would go out a second time at the next release.
	try
	{
		for (HeldAnswer& answer: _heldAnswers)
			deliver(answer.request.get(), answer.replyQueue, answer.response);
	}
	catch (...)
	{
		_heldAnswers.clear();
		throw;
	}
	// Cleared in place: the list keeps its room for the next burst.
	_heldAnswers.clear();
}

// Tests the most derived class first, because a property record is also an object record and a
// device record. In the reverse order a failed WriteProperty would be answered with its device
// instance only, losing the object and the property.
Poco::AutoPtr<NotificationResponseBase> KemBACnetClient::errorResponse(const DataRequest* request, const DataError& error)
{
	if (auto* p = dynamic_cast<const DataRequestPropertyAccess*>(request))
		return asBase(new NotificationResponsePropertyAccess<DataError>(Notification::ERROR, error, p->deviceInstance,
			p->objectIdentifier, p->propertyRef));
	if (auto* p = dynamic_cast<const DataRequestObjectAccess*>(request))
		return asBase(new NotificationResponseObjectAccess<DataError>(Notification::ERROR, error, p->deviceInstance,
			p->objectIdentifier));
	if (auto* p = dynamic_cast<const DataRequestDeviceAccess*>(request))
		return asBase(new NotificationResponseDeviceAccess<DataError>(Notification::ERROR, error, p->deviceInstance));
	return asBase(new NotificationResponse<DataError>(Notification::ERROR, error));
}

void KemBACnetClient::handleFail(const BACnet_Device_Address* address, std::uint8_t invokeId, const DataError& error)
{
	// The record is out of the list but stays alive until the end of this function, which
	// respond() needs. A reply that matches no request is logged and otherwise ignored.
	std::unique_ptr<DataRequest> request = findAndRemoveRequestByAddress(invokeId, address);
	if (request)
		respond(request.get(), errorResponse(request.get(), error));
}

void KemBACnetClient::handleFail(DataRequest* request, const DataError& error)
{
	// The request itself, not its address and invoke id: unbound requests share both.
	std::unique_ptr<DataRequest> owned = removeRequest(request);
	// The owning pointer above keeps a listed record alive until this answer is built and handed
	// on, then deletes it. For a record that was not listed it is null, and the record stays with
	// its owner.
	respond(request, errorResponse(request, error));
}

// Answers a request that never got a listed record. The temporary record carries just what
// errorResponse() needs, hence the casts from the most specific class to the least. It does not
// always have the service of the request, which does no harm as respond() only tests for a Who-Is.
void KemBACnetClient::failRequest(NotificationRequest* request, const DataError& error, Poco::NotificationQueue* bacnetQueue)
{
	if (!request)
		return;
	std::unique_ptr<DataRequest> record;
	if (auto* p = dynamic_cast<NotificationRequestPropertyAccess*>(request))
		record.reset(new DataRequestPropertyAccess(p));
	else if (auto* p = dynamic_cast<NotificationRequestObjectAccess*>(request))
		record.reset(new DataRequestObjectAccess(p));
	else if (auto* p = dynamic_cast<NotificationRequestDeviceAccess*>(request))
		record.reset(new DataRequestDeviceAccess(p));
	else if (auto* p = dynamic_cast<NotificationRequestWhoIs*>(request))
		record.reset(new DataRequestWhoIs(p));
	else
		record.reset(new DataRequest(request));
	respond(record.get(), errorResponse(record.get(), error), bacnetQueue);
}

// The common error for a request whose transaction is over without a usable result: a reply of an
// unhandled kind, or an invoke id that the stack has already freed.
DataError KemBACnetClient::unusableReply()
{
	return DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER);
}

// With a timeout of 3000 ms and 3 retries this gives 3000 x 5 = 15000 ms. The first send and its
// three repeats take 12000 ms, which leaves one timeout for the stack to report the failure itself
// before the engine gives up.
int KemBACnetClient::requestLimitMs()
{
	return static_cast<int>(apdu_timeout()) * (static_cast<int>(apdu_retries()) + 2);
}

void KemBACnetClient::handlerError(BACnet_Device_Address* source, std::uint8_t invokeId, BACNET_ERROR_CLASS errorClass,
	BACNET_ERROR_CODE errorCode)
{
	handleFail(source, invokeId, DataError(errorClass, errorCode));
}

// The reason is passed on in the place of the error code. Abort and reject reasons are numbered
// separately, so a receiver has to look at the error class first: the same number means different
// things under the two classes.
void KemBACnetClient::handlerAbort(BACnet_Device_Address* source, std::uint8_t invokeId, std::uint8_t reason, bool)
{
	handleFail(source, invokeId, DataError(DataError::ERROR_CLASS_ABORT, static_cast<BACNET_ERROR_CODE>(reason)));
}

void KemBACnetClient::handlerReject(BACnet_Device_Address* source, std::uint8_t invokeId, std::uint8_t reason)
{
	handleFail(source, invokeId, DataError(DataError::ERROR_CLASS_REJECT, static_cast<BACNET_ERROR_CODE>(reason)));
}

void KemBACnetClient::handlerUnhandledReply(BACnet_Device_Address* source, std::uint8_t invokeId)
{
	// Also the acknowledgements of the server's own confirmed COV notifications come here: no request of the
	// engine has their invoke id, and they are no fault.
	std::unique_ptr<DataRequest> found = removeRequestByAddress(invokeId, source);
	if (found)
		respond(found.get(), errorResponse(found.get(), unusableReply()));
}

void KemBACnetClient::tickSeconds(unsigned int seconds)
{
	monitorCOVSubscriberProcesses(seconds);
}

} } } // namespace ZT::BACnet::Client
