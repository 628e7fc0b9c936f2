//
// KemObjectTrendLogBase.cpp
//
// Start-up, sampling and the record ring of the trend logs.
//

#include "ZT_BACnetServer/Objects/KemObjectTrendLogBase.h"
#include "Gateway/KemApduGateway.h"

#include "ZT_BACnetServer/Objects/KemObjectDevice.h"
#include "ZT_BACnetServer/Objects/TrendLog/KemToFileLogger.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/datetime.h>

#include <Poco/Clock.h>
#include <Poco/DateTime.h>
#include <Poco/Exception.h>

#include <algorithm>
#include <array>
#include <iostream>

namespace ZT {
namespace BACnet {
namespace Server {

using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogRecord;
using ZT::BACnet::DataType::ObjectIdentifier;

namespace
{
	// Runs a trend log from its stored configuration to its stored records. init() loads _props,
	// sets up the polling list, checks the record file and finds the write slot; after that
	// tickSeconds() drives the log. Polled and triggered logs send requests whose answers fill
	// _pendingRecords, while a COV log holds a subscription and logs its notifications. Both paths
	// go through logDataRecords() to appendEntries(), which writes the slot at _writeIdx and then
	// moves the counts. A mirrored log takes no samples here; the APDU gateway is told from which
	// time to collect it.
	const unsigned int MESSAGE_WITHOUT_DEFINITION = 4294967295u;
	const unsigned int LOG_REFERENCE_UNPARSABLE = 1509;
	const unsigned int LOG_RECORD_NOT_WRITTEN = 1530;
	const unsigned int NO_DEVICE = 4194303;
	const int TAG_APPEND = 96;
	const std::uint8_t STATUS_LOG_DISABLED = 0x01;
	const std::uint8_t STATUS_BUFFER_PURGED = 0x02;
	const std::uint8_t STATUS_LOG_INTERRUPTED = 0x04;
	const int COMING_FROM_ACK = 10;
	const int COMING_FROM_RPM = 30;
	const std::int32_t WINDOW_START_UNSPECIFIED = 1;
	const std::int32_t WINDOW_STOP_UNSPECIFIED = 2;
	const Poco::Timestamp::TimeDiff SECOND_US = 1000000;

	std::string console()
	{
		return ZT::Utility::LogHelper::timeStamp(false);
	}

	/// Seconds since 1970 of the date-time read as local time; -1 when it names no calendar time.
	std::int32_t localSeconds(const ZT::BACnet::DataType::BACnetDateTime& dateTime)
	{
		// Seconds above 2147483647 do not fit the signed 32-bit result and are treated like a
		// date-time that names no calendar time.
		const std::time_t seconds = dateTime.get();
		if (seconds < 0 || seconds > 2147483647)
			return -1;
		return static_cast<std::int32_t>(seconds);
	}
}

// These values describe a disabled, polled log with an empty buffer. initProperties() returns to
// them first, so a property without a stored row keeps its default here.
KemObjectTrendLogBase::Properties::Properties():
	bufferSize(0),
	trigger(false),
	loggingType(LOGGING_POLLED),
	enable(false),
	logInterval(0),
	intervalOffset(0),
	alignIntervals(false),
	totalRecordCount(0),
	recordCount(0),
	stopWhenFull(false),
	pulseConverterResetMode(0),
	startTime(0),
	stopTime(-1),
	windowFlags(0),
	covResubscriptionInterval(0),
	clientCovIncrement(-1.0f)
{
}

// _objectType and _deviceInstance stay at -1 until init() has run; the destructor and
// getDeviceObjectReferenceBACnetServer() test for that. The database id is also the key under
// which the logger finds its reference rows.
KemObjectTrendLogBase::KemObjectTrendLogBase(int idBnDeviceObject, int instance, bool single):
	KemObject(idBnDeviceObject, instance),
	_pLogger(new TrendLog::KemToFileLogger(static_cast<std::uint32_t>(idBnDeviceObject), single)),
	_lastPollTime(0),
	_lastEnabled(false),
	_writeIdx(0),
	_outstandingRequests(0),
	_pollAgeSeconds(0),
	_covSubscriberProcessId(0),
	_covCountdown(0),
	_covRequestId(0),
	_covCancelRequestId(0),
	_commitAtOnce(false),
	_objectType(-1),
	_deviceInstance(-1),
	_mirrored(false)
{
}

KemObjectTrendLogBase::~KemObjectTrendLogBase()
{
	try
	{
		// A type that is still -1 means init() never ran, so there can be no subscription to
		// cancel. The cached type is tested because a virtual call in a destructor no longer
		// reaches the derived class.
		if (_props.loggingType == LOGGING_COV && _objectType >= 0)
			subscribeCOV(true);
	}
	catch (...)
	{
		// A log that goes away with its server cannot reach the client any more.
	}
}

const KemObjectTrendLogBase::Properties& KemObjectTrendLogBase::getProperties() const
{
	return _props;
}

std::uint32_t KemObjectTrendLogBase::getWriteIndex() const
{
	return _writeIdx;
}

const std::vector<BACnetDeviceObjectPropertyReference>& KemObjectTrendLogBase::getPollingList() const
{
	return _pollingList;
}

TrendLog::KemLogger& KemObjectTrendLogBase::getLogger()
{
	return *_pLogger;
}

Poco::NotificationQueue* KemObjectTrendLogBase::getQueueBACnetClient() const
{
	return _pQueueBACnetClient;
}

Poco::NotificationQueue* KemObjectTrendLogBase::getQueueResponse() const
{
	return _pQueueBACnetClient;
}

ZT::BACnet::DataType::BACnetDeviceObjectReference KemObjectTrendLogBase::getDeviceObjectReferenceBACnetServer() const
{
	// Type and device are taken at the start-up: the destructor still makes requests, when the object is
	// no longer whole and its parent may be gone.
	unsigned int device = NO_DEVICE;
	// The cached instance comes first, then the parent's, and NO_DEVICE stands in when neither is
	// known, so a reference can be built at any point of the object's life.
	if (_deviceInstance >= 0)
		device = static_cast<unsigned int>(_deviceInstance);
	else if (_pParentDeviceObject)
		device = static_cast<unsigned int>(_pParentDeviceObject->getInstance());
	const BACNET_OBJECT_TYPE type = _objectType >= 0 ? static_cast<BACNET_OBJECT_TYPE>(_objectType) : getObjectType();
	return ZT::BACnet::DataType::BACnetDeviceObjectReference(
		ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(type, static_cast<unsigned int>(_instance))),
		ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE, device)));
}

//
// Start-up and the cached values
//

void KemObjectTrendLogBase::initProperties()
{
	// Starting from fresh defaults makes a repeated call safe to reason about: nothing from an
	// earlier configuration survives when its row has gone.
	_props = Properties();
	_props.bufferSize = getPropBACnetUInt(PROP_BUFFER_SIZE);
	_props.loggingType = getPropBACnetEnum(PROP_LOGGING_TYPE);
	// A stored logging type above the known range falls back to polling, so the later comparisons
	// need to handle three types only.
	if (_props.loggingType > LOGGING_TRIGGERED)
		_props.loggingType = LOGGING_POLLED;
	_props.enable = getPropBACnetBool(PROP_ENABLE);
	// The object keeps its counts itself: a stored text that is no count (NULL, as configuration tools
	// write for the values an object computes) starts them at 0; the record file's check corrects them.
	const auto storedCount = [this](int propertyId)
	{
		const ZT::BACnet::ValueContainer count = propertyContainer(propertyId);
		// The value must be a primitive unsigned number; any other content leads to the reset
		// below.
		if (count.isPrimitive() && count.getStructure() == 0 && count.getTag() == BACNET_APPLICATION_TAG_UNSIGNED_INT)
			return count.getUInt();
		// The 0 is written back only when the property has a row, so no row is asked for where the
		// configuration has none.
		if (hasPropertyRow(propertyId))
			setPropBACnetUInt(propertyId, 0);
		return 0u;
	};
	_props.totalRecordCount = storedCount(PROP_TOTAL_RECORD_COUNT);
	_props.recordCount = storedCount(PROP_RECORD_COUNT);
	_props.stopWhenFull = getPropBACnetBool(PROP_STOP_WHEN_FULL);
	// The property counts hundredths of a second and _props whole seconds. The division cuts off
	// the rest: 6000 becomes 60, 150 becomes 1, and 50 becomes 0, which samples at every tick.
	if (hasPropertyRow(PROP_LOG_INTERVAL))
		_props.logInterval = getPropBACnetUInt(PROP_LOG_INTERVAL) / 100;
	if (hasPropertyRow(PROP_INTERVAL_OFFSET))
		_props.intervalOffset = getPropBACnetUInt(PROP_INTERVAL_OFFSET) / 100;
	if (hasPropertyRow(PROP_ALIGN_INTERVALS))
		_props.alignIntervals = getPropBACnetBool(PROP_ALIGN_INTERVALS);
	if (hasPropertyRow(PROP_COV_RESUBSCRIPTION_INTERVAL))
		_props.covResubscriptionInterval = getPropBACnetUInt(PROP_COV_RESUBSCRIPTION_INTERVAL);
	// The mode steers fetchDeviceObjectPropertyValues() for pulse converters: 0 adds nothing, 1
	// and 2 write Adjust_Value before the read, and 2 also reads Scale_Factor. Values above 2
	// count as 0.
	if (proprietaryPropertyExist(512))
		_props.pulseConverterResetMode = getPropBACnetEnum(512);
	if (_props.pulseConverterResetMode > 2)
		_props.pulseConverterResetMode = 0;
	_props.trigger = false;
	_props.windowFlags = 0;
	if (hasPropertyRow(PROP_START_TIME))
		evaluateStartTime();
	if (hasPropertyRow(PROP_STOP_TIME))
		evaluateStopTime();
	// Called for its side effect after enable, type and window are loaded. On a first start the
	// polling list is still empty, so a COV log sends no request yet; if it has a resubscription
	// interval, its first tick subscribes, because the countdown is 0.
	_lastEnabled = false;
	isEnabled();
}

void KemObjectTrendLogBase::evaluateStartTime()
{
	const ZT::BACnet::DataType::BACnetDateTime start = getPropBACnetDateTime(PROP_START_TIME);
	// A wildcard leaves this end of the window open. The flag decides that, not the 0 stored
	// beside it, and it has to be cleared again once a real time is given.
	if (datetime_wildcard_present(&start))
	{
		_props.windowFlags |= WINDOW_START_UNSPECIFIED;
		_props.startTime = 0;
		return;
	}
	_props.windowFlags &= ~static_cast<std::uint32_t>(WINDOW_START_UNSPECIFIED);
	_props.startTime = localSeconds(start);
}

void KemObjectTrendLogBase::evaluateStopTime()
{
	const ZT::BACnet::DataType::BACnetDateTime stop = getPropBACnetDateTime(PROP_STOP_TIME);
	// The same rule as for the start time, with -1 as the stored value. Since -1 also means an
	// unusable date-time, isEnabled() must look at the flag to tell the two apart.
	if (datetime_wildcard_present(&stop))
	{
		_props.windowFlags |= WINDOW_STOP_UNSPECIFIED;
		_props.stopTime = -1;
		return;
	}
	_props.windowFlags &= ~static_cast<std::uint32_t>(WINDOW_STOP_UNSPECIFIED);
	_props.stopTime = localSeconds(stop);
}

// Tells whether the log records now, and for a COV log also subscribes or cancels when the answer
// changes. It is therefore no plain query: calling it from tickSeconds() is what makes a
// subscription follow the edges of the time window.
bool KemObjectTrendLogBase::isEnabled()
{
	// Enable is tested first and overrides the window. A given time that could not be converted
	// (-1) leaves the log enabled, and a stop before the start disables it. Both ends are
	// inclusive: with start 1000 and stop 2000 the log runs at 1000 and at 2000, but not at 2001.
	bool enabled;
	const bool startUnspecified = (_props.windowFlags & WINDOW_START_UNSPECIFIED) != 0;
	const bool stopUnspecified = (_props.windowFlags & WINDOW_STOP_UNSPECIFIED) != 0;
	if (!_props.enable)
		enabled = false;
	else if (startUnspecified && stopUnspecified)
		enabled = true;
	else if ((_props.startTime < 0 && !startUnspecified) || (_props.stopTime < 0 && !stopUnspecified))
		enabled = true;
	else if (!startUnspecified && !stopUnspecified && _props.stopTime < _props.startTime)
		enabled = false;
	else
	{
		// Start and stop times are true seconds since 1970 (mktime of the local date and time), and
		// so is the clock they are compared with.
		const std::int64_t now = Poco::Timestamp().epochTime();
		if (startUnspecified)
			enabled = now <= _props.stopTime;
		else if (stopUnspecified)
			enabled = _props.startTime <= now;
		else
			enabled = _props.startTime <= now && now <= _props.stopTime;
	}
	if (_props.loggingType == LOGGING_COV && enabled != _lastEnabled)
	{
		// The new state is noted before the request, so one change of state leads to one call and
		// not to another at every tick.
		_lastEnabled = enabled;
		subscribeCOV(!enabled);
	}
	return enabled;
}

void KemObjectTrendLogBase::afterAllRetrieved()
{
	init();
}

void KemObjectTrendLogBase::init()
{
	// Type, instance and mirroring are cached before anything else, because initProperties() and
	// the requests that follow already depend on them.
	_objectType = getObjectType();
	_deviceInstance = _pParentDeviceObject ? _pParentDeviceObject->getInstance() : -1;
	_mirrored = _pParentDeviceObject && isObjectInApduGateway();
	initProperties();

	std::string stored;
	std::vector<std::string> texts;
	// An empty value and the text NULL both mean that no reference is configured; the log then
	// starts with an empty polling list and its logger rows are left alone.
	if (getPropertyValue(PROP_LOG_DEVICE_OBJECT_PROPERTY, stored) == 1 && !stored.empty() && stored != "NULL")
	{
		if (_pLogger->isSingle())
			texts.push_back(stored);
		else
			texts = splitReferences(stored);
	}
	std::vector<BACnetDeviceObjectPropertyReference> references;
	for (const std::string& text: texts)
	{
		BACnetDeviceObjectPropertyReference reference;
		if (!reference.setString(text))
		{
			throw Poco::InvalidArgumentException(ZT::Utility::Message2(MESSAGE_WITHOUT_DEFINITION, text, 51,
				static_cast<int>(getObjectType()), _instance, 132).exMsg(), LOG_REFERENCE_UNPARSABLE);
		}
		references.push_back(reference);
	}
	// The polling list has to be in place before afterClearTrendLog() below, which for a COV log
	// subscribes to the first entry.
	setPollingList(references);
	bool purge = false;
	if (!texts.empty())
		purge = _pLogger->setDeviceObjectPropertyReferences(texts);

	const std::uint32_t size = _props.bufferSize;
	if (size > 0)
	{
		// An append moves the slot and the total by one together, so the remainder gives the next
		// slot: with a size of 100 and a total of 250, writing goes on at slot 50.
		_writeIdx = _props.totalRecordCount % size;
		// A total below the record count shows that the total has passed its maximum and started
		// again at 1. The number of records is then 4294967295 plus the total: with size 100 and
		// total 5 that is 4294967300, which gives slot 0. The sum needs 64 bits.
		if (_props.totalRecordCount < _props.recordCount)
			_writeIdx = static_cast<std::uint32_t>((4294967295ull + _props.totalRecordCount) % size);
	}
	else
		_writeIdx = 0;

	// References that changed while the daemon was down re-created the record file empty on purpose: the
	// purge below starts the log again, and there is no stored record to check. The counts never go back:
	// what the file lost is marked, in the places of the records it held.
	const std::uint32_t valid = purge || size == 0 ? _props.recordCount
		: _pLogger->validateStorage(_props.recordCount, oldestSlot(), size);
	if (valid < _props.recordCount)
	{
		std::cout << "STORAGE FOR TREND LOG OBJECT " << _instance << " WAS CORRUPT!!" << std::endl;
		repairRecords(valid);
	}
	else if (!purge && _props.recordCount > 0 && size > 0)
	{
		// The newest record lies one slot before the write index, which for index 0 is the last
		// slot of the ring.
		const std::uint32_t slot = _writeIdx == 0 ? size - 1 : _writeIdx - 1;
		BACnetLogRecord newest;
		if (!_pLogger->getLogRecord(slot, newest) || !TrendLog::KemToFileLogger::isPlausibleTime(newest.getTimestamp()))
		{
			std::cout << console() << " Trend Log, defected last log record replaced at startup. idx=" << slot
				<< ", _writeIdx=" << _writeIdx << std::endl;
			// The slot is overwritten in place with a log-interrupted entry of the current time;
			// counts and write index stay as they are, since the number of places does not change.
			_pLogger->setLogRecords(slot, std::vector<BACnetLogRecord>(1, gapRecord(Poco::Timestamp())), true);
		}
	}

	// Purging waits until _writeIdx is set, because it appends a buffer-purged record at that
	// slot.
	if (purge)
		afterClearTrendLog();
	if (_props.loggingType == LOGGING_POLLED)
		initLastPolledTimestamp();
	// Marks the restart in the log. It comes after the search for the last poll time and is
	// dropped by appendStatusRec() when the log is mirrored or not enabled.
	appendStatusRec(STATUS_LOG_INTERRUPTED, false);
	if (_props.enable && _mirrored)
		apduGatewaySetRefTime(true);
}

// Puts the kept records back into their ring places and marks the remaining places as interrupted.
// The kept records are read from slots 0 to kept - 1, oldest first, while their ring places start
// at oldestSlot().
void KemObjectTrendLogBase::repairRecords(std::uint32_t kept)
{
	const std::uint32_t size = _props.bufferSize;
	const std::uint32_t count = std::min(_props.recordCount, size);
	kept = std::min(kept, count);
	const std::uint32_t oldest = oldestSlot();
	// The records are all read before the first write, since a target slot may still hold another
	// source: with oldest slot 40, record 0 goes to slot 40, from where record 40 has to be read.
	std::vector<std::vector<BACnetLogRecord>> records(kept);
	for (std::uint32_t i = 0; i < kept; ++i)
	{
		if (!_pLogger->getLogRecords(i, records[i]))
		{
			// The first unreadable record ends the kept part; it and those after it are marked as
			// lost, so the kept records stay in one run from the oldest.
			records.resize(i);
			break;
		}
	}
	Poco::Timestamp gapTime;
	// Gap entries carry the time of the newest kept record, so that times do not run backwards at
	// the seam. Without a kept record the current time is used.
	if (!records.empty())
		gapTime = records.back().front().getTimestamp();
	for (std::uint32_t position = 0; position < count; ++position)
	{
		// Positions count from the oldest record and wrap at the buffer size: with size 100 and
		// oldest slot 40, position 70 goes to slot 10. The 64-bit sum cannot overflow before the
		// remainder is taken.
		const std::uint32_t slot = static_cast<std::uint32_t>((static_cast<std::uint64_t>(oldest) + position) % size);
		// Records the storage kept in their own places stay where they are.
		if (position < records.size() && slot == position)
			continue;
		const std::vector<BACnetLogRecord> entries = position < records.size() ? records[position]
			: std::vector<BACnetLogRecord>(1, gapRecord(gapTime));
		if (!_pLogger->setLogRecords(slot, entries, position + 1 == count))
		{
			// A full trend-log disk: the places not written stay unreadable until the next start.
			std::cout << console() << " Trend Log " << _instance << ": " << count - position
				<< " records could not be marked as lost in " << _pLogger->getTimeSeriesName() << std::endl;
			break;
		}
	}
	std::cout << console() << " Trend Log " << _instance << ": " << records.size() << " of " << count
		<< " records kept, " << (count - records.size()) << " places marked log-interrupted" << std::endl;
}

BACnetLogRecord KemObjectTrendLogBase::gapRecord(const Poco::Timestamp& time)
{
	BACnetLogRecord record;
	record.setTimestamp(time);
	record.setKind(BACnetLogRecord::KIND_LOG_STATUS);
	record.getDatum().setOctet(0, STATUS_LOG_INTERRUPTED);
	return record;
}

// Sets the point from which tickSeconds() measures the next poll. It needs _writeIdx and the
// record count, so init() calls it after the storage check and any purge.
void KemObjectTrendLogBase::initLastPolledTimestamp()
{
	const std::int64_t now = Poco::Timestamp().epochTime();
	const std::int64_t interval = _props.logInterval;
	if (_props.alignIntervals && interval > 0)
	{
		// The grid counts from 1970 and is shifted by the offset: with interval 900, offset 60 and
		// now 10000 the point is 9960. At 9930 it would also be 9960, ahead of the clock, and the
		// next tick moves it back to 9060.
		_lastPollTime = Poco::Timestamp::fromEpochTime(
			static_cast<std::time_t>(interval * (now / interval) + (_props.intervalOffset % interval)));
		return;
	}
	const std::uint32_t size = _props.bufferSize;
	if (_props.recordCount > 0 && size > 0)
	{
		// Without alignment the ring is walked back from the newest record to the last real
		// sample, at most once around, so that a restart keeps the rhythm of the polls.
		std::uint32_t slot = _writeIdx;
		const std::uint32_t count = std::min(_props.recordCount, size);
		for (std::uint32_t step = 0; step < count; ++step)
		{
			slot = slot == 0 ? size - 1 : slot - 1;
			BACnetLogRecord record;
			if (!_pLogger->getLogRecord(slot, record))
				break;
			const std::uint8_t kind = record.getKind();
			// Status, failure and time-change entries hold no sampled value and do not count as
			// the last poll.
			if (kind != BACnetLogRecord::KIND_LOG_STATUS && kind != BACnetLogRecord::KIND_FAILURE
				&& kind != BACnetLogRecord::KIND_TIME_CHANGE)
			{
				_lastPollTime = Poco::Timestamp::fromEpochTime(record.getTimestamp().epochTime());
				return;
			}
		}
	}
	// With no sample to go by, the last poll is placed one interval back, which makes the first
	// poll due almost at once.
	_lastPollTime = Poco::Timestamp::fromEpochTime(static_cast<std::time_t>(now - interval));
}

//
// Sampling
//

void KemObjectTrendLogBase::tickSeconds(unsigned int elapsedSeconds, const Poco::Timestamp& now)
{
	// The instance check comes before any request of this tick, so that nothing more is sent under
	// an old device number.
	followDeviceInstance();
	if (_mirrored || !isEnabled())
		return;
	if (_props.loggingType == LOGGING_COV)
	{
		// Without a resubscription interval there is nothing to renew: subscribeCOV() then asks
		// for a lifetime of 0, which BACnet defines as indefinite.
		if (_props.covResubscriptionInterval == 0)
			return;
		// The countdown stays above 0 while it runs; once the elapsed time reaches it, the
		// subscription is renewed, and subscribeCOV() sets the countdown again.
		if (_covCountdown > elapsedSeconds)
			_covCountdown -= elapsedSeconds;
		else
			subscribeCOV(false);
		return;
	}
	// A new poll starts only when no request is open, as _pendingRecords and _lrsRequests hold the
	// state of a single poll.
	if (_outstandingRequests == 0)
	{
		if (_props.loggingType == LOGGING_POLLED)
		{
			// A log interval of 0 (only stored configuration gives it) samples at every tick.
			const Poco::Timestamp::TimeDiff interval = static_cast<Poco::Timestamp::TimeDiff>(_props.logInterval) * SECOND_US;
			// With an interval of 60 s, a last poll at 1000 and the clock set back to 870, the
			// point moves by (130 / 60 + 1) * 60 = 180 s to 820.
			if (_lastPollTime > now)
			{
				// The clock was set back (or the newest record lies ahead of it): the poll grid moves back by
				// whole intervals to the last point before now, so that polling goes on at once.
				_lastPollTime = interval > 0 ? _lastPollTime - ((_lastPollTime - now) / interval + 1) * interval : now;
			}
			if (now - _lastPollTime > interval || interval == 0)
			{
				if (interval > 0)
				{
					// Points that were missed are skipped, not polled one after another. At 125 s
					// behind with an interval of 60 s, the point moves on by 120 s and one poll is
					// made, which keeps the grid free of drift.
					const Poco::Timestamp::TimeDiff behind = now - _lastPollTime;
					_lastPollTime += ((behind - 1) / interval) * interval;
				}
				else
					_lastPollTime = now;
				fetchDeviceObjectPropertyValues(now);
			}
		}
		else if (_props.trigger)
			fetchDeviceObjectPropertyValues(now);
		return;
	}
	// The age of the open poll counts the ticks since it was sent, so that neither a clock jump nor a
	// triggered poll (which has no poll grid) makes it look older than it is.
	_pollAgeSeconds += elapsedSeconds;
	// An open poll may last half the log interval, but not less than POLL_TIMEOUT_MIN_S, so short
	// intervals still leave the devices time to answer.
	std::uint64_t timeoutS = _props.logInterval / 2;
	if (timeoutS <= POLL_TIMEOUT_MIN_S)
		timeoutS = POLL_TIMEOUT_MIN_S;
	if (_pollAgeSeconds > timeoutS)
		timeOutPoll();
}

void KemObjectTrendLogBase::followDeviceInstance()
{
	if (!_pParentDeviceObject || _deviceInstance < 0 || _pParentDeviceObject->getInstance() == _deviceInstance)
		return;
	// The device was given a new instance number (Object_Identifier written): the references to "this
	// device" follow it, and the requests made under the old number are answered to nobody any more.
	_deviceInstance = _pParentDeviceObject->getInstance();
	// The state is remembered before the poll is closed and the references change; it decides
	// whether a subscription must be made again under the new number.
	const bool subscribed = _props.loggingType == LOGGING_COV && _lastEnabled;
	closePoll();
	for (std::size_t i = 0; i < _pollingList.size() && i < _followsDevice.size(); ++i)
	{
		// References that name a device explicitly are left alone, even when that device had the
		// old number.
		if (_followsDevice[i])
			_pollingList[i].setDeviceIdentifier(ownDeviceIdentifier());
	}
	if (subscribed)
	{
		// subscribeCOV() returns early while a request is pending, and the old one may get no
		// answer now; clearing the ids lets the new request go out.
		_covRequestId = 0;
		_covCancelRequestId = 0;
		subscribeCOV(false);
	}
}

ObjectIdentifier KemObjectTrendLogBase::ownDeviceIdentifier() const
{
	// The parent is used without a test when no instance is cached, so callers must make sure that
	// one of the two exists.
	return ObjectIdentifier(ObjectIdentifier::createObjectIdentifier(OBJECT_DEVICE,
		static_cast<unsigned int>(_deviceInstance >= 0 ? _deviceInstance : _pParentDeviceObject->getInstance())));
}

// Replaces the list of references to sample. _followsDevice runs parallel to it and remembers
// which entries had no device of their own, because that can no longer be seen once the own number
// is filled in.
void KemObjectTrendLogBase::setPollingList(const std::vector<BACnetDeviceObjectPropertyReference>& references)
{
	_pollingList = references;
	_followsDevice.assign(references.size(), false);
	for (std::size_t i = 0; i < _pollingList.size(); ++i)
	{
		// A reference without a device names this device.
		if (_pollingList[i].getDeviceIdentifier().getInstance() == NO_DEVICE && _pParentDeviceObject)
		{
			_followsDevice[i] = true;
			_pollingList[i].setDeviceIdentifier(ownDeviceIdentifier());
		}
	}
}

void KemObjectTrendLogBase::timeOutPoll()
{
	std::cout << console() << " TrendLog object \"" << getPropertyValue(PROP_OBJECT_NAME) << "\" poll request timed out ("
		<< _pollAgeSeconds << " Seconds), no response from BACnet client; the samples are logged as failures"
		<< std::endl;
	// Answers that did arrive are kept; only entries still without a kind become timeout failures,
	// so a slow device does not cost the samples of the others.
	for (BACnetLogRecord& record: _pendingRecords)
	{
		if (record.getKind() == BACnetLogRecord::KIND_NONE)
		{
			record.getDatum().setError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_TIMEOUT);
			record.setKind(BACnetLogRecord::KIND_FAILURE);
		}
	}
	// Closing first makes a late answer find no request, so it cannot alter records already
	// logged. _pendingRecords survives the closing and can still be written below.
	closePoll();
	logDataRecords(_pendingRecords);
}

void KemObjectTrendLogBase::closePoll()
{
	_outstandingRequests = 0;
	_lrsRequests.clear();
	// The trigger is cleared at the end of a poll and not at its start, so one trigger leads to
	// one poll.
	_props.trigger = false;
}

void KemObjectTrendLogBase::fetchDeviceObjectPropertyValues(const Poco::Timestamp& now)
{
	using ZT::BACnet::Client::DataPropertyKey;
	using ZT::BACnet::Client::DataPropertyRef;
	using ZT::BACnet::Client::NotificationRequestRPM;
	if (_pollingList.empty())
		return;
	// One record per reference, at the same index as in _pollingList; the response handler relies
	// on that. The common time stamp is that of the poll, not of the answers.
	_pendingRecords.assign(_pollingList.size(), BACnetLogRecord());
	for (BACnetLogRecord& record: _pendingRecords)
		record.setTimestamp(now);
	_outstandingRequests = 0;
	_lrsRequests.clear();
	_pollAgeSeconds = 0;

	const bool trendLog = getObjectType() == OBJECT_TRENDLOG;
	std::size_t i = 0;
	// Neighbouring references to the same device share one ReadPropertyMultiple request. Only
	// neighbours are joined: the devices 5, 5, 7, 5 give three requests.
	while (i < _pollingList.size())
	{
		const unsigned int device = _pollingList[i].getDeviceIdentifier().getInstance();
		std::vector<NotificationRequestRPM::Parameter> parameters;
		int writeIndex = -1;
		for (; i < _pollingList.size() && _pollingList[i].getDeviceIdentifier().getInstance() == device; ++i)
		{
			const BACnetDeviceObjectPropertyReference& entry = _pollingList[i];
			const ObjectIdentifier object = entry.getObjectIdentifier();
			const bool pulseConverter = object.getObjectType() == OBJECT_PULSE_CONVERTER;
			NotificationRequestRPM::Parameter parameter(object);
			const std::uint32_t index = entry.getArrayIndex();
			parameter.properties.emplace_back(entry.getPropertyIdentifier(),
				index == BACNET_ARRAY_ALL ? -1 : static_cast<int>(index));
			// Status flags are requested for a Trend Log only, as the records of a Trend Log
			// Multiple carry none.
			if (trendLog)
				parameter.properties.emplace_back(PROP_STATUS_FLAGS, -1);
			if (_props.pulseConverterResetMode == 2 && pulseConverter)
				parameter.properties.emplace_back(PROP_SCALE_FACTOR, -1);
			parameters.push_back(parameter);
			// At most one write is made per request group, at its first pulse converter, and it is
			// sent before the group's read.
			if (_props.pulseConverterResetMode != 0 && pulseConverter && writeIndex < 0)
			{
				ZT::BACnet::ValueContainer zero;
				zero.setReal(0.0f);
				const std::uint32_t id = asyncWP(DataPropertyKey(device, object, DataPropertyRef(PROP_ADJUST_VALUE, -1)), 1, zero);
				++_outstandingRequests;
				// The index is taken before the push, so it names the entry of the write. The
				// read's entry keeps it, and handlerResponseRPM() uses it to see whether the write
				// was acknowledged.
				writeIndex = static_cast<int>(_lrsRequests.size());
				_lrsRequests.push_back(LrsRequestInfo{id, device, -1, 0});
			}
		}
		const std::uint32_t id = asyncRPM(device, parameters);
		_lrsRequests.push_back(LrsRequestInfo{id, device, writeIndex, 0});
		++_outstandingRequests;
	}
}

// Returns a pointer into _lrsRequests, which is invalid once closePoll() clears the list. An
// unknown id is printed with the open requests and gives null; an answer arriving after a timeout
// ends up here.
KemObjectTrendLogBase::LrsRequestInfo* KemObjectTrendLogBase::findLrsRequestInfo(std::uint32_t id, int comingFrom)
{
	for (LrsRequestInfo& info: _lrsRequests)
	{
		if (info.id == id)
			return &info;
	}
	std::cerr << "BAD ERROR in KemObjectTrendLogBase::findLrsRequestInfo() " << getPropertyValue(PROP_OBJECT_NAME) << ":" << std::endl
		<< "\tid=" << id << ", comingFrom=" << comingFrom << ", _lrsRequests.size()=" << _lrsRequests.size() << std::endl
		<< "\t_lrsRequests:" << std::endl;
	for (const LrsRequestInfo& info: _lrsRequests)
	{
		std::cerr << "\t\t id=" << info.id << ", deviceObjectInstance=" << info.deviceObjectInstance
			<< ", writeAdjustValueIdx=" << info.writeAdjustValueIdx << ", writeAdjustValueResult=" << info.writeAdjustValueResult
			<< std::endl;
	}
	return nullptr;
}

void KemObjectTrendLogBase::handlerResponseSimpleAck(int invokeId, int)
{
	const std::uint32_t id = static_cast<std::uint32_t>(invokeId);
	// COV requests are not part of a poll and are tested first; otherwise their acknowledgement
	// would be looked up among the poll's requests.
	if (covRequestAnswered(id))
		return;
	LrsRequestInfo* pInfo = findLrsRequestInfo(id, COMING_FROM_ACK);
	if (!pInfo)
		return;
	// The 1 marks the write as acknowledged. handlerResponseRPM() accepts the values of the read
	// tied to it only with this mark.
	pInfo->writeAdjustValueResult = 1;
	if (_outstandingRequests > 0 && --_outstandingRequests == 0)
		closePoll();
}

// Spreads the values of one device's answer over _pendingRecords. Entries are found by device,
// object, property and array index, and the answer that brings the open count to 0 has the records
// logged.
void KemObjectTrendLogBase::handlerResponseRPM(int invokeId, const std::vector<ZT::BACnet::Client::DataResponseRPM>& values)
{
	LrsRequestInfo* pInfo = findLrsRequestInfo(static_cast<std::uint32_t>(invokeId), COMING_FROM_RPM);
	if (!pInfo)
		return;
	bool taken = true;
	if (pInfo->writeAdjustValueIdx >= 0 && static_cast<std::size_t>(pInfo->writeAdjustValueIdx) < _lrsRequests.size()
		&& _lrsRequests[static_cast<std::size_t>(pInfo->writeAdjustValueIdx)].writeAdjustValueResult != 1)
	{
		taken = false;
		std::cout << console() << " UNEXPECTED TL BEHAVIOR" << std::endl;
	}
	const bool trendLog = getObjectType() == OBJECT_TRENDLOG;
	if (taken)
	{
		// The answer holds one result per reference, in the order of the request: a reference listed twice is
		// answered twice, and each answer goes to the first entry that has not yet taken one of its kind.
		enum Kind { VALUE, STATUS, SCALE };
		// Three marks per entry, one for each kind of result. With the same property listed twice,
		// the first value and first status flags go to the first entry, the second ones to the
		// second.
		std::vector<std::array<bool, 3>> filled(_pendingRecords.size(), std::array<bool, 3>{{false, false, false}});
		for (const ZT::BACnet::Client::DataResponseRPM& result: values)
		{
			for (const ZT::BACnet::Client::DataResponseRPM::PropertyValue& value: result.values)
			{
				const BACNET_PROPERTY_ID property = value.property.propertyIdentifier;
				const bool statusFlags = trendLog && property == PROP_STATUS_FLAGS;
				const bool scaleFactor = property == PROP_SCALE_FACTOR;
				for (std::size_t i = 0; i < _pollingList.size() && i < _pendingRecords.size(); ++i)
				{
					const BACnetDeviceObjectPropertyReference& entry = _pollingList[i];
					if (entry.getDeviceIdentifier().getInstance() != pInfo->deviceObjectInstance
						|| static_cast<std::uint32_t>(entry.getObjectIdentifier()) != static_cast<std::uint32_t>(result.objectIdentifier))
						continue;
					const bool same = entry.getPropertyIdentifier() == property
						&& entry.getArrayIndex() == value.property.getStackArrayIndex();
					if (!same && !statusFlags && !scaleFactor)
						continue;
					// Status flags accompany a sample unless the reference itself names
					// Status_Flags; then they are the sampled value and count as VALUE.
					const Kind kind = statusFlags && entry.getPropertyIdentifier() != PROP_STATUS_FLAGS ? STATUS
						: same ? VALUE : scaleFactor ? SCALE : STATUS;
					if (filled[i][kind])
						continue;
					filled[i][kind] = true;
					BACnetLogRecord& record = _pendingRecords[i];
					const bool isError = value.error.errorClass != ZT::BACnet::DataError::ERROR_CLASS_NONE;
					if (statusFlags && entry.getPropertyIdentifier() != PROP_STATUS_FLAGS)
					{
						if (!isError)
						{
							ZT::BACnet::DataType::BitString bits;
							try
							{
								value.value.getBitString(bits);
								const std::uint8_t first = bits.size() > 0 ? static_cast<std::uint8_t>(bits[0]) : 0;
								// The presence mark distinguishes flags that are all clear from a
								// record without flags; bit 7 of the received octet is masked out
								// before the mark is added.
								record.setStatusFlags(static_cast<std::uint8_t>(BACnetLogRecord::STATUS_FLAGS_PRESENT | (first & 0x7F)));
							}
							catch (const Poco::Exception&)
							{
								// Status flags of another type carry nothing to keep.
							}
						}
					}
					else if (isError)
					{
						// An error replaces what the record held. This applies to a failed scale
						// factor too: the unscaled number is not logged as if it were the sample.
						record.getDatum().setError(static_cast<std::uint16_t>(value.error.errorClass),
							static_cast<std::uint16_t>(value.error.errorCode));
						record.setKind(BACnetLogRecord::KIND_FAILURE);
					}
					else if (record.getKind() == BACnetLogRecord::KIND_NONE)
					{
						// A value that the record cannot take becomes a null entry.
						// appendEntries() stores such an entry only beside others that hold a
						// datum.
						if (!record.assignValue(value.value))
							record.setKind(BACnetLogRecord::KIND_NULL);
					}
					else
					{
						// The scale factor is requested after the value, so it finds the kind
						// already set. Numeric samples are multiplied and become real: a count of
						// 12 with factor 0.5 is logged as 6.0.
						const std::uint8_t kind = record.getKind();
						if (kind == BACnetLogRecord::KIND_BOOLEAN || kind == BACnetLogRecord::KIND_REAL
							|| kind == BACnetLogRecord::KIND_ENUMERATED || kind == BACnetLogRecord::KIND_UNSIGNED
							|| kind == BACnetLogRecord::KIND_SIGNED || kind == BACnetLogRecord::KIND_TIME_CHANGE)
						{
							try
							{
								record.setReal(static_cast<float>(record.getReal(true) * value.value.getReal(true)));
							}
							catch (const Poco::Exception&)
							{
								// A factor that is no number leaves the sample as it is.
							}
						}
					}
					// One result serves one entry; without this a repeated reference would use up
					// the first answer twice.
					break;
				}
			}
		}
	}
	if (_outstandingRequests > 0 && --_outstandingRequests == 0)
	{
		// pInfo must not be used after this, since closing clears the list it points into.
		closePoll();
		if (taken)
			logDataRecords(_pendingRecords);
	}
}

void KemObjectTrendLogBase::handlerResponseFail(int invokeId, const ZT::BACnet::DataError& error)
{
	const std::uint32_t id = static_cast<std::uint32_t>(invokeId);
	std::cout << console() << " " << Poco::Clock().raw() / 1000 << "mS: TRENDLOG[" << _instance
		<< "] handlerResponseFail() requestID=" << id << ", error = " << error.errorClass << ", " << error.errorCode << std::endl;
	if (covRequestAnswered(id))
		return;
	LrsRequestInfo* pInfo = nullptr;
	// The search is done here and not by findLrsRequestInfo(), which would report a late failure
	// as a serious error.
	for (LrsRequestInfo& info: _lrsRequests)
	{
		if (info.id == id)
			pInfo = &info;
	}
	if (!pInfo)
	{
		// An answer to a poll that was closed already (timed out) or to no request of this log.
		std::cout << console() << " TRENDLOG[" << _instance << "] failure for unknown request " << id << " ignored" << std::endl;
		return;
	}
	if (pInfo->writeAdjustValueIdx >= 0)
	{
		pInfo->writeAdjustValueResult = 2;
		if (_outstandingRequests > 0 && --_outstandingRequests == 0)
			closePoll();
		return;
	}
	// The failure stands for every sample of the request's device.
	const std::uint32_t device = pInfo->deviceObjectInstance;
	// The failure is turned into the answer the device would have given, with the error in place
	// of each value, so that handlerResponseRPM() does the matching, counting and logging for both
	// cases.
	std::vector<ZT::BACnet::Client::DataResponseRPM> made;
	std::cout << " KemObjectTrendLogBase::handlerResponseFail() deviceObjectInstance: " << device;
	for (const BACnetDeviceObjectPropertyReference& entry: _pollingList)
	{
		if (entry.getDeviceIdentifier().getInstance() != device)
			continue;
		const ObjectIdentifier object = entry.getObjectIdentifier();
		// Neighbouring references to the same object share one result, as the properties of an
		// object do in a real answer.
		if (made.empty() || static_cast<std::uint32_t>(made.back().objectIdentifier) != static_cast<std::uint32_t>(object))
		{
			made.emplace_back(object);
			std::cout << " ObjectIdentifier: (" << object.getObjectType() << ", " << object.getInstance() << "), Property Identifiers: ";
		}
		const std::uint32_t index = entry.getArrayIndex();
		made.back().values.emplace_back(ZT::BACnet::Client::DataPropertyRef(entry.getPropertyIdentifier(),
			index == BACNET_ARRAY_ALL ? -1 : static_cast<int>(index)), ZT::BACnet::ValueContainer(), error);
		std::cout << entry.getPropertyIdentifier() << ", ";
	}
	std::cout << "...calling handleResponseRPM()" << std::endl;
	handlerResponseRPM(invokeId, made);
}

void KemObjectTrendLogBase::handlerResponseCOV(int, const ZT::BACnet::Client::DataResponseCOV& response)
{
	// A notification can still arrive after the window has closed or the references were removed;
	// it is then dropped.
	if (!isEnabled() || _pollingList.empty())
		return;
	const BACnetDeviceObjectPropertyReference& first = _pollingList.front();
	// Only the first reference is subscribed to. A notification from another device or object,
	// such as one left over from an earlier reference, must not enter this log.
	if (response.initiatingDeviceInstance != first.getDeviceIdentifier().getInstance()
		|| static_cast<std::uint32_t>(response.monitoredObject) != static_cast<std::uint32_t>(first.getObjectIdentifier()))
	{
		std::string text = "none";
		if (!response.values.empty())
			response.values.front().value.getString(text, ",", false);
		std::cerr << "BANG! COV notification of another object: expected device " << first.getDeviceIdentifier().getInstance()
			<< " object " << static_cast<std::uint32_t>(first.getObjectIdentifier()) << ", received device "
			<< response.initiatingDeviceInstance << " object " << static_cast<std::uint32_t>(response.monitoredObject)
			<< ", value " << text << "; trend log " << _instance << " of device "
			<< (_pParentDeviceObject ? _pParentDeviceObject->getInstance() : -1) << std::endl;
		return;
	}
	std::vector<BACnetLogRecord> records(1);
	BACnetLogRecord& record = records.front();
	// Properties other than the logged one and Status_Flags are passed over. If the logged one is
	// absent, the record keeps KIND_NONE and appendEntries() stores nothing.
	for (const ZT::BACnet::Client::DataResponseCOV::PropertyValue& value: response.values)
	{
		if (value.property.propertyIdentifier == first.getPropertyIdentifier())
		{
			if (!record.assignValue(value.value))
				record.setKind(BACnetLogRecord::KIND_NULL);
		}
		else if (value.property.propertyIdentifier == PROP_STATUS_FLAGS)
		{
			ZT::BACnet::DataType::BitString bits;
			try
			{
				value.value.getBitString(bits);
				const std::uint8_t octet = bits.size() > 0 ? static_cast<std::uint8_t>(bits[0]) : 0;
				record.setStatusFlags(static_cast<std::uint8_t>(BACnetLogRecord::STATUS_FLAGS_PRESENT | (octet & 0x7F)));
			}
			catch (const Poco::Exception&)
			{
				// Status flags of another type carry nothing to keep.
			}
		}
	}
	logDataRecords(records);
}

void KemObjectTrendLogBase::logDataRecords(std::vector<BACnetLogRecord>& records)
{
	if (records.empty())
		return;
	if (getObjectType() == OBJECT_TRENDLOG)
	{
		// A Trend Log has a single reference, so the first record is the whole poll.
		appendLogRec(records.front());
		return;
	}
	// A Trend Log Multiple keeps one multiple record per poll: the data of all references with the poll's
	// time; such a record carries no status flags.
	const Poco::Timestamp time = records.front().getTimestamp();
	for (BACnetLogRecord& record: records)
	{
		record.setTimestamp(time);
		record.setStatusFlags(0);
		if (record.getKind() == BACnetLogRecord::KIND_NONE)
		{
			// A reference that no answer covered.
			record.getDatum().setError(ERROR_CLASS_COMMUNICATION, ERROR_CODE_OTHER);
			record.setKind(BACnetLogRecord::KIND_FAILURE);
		}
	}
	appendEntries(records);
}

//
// The ring
//

bool KemObjectTrendLogBase::appendLogRec(const BACnetLogRecord& record)
{
	return appendEntries(std::vector<BACnetLogRecord>(1, record));
}

// Writes one ring record, which may consist of several entries, and moves the write index and
// counts. Returns false when nothing was stored: no datum, no buffer, a full log that stops, or a
// failed write.
bool KemObjectTrendLogBase::appendEntries(const std::vector<BACnetLogRecord>& entries)
{
	// Nothing is stored without a datum: a record of a null value alone, or of no value.
	const bool anyDatum = std::any_of(entries.begin(), entries.end(), [](const BACnetLogRecord& entry) {
		return entry.getKind() != BACnetLogRecord::KIND_NULL && entry.getKind() != BACnetLogRecord::KIND_NONE;
	});
	if (!anyDatum)
		return false;
	const BACnetLogRecord& record = entries.front();
	const std::uint32_t size = _props.bufferSize;
	if (size == 0)
		return false;
	// A full log with Stop_When_Full switches itself off, in memory and in the database, and the
	// record that found it full is not stored.
	if (_props.stopWhenFull && _props.recordCount >= size)
	{
		_props.enable = false;
		setPropBACnetBool(PROP_ENABLE, false);
		return false;
	}
	const int maxDelay = getMaxCommitTimeoutMilliSec();
	unsigned int delay = 0;
	if (maxDelay > 0)
	{
		// A status record is committed with no delay, and so is the first ordinary record after
		// it; later ones pass the configured delay. The flag carries this from one call to the
		// next.
		if (record.getKind() == BACnetLogRecord::KIND_LOG_STATUS)
			_commitAtOnce = true;
		else if (_commitAtOnce)
			_commitAtOnce = false;
		else
			delay = static_cast<unsigned int>(maxDelay);
	}
	ZT::Utility::Data::TulDbSession& session = *ZT::Utility::Data::pDB;
	// The record file and the count properties are written inside one begin and commit, and every
	// way out below has its matching commit.
	session.begin(_pLogger->getFilePointer(), TAG_APPEND);
	try
	{
		// The record is written before index and counts move. After a failed write they still
		// describe the old ring, and the next record tries the same slot.
		if (!_pLogger->setLogRecords(_writeIdx, entries, false))
		{
			session.commit(delay, TAG_APPEND, false);
			std::cout << console() << " Trend Log " << _instance << ": record not written to slot " << _writeIdx
				<< " of " << _pLogger->getTimeSeriesName() << std::endl;
			ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_RECORD_NOT_WRITTEN, _instance,
				static_cast<int>(_writeIdx), _pLogger->getTimeSeriesName()));
			return false;
		}
		_writeIdx = _writeIdx + 1 >= size ? 0 : _writeIdx + 1;
		// After 4294967295 the total goes on at 1, not 0, as BACnet lays down for this property;
		// init() counts on it when it works out the write slot.
		_props.totalRecordCount = _props.totalRecordCount == 4294967295u ? 1 : _props.totalRecordCount + 1;
		setPropBACnetUInt(PROP_TOTAL_RECORD_COUNT, _props.totalRecordCount);
		// The record count stops at the buffer size; from then on a new record replaces the oldest
		// one.
		if (_props.recordCount < size)
		{
			++_props.recordCount;
			setPropBACnetUInt(PROP_RECORD_COUNT, _props.recordCount);
		}
	}
	catch (...)
	{
		session.commit(delay, TAG_APPEND, false);
		throw;
	}
	session.commit(delay, TAG_APPEND, false);
	return true;
}

// Appends a log-status record. A purge takes precedence over an interruption, and an interruption
// is recorded only while the log is enabled. For other statuses flag decides: true stores the
// disabled bit, false stores 0, which marks the log as enabled again.
void KemObjectTrendLogBase::appendStatusRec(std::uint8_t status, bool flag)
{
	if (_mirrored)
		return;
	std::uint8_t bits = 0;
	if (status & STATUS_BUFFER_PURGED)
		bits = STATUS_BUFFER_PURGED;
	else if (status & STATUS_LOG_INTERRUPTED)
	{
		if (!isEnabled())
			return;
		bits = STATUS_LOG_INTERRUPTED;
	}
	else if (flag)
		bits = STATUS_LOG_DISABLED;
	BACnetLogRecord record;
	record.setKind(BACnetLogRecord::KIND_LOG_STATUS);
	record.getDatum().setOctet(0, bits);
	appendLogRec(record);
}

void KemObjectTrendLogBase::enableLogger(bool enabled)
{
	// The status record goes first: on a full log with Stop_When_Full, storing it clears
	// _props.enable, and isEnabled() then acts on that result. This method does not set
	// _props.enable itself.
	appendStatusRec(STATUS_LOG_DISABLED, !enabled);
	isEnabled();
}

void KemObjectTrendLogBase::afterClearTrendLog()
{
	// The total counts every record ever added: a purge empties the buffer and leaves it (and with it the
	// place of the next record) as it is.
	_props.recordCount = 0;
	setPropBACnetUInt(PROP_RECORD_COUNT, 0);
	setPropBACnetUInt(PROP_RECORDS_SINCE_NOTIFICATION, 0);
	// The count must be 0 by now, or a full log with Stop_When_Full would refuse this record. It
	// becomes the first one of the emptied buffer.
	appendStatusRec(STATUS_BUFFER_PURGED, false);
	// A subscription request makes the device send an initial notification, which gives the
	// emptied log a first value.
	if (_props.loggingType == LOGGING_COV)
		subscribeCOV(false);
}

void KemObjectTrendLogBase::subscribeCOV(bool cancel)
{
	if (_pollingList.empty() || _mirrored)
		return;
	if (!cancel)
	{
		// One subscription request may be open at a time; covRequestAnswered() clears the id and
		// so permits the next.
		if (_covRequestId != 0)
			return;
		// The process identifier is kept across renewals, so the device extends the same
		// subscription and does not add another. The value 0 means that none is held.
		if (_covSubscriberProcessId == 0)
			_covSubscriberProcessId = getNewCOVSubscriberProcessIdentifier();
		if (_covSubscriberProcessId == 0)
			return;
	}
	else if (_covSubscriberProcessId == 0)
		return;
	ZT::BACnet::Client::NotificationRequestSubscribeCOV::Parameters parameters;
	parameters.subscriberProcessIdentifier = _covSubscriberProcessId;
	parameters.cancellationRequest = cancel;
	parameters.issueConfirmedNotifications = true;
	// The lifetime is twice the renewal interval, so one lost renewal does not end the
	// subscription: with 3600 s it lasts 7200 s and is renewed after 3600 s.
	parameters.lifetime = 2 * _props.covResubscriptionInterval;
	parameters.covIncrementPresent = false;
	const std::uint32_t id = asyncSubscribeCOV(ZT::BACnet::Client::DataPropertyKey(_pollingList.front()), parameters);
	_covCountdown = _props.covResubscriptionInterval;
	if (cancel)
	{
		_covCancelRequestId = id;
		// The identifier is given up with the cancellation; a later subscription takes a new one,
		// and a second cancellation returns early.
		_covSubscriberProcessId = 0;
	}
	else
		_covRequestId = id;
}

bool KemObjectTrendLogBase::covRequestAnswered(std::uint32_t id)
{
	// The test against 0 keeps an answer with id 0 from being taken for a request when none is
	// pending.
	if (_covRequestId != 0 && id == _covRequestId)
	{
		_covRequestId = 0;
		return true;
	}
	if (_covCancelRequestId != 0 && id == _covCancelRequestId)
	{
		_covCancelRequestId = 0;
		return true;
	}
	return false;
}

void KemObjectTrendLogBase::applyReferences()
{
	const bool subscribed = _props.loggingType == LOGGING_COV && _lastEnabled;
	// The old subscription is cancelled while _pollingList still names the old reference, since
	// the request is addressed from its first entry.
	if (subscribed)
		subscribeCOV(true);
	// The answers of requests that named the old references must not fill records of the new ones.
	closePoll();
	// The list comes from the logger, so the logger must have taken over the new references before
	// this method is called.
	setPollingList(_pLogger->getReferences());
	if (subscribed)
	{
		// A subscription of the old reference that is still pending must not hold the new one back.
		_covRequestId = 0;
		subscribeCOV(false);
	}
}

void KemObjectTrendLogBase::systemClockChanged(int change)
{
	if (_mirrored || !isEnabled())
		return;
	// The shift in seconds is stored as the datum, so that a reader of the log can explain a jump
	// between neighbouring time stamps.
	BACnetLogRecord record;
	record.setKind(BACnetLogRecord::KIND_TIME_CHANGE);
	record.getDatum().setReal(static_cast<float>(change));
	std::cout << console() << " TIME-CHANGE TREND LOG RECORD ADDED, seconds=" << change << std::endl;
	appendLogRec(record);
}

bool KemObjectTrendLogBase::setReliability(std::uint32_t reliability, bool force)
{
	// A mirrored log passes on its reference time before the base class sets the reliability, here
	// without asking for an immediate start.
	if (_mirrored && _props.enable)
		apduGatewaySetRefTime(false);
	return KemObject::setReliability(reliability, force);
}

void KemObjectTrendLogBase::apduGatewaySetRefTime(bool startNow)
{
	// The gateway collects a remote log into the stored row of its buffer; a log without one has none to fill.
	DataPropertyValueInfo info;
	if (!dbGetPropertyValueInfo(PROP_LOG_BUFFER, info) || info.idBnDeviceObjectProperty < 0)
		return;
	// An empty log asks from one microsecond after 1970 on, which takes in everything the remote
	// log still holds.
	Poco::Timestamp reference(1);
	const std::uint32_t size = _props.bufferSize;
	if (_props.recordCount > 0 && size > 0)
	{
		// Otherwise collecting goes on from the newest stored record. If that cannot be read, no
		// time is passed on, as starting from the beginning would fetch known records again.
		const std::uint32_t slot = _writeIdx == 0 ? size - 1 : _writeIdx - 1;
		BACnetLogRecord newest;
		if (!_pLogger->getLogRecord(slot, newest))
		{
			std::cout << console() << " ERROR: KemObjectTrendLogBase::apduGatewaySetRefTime() idx=" << slot
				<< " _writeIdx=" << _writeIdx << std::endl;
			return;
		}
		reference = newest.getTimestamp();
	}
	// Tells the APDU gateway, when one runs, from when to collect the remote log.
	Gateway::KemApduGateway::setReadRangeRefTime(info.idBnDeviceObjectProperty, reference, startNow);
}

std::string KemObjectTrendLogBase::storedReferencesText() const
{
	std::vector<std::string> texts;
	_pLogger->dbGetDevObjPropReferences(texts);
	std::string joined;
	// The texts are joined in slot order without a separator; splitReferences() finds the borders
	// again from the decoded lengths.
	for (const std::string& text: texts)
		joined += text;
	return joined;
}

std::vector<std::string> KemObjectTrendLogBase::splitReferences(const std::string& stored)
{
	// Earlier builds joined the texts with "|"; that form is still read.
	std::vector<std::string> texts;
	if (stored.find('|') != std::string::npos)
	{
		// Empty parts are kept: "a||b" gives three texts, the middle one empty, and init() then
		// has to parse each of them.
		std::string::size_type start = 0;
		for (;;)
		{
			const std::string::size_type bar = stored.find('|', start);
			texts.push_back(stored.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
			if (bar == std::string::npos)
				return texts;
			start = bar + 1;
		}
	}
	// The array's stored form: the encodings of the references one after another, in hexadecimal.
	ZT::Utility::OctetBuffer octets;
	try
	{
		octets.setHexString(stored);
	}
	catch (const Poco::Exception&)
	{
		// Text that is not hexadecimal is returned whole as a single reference, which leaves it to
		// init() to accept or refuse it.
		return std::vector<std::string>(1, stored);
	}
	unsigned int position = 0;
	while (position < octets.size())
	{
		BACnetDeviceObjectPropertyReference reference;
		const int length = reference.decode(octets.begin() + position, static_cast<unsigned int>(octets.size()) - position);
		// A length of 0 or less would keep the loop at the same position, so decoding stops and
		// the whole text is returned in place of the part decoded so far.
		if (length <= 0)
			return std::vector<std::string>(1, stored);
		std::string text;
		texts.push_back(reference.getString(text));
		position += static_cast<unsigned int>(length);
	}
	return texts;
}

} } } // namespace ZT::BACnet::Server
