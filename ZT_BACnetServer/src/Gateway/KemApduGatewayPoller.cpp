//
// KemApduGatewayPoller.cpp
//

#include "Gateway/KemApduGatewayPoller.h"
#include "Gateway/KemApduMirror.h"
#include "Gateway/NotificationApduGwRequestWP.h"
#include "Gateway/NotificationApduGwResponseCOV.h"
#include "Gateway/NotificationApduGwResponseFail.h"
#include "Gateway/NotificationApduGwRR_Init.h"
#include "Gateway/NotificationApduGwTimeSync.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadProperty.h"
#include "ZT_BACnet/Service/ObjectAccess/ReadRange.h"
#include "ZT_BACnet/Service/ObjectAccess/WriteProperty.h"
#include "ZT_BACnet/ValueContainer.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "ZT_Peripherals/TulPeripheralManager.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readrange.h>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Tuple.h>

#include <cstring>
#include <iostream>
#include <limits>


using ZT::BACnet::DataError;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::ObjectIdentifier;
using ZT::Peripherals::DataApduGwCmd;
using ZT::Peripherals::DataPassthroughPort;
using ZT::Peripherals::NotificationApduGw;
using ZT::Peripherals::TulPeripheralManager;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;
using namespace Poco::Data::Keywords;


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


namespace
{
	// Stands for "no deadline". As the largest value it loses against each real wait in std::min,
	// and as it lies above MAX_WAIT_MICROS it ends up as a _waitTime of -1.
	const std::int64_t NO_WAIT = std::numeric_limits<std::int64_t>::max();
	// Divided by 1000 this is 2147483647, the largest value of a 32-bit long, so the cast to
	// _waitTime cannot overflow.
	const std::int64_t MAX_WAIT_MICROS = 2147483647000LL;
	// A property with this much or less remaining counts as due. The wait is in whole
	// milliseconds: 999 / 1000 gives 0, and run() takes 0 as a wait without limit, so such a
	// remainder must be polled at once.
	const std::int64_t DUE_MICROS = 999;
	// Records asked for with one ReadRange. A reply with exactly this many is taken as a sign that
	// more are waiting.
	const std::uint16_t RR_CHUNK = 8;
	// The state before the first reply. It differs from RELIABILITY_NO_FAULT, so takeValue() posts
	// the first value even when that is empty.
	const int RELIABILITY_UNKNOWN = 0xFFFF;
	const int RELIABILITY_NO_FAULT = 0;
	const int RELIABILITY_COMM_FAILURE = 12;
	const unsigned int SERVICE_CHOICE_LIMIT = 29;
	// Marks errors reported by the bus instead of the device. handleError() refuses classes from
	// this value up, so a device's reply cannot pass for a bus error.
	const BACNET_ERROR_CLASS ERROR_CLASS_BUS = static_cast<BACNET_ERROR_CLASS>(0xFFFC);
	const BACNET_ERROR_CODE ERROR_CODE_NO_PASSTHROUGH_PORT = static_cast<BACNET_ERROR_CODE>(131);

	/// A reply that is too short, does not decode, or is not the kind its request expects.
	DataError malformedReply()
	{
		return DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER);
	}

	// The id and the serial address together identify a port. When the address changes,
	// updatePassthroughInfo() has to carry it to the records, or lookups no longer match.
	bool samePort(const DataPassthroughPort& a, const DataPassthroughPort& b)
	{
		return a.idDvPort == b.idDvPort && a.serialAddress == b.serialAddress;
	}

	bool sameOctets(const OctetBuffer& a, const OctetBuffer& b)
	{
		return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.begin(), b.begin(), a.size()) == 0);
	}

}


// In milliseconds; the code multiplies it by 1000, so 60000 gives 60000000 microseconds. Where
// long has 32 bits it must not exceed 2147483, or that product overflows.
std::atomic<long> KemApduGatewayPoller::requestTimeoutMs(60000);


// A pollType of 0 is polled with ReadProperty and 2 with ReadRange; buildRequest() throws for
// another value. A pendingRequestId of 0 means that no poll is under way.
KemApduGatewayPoller::DataPropertyToPoll::DataPropertyToPoll():
	id(-1),
	pollPeriod(0),
	pendingRequestId(0),
	reliability(RELIABILITY_UNKNOWN),
	pollType(0),
	rrRefSequenceNr(0),
	rrStartTime(0),
	rrCount(RR_CHUNK),
	configuredPollPeriod(-1)
{
}


// A collection starts from a time and goes on by sequence number once the first records have come.
// With both at zero the log buffer is not polled.
bool KemApduGatewayPoller::DataPropertyToPoll::isCollectionActive() const
{
	return rrStartTime.epochMicroseconds() > 0 || rrRefSequenceNr != 0;
}


KemApduGatewayPoller::DataPortInUse::DataPortInUse():
	inUse(0),
	lastPolledId(-1),
	minWait(NO_WAIT)
{
}


KemApduGatewayPoller::IndexedBACnetDeviceObjectPropertyReferenceValue::IndexedBACnetDeviceObjectPropertyReferenceValue():
	id(-1),
	priority(0)
{
}


// The table is loaded before the poller thread exists, so the loading takes no lock.
KemApduGatewayPoller::KemApduGatewayPoller(int idBnDevice, Poco::NotificationQueue* gatewayQueue, Poco::NotificationQueue* responseQueue):
	NotificationQueueWorker(gatewayQueue, nullptr),
	_idBnDevice(idBnDevice),
	_pResponseQueue(responseQueue),
	_waitTime(-1),
	_invokeId(0)
{
	_propertyIndex.reserve(64);
	dbGetProperties();
}


KemApduGatewayPoller::~KemApduGatewayPoller() = default;


// Loads the enabled properties with a poll rate of zero or more from the devices behind this
// device's gateways, and makes a port record for each distinct port. Later code changes the
// entries but adds none, so indexes and pointers into _properties hold until run() clears it.
void KemApduGatewayPoller::dbGetProperties()
{
	using Row = Poco::Tuple<int, int, int, int, int, int, int>;
	std::vector<Row> rows;
	int idBnDevice = _idBnDevice;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT a.id_bn_device_object_property,c.id_bn_device,b.id_bn_object_type,b.instance_nr,d.id_dv_bus,a.poll_rate_sec,"
			"e.id_bn_property_type FROM bn_device_object_property a,bn_device_object b,bn_device c,bn_gw d,bn_properties_in_object e "
			"WHERE c.id_bn_gw=d.id_bn_gw AND b.id_bn_device=c.id_bn_device AND e.id_bn_properties_in_object=a.id_bn_properties_in_object "
			"AND a.id_bn_device_object=b.id_bn_device_object AND a.poll_rate_sec>=0 AND b.enabled<>0 AND c.enabled<>0 AND c.template=0 "
			"AND d.enabled<>0 AND d.id_bn_device=? ORDER BY c.id_bn_device,b.id_bn_device_object, a.id_bn_device_object_property",
		into(rows), use(idBnDevice), now;

	int previousDevice = -1;
	int deviceInstance = -1;
	for (const Row& row: rows)
	{
		int idDevice = row.get<1>();
		// The rows are ordered by device, so the instance query runs once per device and not once
		// per property.
		if (idDevice != previousDevice)
		{
			previousDevice = idDevice;
			std::vector<int> instances;
			Poco::Data::Statement instance(*ZT::Utility::Data::pDB);
			instance << "SELECT instance_nr FROM bn_device_object WHERE id_bn_device=? AND id_bn_object_type=8",
				into(instances), use(idDevice), now;
			deviceInstance = instances.empty() ? -1 : instances.front();
		}
		// A device without a Device object cannot be addressed by instance: nothing of it is polled.
		if (deviceInstance < 0)
			continue;

		DataPropertyToPoll entry;
		entry.id = row.get<0>();
		entry.propRef = BACnetDeviceObjectPropertyReference(
			ObjectIdentifier::createObjectIdentifier(static_cast<BACNET_OBJECT_TYPE>(row.get<2>()), static_cast<unsigned int>(row.get<3>())),
			static_cast<BACNET_PROPERTY_ID>(row.get<6>()), BACNET_ARRAY_ALL,
			ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, static_cast<unsigned int>(deviceInstance)));
		// Seconds to microseconds: 30 becomes 30000000. The cast comes before the product, which
		// would overflow an int from 2148 seconds on.
		entry.pollPeriod = entry.configuredPollPeriod = static_cast<std::int64_t>(row.get<5>()) * 1000000;
		entry.lastPoll.update();
		// Dated back by one period, so that the property is due in the first scheduler pass.
		entry.lastPoll -= entry.pollPeriod;
		entry.passthroughPort = TulPeripheralManager::getPassthroughPort(row.get<4>(), static_cast<unsigned int>(deviceInstance));
		// Log buffers are read in chunks of records, and stay idle until handleReadRangeInit()
		// gives them a start time.
		entry.pollType = row.get<6>() == PROP_LOG_BUFFER ? 2 : 0;
		// A repeated id keeps its first entry, so the index and the vector stay in step.
		if (_propertyIndex.count(entry.id))
			continue;
		_propertyIndex[entry.id] = _properties.size();
		_properties.push_back(entry);
		// Properties on the same port share one record, and with it the rule that the scheduler
		// polls a port only while no counted request is outstanding there.
		if (!findPort(entry.passthroughPort))
		{
			DataPortInUse port;
			port.passthroughPort = entry.passthroughPort;
			_portsInUse.push_back(port);
		}
	}
}


// Null for an id that is not polled, which is normal for writes: they may go to properties outside
// the table.
KemApduGatewayPoller::DataPropertyToPoll* KemApduGatewayPoller::findEntry(int id)
{
	const auto it = _propertyIndex.find(id);
	return it == _propertyIndex.end() ? nullptr : &_properties[it->second];
}


// The poller's loop. It waits for a notification for at most _waitTime; a time-out, like the first
// pass, runs the scheduler, and a notification is handled before the rest of the wait is worked
// out. Requests, answers and the stop come through the same queue, so they are handled one after
// another on this thread.
void KemApduGatewayPoller::run()
{
	_lastActivity.update();
	KemApduMirror::subscribe(_pReadQueue);
	workerStarted();

	Poco::AutoPtr<Poco::Notification> pNf;
	for (;;)
	{
		// Null on the first pass and after a wait that timed out: in both cases polls may be due.
		if (pNf.isNull())
		{
			pollAndUpdateWaitTime();
		}
		else
		{
			if (!dynamic_cast<NotificationApduGw*>(pNf.get()) && !dynamic_cast<NotificationApduGwRequestWP*>(pNf.get())
				&& !dynamic_cast<NotificationApduGwRR_Init*>(pNf.get()) && !dynamic_cast<NotificationApduGwTimeSync*>(pNf.get()))
			{
				// Other notifications belong to the base class. When it returns true, the loop
				// ends.
				if (handleNotification(pNf))
				{
					_pMirror.reset();
					// readProperty() may be reading the table on another thread. Index and vector
					// are cleared under one lock, so a reader finds both or neither and then
					// answers with no value.
					Poco::ScopedWriteRWLock lock(_cacheLock);
					_properties.clear();
					_propertyIndex.clear();
					return;
				}
			}
			else
			{
				// Whatever a peer or a bus sent, one notification never ends the poller.
				try
				{
					dispatch(pNf.get());
				}
				catch (const Poco::Exception& ex)
				{
					std::cout << "KemApduGatewayPoller: \"" << ex.displayText() << "\"" << std::endl;
				}
				catch (const std::exception& ex)
				{
					std::cout << "KemApduGatewayPoller: \"" << ex.what() << "\"" << std::endl;
				}
			}
			updateWaitTime();
		}
		_lastActivity.update();
		// Releases the handled notification before the wait, which may be long; the assignment
		// below would let it go only afterwards.
		pNf = nullptr;
		// Both 0 and -1 wait without limit. A 0 set to ask for a scheduler pass must therefore go
		// through updateWaitTime() before it gets here.
		pNf = _waitTime < 1 ? _pReadQueue->waitDequeueNotification() : _pReadQueue->waitDequeueNotification(_waitTime);
	}
}


void KemApduGatewayPoller::dispatch(Poco::Notification* pNf)
{
	if (NotificationApduGw* pAnswer = dynamic_cast<NotificationApduGw*>(pNf))
	{
		// Done before the request is looked up, so that the port record and the outstanding
		// request agree on the address when the port is released.
		if (pAnswer->cmd.requestKey >= 0)
			updatePassthroughInfo(pAnswer->cmd.requestKey, pAnswer->cmd.passthroughPort.serialAddress);
		// Answers to APDU requests for a known device instance belong to the poller's own
		// requests. Other peripheral events go to the mirror, which is created on demand and
		// dropped when it returns true.
		if (pAnswer->cmd.action == DataApduGwCmd::APDU_REQUEST && pAnswer->cmd.deviceInstance >= 0)
		{
			handleGatewayAnswer(*pAnswer);
			return;
		}
		if (!_pMirror)
			_pMirror.reset(new KemApduMirror(this));
		if (_pMirror->eventFromPeripheral(pAnswer->action, pAnswer->cmd, pAnswer->id))
			_pMirror.reset();
		else
			_waitTime = 0;   // the scheduler takes the mirror's time-out into the wait
	}
	else if (NotificationApduGwRequestWP* pWrite = dynamic_cast<NotificationApduGwRequestWP*>(pNf))
	{
		handleWrite(*pWrite);
	}
	else if (NotificationApduGwRR_Init* pInit = dynamic_cast<NotificationApduGwRR_Init*>(pNf))
	{
		handleReadRangeInit(*pInit);
	}
	else if (NotificationApduGwTimeSync* pTime = dynamic_cast<NotificationApduGwTimeSync*>(pNf))
	{
		handleTimeSync(*pTime);
	}
}


// Finds the outstanding request of an answer, turns the answer into a value or a failure, and then
// frees the port.
void KemApduGatewayPoller::handleGatewayAnswer(NotificationApduGw& answer)
{
	// The answer names its request by the request's notification id; an answer to a request that
	// already timed out, or to none, changes nothing.
	auto it = _outstanding.begin();
	while (it != _outstanding.end() && it->notificationId != answer.id)
		++it;
	if (it == _outstanding.end())
	{
		std::cout << "KemApduGatewayPoller: answer without request, requestKey=" << answer.cmd.requestKey << std::endl;
		return;
	}
	// Copied because the erase destroys the record, while the handlers and finishRequest() still
	// need it.
	const DataOutstandingRequest request = *it;
	_outstanding.erase(it);

	try
	{
		switch (answer.action)
		{
		case Notification::RESULT:
			handleReply(request, answer.cmd.payload);
			break;
		case Notification::ERROR:
		{
			// The power-line master sends its error code as a 4-octet big-endian number; a single octet is
			// the code itself.
			unsigned int octets = 0;
			// The octets 00 00 01 02 give 258, and a single 05 gives 5. An empty payload gives 0,
			// and octets after the fourth are ignored.
			for (std::size_t i = 0; i < answer.cmd.payload.size() && i < 4; ++i)
				octets = octets << 8 | answer.cmd.payload[i];
			const int code = static_cast<int>(octets);
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemApduGatewayPoller: Error from Peripheral, error code=" << code
				<< std::endl;
			handleFail(request.requestKey, DataError(ERROR_CLASS_BUS, static_cast<BACNET_ERROR_CODE>(code)));
			break;
		}
		default:
			handleFail(request.requestKey, malformedReply());
			break;
		}
	}
	catch (...)
	{
		// The port must be released on an exception too. Its count would otherwise stay above zero
		// and the scheduler would pass it over from then on.
		finishRequest(request);
		throw;
	}
	finishRequest(request);
}


void KemApduGatewayPoller::finishRequest(const DataOutstandingRequest& request)
{
	DataPassthroughPort port = request.passthroughPort;
	if (DataPropertyToPoll* pEntry = findEntry(request.requestKey))
	{
		// Restarts the period at the answer, not at the sending. The id check keeps a request that
		// is no longer the entry's current one from ending a newer poll, and writes do not shift
		// the poll time.
		if (!request.isWrite && pEntry->pendingRequestId == request.notificationId)
		{
			pEntry->pendingRequestId = 0;
			pEntry->lastPoll.update();
		}
	}
	// Comes last because it may run the scheduler, which has to see the new lastPoll; with the old
	// one the same property would still look overdue.
	decrementPortInUse(port, true);
}


// Sorts a reply by its PDU type, the upper four bits of the first octet. The invoke id in the
// second octet is not compared, since the notification id has already matched the answer. A reply
// that does not fit its request ends as a failure.
void KemApduGatewayPoller::handleReply(const DataOutstandingRequest& request, const OctetBuffer& reply)
{
	const int key = request.requestKey;
	// The cases below read the third octet, which holds the service or the reason.
	if (reply.size() < 3)
	{
		handleFail(key, malformedReply());
		return;
	}
	const unsigned int pduType = reply[0] & 0xF0;
	DataPropertyToPoll* pEntry = findEntry(key);
	switch (pduType)
	{
	case PDU_TYPE_ERROR:
		handleError(key, reply);
		return;
	case PDU_TYPE_SIMPLE_ACK:
		// Only a write expects an acknowledgement without data.
		if (request.isWrite && reply[2] == SERVICE_CONFIRMED_WRITE_PROPERTY)
			handleSimpleAckWP(key);
		else
			handleFail(key, malformedReply());
		return;
	case PDU_TYPE_COMPLEX_ACK:
	{
		// Bit 0x08 marks a segmented reply, whose header has two more octets for sequence number
		// and window size. The service is then the fifth octet instead of the third.
		const unsigned int header = (reply[0] & 0x08) ? 5 : 3;
		if (reply.size() < header || request.isWrite || !pEntry)
		{
			handleFail(key, malformedReply());
			return;
		}
		const unsigned int service = reply[header - 1];
		OctetBuffer serviceData;
		// A reply that ends with its header leaves serviceData empty, which the two handlers below
		// check for.
		if (reply.size() > header)
			reply.getOctets(serviceData, header, -1);
		if (service == SERVICE_CONFIRMED_READ_PROPERTY && pEntry->pollType == 0)
			handleComplexAckRP(*pEntry, serviceData);
		else if (service == SERVICE_CONFIRMED_READ_RANGE && pEntry->pollType == 2)
			handleComplexAckRR(*pEntry, serviceData);
		else
			handleFail(key, malformedReply());
		return;
	}
	case PDU_TYPE_REJECT:
		// The reason octet travels as the error code; the class tells a reject from an abort.
		handleFail(key, DataError(DataError::ERROR_CLASS_REJECT, static_cast<BACNET_ERROR_CODE>(reply[2])));
		return;
	case PDU_TYPE_ABORT:
		handleFail(key, DataError(DataError::ERROR_CLASS_ABORT, static_cast<BACNET_ERROR_CODE>(reply[2])));
		return;
	default:
		handleFail(key, malformedReply());
		return;
	}
}


// Reads error class and code, two enumerated values behind the service octet. In 50 07 0C 91 02 91
// 20 the class starts at offset 3 and is 2, the code starts at offset 5 and is 32.
void KemApduGatewayPoller::handleError(int requestKey, const OctetBuffer& reply)
{
	const unsigned int service = reply[2];
	unsigned int offset = 3;
	// This service wraps the class and code in a constructed value, so its opening tag is stepped
	// over first.
	if (service == SERVICE_CONFIRMED_PRIVATE_TRANSFER)
	{
		if (reply.size() <= offset || !decode_is_opening_tag_number(reply.begin() + offset, reply.size() - offset, 0))
		{
			handleFail(requestKey, malformedReply());
			return;
		}
		++offset;
	}
	std::uint32_t errorClass = 0;
	std::uint32_t errorCode = 0;
	// A length of -1 stands for a reply that ends too early, and the check below treats it like a
	// decoding error.
	int length = reply.size() > offset ? decode_application_enumerated(reply.begin() + offset, reply.size() - offset, &errorClass) : -1;
	if (length > 0)
	{
		offset += static_cast<unsigned int>(length);
		length = reply.size() > offset ? decode_application_enumerated(reply.begin() + offset, reply.size() - offset, &errorCode) : -1;
	}
	if (length <= 0 || service > SERVICE_CHOICE_LIMIT || errorClass >= 0xFFFC)
	{
		handleFail(requestKey, malformedReply());
		return;
	}
	// An Error for another service than the one asked still ends this request, as a failure.
	handleFail(requestKey, DataError(static_cast<BACNET_ERROR_CLASS>(errorClass), static_cast<BACNET_ERROR_CODE>(errorCode)));
}


// An acknowledgement that decodes but carries no data is accepted and empties the cached value.
void KemApduGatewayPoller::handleComplexAckRP(DataPropertyToPoll& entry, const OctetBuffer& serviceData)
{
	BACnet_Read_Property_Data data{};
	if (serviceData.size() == 0 || rp_ack_decode_service_request(serviceData.begin(), serviceData.size(), &data) <= 0
		|| data.application_data_len < 0)
	{
		handleFail(entry.id, malformedReply());
		return;
	}
	OctetBuffer value;
	if (data.application_data && data.application_data_len > 0)
		value = OctetBuffer(data.application_data, static_cast<unsigned int>(data.application_data_len));
	takeValue(entry, value, 0);
}


// Stores a fault-free value and posts it only if something changed. An equal value after a failure
// is posted as well, because the reliability then differs.
void KemApduGatewayPoller::takeValue(DataPropertyToPoll& entry, const OctetBuffer& value, unsigned char priority)
{
	{
		Poco::ScopedWriteRWLock lock(_cacheLock);
		if (sameOctets(value, entry.value) && entry.reliability == RELIABILITY_NO_FAULT)
			return;
		entry.value = value;
		entry.reliability = RELIABILITY_NO_FAULT;
	}
	// Posted after the lock is released, so that readers are not held up.
	postCOV(entry.id, entry.propRef, value, priority);
}


void KemApduGatewayPoller::handleComplexAckRR(DataPropertyToPoll& entry, const OctetBuffer& serviceData)
{
	// The collection may have been stopped while its request was under way; the late records are
	// dropped.
	if (!entry.isCollectionActive())
		return;
	BACnet_Read_Range_Data data{};
	if (serviceData.size() == 0 || rr_ack_decode_service_request(serviceData.begin(), serviceData.size(), &data) <= 0
		|| data.application_data_len < 0 || (data.ItemCount > 0 && (!data.application_data || data.application_data_len == 0)))
	{
		handleFail(entry.id, malformedReply());
		return;
	}
	// A continued collection must begin exactly at the number asked for. After a start by time
	// rrRefSequenceNr is 0 and the first number is accepted as it comes.
	if (data.ItemCount != 0 && entry.rrRefSequenceNr != 0 && entry.rrRefSequenceNr != data.FirstSequence)
	{
		std::cout << "RR SEQ. NR. ERROR: propToPoll.rrRefSequenceNr=" << entry.rrRefSequenceNr << ", rrData.FirstSequence="
			<< data.FirstSequence << ", rrData.ItemCount=" << data.ItemCount << std::endl;
		// The collection keeps its place; the next period asks for the same records again.
		handleFail(entry.id, malformedReply());
		return;
	}
	OctetBuffer records;
	{
		Poco::ScopedWriteRWLock lock(_cacheLock);
		// A full chunk suggests more records, so the next request is due at once: 8 of 8 gives a
		// period of 0, 3 of 8 the configured period.
		entry.pollPeriod = data.ItemCount == entry.rrCount ? 0 : entry.configuredPollPeriod;
		if (data.ItemCount == 0)
			return;
		std::uint32_t next = data.FirstSequence + data.ItemCount;
		// Sequence numbers wrap from 4294967295 to 1 and leave out 0, which here means "no
		// number". From 4294967294 with 4 records the sum wraps to 2 and becomes 3, the number
		// after 4294967294, 4294967295, 1 and 2.
		if (next < data.FirstSequence)
			++next;
		entry.rrRefSequenceNr = next;
		entry.value = OctetBuffer(data.application_data, static_cast<unsigned int>(data.application_data_len));
		entry.reliability = RELIABILITY_NO_FAULT;
		records = entry.value;
	}
	postCOV(entry.id, entry.propRef, records, 0);
	Poco::ScopedWriteRWLock lock(_cacheLock);
	// Log records stay in the cache only until they are posted. After that readProperty() finds an
	// empty value and answers with readNoValue().
	entry.value = OctetBuffer();
}


// The acknowledgement carries no value, so the one kept by handleWrite() becomes the property's
// value. A property outside the table has no cache entry and is only reported.
void KemApduGatewayPoller::handleSimpleAckWP(int requestKey)
{
	IndexedBACnetDeviceObjectPropertyReferenceValue* pWrite = findPendingWrite(requestKey);
	if (!pWrite)
	{
		std::cout << "KemApduGatewayPoller: acknowledged write that is not pending, requestKey=" << requestKey << std::endl;
		return;
	}
	// Copied before the slot is freed; an id of -1 lets handleWrite() use the slot again.
	const IndexedBACnetDeviceObjectPropertyReferenceValue write = *pWrite;
	pWrite->id = -1;
	pWrite->value = OctetBuffer();
	if (DataPropertyToPoll* pEntry = findEntry(requestKey))
		takeValue(*pEntry, write.value, write.priority);
	else
		postCOV(requestKey, write.propRef, write.value, write.priority);
}


// Marks a polled property as failed but keeps its last value, which readProperty() then returns
// with the failure reliability. A key with neither an entry nor a pending write has no effect.
void KemApduGatewayPoller::handleFail(int requestKey, const DataError& error)
{
	IndexedBACnetDeviceObjectPropertyReferenceValue* pWrite = findPendingWrite(requestKey);
	if (DataPropertyToPoll* pEntry = findEntry(requestKey))
	{
		{
			Poco::ScopedWriteRWLock lock(_cacheLock);
			pEntry->reliability = RELIABILITY_COMM_FAILURE;
			// After a full chunk the period is 0. Setting it back keeps a failing device from
			// being asked again without a pause.
			if (pEntry->pollType == 2)
				pEntry->pollPeriod = pEntry->configuredPollPeriod;
		}
		postFail(pEntry->id, pEntry->propRef, error);
		if (pWrite)
		{
			pWrite->id = -1;
			pWrite->value = OctetBuffer();
		}
		return;
	}
	if (pWrite)
	{
		const BACnetDeviceObjectPropertyReference reference = pWrite->propRef;
		pWrite->id = -1;
		pWrite->value = OctetBuffer();
		postFail(requestKey, reference, error);
	}
}


// Encodes a write and sends it as urgent, without waiting for the port to be idle. The value is
// kept in a pending slot until the acknowledgement or a failure. When there is no port or the
// encoding fails, the failure is posted before a slot is taken.
void KemApduGatewayPoller::handleWrite(const NotificationApduGwRequestWP& request)
{
	const int key = request.propertyValueInfo.idBnDeviceObjectProperty;
	BACnet_Write_Property_Data record = request.writeRecord;
	// Limits the length to the range from 0 to MAX_APDU before the buffer is read.
	const int length = record.application_data_len < 0 ? 0 : std::min(record.application_data_len, static_cast<int>(MAX_APDU));
	const OctetBuffer value(record.application_data, static_cast<unsigned int>(length));

	OctetBuffer apdu;
	DataWriteProperty write(record, false);
	const int apduLength = Service::ObjectAccess::WriteProperty().encode(write, getNextInvokeId(), apdu, 0);

	BACnetDeviceObjectPropertyReference reference;
	DataPassthroughPort port;
	// A polled property already knows its port and reference; for another one both are built from
	// the request.
	if (DataPropertyToPoll* pEntry = findEntry(key))
	{
		port = pEntry->passthroughPort;
		reference = pEntry->propRef;
	}
	else
	{
		reference = BACnetDeviceObjectPropertyReference(
			ObjectIdentifier::createObjectIdentifier(record.object_type, record.object_instance), record.object_property, record.array_index,
			ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, static_cast<unsigned int>(request.propertyValueInfo.deviceInstance)));
		port = TulPeripheralManager::getPassthroughPort(request.propertyValueInfo.idDvBusApduGateway,
			static_cast<unsigned int>(request.propertyValueInfo.deviceInstance));
	}
	if (port.idDvPort < 0)
	{
		postFail(key, reference, DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_NO_PASSTHROUGH_PORT));
		return;
	}
	if (apduLength <= 0)
	{
		postFail(key, reference, DataError(ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE));
		return;
	}

	// Stored before sending, because handleSimpleAckWP() and handleFail() look the write up by its
	// key.
	IndexedBACnetDeviceObjectPropertyReferenceValue pending;
	pending.id = key;
	pending.propRef = reference;
	pending.value = value;
	pending.passthroughPort = port;
	pending.priority = record.priority;
	auto slot = _pendingWrites.begin();
	while (slot != _pendingWrites.end() && slot->id >= 0)
		++slot;
	if (slot == _pendingWrites.end())
		_pendingWrites.push_back(pending);
	else
		*slot = pending;

	// A result of 0 means that no request went out, so no answer would ever free the slot;
	// handleFail() frees it and posts the failure.
	if (send(request.propertyValueInfo.deviceInstance, -1, key, port, apdu, true, true, DataApduGwCmd::APDU_REQUEST, true) == 0)
		handleFail(key, DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_NO_PASSTHROUGH_PORT));
}


void KemApduGatewayPoller::handleReadRangeInit(const NotificationApduGwRR_Init& request)
{
	DataPropertyToPoll* pEntry = findEntry(request.id);
	if (!pEntry)
		return;
	// Each new start time drops the old position, so the next request goes by time again.
	pEntry->rrStartTime = request.refTime;
	pEntry->rrRefSequenceNr = 0;
	// Time 0 without startNow leaves both marks at zero, which stops the collection.
	if (!request.startNow && request.refTime.epochMicroseconds() <= 0)
		return;
	// The scheduler gives up a port on which nothing is polled, as may happen while a collection
	// was stopped. This puts the port back with no request counted, and leaves a known port as it
	// is.
	addPortInUse(pEntry->passthroughPort, 0);
	pEntry->lastPoll.update();
	if (request.startNow)
	{
		// Dated back by one period the entry is due now, and the wait of 0 makes run() call the
		// scheduler right after this notification.
		pEntry->lastPoll -= pEntry->pollPeriod;
		_waitTime = 0;
	}
}


void KemApduGatewayPoller::handleTimeSync(const NotificationApduGwTimeSync& request)
{
	const DataPassthroughPort port = TulPeripheralManager::getPassthroughPort(request.idDvBus, request.deviceInstance);
	if (port.idDvPort < 0)
		return;
	OctetBuffer payload;
	request.timeSync.encode(payload, true);
	// Sent without a key and not counted: no answer is awaited, so it neither blocks the port nor
	// times out.
	enqueueApduRequest(static_cast<int>(request.deviceInstance), -1, -1, port, payload, true, false, DataApduGwCmd::TIME_SYNC);
}


// Takes over a port's new serial address. The port record, the entry or pending write, and the
// outstanding requests of this key must change together, because ports are looked up by id and
// address.
void KemApduGatewayPoller::updatePassthroughInfo(int requestKey, int serialAddress)
{
	DataPassthroughPort* pTarget = nullptr;
	if (DataPropertyToPoll* pEntry = findEntry(requestKey))
		pTarget = &pEntry->passthroughPort;
	else if (IndexedBACnetDeviceObjectPropertyReferenceValue* pWrite = findPendingWrite(requestKey))
		pTarget = &pWrite->passthroughPort;
	if (!pTarget || pTarget->serialAddress == serialAddress)
		return;
	DataPortInUse* pPort = findPort(*pTarget);
	if (!pPort)
		return;
	// The old address is kept for the comparison below, since the target itself is changed first.
	const DataPassthroughPort old = *pTarget;
	pPort->passthroughPort.serialAddress = serialAddress;
	pTarget->serialAddress = serialAddress;
	for (DataOutstandingRequest& request: _outstanding)
	{
		if (request.requestKey == requestKey && samePort(request.passthroughPort, old))
			request.passthroughPort.serialAddress = serialAddress;
	}
}


// False means that there is nothing to send: the collection is not active or the encoding failed.
bool KemApduGatewayPoller::buildRequest(DataPropertyToPoll& entry, OctetBuffer& apdu)
{
	const unsigned char invokeId = getNextInvokeId();
	if (entry.pollType == 0)
		return Service::ObjectAccess::ReadProperty(entry.propRef).encode(invokeId, apdu, 0) > 0;
	if (entry.pollType != 2)
		throw Poco::NotImplementedException("KemApduGatewayPoller::DataPropertyToPoll::getApduRequest()");
	if (!entry.isCollectionActive())
		return false;
	Service::ObjectAccess::ReadRange::Range range;
	// The sequence number goes before the start time: only the first request of a collection asks
	// by time, later ones go on behind the last record received.
	if (entry.rrRefSequenceNr != 0)
	{
		range = Service::ObjectAccess::ReadRange::Range(RR_BY_SEQUENCE, entry.rrRefSequenceNr, entry.rrCount);
	}
	else
	{
		DataType::BACnetDateTime start;
		start.setTimestamp(entry.rrStartTime);
		range = Service::ObjectAccess::ReadRange::Range(start, entry.rrCount);
	}
	return Service::ObjectAccess::ReadRange(entry.propRef, range).encode(invokeId, apdu, 0) > 0;
}


// True means that a request is outstanding and the port is busy. After false nothing is under way,
// and the scheduler may try the next property.
bool KemApduGatewayPoller::poll(DataPropertyToPoll& entry)
{
	OctetBuffer apdu;
	if (!buildRequest(entry, apdu) || apdu.size() == 0)
		return false;
	const int id = enqueueApduRequest(static_cast<int>(entry.propRef.getDeviceIdentifier().getInstance()), -1, entry.id, entry.passthroughPort,
		apdu, false, true, DataApduGwCmd::APDU_REQUEST);
	if (id == 0)
	{
		// No bus serves the port: the poll fails at once and is tried again after its period, but not
		// sooner than a request without answer would be.
		handleFail(entry.id, DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_NO_PASSTHROUGH_PORT));
		entry.lastPoll.update();
		// With a period of 10 s and a time-out of 60 s, lastPoll moves 50 s into the future and
		// the next try comes after 60 s. With 300 s nothing is added. handleFail() must run first,
		// as it may set the period used here.
		entry.lastPoll += std::max<std::int64_t>(0, requestTimeoutMs.load() * 1000 - entry.pollPeriod);
		return false;
	}
	entry.pendingRequestId = id;
	return true;
}


// Ends requests whose time has run out as failures and frees their ports. The index moves on only
// past a kept request, because an erase puts the next one in the same place.
void KemApduGatewayPoller::expireRequests()
{
	for (std::size_t i = 0; i < _outstanding.size();)
	{
		if (!_outstanding[i].sent.isElapsed(_outstanding[i].timeoutMicros))
		{
			++i;
			continue;
		}
		const DataOutstandingRequest request = _outstanding[i];
		_outstanding.erase(_outstanding.begin() + static_cast<std::ptrdiff_t>(i));
		std::cout << "KemApduGatewayPoller: no answer, requestKey=" << request.requestKey << std::endl;
		handleFail(request.requestKey, DataError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_TIMEOUT));
		if (DataPropertyToPoll* pEntry = findEntry(request.requestKey))
		{
			if (!request.isWrite && pEntry->pendingRequestId == request.notificationId)
			{
				pEntry->pendingRequestId = 0;
				pEntry->lastPoll.update();
			}
		}
		// Runs no scheduler, because the scheduler itself calls this method and would be entered
		// again.
		decrementPortInUse(request.passthroughPort, false);
	}
}


// The scheduler. It sends at most one poll on each idle port, then sets _waitTime to the nearest
// deadline among the next polls, the request time-outs and the mirror.
void KemApduGatewayPoller::pollAndUpdateWaitTime()
{
	// First, so that ports freed by a time-out can be polled in this same pass.
	expireRequests();
	const std::int64_t timeoutMicros = requestTimeoutMs.load() * 1000;
	if (_pMirror && _pMirror->expireRequests(timeoutMicros))
		_pMirror.reset();
	if (_properties.empty() && _outstanding.empty() && !_pMirror)
	{
		_waitTime = -1;
		return;
	}
	// poll() adds no record to this list, since the entry's port is already in it; the loop's
	// reference therefore stays valid.
	for (DataPortInUse& port: _portsInUse)
	{
		if (port.passthroughPort.idDvPort < 0 || port.inUse != 0)
			continue;
		port.minWait = NO_WAIT;

		std::size_t start = 0;
		const auto last = _propertyIndex.find(port.lastPolledId);
		// Begins behind the property polled last, so that those at the front of the table do not
		// starve the others. With 3 properties and the last one at index 2, start is 3 and 3 % 3
		// leads back to index 0.
		if (last != _propertyIndex.end())
			start = last->second + 1;
		bool seen = false;
		for (std::size_t n = 0; n < _properties.size(); ++n)
		{
			DataPropertyToPoll& entry = _properties[(start + n) % _properties.size()];
			if (!samePort(entry.passthroughPort, port.passthroughPort))
				continue;
			if (entry.pollType == 2 && !entry.isCollectionActive())
				continue;
			seen = true;
			const Poco::Clock::ClockDiff remaining = entry.pollPeriod - entry.lastPoll.elapsed();
			if (remaining > DUE_MICROS)
			{
				port.minWait = std::min<std::int64_t>(port.minWait, remaining);
				continue;
			}
			// Set before the attempt, so that a failing property also passes the turn on.
			port.lastPolledId = entry.id;
			if (poll(entry))
			{
				// The port is busy now and has no poll time of its own; the answer or the time-out
				// brings the scheduler back to it.
				port.minWait = NO_WAIT;
				break;
			}
			std::cout << "POLL FAIL!!!" << std::endl;
			// At least 1000 microseconds, because less would round to 0 ms, which run() takes as a
			// wait without limit.
			port.minWait = std::min<std::int64_t>(port.minWait, std::max<std::int64_t>(entry.pollPeriod - entry.lastPoll.elapsed(), DUE_MICROS + 1));
		}
		// Nothing active is left on this port. The emptied record can be taken by addPortInUse()
		// for another port.
		if (!seen)
		{
			std::cout << "PORT INVALIDATION, idDvPort=" << port.passthroughPort.idDvPort << ", serialAddress="
				<< port.passthroughPort.serialAddress << std::endl;
			port.passthroughPort = DataPassthroughPort();
		}
	}

	std::int64_t minWait = NO_WAIT;
	for (const DataPortInUse& port: _portsInUse)
		minWait = std::min(minWait, port.minWait);
	// An overdue request still counts as 1000 microseconds, for the same rounding reason.
	for (const DataOutstandingRequest& request: _outstanding)
		minWait = std::min<std::int64_t>(minWait, std::max<std::int64_t>(request.timeoutMicros - request.sent.elapsed(), 1000));
	if (_pMirror)
		minWait = std::min<std::int64_t>(minWait, std::max<std::int64_t>(_pMirror->nextExpiry(timeoutMicros), 1000));
	if (minWait <= MAX_WAIT_MICROS)
	{
		_waitTime = static_cast<long>(minWait / 1000);
		if (_waitTime < 0)
			std::cout << "NEGATIVE TIME:" << _waitTime << std::endl;
	}
	else
	{
		_waitTime = -1;
	}
}


// Takes the time since the last wait began off the planned wait: 5000 ms less 1200 leaves 3800. If
// nothing is left, the scheduler runs, so the result is never a 0 left over from subtracting. A
// negative wait has no deadline and stays.
void KemApduGatewayPoller::updateWaitTime()
{
	if (_waitTime < 0)
		return;
	const long elapsed = static_cast<long>(_lastActivity.elapsed() / 1000);
	if (_waitTime <= elapsed)
		pollAndUpdateWaitTime();
	else
		_waitTime -= elapsed;
}


// The pointer leads into _portsInUse and may become invalid when addPortInUse() appends a record.
KemApduGatewayPoller::DataPortInUse* KemApduGatewayPoller::findPort(const DataPassthroughPort& port)
{
	for (DataPortInUse& record: _portsInUse)
	{
		if (samePort(record.passthroughPort, port))
			return &record;
	}
	return nullptr;
}


// A port already listed keeps its count. A given-up record is used again before the list grows.
void KemApduGatewayPoller::addPortInUse(const DataPassthroughPort& port, int count)
{
	if (findPort(port))
		return;
	for (DataPortInUse& record: _portsInUse)
	{
		if (record.passthroughPort.idDvPort < 0)
		{
			record.passthroughPort = port;
			record.inUse = count;
			return;
		}
	}
	DataPortInUse record;
	record.passthroughPort = port;
	record.inUse = count;
	_portsInUse.push_back(record);
}


void KemApduGatewayPoller::incrementPortInUse(const DataPassthroughPort& port)
{
	// The port is unknown when a write goes to a device of which nothing is polled.
	if (DataPortInUse* pRecord = findPort(port))
		++pRecord->inUse;
	else
		addPortInUse(port, 1);
}


// With runScheduler, the step from one to zero polls the next property on the port at once.
// Callers inside the scheduler or in the middle of sending pass false.
void KemApduGatewayPoller::decrementPortInUse(const DataPassthroughPort& port, bool runScheduler)
{
	DataPortInUse* pRecord = findPort(port);
	if (!pRecord)
	{
		std::cout << "FAIL!! KemApduGatewayPoller::decrementPortInUse()" << std::endl;
		return;
	}
	if (pRecord->inUse > 0 && --pRecord->inUse == 0 && runScheduler)
		pollAndUpdateWaitTime();
}


KemApduGatewayPoller::IndexedBACnetDeviceObjectPropertyReferenceValue* KemApduGatewayPoller::findPendingWrite(int id)
{
	for (IndexedBACnetDeviceObjectPropertyReferenceValue& write: _pendingWrites)
	{
		// Free slots hold -1, so a key of -1 must not match them.
		if (write.id >= 0 && write.id == id)
			return &write;
	}
	return nullptr;
}


int KemApduGatewayPoller::enqueueApduRequest(int deviceInstance, long long macAddress, int requestKey, const DataPassthroughPort& port,
	const OctetBuffer& payload, bool urgent, bool countInUse, DataApduGwCmd::Action action)
{
	return send(deviceInstance, macAddress, requestKey, port, payload, urgent, countInUse, action, false);
}


// Hands a request to the bus and returns its notification id, or 0 if it was not taken. With
// countInUse it is also recorded, which makes the port busy and starts the time-out.
int KemApduGatewayPoller::send(int deviceInstance, long long macAddress, int requestKey, const DataPassthroughPort& port,
	const OctetBuffer& payload, bool urgent, bool countInUse, DataApduGwCmd::Action action, bool isWrite)
{
	Poco::AutoPtr<NotificationApduGw> pRequest(new NotificationApduGw(action));
	pRequest->action = Notification::ACK_WRITE;
	// The answer comes back through the poller's own queue and is so handled on its thread.
	pRequest->responseQueue = _pReadQueue;
	pRequest->cmd.deviceInstance = deviceInstance;
	pRequest->cmd.macAddress = macAddress;
	pRequest->cmd.passthroughPort = port;
	pRequest->cmd.requestKey = requestKey;
	pRequest->cmd.payload = payload;
	const int id = pRequest->id;
	if (countInUse)
	{
		// Recorded before the bus may answer, so that the answer finds its request.
		_outstanding.push_back(DataOutstandingRequest{id, requestKey, isWrite, port, Poco::Clock(), requestTimeoutMs.load() * 1000});
		incrementPortInUse(port);
	}
	if (!TulPeripheralManager::enqueueNotification(pRequest, urgent, false))
	{
		if (countInUse)
		{
			// The record is still the last one, as nothing was added since, so the failed request
			// can be taken back from the end.
			_outstanding.pop_back();
			decrementPortInUse(port, false);
		}
		return 0;
	}
	return id;
}


unsigned char KemApduGatewayPoller::getNextInvokeId()
{
	// The first id is 1, and after 255 comes 0.
	return ++_invokeId;
}


// May be called on other threads, so it copies the value under the read lock. An empty cached
// value counts as no value.
int KemApduGatewayPoller::readProperty(int idBnDeviceObjectProperty, BACnet_Read_Property_Data& rp, BACNET_RELIABILITY& reliability)
{
	{
		Poco::ScopedReadRWLock lock(_cacheLock);
		const auto it = _propertyIndex.find(idBnDeviceObjectProperty);
		if (it != _propertyIndex.end() && _properties[it->second].value.size() > 0)
		{
			const DataPropertyToPoll& entry = _properties[it->second];
			const int length = static_cast<int>(entry.value.size());
			// On entry application_data_len is the size of the caller's buffer. A longer value is
			// answered with an abort and not cut off.
			if (!rp.application_data || rp.application_data_len < length)
			{
				rp.error_class = ERROR_CLASS_COMMUNICATION;
				rp.error_code = ERROR_CODE_ABORT_SEGMENTATION_NOT_SUPPORTED;
				return BACNET_STATUS_ABORT;
			}
			std::memcpy(rp.application_data, entry.value.begin(), entry.value.size());
			reliability = static_cast<BACNET_RELIABILITY>(entry.reliability);
			return length;
		}
	}
	return readNoValue(rp, reliability);
}


// Static, so that the facade can answer without a gateway. If the buffer is missing or too small
// it returns 0, with the reliability already set.
int KemApduGatewayPoller::readNoValue(BACnet_Read_Property_Data& rp, BACNET_RELIABILITY& reliability)
{
	reliability = RELIABILITY_UNRELIABLE_OTHER;
	unsigned char encoded[MAX_APDU];
	const int length = ValueContainer().encode(encoded);
	if (length <= 0 || !rp.application_data || rp.application_data_len < length)
		return 0;
	std::memcpy(rp.application_data, encoded, static_cast<std::size_t>(length));
	return length;
}


// Without a response queue the result is dropped.
void KemApduGatewayPoller::postFail(int id, const BACnetDeviceObjectPropertyReference& propRef, const DataError& error)
{
	if (_pResponseQueue)
		_pResponseQueue->enqueueNotification(new NotificationApduGwResponseFail(id, propRef, error));
}


// The priority is that of an acknowledged write, and 0 for a polled value.
void KemApduGatewayPoller::postCOV(int id, const BACnetDeviceObjectPropertyReference& propRef, const OctetBuffer& value, unsigned char priority)
{
	if (_pResponseQueue)
		_pResponseQueue->enqueueNotification(new NotificationApduGwResponseCOV(id, propRef, value, priority));
}


} } } } // namespace ZT::BACnet::Server::Gateway
