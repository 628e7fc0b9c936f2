//
// KemApduMirror.cpp
//

#include "Gateway/KemApduMirror.h"
#include "Gateway/KemApduGatewayPoller.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/BACnetObjectPropertyReference.h"
#include "ZT_BACnet/DataType/BACnetPropertyReference.h"
#include "ZT_BACnet/DataType/ReadAccessSpecification.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyAck.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultiple.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadPropertyMultipleAck.h"
#include "ZT_BACnet/Service/RemoteDM/IAm.h"
#include "ZT_BACnet/Service/RemoteDM/WhoIs.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include <bacnet-stack/names.h>

#include <algorithm>
#include <iostream>
#include <limits>


using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::BACnet::Service::ObjectAccess::CreateObject;
using ZT::Peripherals::DataApduGwCmd;
using ZT::Peripherals::DataPassthroughPort;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


namespace
{
	std::string propertyName(unsigned int property)
	{
		// Properties the stack's text table has no name for are logged by their number.
		const char* name = bactext_property_name(property);
		return name ? std::string(name) : std::to_string(property);
	}

	std::string objectText(const ObjectIdentifier& object)
	{
		std::string text;
		return object.getString(text);
	}

	/// The primitives of a ReadProperty acknowledgement's value; false when it does not decode.
	bool decodeList(const OctetBuffer& apdu, std::vector<DataApplicationValue>& list)
	{
		// An empty reply is refused before decode() gets a pointer to it. A false return may leave
		// list partly filled, so callers drop it; an exception from the primitives' conversion
		// counts as undecodable, like a negative decode length.
		if (apdu.size() == 0)
			return false;
		Service::ObjectAccess::ReadPropertyAck ack;
		DataError error;
		unsigned char invokeId = 0;
		if (ack.decode(apdu.begin(), apdu.size(), &invokeId, &error) < 0)
			return false;
		try
		{
			ack.getValue().getBACnetPrimitives(list);
		}
		catch (const Poco::Exception&)
		{
			return false;
		}
		return true;
	}
}


// Keeps a plain back pointer: the poller holds the mirror in its _pMirror, so the poller must
// outlive it and the destructor here releases nothing.
KemApduMirror::KemApduMirror(KemApduGatewayPoller* poller):
	_pPoller(poller)
{
}


KemApduMirror::~KemApduMirror() = default;


void KemApduMirror::subscribe(Poco::NotificationQueue* queue)
{
	// One subscription is sent per action, ADD and REMOVE. These bring the gateway-table commands;
	// answers to the mirror's own requests arrive as RESULT or ERROR.
	for (Notification::ACTION filter: {Notification::ADD, Notification::REMOVE})
	{
		Poco::AutoPtr<Notification> pSubscribe(new Notification(Notification::SUBSCRIBE, filter, queue, nullptr));
		ZT::Peripherals::TulPeripheralManager::enqueueNotification(pSubscribe, false, false);
	}
}


// Entry point for everything the bus reports. ADD and REMOVE take the same path, because
// cmd.action decides what is done, not the notification's action. The return value tells the
// caller whether no board has a command under way any more.
bool KemApduMirror::eventFromPeripheral(Notification::ACTION action, const DataApduGwCmd& cmd, int answerId)
{
	std::cout << "APDU MIRROR RECEIVING COMMAND, cmdType = " << cmd.action << std::endl;
	switch (action)
	{
	case Notification::RESULT:
		std::cout << "E) RESULT from Peripheral" << std::endl;
		if (KemApduMirrorActiveCmd* pRecord = findWaitingRecord(cmd, answerId, true))
			handleResponse(*pRecord, cmd);
		break;
	case Notification::ERROR:
		std::cout << "E) ERROR from Peripheral" << std::endl;
		if (KemApduMirrorActiveCmd* pRecord = findWaitingRecord(cmd, answerId, false))
			handleFail(pRecord);
		break;
	case Notification::ADD:
	case Notification::REMOVE:
	{
		std::string hex;
		std::cout << "E) ADD OR REMOVE from Peripheral: \"" << cmd.payload.getHexString(hex, false) << "\"" << std::endl;
		handleCmd(cmd);
		break;
	}
	default:
		break;
	}
	return allIdle();
}


// Looks at the states only. Queued commands need no check, since handleFail() lets a record rest
// in STATE_IDLE only once its pendingCmds are empty.
bool KemApduMirror::allIdle() const
{
	for (const KemApduMirrorActiveCmd& record: _records)
	{
		if (record.state != KemApduMirrorActiveCmd::STATE_IDLE)
			return false;
	}
	return true;
}


KemApduMirrorActiveCmd* KemApduMirror::findRecord(const DataPassthroughPort& port)
{
	for (KemApduMirrorActiveCmd& record: _records)
	{
		if (record.passthroughPort.idDvPort == port.idDvPort && record.passthroughPort.serialAddress == port.serialAddress)
			return &record;
	}
	return nullptr;
}


KemApduMirrorActiveCmd* KemApduMirror::findWaitingRecord(const DataApduGwCmd& cmd, int answerId, bool checkApdu)
{
	// Only the answer to the board's outstanding request moves its command on: a late answer to a request
	// that was given up would otherwise be taken for the next one's and land in another object's rows.
	KemApduMirrorActiveCmd* pRecord = findRecord(cmd.passthroughPort);
	// A RESULT is matched through answers(), which also gets the payload. An ERROR is matched on
	// the notification id alone.
	if (pRecord && pRecord->state != KemApduMirrorActiveCmd::STATE_IDLE
		&& (checkApdu ? pRecord->answers(answerId, cmd.payload) : answerId == pRecord->requestId))
	{
		// Clearing the id makes each request answerable once; a second answer with the same id
		// finds no match.
		pRecord->requestId = 0;
		return pRecord;
	}
	std::cout << "KemApduMirror: an answer to no outstanding request is ignored, idDvPort=" << cmd.passthroughPort.idDvPort
		<< ", serialAddress=" << cmd.passthroughPort.serialAddress << std::endl;
	return nullptr;
}


// Each board has one record, kept for later commands, and runs one command at a time. A command
// for a busy board only joins pendingCmds and is started by handleFail() when the current one
// ends.
void KemApduMirror::handleCmd(const DataApduGwCmd& cmd)
{
	KemApduMirrorActiveCmd* pRecord = findRecord(cmd.passthroughPort);
	if (!pRecord)
	{
		KemApduMirrorActiveCmd record;
		// Sets the new record's port, by which findRecord() will recognise the board from now on.
		// The command itself still goes through the queue below, and startNextCmd() sets it again.
		record.setCmd(cmd);
		_records.push_back(record);
		pRecord = &_records.back();
	}
	pRecord->pendingCmds.push_back(cmd);
	if (pRecord->state == KemApduMirrorActiveCmd::STATE_IDLE && !startNextCmd(*pRecord))
		handleFail(pRecord);
}


// Takes the oldest queued command and makes its first step. True means a request is on its way and
// an answer or the timeout will continue the command. False means nothing is outstanding, either
// because the step failed or because the command is already finished through done(); the caller
// then moves on with handleFail().
bool KemApduMirror::startNextCmd(KemApduMirrorActiveCmd& record)
{
	if (record.pendingCmds.empty())
		return false;
	// A copy, since pop_front() destroys the queued element.
	const DataApduGwCmd cmd = record.pendingCmds.front();
	record.pendingCmds.pop_front();
	record.setCmd(cmd);

	// Action 1 starts with an unrestricted Who-Is; the device to read is taken from the I-Am that
	// answers it.
	if (record.action == DataApduGwCmd::GW_TABLE_ACTION_1)
	{
		OctetBuffer apdu;
		if (Service::RemoteDM::WhoIs(-1, -1).encode(apdu) <= 0 || apdu.size() == 0)
			return false;
		record.state = KemApduMirrorActiveCmd::STATE_WAIT_I_AM;
		return enqueueApduRequest(record, apdu);
	}
	if (record.deviceId.getObjectType() == OBJECT_DEVICE && record.action != DataApduGwCmd::GW_TABLE_ACTION_4)
	{
		// The device is already known from the command, so the Who-Is is skipped. It becomes
		// objects[0] because requestProperty() addresses objects[currentObject].
		record.objects.assign(1, CreateObject(record.deviceId, true));
		record.currentObject = 0;
		return requestObjectList(record);
	}
	// Action 4, and commands whose deviceId is no Device object, need nothing from the bus and go
	// straight to the database.
	done(record);
	return false;
}


bool KemApduMirror::requestProperty(KemApduMirrorActiveCmd& record, BACNET_PROPERTY_ID property, int state)
{
	OctetBuffer apdu;
	const DataType::BACnetObjectPropertyReference reference(record.objects[record.currentObject].getObjectIdentifier(), property,
		BACNET_ARRAY_ALL);
	if (Service::ObjectAccess::ReadProperty(reference).encode(_pPoller->getNextInvokeId(), apdu, 0) <= 0)
		return false;
	// Set only after encoding succeeded. If sending then fails, the state still says waiting, and
	// the false return leads to handleFail(), which puts it back to idle.
	record.state = state;
	return enqueueApduRequest(record, apdu);
}


bool KemApduMirror::requestObjectList(KemApduMirrorActiveCmd& record)
{
	return requestProperty(record, PROP_OBJECT_LIST, KemApduMirrorActiveCmd::STATE_WAIT_OBJECT_LIST);
}


bool KemApduMirror::requestPropertyList(KemApduMirrorActiveCmd& record)
{
	return requestProperty(record, PROP_PROPERTY_LIST, KemApduMirrorActiveCmd::STATE_WAIT_PROPERTY_LIST);
}


// Reads all of propertiesToRead for the current object in a single ReadPropertyMultiple, so one
// answer completes the object.
bool KemApduMirror::requestPropertyValues(KemApduMirrorActiveCmd& record)
{
	DataType::ReadAccessSpecification access(record.objects[record.currentObject].getObjectIdentifier());
	for (BACNET_PROPERTY_ID property: record.propertiesToRead)
		access.addPropertyReference(DataType::BACnetPropertyReference(property, BACNET_ARRAY_ALL, 0));
	Service::ObjectAccess::ReadPropertyMultiple request;
	request.addRAS(access);
	OctetBuffer apdu;
	if (request.encode(_pPoller->getNextInvokeId(), apdu, 0) <= 0 || apdu.size() == 0)
		return false;
	record.state = KemApduMirrorActiveCmd::STATE_WAIT_PROPERTY_VALUES;
	return enqueueApduRequest(record, apdu);
}


// Moves to the next object, or writes the result after the last one. With 3 objects, currentObject
// going from 2 to 3 ends the walk: done() runs and false is returned because no request is
// outstanding.
bool KemApduMirror::nextObject(KemApduMirrorActiveCmd& record)
{
	++record.currentObject;
	if (record.currentObject < record.objects.size())
		return requestPropertyList(record);
	done(record);
	return false;
}


// Routes the answer by the state set when the request was sent: I-Am, object list, then property
// list and property values in turn for each object. Collected data reaches the database only in
// done(), so a bad answer halfway discards the whole command.
void KemApduMirror::handleResponse(KemApduMirrorActiveCmd& record, const DataApduGwCmd& cmd)
{
	KemApduMirrorActiveCmd* pRecord = &record;
	bool outstanding = false;
	switch (pRecord->state)
	{
	case KemApduMirrorActiveCmd::STATE_WAIT_I_AM:
		outstanding = handleResponseIAm(*pRecord, cmd.payload);
		break;
	case KemApduMirrorActiveCmd::STATE_WAIT_OBJECT_LIST:
		outstanding = handleResponseGetObjectList(*pRecord, cmd.payload);
		break;
	case KemApduMirrorActiveCmd::STATE_WAIT_PROPERTY_LIST:
		outstanding = handleResponseGetPropertyList(*pRecord, cmd.payload);
		break;
	case KemApduMirrorActiveCmd::STATE_WAIT_PROPERTY_VALUES:
		outstanding = handleResponseGetProperties(*pRecord, cmd.payload);
		break;
	default:
		break;
	}
	// False covers both a failed and a completed command; in either case the board is free for its
	// next one.
	if (!outstanding)
		handleFail(pRecord);
}


bool KemApduMirror::handleResponseIAm(KemApduMirrorActiveCmd& record, const OctetBuffer& apdu)
{
	Service::RemoteDM::IAm iAm;
	if (apdu.size() == 0 || iAm.decode(apdu) < 0)
		return false;
	// These three values come from the I-Am and are not read again:
	// handleResponseGetPropertyList() skips them for the Device object.
	CreateObject device(iAm.getDeviceIdentifier(), true);
	ValueContainer value;
	value.setUInt(iAm.getMaxApduLengthAccepted());
	device.addInitialValue(PROP_MAX_APDU_LENGTH_ACCEPTED, value);
	value.setEnum(iAm.getSegmentationSupported());
	device.addInitialValue(PROP_SEGMENTATION_SUPPORTED, value);
	value.setUInt(iAm.getVendorIdentifier());
	device.addInitialValue(PROP_VENDOR_IDENTIFIER, value);
	record.objects.assign(1, device);
	record.currentObject = 0;
	return requestObjectList(record);
}


// Turns the device's object list into the work list of the action. Suppose objects 1, 2 and 3 are
// stored and the device lists 2, 3 and 4: action 2 goes on to read only 4, while action 3 selects
// only 1 for deletion.
bool KemApduMirror::handleResponseGetObjectList(KemApduMirrorActiveCmd& record, const OctetBuffer& apdu)
{
	std::vector<DataApplicationValue> list;
	if (!decodeList(apdu, list))
		return false;
	std::vector<ObjectIdentifier> listed;
	for (const DataApplicationValue& element: list)
	{
		// One element of another type rejects the whole list, so that no action works from a
		// partial one.
		if (element.tag != BACNET_APPLICATION_TAG_OBJECT_ID)
			return false;
		listed.push_back(ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(element.value.object_id.type),
			element.value.object_id.instance));
	}
	if (listed.size() > MAX_OBJECTS_PER_DEVICE)
	{
		std::cout << "KemApduMirror: too many objects on the device, count=" << listed.size() << std::endl;
		return false;
	}

	switch (record.action)
	{
	case DataApduGwCmd::GW_TABLE_ACTION_1:
		for (const ObjectIdentifier& object: listed)
		{
			// The Device object is already objects[0], with its I-Am values; adding it again would
			// duplicate it.
			if (object.getObjectType() != OBJECT_DEVICE)
				record.objects.push_back(CreateObject(object, true));
		}
		break;
	case DataApduGwCmd::GW_TABLE_ACTION_2:
	{
		std::vector<ObjectIdentifier> stored;
		record.objects.clear();
		record.dbGetListOfCurrentObjects(stored);
		for (const ObjectIdentifier& object: listed)
		{
			if (object.getObjectType() != OBJECT_DEVICE && std::find(stored.begin(), stored.end(), object) == stored.end())
				record.objects.push_back(CreateObject(object, true));
		}
		// objects holds only the additions here, so the sum is the size the device would have
		// afterwards.
		if (stored.size() + record.objects.size() > MAX_OBJECTS_PER_DEVICE)
		{
			std::cout << "KemApduMirror: too many objects on the device, count=" << stored.size() + record.objects.size() << std::endl;
			return false;
		}
		// Nothing new to read is still a success, so the command is completed and reported.
		if (record.objects.empty())
		{
			done(record);
			return false;
		}
		break;
	}
	case DataApduGwCmd::GW_TABLE_ACTION_3:
	{
		std::vector<ObjectIdentifier> stored;
		record.objects.clear();
		record.dbGetListOfCurrentObjects(stored);
		for (const ObjectIdentifier& object: stored)
		{
			if (std::find(listed.begin(), listed.end(), object) == listed.end())
			{
				std::cout << "KemApduMirror: Objects to be deleted = " << objectText(object) << std::endl;
				record.objects.push_back(CreateObject(object, true));
			}
		}
		// Deletion needs no property reads; done() works from the collected objects at once.
		done(record);
		return false;
	}
	default:
		return false;
	}
	record.currentObject = 0;
	return requestPropertyList(record);
}


// Sorts the listed properties of the current object into those that get an initial value here and
// those to be read from the device. A property unknown to the catalogue fails the whole command,
// not just this object.
bool KemApduMirror::handleResponseGetPropertyList(KemApduMirrorActiveCmd& record, const OctetBuffer& apdu)
{
	std::vector<DataApplicationValue> list;
	if (!decodeList(apdu, list))
		return false;
	CreateObject& object = record.objects[record.currentObject];
	const ObjectIdentifier identifier = object.getObjectIdentifier();
	record.propertiesToRead.clear();
	bool objectNameListed = false;
	for (const DataApplicationValue& element: list)
	{
		// Both encodings of a property identifier are accepted; the value is then taken from the
		// union member that fits the tag.
		if (element.tag != BACNET_APPLICATION_TAG_ENUMERATED && element.tag != BACNET_APPLICATION_TAG_UNSIGNED_INT)
			return false;
		const BACNET_PROPERTY_ID property = static_cast<BACNET_PROPERTY_ID>(
			element.tag == BACNET_APPLICATION_TAG_ENUMERATED ? element.value.enumerated : element.value.unsigned_int);
		ValueContainer::DataPropertyInObject descriptor;
		if (!ValueContainer::getValueTypeAndStructure(identifier.getObjectType(), property, descriptor))
		{
			std::cout << "KemApduMirror: unknown property " << property << " of object " << objectText(identifier) << std::endl;
			return false;
		}
		if (property == PROP_OBJECT_NAME)
		{
			if (objectNameListed)
				continue;
			objectNameListed = true;
		}
		// The Device object's values of the I-Am are kept whatever the catalogue says of them.
		if (identifier.getObjectType() == OBJECT_DEVICE
			&& (property == PROP_MAX_APDU_LENGTH_ACCEPTED || property == PROP_SEGMENTATION_SUPPORTED || property == PROP_VENDOR_IDENTIFIER))
		{
			continue;
		}
		bool keptStored = false;
		// Bit 0 marks a property added without a value and not read. The sign test comes first
		// because -1 has all bits set: 1 and 3 enter this branch, 2 and -1 do not.
		if (descriptor.managedInternally > 0 && (descriptor.managedInternally & 1))
		{
			object.addInitialValue(property);
		}
		else if (property == PROP_RECORD_COUNT || property == PROP_TOTAL_RECORD_COUNT)
		{
			std::string stored;
			// When action 1 runs on a device that already has a row, a stored count is kept by
			// adding no initial value. Otherwise the count starts at 0; the remote count is never
			// read.
			if (record.action == DataApduGwCmd::GW_TABLE_ACTION_1 && record.idBnDevice >= 0
				&& record.dbGetPropertyValue(identifier, property, stored) > 0 && !stored.empty())
			{
				keptStored = true;
			}
			else
			{
				ValueContainer zero;
				zero.setUInt(0);
				object.addInitialValue(property, zero);
			}
		}
		else
		{
			record.propertiesToRead.push_back(property);
		}
		if (!keptStored)
			std::cout << "KemApduMirror: Property Identifier = " << propertyName(property) << std::endl;
	}
	// BACnet leaves the name, type, identifier and the list itself out of Property_List, so they
	// are added here. Only the name has to be fetched from the device.
	if (objectNameListed)
		std::cout << "Huh! object name in property list of object: " << identifier.getObjectType() << ", " << identifier.getInstance() << std::endl;
	else
		record.propertiesToRead.push_back(PROP_OBJECT_NAME);
	ValueContainer type;
	type.setEnum(identifier.getObjectType());
	object.addInitialValue(PROP_OBJECT_TYPE, type);
	object.addInitialValue(PROP_OBJECT_IDENTIFIER);
	object.addInitialValue(PROP_PROPERTY_LIST);
	if (!record.propertiesToRead.empty())
		return requestPropertyValues(record);
	return nextObject(record);
}


bool KemApduMirror::handleResponseGetProperties(KemApduMirrorActiveCmd& record, const OctetBuffer& apdu)
{
	if (apdu.size() == 0)
		return false;
	Service::ObjectAccess::ReadPropertyMultipleAck ack;
	DataError error;
	unsigned char invokeId = 0;
	if (ack.decode(apdu.begin(), apdu.size(), &invokeId, &error) < 0 || ack.sizeRAR() == 0)
		return false;
	CreateObject& object = record.objects[record.currentObject];
	// The request named a single object, so only the first result group is used.
	for (const DataType::BACnetPropertyValue& result: ack.beginRAR()->getResults())
	{
		const BACNET_PROPERTY_ID property = result.getPropertyIdentifier();
		if (result.getValue().getType() == BACNET_DT_ERROR)
		{
			// An error for one property does not fail the object: the property is kept, without a
			// value.
			object.addInitialValue(property);
			std::cout << "KemApduMirror: Error Property Added=" << propertyName(property) << std::endl;
		}
		else
		{
			object.addInitialValue(property, result.getValue());
			std::string text;
			std::cout << "KemApduMirror: Property with value Added=" << propertyName(property) << ", value="
				<< result.getValue().getString(text, ",", true) << std::endl;
		}
	}
	return nextObject(record);
}


// Writes the collected objects and reports completion to the board. It does not start the next
// command; callers return false so that handleFail() does, which also places this report ahead of
// the next command's first request.
void KemApduMirror::done(KemApduMirrorActiveCmd& record)
{
	const int rows = record.dbMirror();
	record.state = KemApduMirrorActiveCmd::STATE_IDLE;
	// A failed database write is not reported as done.
	if (rows < 0)
		return;
	OctetBuffer payload(1u, static_cast<unsigned char>(record.action));
	const int instance = record.action == DataApduGwCmd::GW_TABLE_ACTION_4 || record.deviceId.getObjectType() != OBJECT_DEVICE
		? -1 : static_cast<int>(record.deviceId.getInstance());
	// The returned id is not kept, so an answer to this message matches no outstanding request and
	// is ignored.
	_pPoller->enqueueApduRequest(instance, record.macAddress, -1, record.passthroughPort, payload, false, false,
		DataApduGwCmd::GW_TABLE_ACTION_DONE);
}


// Ends the current command, failed or finished, and starts queued ones until one is waiting for an
// answer. With action 4 and then action 1 queued, action 4 completes at once and returns false,
// the loop repeats, and action 1 sends its Who-Is and returns true. Every round removes a command,
// so the loop ends.
void KemApduMirror::handleFail(KemApduMirrorActiveCmd* pRecord)
{
	if (!pRecord)
		return;
	for (;;)
	{
		pRecord->state = KemApduMirrorActiveCmd::STATE_IDLE;
		pRecord->requestId = 0;
		if (pRecord->pendingCmds.empty() || startNextCmd(*pRecord))
			return;
	}
}


// The time counts from the latest request, not from the start of the command, so a long mirror run
// survives as long as each single answer arrives in time. On expiry the whole command is dropped
// without a retry.
bool KemApduMirror::expireRequests(std::int64_t timeoutMicros)
{
	for (KemApduMirrorActiveCmd& record: _records)
	{
		if (record.state != KemApduMirrorActiveCmd::STATE_IDLE && record.requested.isElapsed(timeoutMicros))
		{
			std::cout << "KemApduMirror: no answer, idDvPort=" << record.passthroughPort.idDvPort << ", serialAddress="
				<< record.passthroughPort.serialAddress << std::endl;
			handleFail(&record);
		}
	}
	return allIdle();
}


// Microseconds until the earliest expiry, or the int64 maximum when all boards are idle. With a
// timeout of 60 000 000 and requests sent 45 s and 50 s ago, the result is 10 000 000. It is zero
// or negative once a request is overdue.
std::int64_t KemApduMirror::nextExpiry(std::int64_t timeoutMicros) const
{
	std::int64_t next = std::numeric_limits<std::int64_t>::max();
	for (const KemApduMirrorActiveCmd& record: _records)
	{
		if (record.state != KemApduMirrorActiveCmd::STATE_IDLE)
			next = std::min<std::int64_t>(next, timeoutMicros - record.requested.elapsed());
	}
	return next;
}


bool KemApduMirror::enqueueApduRequest(KemApduMirrorActiveCmd& record, const OctetBuffer& apdu)
{
	record.requested.update();
	// In an unsegmented confirmed request, octet 2 is the invoke id and octet 3 the service
	// choice. Who-Is is unconfirmed and has no invoke id, so both fields become -1. The size test
	// keeps the reads within the buffer.
	const bool confirmed = apdu.size() >= 4 && (apdu[0] & 0xF0) == PDU_TYPE_CONFIRMED_SERVICE_REQUEST;
	record.invokeId = confirmed ? apdu[2] : -1;
	record.service = confirmed ? apdu[3] : -1;
	// Sent with countInUse false, so the poller neither marks the board busy nor times the request
	// out; expireRequests() does the latter here.
	record.requestId = _pPoller->enqueueApduRequest(-1, record.macAddress, -1, record.passthroughPort, apdu, false, false,
		DataApduGwCmd::APDU_REQUEST);
	if (record.requestId != 0)
		return true;
	std::cout << "KemApduMirror: request not routed, idDvPort=" << record.passthroughPort.idDvPort << std::endl;
	return false;
}


} } } } // namespace ZT::BACnet::Server::Gateway
