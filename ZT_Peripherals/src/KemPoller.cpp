//
// KemPoller.cpp
//

#include "KemPoller.h"

#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "NotificationPollRegister.h"
#include "ZT_Peripherals/NotificationPortValue.h"
#include "ZT_Peripherals/TulPeripheralManager.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/AutoPtr.h>
#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Nullable.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace ZT {
namespace Peripherals {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::range;
using Poco::Data::Keywords::use;
using ZT::Utility::Message2;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace
{
	// The column order must match the into() list in dbGetAndInitPolledPorts. A port without
	// property 110 yields a NULL rate, which fails the >= 0 test, so it is left out, while a rate
	// of 0 is let through and means a port that is read only once.
	const char* const SQL_POLLED_PORTS =
		"SELECT a.id_dv_port,(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=a.id_dv_port) as 'id_datatype',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=106 AND id_dv_port=a.id_dv_port) as 'id_eng_unit',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=110 AND id_dv_port=a.id_dv_port) as 'poll_rate_ms',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=111 AND id_dv_port=a.id_dv_port) as 'poll_priority',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=112 AND id_dv_port=a.id_dv_port) as 'poll_min_delta' "
		"FROM dv_port a, dv_device b, dv_bus c, dv_controller d WHERE a.id_dv_device = b.id_dv_device AND b.id_dv_bus = c.id_dv_bus "
		"AND c.id_dv_controller = d.id_dv_controller AND c.enabled<>0 AND b.enabled=1 AND b.template=0 AND a.enabled<>0 "
		"AND d.id_dv_controller=? AND poll_rate_ms >= 0 AND (SELECT value FROM dv_x_property_value WHERE id_dv_x_property=109 "
		"AND id_dv_port=a.id_dv_port) IN (1, 3)";

	// The inequality keeps a port that names itself as parent from being its own child. A missing
	// property comes back as NULL, hence the Nullable fields in getDescendantPorts.
	const char* const SQL_CHILDREN =
		"SELECT a.id_dv_port, (SELECT value FROM dv_x_property_value WHERE id_dv_x_property=103 AND id_dv_port=a.id_dv_port) as 'bit_offset', "
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=104 AND id_dv_port=a.id_dv_port) as 'bit_count', "
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=a.id_dv_port) as 'id_datatype', "
		"b.buffer_size FROM dv_port a, dv_property b WHERE a.id_dv_property=b.id_dv_property AND a.id_dv_port <> a.id_dv_port_parent "
		"AND a.id_dv_port_parent=? ORDER BY 1";

	const int DEFAULT_MAX_VALUE_AGE_MS = 300000;
	const int DEFAULT_ENG_UNIT = 95;
	// poll() counts up while the counter is at most this, so pendingReads ends at 200 and the
	// recheck delay stops growing at 200000 + 200 * 10000 = 2200000 microseconds, or 2.2 seconds.
	const unsigned int MAX_SKIPPED_SLOTS = 199;
	// The wait is kept in whole milliseconds, so a port due in less than one counts as due now.
	// Otherwise 500 microseconds would be cut to a wait of 0.
	const long long DUE_MICROS = 1000;
	const long long LONGEST_WAIT_MICROS = 2147483647;
	const long long RECHECK_MICROS = 200000;
	const long long RECHECK_PER_SLOT_MICROS = 10000;

	const int ERROR_NULL_BUS_QUEUE = 606;
	const int ERROR_READ_WITHOUT_VALUES = 607;
	const int ERROR_REGISTRATION_ACTION = 608;

	// The numbers leave the class as the result of getLastGoodValue, so callers depend on them.
	// enqueueLastGoodValue answers the first two with a value and the others with an error.
	enum PollState
	{
		STATE_GOOD = 0,
		STATE_OLD_VALUE = 1,
		STATE_NO_VALUE = 2,
		STATE_NOT_SERVED = 3
	};

	// A port that never had a good value reads with the reason of its last failed reading, when one failed.
	ZT::Peripherals::ValueReliability noValueReliability(unsigned int lastFailure)
	{
		return lastFailure != 0 ? static_cast<ZT::Peripherals::ValueReliability>(lastFailure) : ZT::Peripherals::VR_UNRELIABLE_OTHER;
	}

	void console(const std::string& text)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemPoller: " << text << std::endl;
	}

	// The types that setOctetBuffer can decode a field into.
	bool isDecodable(int type)
	{
		return (type >= DataPortValue::VT_NULL && type <= DataPortValue::VT_TIME) || type == DataPortValue::VT_ERROR
			|| type == DataPortValue::VT_RAW_FLOAT || type == DataPortValue::VT_RAW_DOUBLE;
	}

	// Gives the smallest mask, in octets, from which the type can be decoded. 0 means that the
	// type sets no minimum.
	std::size_t octetsNeeded(int type)
	{
		if (type == DataPortValue::VT_RAW_FLOAT)
			return sizeof(float);
		if (type == DataPortValue::VT_RAW_DOUBLE)
			return sizeof(double);
		return 0;
	}

	bool sameOctets(const OctetBuffer& a, const OctetBuffer& b)
	{
		// The sizes are compared first because std::equal with three iterators reads as many
		// octets from b as a has.
		return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
	}

	// The answer to a read of the cache: the request itself when its sender waits on the event,
	// else a new notification with the request's id and first value, bound for the request's
	// reply queue.
	NotificationPortValue::Ptr answerTo(NotificationPortValue& request)
	{
		// Both callers use ports.front() of the answer, so a request without values is refused
		// here.
		if (request.ports.empty())
			throw Poco::InvalidArgumentException(Message2(0xFFFFFFFFu, static_cast<int>(request.action)).exMsg(), ERROR_READ_WITHOUT_VALUES);
		// The true makes the AutoPtr take a reference of its own. The caller's pointer still holds
		// and releases the request, so without it the object would be released once too often.
		if (request.pEvent)
			return NotificationPortValue::Ptr(&request, true);
		NotificationPortValue::Ptr pAnswer(new NotificationPortValue);
		pAnswer->id = request.id;
		pAnswer->responseQueue = request.responseQueue;
		pAnswer->ports.push_back(request.ports.front());
		return pAnswer;
	}
}

KemPoller::DataPortToPoll::DataPortToPoll():
	maxValueAgeMs(DEFAULT_MAX_VALUE_AGE_MS),
	pollRateMicros(-1),
	pollPriority(-1),
	minDelta(0),
	engUnit(DEFAULT_ENG_UNIT),
	pBusQueue(nullptr),
	pendingReads(0),
	pendingNotificationId(0),
	pollState(STATE_NO_VALUE),
	lastFailure(0)
{
}

KemPoller::DataDescendantPort::DataDescendantPort():
	idPortParent(0),
	valueType(DataPortValue::VT_NULL),
	firstOctet(0),
	registerSize(0)
{
}

KemPoller::KemPoller(int controllerId, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_controllerId(controllerId),
	_waitTime(-1)
{
	_portsToPoll.reserve(64);
	_descendantPorts.reserve(64);
}

KemPoller::~KemPoller()
{
}

void KemPoller::run()
{
	// The clock has to be started before the first wait, as updateWaitTime measures from it.
	_lastWakeClock.update();
	dbGetAndInitPolledPorts();
	workerStarted();
	for (;;)
	{
		// A null result means that the wait ran out, so some port may be due. With no ports
		// _waitTime is -1 and the thread sleeps until a notification comes.
		Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(_waitTime));
		if (pNf.isNull())
		{
			pollAndUpdateWaitTime();
		}
		else
		{
			if (handlePollerNotification(pNf))
				return;
			// Must run before the clock is reset below: it takes the time slept and the time spent
			// on the notification off the remaining wait. Without it, steady traffic in the queue
			// would keep pushing the next poll back.
			updateWaitTime();
		}
		_lastWakeClock.update();
	}
}

bool KemPoller::handlePollerNotification(Poco::AutoPtr<Poco::Notification> pNf)
{
	if (NotificationPortValue* pValues = dynamic_cast<NotificationPortValue*>(pNf.get()))
	{
		switch (pValues->action)
		{
		// The id is passed on so that evaluateNewValue can match the answer with the outstanding
		// READ. It is cast just as in poll(), so that both sides compare equal.
		case Notification::RESULT:
			if (!pValues->ports.empty())
				evaluateNewValue(static_cast<unsigned int>(pValues->id), pValues->ports.front(), false, false);
			break;
		// The id 0 marks a value that answers no READ, which skips the match against the
		// outstanding one.
		case Notification::DEBOUNCED_VALUE:
			if (!pValues->ports.empty() && _portsToPoll.count(pValues->ports.front().idPort) != 0)
				evaluateNewValue(0, pValues->ports.front(), true, false);
			break;
		case Notification::READ:
			enqueueLastGoodValue(*pValues);
			break;
		case Notification::WRITE:
			writePorts(*pValues);
			break;
		case Notification::READ_TYPED:
			enqueuePolledValueType(*pValues);
			break;
		default:
			break;
		}
		return false;
	}
	if (const NotificationPollRegister* pRegister = dynamic_cast<const NotificationPollRegister*>(pNf.get()))
	{
		if (pRegister->action == Notification::ADD)
			addPolling(*pRegister);
		else if (pRegister->action == Notification::REMOVE)
			removePolling(*pRegister);
		else
			throw Poco::InvalidArgumentException(Message2(0xFFFFFFFFu, static_cast<int>(pRegister->action)).exMsg(), ERROR_REGISTRATION_ACTION);
		return false;
	}
	const Notification* pNotification = dynamic_cast<const Notification*>(pNf.get());
	if (pNotification && pNotification->action == Notification::ACTIVATE_PUBLISHING)
	{
		publishAllLastGoodValues();
		return false;
	}
	if (handleNotification(pNf))
	{
		// Other threads may still be calling getLastGoodValue, so the maps are emptied under the
		// write lock. From then on those callers get state 3.
		Poco::ScopedWriteRWLock lock(_lock);
		_descendantPorts.clear();
		_portsToPoll.clear();
		return true;
	}
	return false;
}

void KemPoller::dbGetAndInitPolledPorts()
{
	{
		Poco::ScopedWriteRWLock lock(_lock);
		_portsToPoll.clear();
	}
	poco_check_ptr(ZT::Utility::Data::pDB);

	// The registrations are collected first and sent after the loop, so the query has finished
	// before the peripheral manager is involved.
	std::vector<Poco::AutoPtr<NotificationPollRegister>> registrations;
	int idPort = 0;
	unsigned int dataType = 0;
	int engUnit = 0;
	unsigned int pollRateMs = 0;
	unsigned int pollPriority = 0;
	float minDelta = 0;
	int boundController = _controllerId;
	Poco::Data::Statement ports(*ZT::Utility::Data::pDB);
	ports << SQL_POLLED_PORTS, into(idPort), into(dataType), into(engUnit), into(pollRateMs), into(pollPriority), into(minDelta),
		use(boundController), range(0, 1);
	while (!ports.done())
	{
		// The range(0, 1) fetches at most one row per execute, so the bound variables hold one
		// port at a time. A call that yields no row would leave the old values in them, hence the
		// skip.
		if (ports.execute() == 0)
			continue;
		Poco::AutoPtr<NotificationPollRegister> pRegister(new NotificationPollRegister);
		pRegister->action = Notification::ADD;
		pRegister->idPort = static_cast<unsigned int>(idPort);
		pRegister->maxValueAgeMs = DEFAULT_MAX_VALUE_AGE_MS;
		pRegister->pollRateMs = pollRateMs;
		pRegister->pollPriority = static_cast<int>(pollPriority);
		pRegister->minDelta = minDelta;
		pRegister->valueType = static_cast<DataPortValue::ValueType>(dataType);
		pRegister->engUnit = static_cast<unsigned int>(engUnit);
		registrations.push_back(pRegister);
	}

	bool readOnlyOnce = false;
	for (const Poco::AutoPtr<NotificationPollRegister>& pRegister: registrations)
	{
		// One port with a rate of 0 is enough to subscribe once for the whole worker.
		readOnlyOnce = readOnlyOnce || pRegister->pollRateMs == 0;
		TulPeripheralManager::enqueueNotification(pRegister, false, true);
	}
	// Ports read only once take their later values from their debounced binary inputs.
	if (readOnlyOnce)
	{
		TulPeripheralManager::enqueueNotification(
			new Notification(Notification::SUBSCRIBE, Notification::DEBOUNCED_VALUE, _pReadQueue, nullptr), false, true);
	}
}

bool KemPoller::addPolling(const NotificationPollRegister& registration)
{
	// The map can be read without the lock here because it is changed only on the poller's own
	// thread.
	if (_portsToPoll.count(registration.idPort) != 0)
		return false;

	DataPortToPoll port;
	port.maxValueAgeMs = registration.maxValueAgeMs;
	// Widened before multiplying: in 32 bits, a rate above 4294967 ms would overflow.
	port.pollRateMicros = static_cast<long long>(registration.pollRateMs) * 1000;
	port.pollPriority = registration.pollPriority;
	// The negative sign marks a port whose first value is still to come: 0.5 is stored as -0.5,
	// and evaluateNewValue turns it back while counting that value as a change. A delta of 0
	// cannot carry the mark, so there the null lastPublishedValue decides.
	port.minDelta = -registration.minDelta;
	port.engUnit = static_cast<int>(registration.engUnit);
	port.pBusQueue = registration.pBusQueue;
	port.lastGoodValue = DataPortValue(registration.valueType);
	port.lastPublishedValue = DataPortValue(registration.valueType);
	port.pollState = STATE_NO_VALUE;
	// Due at once, without a usable value.
	port.lastPollClock -= port.pollRateMicros;
	// Setting the clock back by the full allowed age makes an error as the very first reading
	// count as too old. The port then stays in STATE_NO_VALUE instead of claiming an old value
	// that it never had.
	port.lastGoodValueClock -= static_cast<Poco::Clock::ClockDiff>(port.maxValueAgeMs) * 1000;
	{
		// The lock ends with this block, because getDescendantPorts and poll() take it again
		// themselves and locking it twice in one thread can deadlock.
		Poco::ScopedWriteRWLock lock(_lock);
		_portsToPoll.emplace(registration.idPort, port);
	}
	// Starting with the port itself stops the walk when a chain of children leads back to it. The
	// port must already be in the map, as getDescendantPorts looks it up as the parent.
	std::set<unsigned int> walked{registration.idPort};
	getDescendantPorts(registration.idPort, 0, walked);
	pollAndUpdateWaitTime();
	return true;
}

bool KemPoller::removePolling(const NotificationPollRegister& registration)
{
	if (_portsToPoll.count(registration.idPort) == 0)
		return false;
	// One lock covers both removals, so no reader sees a bit field whose parent is gone. An answer
	// to a READ still under way finds no port later and is dropped by evaluateNewValue.
	Poco::ScopedWriteRWLock lock(_lock);
	removeDescendantPorts(registration.idPort);
	_portsToPoll.erase(registration.idPort);
	return true;
}

void KemPoller::poll(unsigned int idPort, DataPortToPoll& port)
{
	// No second READ is sent while one is outstanding; a slow bus would otherwise gather a backlog
	// of reads for the same port. evaluateNewValue sets the counter back to 0.
	if (port.pendingReads == 0)
	{
		NotificationPortValue::Ptr pRead(new NotificationPortValue);
		pRead->action = Notification::READ;
		pRead->responseQueue = _pReadQueue;
		pRead->ports.push_back(DataPortValueWithId(idPort));
		Poco::ScopedWriteRWLock lock(_lock);
		port.pendingReads = 1;
		// Kept so that an answer to an earlier READ can be told from the answer to this one.
		port.pendingNotificationId = static_cast<unsigned int>(pRead->id);
		port.pBusQueue->enqueueNotification(pRead);
		// The interval runs from the sending of the READ, so the time the bus takes to answer does
		// not stretch the poll period.
		port.lastPollClock.update();
	}
	else if (port.pendingReads <= MAX_SKIPPED_SLOTS)
	{
		Poco::ScopedWriteRWLock lock(_lock);
		++port.pendingReads;
	}
}

void KemPoller::pollAndUpdateWaitTime()
{
	if (_portsToPoll.empty())
	{
		_waitTime = -1;
		return;
	}
	long long shortest = LONGEST_WAIT_MICROS;
	for (auto& entry: _portsToPoll)
	{
		DataPortToPoll& port = entry.second;
		// A port read only once is finished when it has a published value. Until then its rate of
		// 0 makes it due on each pass.
		if (port.pollRateMicros == 0 && !port.lastPublishedValue.isNull)
			continue;
		// With a rate of 5000000 and 4999500 microseconds gone, 500 are left, so the port is
		// polled now. poll() resets the clock and the second calculation gives nearly the full 5
		// seconds. If the READ is still outstanding the clock stays as it was, and with
		// pendingReads at 2 the port is looked at again after 200000 + 20000 microseconds, or 220
		// ms.
		long long diff = port.pollRateMicros - port.lastPollClock.elapsed();
		if (diff < DUE_MICROS)
		{
			poll(entry.first, port);
			diff = port.pollRateMicros - port.lastPollClock.elapsed();
			// The read is outstanding (or the port is read only once): look again soon.
			if (diff < DUE_MICROS)
				diff = RECHECK_MICROS + RECHECK_PER_SLOT_MICROS * port.pendingReads;
		}
		shortest = std::min(shortest, diff);
	}
	// If all ports were skipped, the wait is the initial limit of 2147483 ms, not an endless one.
	_waitTime = static_cast<long>(shortest / 1000);
}

void KemPoller::updateWaitTime()
{
	if (_waitTime < 0)
		return;
	// With a wait of 500 ms and a notification handled after 120 ms, 380 ms remain.
	const long elapsed = static_cast<long>(_lastWakeClock.elapsed() / 1000);
	if (elapsed >= _waitTime)
		pollAndUpdateWaitTime();
	else
		_waitTime -= elapsed;
}

void KemPoller::evaluateNewValue(unsigned int notificationId, const DataPortValueWithId& value, bool fromDebounce, bool doNotPublish)
{
	const PortMap::iterator it = _portsToPoll.find(value.idPort);
	if (it == _portsToPoll.end())
		return;
	DataPortToPoll& port = it->second;
	if (notificationId != 0 && notificationId != port.pendingNotificationId)
		return;

	Poco::ScopedWriteRWLock lock(_lock);
	const bool errorValue = value.getValueType() == DataPortValue::VT_ERROR;
	// An error value is no new value: the last good one stays, and what changes is that it is no longer
	// current. That is published once, as the reliability of the port and its bit fields, when the port
	// fails; the first good value after a failure is published whatever its difference, which clears it.
	const bool wasGood = port.pollState == STATE_GOOD;
	if (errorValue && !value.isNull)
		port.lastFailure = value.getUInt32(true);
	if (errorValue && wasGood && !port.lastPublishedValue.isNull && !doNotPublish)
	{
		enqueueReliabilityChange(value.idPort, VR_COMMUNICATION_FAILURE);
		for (unsigned int idDescendant: port.descendantPortIds)
			enqueueReliabilityChange(idDescendant, VR_COMMUNICATION_FAILURE);
	}
	if (errorValue && port.lastGoodValueClock.elapsed() > static_cast<Poco::Clock::ClockDiff>(port.maxValueAgeMs) * 1000)
	{
		console("idPort = " + std::to_string(value.idPort) + ", Value is too old: pr.lastGoodValueClock.elapsed() = "
			+ std::to_string(port.lastGoodValueClock.elapsed()) + "uS");
		port.pendingReads = 0;
		port.pendingNotificationId = 0;
		port.pollState = STATE_NO_VALUE;
		return;
	}

	bool changed;
	if (errorValue)
	{
		changed = false;
	}
	else if (!wasGood && !port.lastPublishedValue.isNull)
	{
		changed = true;
	}
	else if (port.minDelta < 0)
	{
		port.minDelta = -port.minDelta;
		changed = true;
	}
	else if (port.lastPublishedValue.isNull)
	{
		changed = !value.isNull;
	}
	else if (value.isNull)
	{
		changed = true;
	}
	else if (value.getValueType() == DataPortValue::VT_CHARACTER_STRING
		&& port.lastPublishedValue.getValueType() == DataPortValue::VT_CHARACTER_STRING)
	{
		changed = value.getString(true) != port.lastPublishedValue.getString(true);
	}
	else
	{
		try
		{
			changed = port.minDelta < std::fabs(value.getFloat(true) - port.lastPublishedValue.getFloat(true));
		}
		catch (const Poco::BadCastException&)
		{
			// Values without a number (an empty octet string, say) change when they differ.
			changed = !(static_cast<const DataPortValue&>(value) == port.lastPublishedValue);
		}
	}

	const DataPortValue previousValue(port.lastGoodValue);
	if (errorValue)
	{
		console("idPort = " + std::to_string(value.idPort) + ", Using Old value!!");
		port.pollState = STATE_OLD_VALUE;
	}
	else
	{
		if (!fromDebounce)
		{
			port.lastGoodValue = value;
		}
		else
		{
			// Debounced bits arrive as an octet register: the mask says which bits they set.
			int merged = 0;
			try
			{
				if (!port.lastGoodValue.isNull)
					merged = static_cast<int>(port.lastGoodValue.getUInt32(true));
			}
			catch (const Poco::BadCastException&)
			{
				merged = 0;
			}
			DataPortValue::makeOctetRegisterValue(merged, value.getUInt32(true));
			port.lastGoodValue.setValue(static_cast<unsigned int>(merged & 0xFF), DataPortValue::VT_UNSIGNED);
		}
		port.pollState = STATE_GOOD;
		port.lastGoodValueClock.update();
	}
	port.pendingReads = 0;
	port.pendingNotificationId = 0;

	if (changed)
	{
		port.lastPublishedValue = port.lastGoodValue;
		if (!doNotPublish)
			enqueueValueChangeEvent(DataPortValueWithId(value.idPort, port.lastGoodValue));
		// After a failure every bit field is published again, changed or not.
		evaluateDescendantValues(port, wasGood ? previousValue : DataPortValue(), doNotPublish);
	}
}

void KemPoller::enqueueValueChangeEvent(const DataPortValueWithId& value) const
{
	NotificationPortValue::Ptr pChange(new NotificationPortValue);
	pChange->action = Notification::COV_EVENT;
	pChange->ports.push_back(value);
	enqueueNotification(pChange, false);
}

void KemPoller::enqueueReliabilityChange(unsigned int idPort, ValueReliability reliability) const
{
	NotificationPortValue::Ptr pChange(new NotificationPortValue);
	pChange->action = Notification::VALUE_RELIABILITY;
	DataPortValueWithId code(idPort);
	code.setValue(static_cast<unsigned int>(reliability), DataPortValue::VT_UNSIGNED);
	pChange->ports.push_back(code);
	enqueueNotification(pChange, false);
}

void KemPoller::publishAllLastGoodValues() const
{
	std::cout << "KemPoller::publishAllLastGoodValues()" << std::endl;
	for (const auto& entry: _portsToPoll)
	{
		// Sends the value last announced, not the last reading, so subscribers see no difference
		// that minDelta has held back. Ports that have published nothing yet are skipped.
		if (!entry.second.lastPublishedValue.isNull)
			enqueueValueChangeEvent(DataPortValueWithId(entry.first, entry.second.lastPublishedValue));
	}
}

void KemPoller::getDescendantPorts(unsigned int idPort, int bitOffsetBase, std::set<unsigned int>& walked)
{
	struct Child
	{
		unsigned int idPort = 0;
		Poco::Nullable<int> bitOffset;
		Poco::Nullable<int> bitCount;
		Poco::Nullable<int> dataType;
		Poco::Nullable<int> bufferSize;
	};
	// All rows are read before any child is handled, so the statement is done when the recursion
	// starts a query of its own.
	std::vector<Child> children;
	Child row;
	unsigned int boundParent = idPort;
	Poco::Data::Statement query(*ZT::Utility::Data::pDB);
	query << SQL_CHILDREN, into(row.idPort), into(row.bitOffset), into(row.bitCount), into(row.dataType), into(row.bufferSize),
		use(boundParent), range(0, 1);
	while (!query.done())
	{
		if (query.execute() > 0)
			children.push_back(row);
	}

	// Stays valid through the recursion, which adds nothing to _portsToPoll.
	const PortMap::iterator parent = _portsToPoll.find(idPort);
	for (const Child& child: children)
	{
		const std::string name = "bit-field port " + std::to_string(child.idPort) + " of port " + std::to_string(idPort);
		// A bit field below a port that is not polled has no value to be cut from.
		if (parent == _portsToPoll.end())
		{
			console(name + " left out: port " + std::to_string(idPort) + " is not polled");
			continue;
		}
		// The set is shared by the whole walk, so each child is handled once and a loop in the
		// parent links cannot recurse without end.
		if (!walked.insert(child.idPort).second)
		{
			console(name + " left out: its parents form a loop");
			continue;
		}
		// Offsets add up along the chain: a child at bit 3 below a field at bit 8 gets offset 11.
		const int bitOffset = (child.bitOffset.isNull() ? 0 : child.bitOffset.value()) + bitOffsetBase;
		const int bitCount = child.bitCount.isNull() ? 0 : child.bitCount.value();
		const int dataType = child.dataType.isNull() ? 0 : child.dataType.value();
		const int bufferSize = child.bufferSize.isNull() ? 0 : child.bufferSize.value();
		OctetBuffer mask;
		try
		{
			if (!Bus::DataPortInfo::setBitMask(mask, bitOffset, bitCount, static_cast<unsigned int>(std::max(bufferSize, 0))))
			{
				console(name + " left out: bit offset " + std::to_string(bitOffset) + " and count " + std::to_string(bitCount)
					+ " make no bit field");
				continue;
			}
		}
		catch (const Poco::RangeException&)
		{
			console(name + " left out: bit offset " + std::to_string(bitOffset) + " and count " + std::to_string(bitCount)
				+ " lie outside its buffer of " + std::to_string(bufferSize) + " octets");
			continue;
		}
		// The type comes from the database as a plain number, so it is checked before the cast
		// below. A raw float, for example, needs a mask of at least sizeof(float) octets.
		if (!isDecodable(dataType) || mask.size() < octetsNeeded(dataType))
		{
			console(name + " left out: data type " + std::to_string(dataType) + " does not fit its bit field");
			continue;
		}

		{
			// Taken per child and released before the recursive call, which locks again.
			Poco::ScopedWriteRWLock lock(_lock);
			DataDescendantPort& descendant = _descendantPorts[child.idPort];
			descendant.idPortParent = idPort;
			descendant.bitMask = mask;
			descendant.valueType = static_cast<DataPortValue::ValueType>(dataType);
			// The mask starts at the octet of the field's first bit: offset 11 gives 11 >> 3 = 1,
			// with the field beginning three bits into that octet.
			descendant.firstOctet = static_cast<unsigned int>(bitOffset >> 3);
			descendant.registerSize = static_cast<unsigned int>(std::max(bufferSize, 0));
			std::vector<unsigned int>& ids = parent->second.descendantPortIds;
			if (std::find(ids.begin(), ids.end(), child.idPort) == ids.end())
				ids.push_back(child.idPort);
		}
		getDescendantPorts(child.idPort, bitOffset, walked);
	}
}

void KemPoller::removeDescendantPorts(unsigned int idPort)
{
	// Takes no lock, so the caller must hold the write lock, as removePolling does. The iterator
	// returned by erase continues the loop, since the erased one is no longer valid.
	for (DescendantMap::iterator it = _descendantPorts.begin(); it != _descendantPorts.end();)
	{
		if (it->second.idPortParent == idPort)
			it = _descendantPorts.erase(it);
		else
			++it;
	}
}

bool KemPoller::cutField(const DataPortValue& value, const DataDescendantPort& descendant, OctetBuffer& field)
{
	if (value.isNull)
		return false;
	const OctetBuffer& mask = descendant.bitMask;
	OctetBuffer encoded;
	try
	{
		value.getOctetBuffer(encoded, -1, 0, 1, true);
	}
	catch (const Poco::Exception&)
	{
		return false;
	}
	// Bit offsets count from the first octet of the parent's register: a number sits in its last
	// octets, as the bus delivers it, so that the field is cut where a read of it on the bus finds
	// it. Octet and character strings already are the register's octets.
	const std::size_t size = std::max<std::size_t>(descendant.registerSize, descendant.firstOctet + mask.size());
	// With a register of 4 octets and a number encoded in 2, the number is laid into octets 2 and
	// 3 behind two zero octets. A field at bit offset 24 has firstOctet 3 and so is cut from the
	// number's last octet. An encoding longer than the register keeps only its last octets.
	OctetBuffer laid;
	if (!DataPortValue::isNumeric(value.getValueType()))
		laid = encoded;
	else if (encoded.size() >= size)
		encoded.right(laid, static_cast<int>(size));
	else
	{
		laid = OctetBuffer(static_cast<unsigned int>(size), 0);
		laid.setOctets(encoded, static_cast<unsigned int>(size - encoded.size()), -1);
	}
	// Can only fail for strings, which keep their own length. Numbers were laid out over a size
	// that reaches the end of the field.
	if (laid.size() < descendant.firstOctet + mask.size())
		return false;
	laid.getOctets(field, descendant.firstOctet, static_cast<int>(mask.size()));
	// Clears neighbouring bits that share an octet with the field, so a change in them does not
	// make this field look changed.
	field &= mask;
	return true;
}

// With a mask of 0x1C, a cut field of 0x14 is shifted down by two bits and decodes as 5. The shift
// works on a copy because callers keep the masked octets.
void KemPoller::setFieldValue(const OctetBuffer& field, const OctetBuffer& mask, DataPortValue::ValueType type, DataPortValue& out)
{
	OctetBuffer aligned(field);
	if (aligned.size() != 0)
		aligned.shiftRightByMask(mask);
	out.setOctetBuffer(aligned, type, 0, 1, true);
}

void KemPoller::evaluateDescendantValues(const DataPortToPoll& port, const DataPortValue& previousValue, bool doNotPublish)
{
	if (doNotPublish)
		return;
	for (unsigned int idChild: port.descendantPortIds)
	{
		const DescendantMap::const_iterator it = _descendantPorts.find(idChild);
		if (it == _descendantPorts.end())
			continue;
		const DataDescendantPort& descendant = it->second;
		OctetBuffer oldField;
		OctetBuffer newField;
		// An empty buffer stands for a value without this field. Two empty buffers are equal, so
		// nothing is published when neither value has it.
		if (!cutField(previousValue, descendant, oldField))
			oldField.resize(0);
		if (!cutField(port.lastPublishedValue, descendant, newField))
			newField.resize(0);
		// The raw bits are compared, with no minimum delta. When the parent goes from 0x05 to
		// 0x07, a field with mask 0x01 stays silent and one with mask 0x02 is published.
		if (sameOctets(oldField, newField))
			continue;
		DataPortValueWithId childValue(idChild);
		setFieldValue(newField, descendant.bitMask, descendant.valueType, childValue);
		enqueueValueChangeEvent(childValue);
	}
}

int KemPoller::getLastGoodValue(int idPort, DataPortValue& out, Poco::Clock* pClock)
{
	Poco::ScopedReadRWLock lock(_lock);
	const unsigned int id = static_cast<unsigned int>(idPort);
	const PortMap::const_iterator polled = _portsToPoll.find(id);
	if (polled != _portsToPoll.end())
	{
		const DataPortToPoll& port = polled->second;
		if (port.lastGoodValue.isNull)
		{
			out.setError22(noValueReliability(port.lastFailure));
		}
		else
		{
			out = port.lastGoodValue;
			if (pClock)
				*pClock = port.lastPollClock;
		}
		return port.pollState;
	}

	const DescendantMap::const_iterator descendant = _descendantPorts.find(id);
	if (descendant != _descendantPorts.end())
	{
		const PortMap::const_iterator parent = _portsToPoll.find(descendant->second.idPortParent);
		if (parent != _portsToPoll.end())
		{
			const DataPortToPoll& port = parent->second;
			OctetBuffer field;
			if (port.lastGoodValue.isNull)
			{
				out.setError22(noValueReliability(port.lastFailure));
				return port.pollState;
			}
			if (!cutField(port.lastGoodValue, descendant->second, field))
			{
				out.setError22(VR_UNRELIABLE_OTHER);
				return STATE_NO_VALUE;
			}
			setFieldValue(field, descendant->second.bitMask, descendant->second.valueType, out);
			if (pClock)
				*pClock = port.lastPollClock;
			return port.pollState;
		}
	}
	out.setError22(VR_UNRELIABLE_OTHER);
	return STATE_NOT_SERVED;
}

DataPortValue::ValueType KemPoller::getPolledValueType(int idPort, bool& found)
{
	Poco::ScopedReadRWLock lock(_lock);
	const unsigned int id = static_cast<unsigned int>(idPort);
	found = true;
	const PortMap::const_iterator polled = _portsToPoll.find(id);
	// This is the type of the cached value, so it can differ from the registered type, for
	// instance after a debounced input has stored an unsigned.
	if (polled != _portsToPoll.end())
		return polled->second.lastGoodValue.getValueType();
	const DescendantMap::const_iterator descendant = _descendantPorts.find(id);
	if (descendant != _descendantPorts.end())
		return descendant->second.valueType;
	found = false;
	return DataPortValue::VT_NULL;
}

void KemPoller::enqueueLastGoodValue(NotificationPortValue& request)
{
	NotificationPortValue::Ptr pAnswer(answerTo(request));
	Poco::Clock readClock;
	// The first value is both question and answer: its port id selects the cache entry, and the
	// result is written into the same element.
	const int state = getLastGoodValue(static_cast<int>(pAnswer->ports.front().idPort), pAnswer->ports.front(), &readClock);
	// An old value is still answered as a RESULT, as it has not passed its allowed age at the last
	// failed read. The time stamp tells when it was asked for.
	if (state == STATE_GOOD || state == STATE_OLD_VALUE)
	{
		pAnswer->action = Notification::RESULT;
		pAnswer->timeStamp = readClock;
	}
	else
	{
		pAnswer->failed = true;
		pAnswer->action = Notification::ERROR;
	}
	enqueueNotification(pAnswer, false);
}

void KemPoller::enqueuePolledValueType(NotificationPortValue& request)
{
	NotificationPortValue::Ptr pAnswer(answerTo(request));
	// Saved first, because the whole element is replaced below by a null value that carries only
	// the type. A port not served here is answered as a RESULT too, with VT_NULL.
	const unsigned int idPort = pAnswer->ports.front().idPort;
	bool found = false;
	const DataPortValue::ValueType type = getPolledValueType(static_cast<int>(idPort), found);
	pAnswer->ports.front() = DataPortValueWithId(idPort, DataPortValue(type));
	pAnswer->action = Notification::RESULT;
	enqueueNotification(pAnswer, false);
}

void KemPoller::writePorts(const NotificationPortValue& request)
{
	for (const DataPortValueWithId& value: request.ports)
	{
		const PortMap::iterator it = _portsToPoll.find(value.idPort);
		if (it == _portsToPoll.end())
			continue;
		// Thrown in the middle of the loop, so values earlier in the request have already been
		// forwarded and taken over.
		if (!it->second.pBusQueue)
			throw Poco::NullPointerException(Message2(0xFFFFFFFFu, value.idPort).exMsg(), ERROR_NULL_BUS_QUEUE);
		// Each value gets a notification of its own, since the ports of one request may belong to
		// different bus queues.
		NotificationPortValue::Ptr pWrite(new NotificationPortValue);
		pWrite->action = request.action;
		pWrite->ports.push_back(value);
		it->second.pBusQueue->enqueueNotification(pWrite);
		// The written value enters the cache at once, without waiting for the bus. The next poll
		// then compares the reading with it.
		evaluateNewValue(0, value, false, request.doNotPublish);
	}
}

} } // namespace ZT::Peripherals
