//
// KemBACnetClientReplies.cpp
//
// The engine's reply handlers, its local answers and its COV subscriptions.
//

#include "ZT_BACnetServer/Client/KemBACnetClient.h"

#include "KemDeviceManager.h"
#include "ZT_BACnetServer/Objects/KemObject.h"

#include "ZT_BACnet/DataType/BACnetLogRecord.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <bacnet-stack/errors.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/tsm.h>

#include <Poco/Exception.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <typeinfo>

namespace ZT {
namespace BACnet {
namespace Client {

using ZT::BACnet::DataError;
using ZT::BACnet::ValueContainer;
using ZT::BACnet::DataType::BACnetAddress;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Utility::Notification;
using ReadRangeAck = ZT::BACnet::Service::ObjectAccess::ReadRangeAck;

namespace
{
	const std::uint8_t ABORT_SEGMENTATION_NOT_SUPPORTED = 4;
	const unsigned int LOG_CLIENT_DUPLICATE_DEVICE = 2004;
	const unsigned int VALUE_ROOM = 2;
		///< The values of a ReadProperty acknowledgement decoded into records on the stack; more come from the heap.

	/// A chain of rp_ack_decode_value_chain_in, released when it goes out of scope (also by an exception).
	struct ValueChain
	{
		explicit ValueChain(const BACnet_Application_Data_Value* valueRoom): first(nullptr), room(valueRoom) {}
		ValueChain(const ValueChain&) = delete;
		ValueChain& operator=(const ValueChain&) = delete;
		~ValueChain() { rp_ack_free_value_chain(first, room, VALUE_ROOM); }

		BACnet_Application_Data_Value* first;
		const BACnet_Application_Data_Value* room;
	};

	const std::uint32_t WILDCARD_INSTANCE = 4194303;
		///< The instance that names the Device object of whichever device answers.

	/// Whether an acknowledgement names the object that was asked for.
	bool sameObject(const ObjectIdentifier& asked, BACNET_OBJECT_TYPE type, std::uint32_t instance)
	{
		if (asked.getObjectType() != type)
			return false;
		// The wildcard counts only for Device objects: asked for device 4194303, an answer from
		// device 1234 matches, while an analog input 4194303 is matched by that very instance
		// alone.
		return asked.getInstance() == instance || (type == OBJECT_DEVICE && asked.getInstance() == WILDCARD_INSTANCE);
	}

	/// Whether a property request names one property that an answer must echo (not one of the groups of
	/// properties that ReadPropertyMultiple answers property by property).
	bool namesOneProperty(BACNET_PROPERTY_ID property)
	{
		return property != PROP_ALL && property != PROP_REQUIRED && property != PROP_OPTIONAL;
	}

	/// Whether the results of a ReadPropertyMultiple acknowledgement answer its request: the same objects in
	/// order, each with the properties asked for (where single properties were asked for).
	bool answersRequest(const BACnet_Read_Access_Data* asked, const BACnet_Read_Access_Data* answered)
	{
		// Both lists are walked in step and the loop stops at the end of the shorter one, so a
		// difference in length is only noticed by the final return.
		for (; asked && answered; asked = asked->next, answered = answered->next)
		{
			const ObjectIdentifier object(ObjectIdentifier::createObjectIdentifier(asked->object_type, asked->object_instance));
			if (!sameObject(object, answered->object_type, answered->object_instance))
				return false;
			// One group such as PROP_ALL among the references is enough to skip the property check
			// for this object, since the number of answered properties is then not known
			// beforehand. The object itself has already been compared.
			bool single = true;
			for (const BACnet_Property_Reference* p = asked->listOfProperties; p; p = p->next)
				single = single && namesOneProperty(p->propertyIdentifier);
			if (!single)
				continue;
			const BACnet_Property_Reference* a = asked->listOfProperties;
			const BACnet_Property_Reference* b = answered->listOfProperties;
			for (; a && b; a = a->next, b = b->next)
			{
				// The order counts as well: asked for present-value then object-name, an answer
				// with object-name first fails at the first pair.
				if (a->propertyIdentifier != b->propertyIdentifier || a->propertyArrayIndex != b->propertyArrayIndex)
					return false;
			}
			// One list ran out before the other, so a property is missing from the answer or was
			// never asked for.
			if (a || b)
				return false;
		}
		// True only if both object lists ended together; a missing or an extra object makes the
		// answer unusable.
		return !asked && !answered;
	}

	/// A served device's object that a local read names; null with the error when the device has
	/// no such object.
	Poco::AutoPtr<ZT::BACnet::Server::KemObject> localObject(ZT::BACnet::Server::KemDeviceManager& device,
		const ObjectIdentifier& object)
	{
		return device.getObject(object.getObjectType(), object.getInstance());
	}
}

//
// Acknowledgements
//

template <class Expected, bool exactly>
Expected* KemBACnetClient::expectRequest(std::unique_ptr<DataRequest>& found)
{
	// No open request has this invoke id and address, for instance because it has already ended.
	// There is nobody to answer, so the reply is dropped.
	if (!found)
		return nullptr;
	const DataRequest& request = *found;
	auto* pExpected = dynamic_cast<Expected*>(found.get());
	// The dynamic_cast also accepts classes derived from Expected. With exactly set, the typeid
	// comparison turns those away, so a ReadProperty acknowledgement cannot complete a write that
	// merely derives from the same record. The pointer returned still belongs to found and is
	// valid as long as the caller keeps that.
	if (pExpected && (!exactly || typeid(request) == typeid(Expected)))
		return pExpected;
	// A reply of another kind answers nothing that was asked, but the request has ended: its caller and its
	// slot of the per-device limits must not wait for an answer that cannot come.
	respond(found.get(), errorResponse(found.get(), unusableReply()));
	return nullptr;
}

void KemBACnetClient::handlerAckRP(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
	BACnet_Confirmed_Service_ACK_Data* data)
{
	std::unique_ptr<DataRequest> found = findAndRemoveRequestByAddress(data->invoke_id, source);
	// ReadProperty's record is the property request itself; writes, ranges and subscriptions derive from it.
	auto* pRequest = expectRequest<DataRequestPropertyAccess, true>(found);
	if (!pRequest)
		return;
	// The acknowledgement is decoded once: its parameters and the octets of its value first, which settle whether
	// it answers what was asked before anything is allocated, then the octets down to the stack's values.
	BACnet_Read_Property_Data octets{};
	// An acknowledgement of another object, property or element answers nothing that was asked.
	if (rp_ack_decode_service_request(request, length, &octets) <= 0
		|| !sameObject(pRequest->objectIdentifier, octets.object_type, octets.object_instance)
		|| octets.object_property != pRequest->propertyRef.propertyIdentifier
		|| octets.array_index != pRequest->propertyRef.getStackArrayIndex())
	{
		respond(pRequest, errorResponse(pRequest, unusableReply()));
		return;
	}
	ValueContainer::DataPropertyInObject descriptor;
	const bool described = ValueContainer::getValueTypeAndStructure(octets.object_type, octets.object_property,
		descriptor);
	// The stack's records of the first values are this frame's: each holds a kilobyte and a half of string room,
	// which the heap would hand out and take back for every answer on the thread that drives the stack.
	BACnet_Application_Data_Value room[VALUE_ROOM];
	ValueChain values(room);
	// Only a list or an array may be empty: a property of one value answered with nothing has no value. Octets
	// that do not decode carry no value either: the reader learns it failed.
	if ((octets.application_data_len <= 0 && described && descriptor.structure == 0 && !descriptor.emptyAllowed)
		|| rp_ack_decode_value_chain_in(&octets, room, VALUE_ROOM, &values.first) < 0)
	{
		respond(pRequest, errorResponse(pRequest, unusableReply()));
		return;
	}
	// Decoded straight into the answer: a value may hold a kilobyte and a half of string room, copied once
	// more it would cost the thread that drives the stack again for every read.
	Poco::AutoPtr<NotificationResponsePropertyAccess<ValueContainer>> response(
		new NotificationResponsePropertyAccess<ValueContainer>(Notification::RESULT, pRequest->deviceInstance,
			pRequest->objectIdentifier, pRequest->propertyRef));
	response->result.setReadValue(octets.application_data, octets.application_data_len,
		octets.array_index == BACNET_ARRAY_ALL ? -1 : static_cast<int>(octets.array_index), values.first,
		described ? &descriptor : nullptr);
	respond(pRequest, Poco::AutoPtr<NotificationResponseBase>(response.get(), true));
}

// Turns one object of a ReadPropertyMultiple answer into one DataResponseRPM with an entry per
// property, in the order of the answer. A null record adds nothing.
void KemBACnetClient::AppendObjectResponseRPM(const BACnet_Read_Access_Data* record, std::vector<DataResponseRPM>& results,
	const std::vector<ZT::BACnet::DataType::ReadAccessResult::ValueOctets>* octets)
{
	if (!record)
		return;
	DataResponseRPM object(ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(record->object_type, record->object_instance)));
	// The octets are matched to the properties by position alone. They are counted first, and a
	// list of another length is ignored as a whole, which also keeps the index below within range.
	std::size_t nodes = 0;
	for (const BACnet_Property_Reference* pReference = record->listOfProperties; pReference; pReference = pReference->next)
		++nodes;
	if (octets && octets->size() != nodes)
		octets = nullptr;
	std::size_t index = 0;
	for (const BACnet_Property_Reference* pReference = record->listOfProperties; pReference;
		pReference = pReference->next, ++index)
	{
		const DataPropertyRef property(pReference->propertyIdentifier, static_cast<int>(pReference->propertyArrayIndex));
		ValueContainer value;
		if (!pReference->value)
		{
			// A property without a value carries its own error. It becomes an entry with an empty
			// container and that error, so one unreadable property does not spoil the others of
			// the object.
			value.init();
			object.values.emplace_back(property, value, DataError(pReference->error_class, pReference->error_code));
			continue;
		}
		// The octets keep what the stack's row of primitives loses: where the parts of a constructed value end.
		ZT::BACnet::DataType::ReadAccessResult::readValue(value, record->object_type, *pReference,
			octets ? &(*octets)[index] : nullptr);
		object.values.emplace_back(property, value, DataError());
	}
	// An object with no properties is still added, so the results keep one entry per answered
	// object.
	results.push_back(object);
}

// Completes a ReadPropertyMultiple request. The results are built from the decoded list first,
// then the list is compared with the request, and only a full match is sent to the caller.
void KemBACnetClient::handlerAckRPM(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
	BACnet_Confirmed_Service_ACK_Data* data)
{
	std::unique_ptr<DataRequest> found = findAndRemoveRequestByAddress(data->invoke_id, source);
	auto* pRequest = expectRequest<DataRequestRPM>(found);
	if (!pRequest)
		return;
	std::vector<DataResponseRPM> results;
	BACnet_Read_Access_Data first{};
	const int decoded = rpm_ack_decode_service_request(request, length, &first);
	if (decoded < 0)
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemBACnetClient::handlerAckRPM() failed decoding!!" << std::endl;
	// After a failed decode the octets stay empty. As there is at least one record, the sizes then
	// differ and no octets are used.
	const std::vector<std::vector<ZT::BACnet::DataType::ReadAccessResult::ValueOctets>> octets =
		decoded < 0 ? decltype(octets)() : ZT::BACnet::DataType::ReadAccessResult::valueOctets(request, length);
	// The first record lives on the stack and the others are linked behind it, so the count is at
	// least 1. It must equal the number of octet lists before these may be indexed by record.
	std::size_t records = 0;
	for (const BACnet_Read_Access_Data* pRecord = &first; pRecord; pRecord = pRecord->next)
		++records;
	std::size_t index = 0;
	for (const BACnet_Read_Access_Data* pRecord = &first; pRecord; pRecord = pRecord->next, ++index)
		AppendObjectResponseRPM(pRecord, results, octets.size() == records ? &octets[index] : nullptr);
	// Compared before rpm_ack_free_all(), because answersRequest() walks the list that call
	// releases. After a failed decode the results gathered above are simply dropped.
	const bool answers = decoded >= 0 && answersRequest(pRequest->readAccessData, &first);
	rpm_ack_free_all(&first);
	if (!answers)
	{
		respond(pRequest, errorResponse(pRequest, unusableReply()));
		return;
	}
	respond(pRequest, new NotificationResponseDeviceAccess<std::vector<DataResponseRPM>>(Notification::RESULT, results,
		pRequest->deviceInstance));
}

// Completes a ReadRange request. Object, property and array index must be those asked for before
// the items are decoded by the type of the property.
void KemBACnetClient::handlerAckRR(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
	BACnet_Confirmed_Service_ACK_Data* data)
{
	std::unique_ptr<DataRequest> found = findAndRemoveRequestByAddress(data->invoke_id, source);
	auto* pRequest = expectRequest<DataRequestRR>(found);
	if (!pRequest)
		return;
	BACnet_Read_Range_Data record{};
	const int decoded = rr_ack_decode_service_request(request, length, &record);
	if (decoded <= 0 || !sameObject(pRequest->objectIdentifier, record.object_type, record.object_instance)
		|| record.object_property != pRequest->propertyRef.propertyIdentifier
		|| record.array_index != pRequest->propertyRef.getStackArrayIndex())
	{
		respond(pRequest, errorResponse(pRequest, unusableReply()));
		return;
	}
	// With no items, the flags and the first sequence number are not taken from the record: the
	// result then holds zeros and the kind of range that was asked for.
	const bool items = record.ItemCount != 0;
	ReadRangeAck::Result result(items ? record.ResultFlags.value[0] : 0, record.ItemCount,
		items ? static_cast<int>(record.FirstSequence) : 0, pRequest->rangeData.RequestType);
	if (items)
	{
		// Both start with a general error, so there is something to report even if decode() fails
		// without naming a cause; error refers to these two variables, which the failure branch
		// sends on.
		BACNET_ERROR_CLASS errorClass = ERROR_CLASS_SERVICES;
		BACNET_ERROR_CODE errorCode = ERROR_CODE_OTHER;
		ZT::BACnet::DataErrorRef error(errorClass, errorCode);
		if (result.getItems().decode(record.application_data, record.application_data_len, record.ItemCount,
			pRequest->objectIdentifier.getObjectType(), pRequest->propertyRef.propertyIdentifier,
			pRequest->propertyRef.arrayIndex, error) < 0)
		{
			respond(pRequest, errorResponse(pRequest, DataError(errorClass, errorCode)));
			return;
		}
	}
	respond(pRequest, new NotificationResponsePropertyAccess<ReadRangeAck::Result>(Notification::RESULT, result,
		pRequest->deviceInstance, pRequest->objectIdentifier, pRequest->propertyRef));
}

// Completes a WriteProperty request, whose acknowledgement carries no data beyond the invoke id.
void KemBACnetClient::handlerAckWP(BACnet_Device_Address* source, std::uint8_t invokeId)
{
	std::unique_ptr<DataRequest> found = findAndRemoveRequestByAddress(invokeId, source);
	// Checked here, ahead of expectRequest(), because that drops an unknown reply silently and
	// this handler reports it.
	if (!found)
	{
		std::cerr << "KemBACnetClient::handlerAckWP() request not found. invokeID=" << static_cast<unsigned>(invokeId) << std::endl;
		return;
	}
	if (auto* pRequest = expectRequest<DataRequestWP>(found))
	{
		// There is no value to hand back: the kind ACK tells the caller that the write was
		// accepted, and the result is 0.
		respond(pRequest, new NotificationResponsePropertyAccess<int>(Notification::ACK, 0, pRequest->deviceInstance,
			pRequest->objectIdentifier, pRequest->propertyRef));
	}
}

// Handles a device's announcement in a fixed order: bind its address, fail requests that were sent
// to this address for another device, then offer it to each open Who-Is. One I-Am may answer
// several of them, or none.
void KemBACnetClient::handlerIAm(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source)
{
	std::uint32_t deviceInstance = 0;
	unsigned maxApdu = 0;
	BACNET_SEGMENTATION segmentation = SEGMENTATION_NONE;
	std::uint16_t vendorId = 0;
	if (iam_decode_service_request(request, length, &deviceInstance, &maxApdu, &segmentation, &vendorId) < 0)
		return;
	// If the instance is already bound to another address, the old binding stays and the second
	// address is only reported.
	if (address_add(deviceInstance, maxApdu, source) == ADDRESS_ADD_BOUND_ELSEWHERE)
		reportDuplicate(deviceInstance, source);
	endRequestsAtTakenAddress(deviceInstance, source);
	const BACnetAddress from(*source);
	for (auto it = _pRequests.begin(); it != _pRequests.end(); ++it)
	{
		auto* pWhoIs = dynamic_cast<DataRequestWhoIs*>(it->get());
		if (!pWhoIs)
			continue;
		// A negative low limit accepts every instance. With a low limit alone the instance must be
		// equal to it; with both, the ends are included: 100 and -1 accept only 100, 100 and 200
		// accept 100 through 200.
		if (pWhoIs->lowLimit >= 0)
		{
			if (pWhoIs->highLimit < 0)
			{
				if (deviceInstance != static_cast<std::uint32_t>(pWhoIs->lowLimit))
					continue;
			}
			else if (deviceInstance < static_cast<std::uint32_t>(pWhoIs->lowLimit)
				|| deviceInstance > static_cast<std::uint32_t>(pWhoIs->highLimit))
				continue;
		}
		// An address with neither a MAC nor a remote address is no filter. Otherwise only the
		// device at that address may answer this request.
		const BACnet_Device_Address& filter = pWhoIs->address.getDeviceAddress();
		if ((filter.mac_len != 0 || filter.adr_len != 0) && !address_match(&filter, source))
			continue;
		// Each Who-Is remembers who has answered it, so a device that announces itself twice is
		// delivered once. The comparison is by address: two devices with the same instance at
		// different addresses are both delivered.
		bool known = false;
		for (const BACnetAddress& responder: pWhoIs->responders)
			known = known || address_match(&responder.getDeviceAddress(), source);
		if (known)
			continue;
		pWhoIs->responders.push_back(from);
		// The request stays in the list to collect further devices, and the loop goes on from its
		// iterator after this call.
		respond(pWhoIs, new NotificationResponse<DataResponseWhoIs>(Notification::RESULT,
			DataResponseWhoIs(from, deviceInstance, maxApdu, segmentation, vendorId)));
	}
}

// Fails the requests sent to an address where another device has now announced itself. A request
// for device 10 bound to this address ends with "unknown device" once device 20 reports from
// there. Requests not yet bound, for the same device or to other addresses are left alone.
void KemBACnetClient::endRequestsAtTakenAddress(std::uint32_t deviceInstance, const BACnet_Device_Address* source)
{
	for (auto it = _pRequests.begin(); it != _pRequests.end();)
	{
		// Failing a request removes it from the list: the walk goes on with the next one.
		DataRequest* pRequest = it->get();
		++it;
		DataRequestDeviceAccess* pDevice = pRequest->deviceAccess();
		if (!pDevice || !pDevice->addressBound || pDevice->deviceInstance == deviceInstance
			|| !address_match(&pDevice->address.getDeviceAddress(), source))
			continue;
		// Copied first, because handleFail() removes the request and pDevice must not be used
		// after it.
		const std::uint8_t invokeId = pDevice->invokeId;
		handleFail(pRequest, DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_UNKNOWN_DEVICE));
		// Id 0 means that no transaction was opened. Any other id is given back to the stack here,
		// as no reply is expected for it now.
		if (invokeId != 0)
			tsm_free_invoke_id(invokeId);
	}
}

// Logs that a device instance is used at two addresses, both to the console and to the system log
// if there is one. Nothing is logged when the instance has no binding to compare with.
void KemBACnetClient::reportDuplicate(std::uint32_t deviceInstance, const BACnet_Device_Address* source)
{
	BACnet_Device_Address bound{};
	if (!address_get_by_device(deviceInstance, nullptr, &bound))
		return;
	// A second device answers every Who-Is: one entry per device and address it answers from, for a bounded
	// number of devices.
	static std::map<std::uint32_t, BACnetAddress> reported;
	const BACnetAddress from(*source);
	auto it = reported.find(deviceInstance);
	// Only the latest address per device is remembered. Repeats from address A stay quiet, a
	// report from B is logged and replaces A, and A would then be logged again.
	if (it != reported.end() && address_match(&it->second.getDeviceAddress(), source))
		return;
	// Emptied as a whole when full, so the map cannot grow without limit; a device reported
	// earlier may then be logged once more.
	if (reported.size() >= MAX_ADDRESS_CACHE)
		reported.clear();
	reported[deviceInstance] = from;
	std::string boundText;
	std::string fromText;
	BACnetAddress(bound).getString(boundText, true);
	from.getString(fromText, true);
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemBACnetClient: device " << deviceInstance
		<< " announced itself from " << fromText << " while bound at " << boundText << ": the binding is kept" << std::endl;
	ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_CLIENT_DUPLICATE_DEVICE,
		static_cast<int>(deviceInstance), fromText, boundText));
}

//
// Local answers
//

int KemBACnetClient::localReadProperty(NotificationRequestRP* request, const std::string* text)
{
	// Answers a read from a device served in this process, without the network. The result is -1
	// if no such device is served and nothing was answered, 0 if an error was sent, and 1 if a
	// value was sent.
	ZT::BACnet::Server::KemDeviceManager* pDevice =
		ZT::BACnet::Server::KemDeviceManager::findDeviceManager(request->deviceInstance, false);
	if (!pDevice)
		return -1;
	// A record on the stack lets respond() be used as for a network reply, though this request
	// never enters the list of open ones.
	DataRequestPropertyAccess record(request);
	Poco::AutoPtr<ZT::BACnet::Server::KemObject> pObject = localObject(*pDevice, request->objectIdentifier);
	if (pObject.isNull())
	{
		respond(&record, errorResponse(&record, DataError(ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT)));
		return 0;
	}
	// The object encodes a stored value into the buffer and decodes it into the container from there.
	std::uint8_t encoded[MAX_APDU];
	BACnet_Read_Property_Data data{};
	request->getReadPropertyData(data);
	// Set after getReadPropertyData(), which clears the pointer and the length; the other way
	// round the object would get no buffer.
	data.application_data = encoded;
	data.application_data_len = static_cast<int>(sizeof(encoded));
	ValueContainer value;
	// readProperty() takes a pointer it may write through, so it gets a copy and the caller's text
	// stays as it is. A null text is passed on as null.
	std::string textCopy(text ? *text : std::string());
	// Starts as a failure, so an exception ends in the same error branch as a refused read.
	int read = -1;
	try
	{
		read = pObject->readProperty(data, &value, text ? &textCopy : nullptr);
	}
	catch (...)
	{
		// As the stack's own handler answers a read that failed half-way.
		data.error_class = ERROR_CLASS_DEVICE;
		data.error_code = ERROR_CODE_OPERATIONAL_PROBLEM;
	}
	if (read < 0)
	{
		respond(&record, errorResponse(&record, DataError(data.error_class, data.error_code)));
		return 0;
	}
	respond(&record, new NotificationResponsePropertyAccess<ValueContainer>(Notification::RESULT, value,
		record.deviceInstance, record.objectIdentifier, record.propertyRef));
	return 1;
}

int KemBACnetClient::localReadPropertyMultiple(NotificationRequestRPM*, const std::string*)
{
	// Answers nothing locally: -1 is what the other local readers return when they leave a request
	// unanswered.
	return -1;
}

int KemBACnetClient::localReadRange(NotificationRequestRR* request, const std::string* text)
{
	// Only the two trend log types are read locally; any other object gives -1 before a device is
	// looked up.
	const BACNET_OBJECT_TYPE type = request->objectIdentifier.getObjectType();
	if (type != OBJECT_TRENDLOG && type != OBJECT_TREND_LOG_MULTIPLE)
		return -1;
	ZT::BACnet::Server::KemDeviceManager* pDevice =
		ZT::BACnet::Server::KemDeviceManager::findDeviceManager(request->deviceInstance, false);
	if (!pDevice)
		return -1;
	DataRequestRR record(request);
	Poco::AutoPtr<ZT::BACnet::Server::KemObject> pObject = localObject(*pDevice, request->objectIdentifier);
	if (pObject.isNull())
	{
		respond(&record, errorResponse(&record, DataError(ERROR_CLASS_OBJECT, ERROR_CODE_UNKNOWN_OBJECT)));
		return 0;
	}
	// Filled from the request, then used in both directions: readRangeHandlerDirect() puts the
	// result flags, item count and first sequence number into the same structure.
	BACnet_Read_Range_Data data{};
	request->getReadRangeData(data);
	std::vector<ZT::BACnet::DataType::BACnetLogRecord> records;
	std::string textCopy(text ? *text : std::string());
	pObject->readRangeHandlerDirect(data, records, text ? &textCopy : nullptr);
	const int count = static_cast<int>(records.size());
	// Both the records and the item count must show something. Otherwise the answer is a result
	// with no items, no flags and sequence 0, which is still a success for the caller.
	if (!records.empty() && data.ItemCount != 0)
	{
		ReadRangeAck::Result result(data.ResultFlags.value[0], static_cast<unsigned int>(count), static_cast<int>(data.FirstSequence),
			data.RequestType);
		// A single record is stored as a plain value and several as a list, so a reader of the
		// items has to expect both forms.
		if (records.size() == 1)
			result.getItems().setValue(records.front(), nullptr);
		else
			result.getItems().setValue(records, nullptr);
		respond(&record, new NotificationResponsePropertyAccess<ReadRangeAck::Result>(Notification::RESULT, result,
			record.deviceInstance, record.objectIdentifier, record.propertyRef));
	}
	else
	{
		respond(&record, new NotificationResponsePropertyAccess<ReadRangeAck::Result>(Notification::RESULT,
			ReadRangeAck::Result(0, static_cast<unsigned int>(count), 0, data.RequestType), record.deviceInstance, record.objectIdentifier,
			record.propertyRef));
	}
	// The number of records sent. 0 stands for an empty range and also for the unknown object
	// above; in both cases an answer has gone out, unlike -1.
	return count;
}

//
// COV subscriptions
//

KemBACnetClient::DataCOVSubscriberProcess::DataSubscription::DataSubscription(const DataPropertyKey& subscriptionKey,
		std::uint32_t remaining):
	key(subscriptionKey),
	timeRemaining(remaining)
{
}

// The queue is kept as a bare pointer, so it has to outlive the entry.
KemBACnetClient::DataCOVSubscriberProcess::DataCOVSubscriberProcess(std::uint32_t identifier, Poco::NotificationQueue* pQueue,
		const ZT::BACnet::DataType::BACnetDeviceObjectReference& subscriberReference):
	processIdentifier(identifier),
	queue(pQueue),
	subscriber(subscriberReference)
{
}

// Adds, renews or cancels one subscription, with at most one entry per key: a repeated key only
// gets the new remaining time. False is returned only for cancelling a key that is not there.
bool KemBACnetClient::DataCOVSubscriberProcess::registerSubscription(const DataSubscription& subscription, bool cancel)
{
	// The list is singly linked and can only erase behind a given element, so previous trails one
	// step behind it, starting before the first.
	auto previous = subscriptions.before_begin();
	for (auto it = subscriptions.begin(); it != subscriptions.end(); previous = it++)
	{
		if (it->key == subscription.key)
		{
			if (cancel)
				subscriptions.erase_after(previous);
			else
				it->timeRemaining = subscription.timeRemaining;
			return true;
		}
	}
	if (cancel)
		return false;
	subscriptions.push_front(subscription);
	return true;
}

// Takes the elapsed seconds off each subscription and drops those that ran out. True tells
// monitorCOVSubscriberProcesses() that none are left and the process can go.
bool KemBACnetClient::DataCOVSubscriberProcess::monitorSubscriptions(unsigned int seconds)
{
	auto previous = subscriptions.before_begin();
	for (auto it = subscriptions.begin(); it != subscriptions.end();)
	{
		// The strict comparison keeps the unsigned subtraction above zero: with 60 left and 10
		// elapsed, 50 remain; with 10 left and 10 elapsed, the subscription ends.
		if (seconds < it->timeRemaining)
		{
			it->timeRemaining -= seconds;
			previous = it++;
			continue;
		}
		std::string key;
		it->key.getString(key, ".");
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " COV Subscription timed out! ElapsedSeconds=" << seconds
			<< "  pIter->timeRemaining=" << it->timeRemaining << " pIter->key=" << key << std::endl;
		// previous stays where it is, since it now stands before the element that followed the
		// erased one.
		it = subscriptions.erase_after(previous);
	}
	return subscriptions.empty();
}

namespace
{
	const BACNET_PROPERTY_ID WHOLE_OBJECT = static_cast<BACNET_PROPERTY_ID>(4194303);
		/// The property of a subscription to the whole object.
}

// Tells whether one of this process's subscriptions is for the device and object of the
// notification and, unless it is for the whole object, for at least one of the reported
// properties. Array indexes are not compared.
bool KemBACnetClient::DataCOVSubscriberProcess::covers(const BACnet_COV_Data& notification) const
{
	const std::uint32_t object = ObjectIdentifier::createObjectIdentifier(
		static_cast<BACNET_OBJECT_TYPE>(notification.monitoredObjectIdentifier.type), notification.monitoredObjectIdentifier.instance);
	for (const DataSubscription& subscription: subscriptions)
	{
		// The device is named by a full object identifier with the type in the upper 10 bits. The
		// mask keeps the 22 bits of the instance: 0x020004D2 is type 8, instance 1234.
		if (subscription.key.deviceInstance != (notification.initiatingDeviceIdentifier & 0x3FFFFF)
			|| static_cast<std::uint32_t>(static_cast<const ObjectIdentifier&>(subscription.key)) != object)
			continue;
		// A subscription without a property (SubscribeCOV of the whole object) covers whatever the object reports.
		if (subscription.key.propertyIdentifier == WHOLE_OBJECT)
			return true;
		for (const BACnet_Property_Value* pValue = notification.listOfValues; pValue; pValue = pValue->next)
		{
			if (pValue->propertyIdentifier == subscription.key.propertyIdentifier)
				return true;
		}
	}
	return false;
}

// Hands out each identifier once, under the lock. When the numbers are used up it returns 0, so
// callers must treat 0 as a failure; respondCOV() takes an unconfirmed 0 as a broadcast.
std::uint32_t KemBACnetClient::getNewCOVSubscriberProcessIdentifier()
{
	Poco::FastMutex::ScopedLock lock(_mutexCOV);
	if (_nextFreeSubscriberProcessIdentifier == 0xFFFFFFFF)
		return 0;
	return _nextFreeSubscriberProcessIdentifier++;
}

// Records, renews or cancels a subscription under its process identifier and creates the process
// with its first subscription. An identifier belongs to the queue it was registered with.
bool KemBACnetClient::registerCOVSubscription(std::uint32_t processIdentifier, Poco::NotificationQueue* queue,
	const ZT::BACnet::DataType::BACnetDeviceObjectReference& subscriber,
	const DataCOVSubscriberProcess::DataSubscription& subscription, bool cancel)
{
	Poco::FastMutex::ScopedLock lock(_mutexCOV);
	auto previous = _covSubscriberProcesses.before_begin();
	for (auto it = _covSubscriberProcesses.begin(); it != _covSubscriberProcesses.end(); previous = it++)
	{
		if (it->processIdentifier != processIdentifier)
			continue;
		// Another queue may not take over or cancel the subscriptions of this identifier.
		if (it->queue != queue)
			return false;
		it->registerSubscription(subscription, cancel);
		// A process is not kept without subscriptions; the expiry in
		// monitorCOVSubscriberProcesses() follows the same rule.
		if (cancel && it->subscriptions.empty())
			_covSubscriberProcesses.erase_after(previous);
		return true;
	}
	if (cancel)
		return false;
	_covSubscriberProcesses.emplace_front(processIdentifier, queue, subscriber);
	_covSubscriberProcesses.front().subscriptions.push_front(subscription);
	return true;
}

// To be called with the seconds since the last call, as the remaining times are counted down and
// not compared with a clock.
void KemBACnetClient::monitorCOVSubscriberProcesses(unsigned int seconds)
{
	Poco::FastMutex::ScopedLock lock(_mutexCOV);
	auto previous = _covSubscriberProcesses.before_begin();
	for (auto it = _covSubscriberProcesses.begin(); it != _covSubscriberProcesses.end();)
	{
		if (it->monitorSubscriptions(seconds))
			it = _covSubscriberProcesses.erase_after(previous);
		else
			previous = it++;
	}
}

void KemBACnetClient::enableCOVBroadcasts(Poco::NotificationQueue* queue)
{
	Poco::FastMutex::ScopedLock lock(_mutexCOV);
	for (Poco::NotificationQueue* pQueue: _covBroadcastQueues)
	{
		// A queue entered twice would get each broadcast twice.
		if (pQueue == queue)
			return;
	}
	// Only the pointer is stored: the queue must be removed with disableCOVBroadcasts() before it
	// is destroyed.
	_covBroadcastQueues.push_front(queue);
}

void KemBACnetClient::disableCOVBroadcasts(Poco::NotificationQueue* queue)
{
	Poco::FastMutex::ScopedLock lock(_mutexCOV);
	_covBroadcastQueues.remove(queue);
}

// Links an array into the list that the COV decoder fills: three slots become 0 to 1 to 2 to null.
// A count of 0 touches nothing.
void KemBACnetClient::prepareLinkedPropertyValueList(BACnet_Property_Value* values, unsigned int count)
{
	for (unsigned int i = 0; i < count; ++i)
		values[i].next = i + 1 < count ? &values[i + 1] : nullptr;
}

// Hands a COV notification to its receivers: an unconfirmed one with process identifier 0 goes to
// all broadcast queues, any other to the one process registered under its identifier, if that
// subscribed to it.
void KemBACnetClient::respondCOV(const BACnet_COV_Data& notification, const BACnet_Device_Address* source, bool confirmed)
{
	// A notification is delivered at once (a queue may be disabled right after), after the answers held before it:
	// the acknowledgement of a subscription comes before its first notification.
	if (_holdingAnswers)
	{
		// Done before the lock is taken. Holding is switched on again at once, so later answers of
		// the same round are still held.
		releaseAnswers();
		holdAnswers();
	}
	Poco::FastMutex::ScopedLock lock(_mutexCOV);
	if (notification.subscriberProcessIdentifier == 0 && !confirmed)
	{
		for (Poco::NotificationQueue* pQueue: _covBroadcastQueues)
		{
			// Each queue gets a response object of its own, so receivers do not share one.
			Poco::AutoPtr<NotificationResponse<DataResponseCOV>> response(
				new NotificationResponse<DataResponseCOV>(Notification::COV_EVENT, DataResponseCOV(notification)));
			response->id = 0;
			pQueue->enqueueNotification(response);
		}
		return;
	}
	for (const DataCOVSubscriberProcess& process: _covSubscriberProcesses)
	{
		if (process.processIdentifier != notification.subscriberProcessIdentifier || !process.queue)
			continue;
		// Process identifiers are easy to guess: only the subscribed device, from its bound address,
		// may report on what was subscribed.
		if (!process.covers(notification))
			return;
		// A missing source, a device without a binding or a sender at another address all end
		// here, and the notification is dropped without a message.
		unsigned maxApdu = 0;
		BACnet_Device_Address bound{};
		if (!source || !address_get_by_device(notification.initiatingDeviceIdentifier & 0x3FFFFF, &maxApdu, &bound)
			|| !address_match(&bound, source))
			return;
		Poco::AutoPtr<NotificationResponse<DataResponseCOV>> response(
			new NotificationResponse<DataResponseCOV>(Notification::COV_EVENT, DataResponseCOV(notification)));
		response->id = 0;
		// The reference given at registration travels along, so the receiver sees for whom the
		// subscription was made.
		response->requester = process.subscriber;
		process.queue->enqueueNotification(response);
		return;
	}
}

void KemBACnetClient::handlerConfirmedSubscribeCOVNotification(BACnet_Device_Address* source, std::uint8_t invokeId)
{
	std::unique_ptr<DataRequest> found = findAndRemoveRequestByAddress(invokeId, source);
	auto* pRequest = expectRequest<DataRequestSubscribeCOV>(found);
	if (!pRequest)
		return;
	const DataPropertyKey key(pRequest->deviceInstance, pRequest->objectIdentifier, pRequest->propertyRef);
	// Registered before the caller hears of the acknowledgement, so a notification that follows
	// directly already finds its process. A cancellation takes the same path and removes the
	// entry.
	registerCOVSubscription(pRequest->covData.subscriberProcessIdentifier, pRequest->replyQueue, pRequest->requester,
		DataCOVSubscriberProcess::DataSubscription(key, pRequest->covData.lifetime), pRequest->covData.cancellationRequest);
	respond(pRequest, new NotificationResponsePropertyAccess<int>(Notification::ACK, 0, pRequest->deviceInstance,
		pRequest->objectIdentifier, pRequest->propertyRef));
}

// Answers each confirmed notification with one of three replies: abort if it is segmented, reject
// if it does not decode, or a simple acknowledgement.
void KemBACnetClient::handlerConfirmedCOVNotification(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source,
	BACnet_Confirmed_Service_Data* data)
{
	BACnet_Property_Value slots[COV_VALUE_SLOTS] = {};
	// The slots must be linked before decoding, since the decoder writes the values into this
	// list. Their number limits how many values one notification can bring.
	prepareLinkedPropertyValueList(slots, COV_VALUE_SLOTS);
	BACnet_COV_Data notification{};
	notification.listOfValues = slots;
	std::uint8_t apdu[MAX_APDU];
	int apduLength = 0;
	if (data->segmented_message)
		apduLength = abort_encode_apdu(apdu, data->invoke_id, ABORT_SEGMENTATION_NOT_SUPPORTED, true);
	else if (cov_notify_decode_service_request(request, length, &notification) <= 0)
	{
		// Refused as the server refuses any request whose parameters do not decode.
		apduLength = reject_encode_apdu(apdu, data->invoke_id,
			length == 0 ? REJECT_REASON_MISSING_REQUIRED_PARAMETER : REJECT_REASON_INVALID_TAG);
	}
	else
	{
		// The acknowledgement is sent whether or not respondCOV() found a subscriber. The values
		// live in slots, on this stack, so the response has to be built before the handler
		// returns.
		apduLength = encode_simple_ack(apdu, data->invoke_id, SERVICE_CONFIRMED_COV_NOTIFICATION);
		respondCOV(notification, source, true);
	}
	if (apdu_send_reply(source, apdu, static_cast<unsigned>(apduLength), MESSAGE_PRIORITY_NORMAL) <= 0)
		std::cerr << "CCOV: Failed to send PDU (" << std::strerror(errno) << ")!" << std::endl;
}

void KemBACnetClient::handlerUnconfirmedCOVNotification(std::uint8_t* request, std::uint16_t length, BACnet_Device_Address* source)
{
	BACnet_Property_Value slots[COV_VALUE_SLOTS] = {};
	prepareLinkedPropertyValueList(slots, COV_VALUE_SLOTS);
	BACnet_COV_Data notification{};
	notification.listOfValues = slots;
	// An unconfirmed notification has no reply, so one that does not decode is dropped silently.
	if (cov_notify_decode_service_request(request, length, &notification) <= 0)
		return;
	respondCOV(notification, source, false);
}

} } } // namespace ZT::BACnet::Client
