//
// KemObjectTrendLogProperties.cpp
//
// How trend logs answer reads and writes of their properties.
//

#include "ZT_BACnetServer/Objects/KemObjectTrendLogBase.h"

#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Utility/LogHelper.h"

#include <bacnet-stack/codec.h>
#include <bacnet-stack/datetime.h>

#include <Poco/Exception.h>

#include <iostream>

namespace ZT {
namespace BACnet {
namespace Server {

using ZT::BACnet::DataType::BACnetDateTime;
using ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference;
using ZT::BACnet::DataType::BACnetLogRecord;

namespace
{
	// Counted in seconds, as _props.logInterval is; the stored property is in hundredths, so this
	// default is saved as 90000.
	const std::uint32_t DEFAULT_POLL_INTERVAL_S = 900;
	// Goes into a status record together with the enabled state from before the change: a log that
	// was enabled has just become disabled, so the flag is written as true, and the other way
	// round.
	const std::uint8_t STATUS_LOG_DISABLED = 0x01;

	// Sets both error fields and returns false, so that a handler can refuse a write in a single
	// return statement.
	bool refuse(ZT::BACnet::DataWriteProperty& wp, BACNET_ERROR_CLASS errorClass, BACNET_ERROR_CODE errorCode)
	{
		wp.errorRef().errorClass = errorClass;
		wp.errorRef().errorCode = errorCode;
		return false;
	}
}

// The value can go to the container, to the encoded buffer in rp, or to both. A return of -1 means
// that rp carries the error class and code.
int KemObjectTrendLogBase::descReadProperty(BACnet_Read_Property_Data& rp, ZT::BACnet::ValueContainer* out, std::string* text)
{
	switch (rp.object_property)
	{
	case PROP_TRIGGER:
	{
		if (out)
			out->setBool(_props.trigger);
		// Without room for encoded octets the container alone is served, and 0 says that nothing
		// was encoded.
		if (!rp.application_data || rp.application_data_len <= 0)
			return 0;
		std::uint8_t encoded[8];
		const int length = encode_application_boolean(encoded, _props.trigger);
		return copyEncoded(rp, encoded, length);
	}
	// The buffer is not readable as a plain property; its records are served by readRangeHandler.
	case PROP_LOG_BUFFER:
		rp.error_class = ERROR_CLASS_SERVICES;
		rp.error_code = ERROR_CODE_SERVICE_REQUEST_DENIED;
		return -1;
	case PROP_RECORD_COUNT:
	case PROP_TOTAL_RECORD_COUNT:
	{
		// The counts the log keeps, also when the object has no stored row of them.
		ZT::BACnet::DataApplicationValue count;
		count.setUInt(rp.object_property == PROP_RECORD_COUNT ? _props.recordCount : _props.totalRecordCount);
		return encodeValue(rp, count, out);
	}
	default:
		return KemObject::descReadProperty(rp, out, text);
	}
}

// Names the properties that may be read although no stored row exists for them. A property that
// descReadProperty answers from the log's own state has to be listed here if it can lack a row.
bool KemObjectTrendLogBase::servedWithoutStoredRow(int propertyId) const
{
	// The buffer and its counts are the log's own; Property_List is the catalogue's.
	return propertyId == PROP_LOG_BUFFER || propertyId == PROP_RECORD_COUNT || propertyId == PROP_TOTAL_RECORD_COUNT
		|| propertyId == PROP_PROPERTY_LIST;
}

// Sends each write to the handler of its property and leaves unknown ones to the base class. Most
// cases fall through to the common step after the switch; those that return directly skip it.
bool KemObjectTrendLogBase::descWriteProperty(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo& info,
	const ZT::BACnet::ValueContainer& value)
{
	const BACNET_PROPERTY_ID property = static_cast<BACNET_PROPERTY_ID>(wp.record().object_property);
	followDeviceInstance();
	// Read after followDeviceInstance and then kept, so that the whole write is judged by one
	// value.
	const bool mirrored = _mirrored;
	bool accepted;
	switch (property)
	{
	case PROP_BUFFER_SIZE:
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED);
	case PROP_CLIENT_COV_INCREMENT:
		accepted = writePropertyClientCOVIncrement(wp, info, value);
		break;
	case PROP_COV_RESUBSCRIPTION_INTERVAL:
		accepted = writePropertyCOVResubscriptionInterval(wp, info, value);
		break;
	case PROP_LOG_BUFFER:
		// Records come into the buffer from outside only when the log is mirrored; for other logs
		// the buffer is read-only.
		if (!mirrored)
			return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED);
		return writePropertyLogBuffer(wp, info, value);
	case PROP_LOG_DEVICE_OBJECT_PROPERTY:
		accepted = writePropertyLogDeviceObjectProperty(wp, info, value);
		break;
	case PROP_ENABLE:
		accepted = writePropertyEnable(wp, info, value);
		break;
	case PROP_LOG_INTERVAL:
		accepted = writePropertyLogInterval(wp, info, value);
		break;
	case PROP_RECORD_COUNT:
		accepted = writePropertyRecordCount(wp, info, value);
		break;
	case PROP_START_TIME:
		accepted = writePropertyStartTime(wp, info, value);
		break;
	case PROP_STOP_TIME:
		accepted = writePropertyStopTime(wp, info, value);
		break;
	case PROP_STOP_WHEN_FULL:
		accepted = writePropertyStopWhenFull(wp, info, value);
		break;
	case PROP_ALIGN_INTERVALS:
		accepted = writePropertyAlignIntervals(wp, info, value);
		break;
	case PROP_INTERVAL_OFFSET:
		accepted = writePropertyIntervalOffset(wp, info, value);
		break;
	case PROP_LOGGING_TYPE:
		accepted = writePropertyLoggingType(wp, info, value);
		break;
	case PROP_TRIGGER:
		accepted = writePropertyTrigger(wp, info, value);
		break;
	default:
		accepted = KemObject::descWriteProperty(wp, info, value);
		break;
	}
	// The enable flag is read after the handler has run: a write that has just enabled the log
	// counts, one that has just disabled it does not. A write that was accepted without changing a
	// value counts too.
	if (accepted && mirrored && _props.enable)
		apduGatewaySetRefTime(true);
	return accepted;
}

// Refused whatever the value, as a property that the object does not have.
bool KemObjectTrendLogBase::writePropertyClientCOVIncrement(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer&)
{
	return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
}

bool KemObjectTrendLogBase::writePropertyCOVResubscriptionInterval(ZT::BACnet::DataWriteProperty& wp,
	const DataPropertyValueInfo&, const ZT::BACnet::ValueContainer& value)
{
	// An interval of zero marks a log without COV resubscription, so the property is reported as
	// unknown. The handlers for the logging type and the log interval test the same zero before
	// they switch to COV.
	if (_props.covResubscriptionInterval == 0)
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_UNKNOWN_PROPERTY);
	const std::uint32_t interval = value.getUInt();
	// Zero cannot be written, because it would turn the property into one the log does not have.
	if (interval == 0)
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
	_props.covResubscriptionInterval = interval;
	setPropBACnetUInt(PROP_COV_RESUBSCRIPTION_INTERVAL, interval);
	// A running subscription still has the old interval, so the request id is reset and the log
	// subscribes again. Other logging types pick up the new interval when they change to COV.
	if (_props.loggingType == LOGGING_COV)
	{
		_covRequestId = 0;
		subscribeCOV(false);
	}
	return true;
}

// Appends the records in the order received and stops at the first that cannot be stored; those
// already appended stay. An empty list is accepted.
bool KemObjectTrendLogBase::writePropertyLogBuffer(ZT::BACnet::DataWriteProperty&, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	std::vector<BACnetLogRecord> records;
	value.getValues(records);
	bool stored = true;
	for (const BACnetLogRecord& record: records)
	{
		std::string text;
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " TREND LOG " << _instance << " MIRRORED RECORD "
			<< record.getString(text) << std::endl;
		stored = appendLogRec(record);
		if (!stored)
			break;
	}
	return stored;
}

// Takes either one reference for one slot or a whole list. References that turn out unchanged are
// accepted at once, before anything is stored or the log is reset.
bool KemObjectTrendLogBase::writePropertyLogDeviceObjectProperty(ZT::BACnet::DataWriteProperty& wp,
	const DataPropertyValueInfo&, const ZT::BACnet::ValueContainer& value)
{
	std::vector<BACnetDeviceObjectPropertyReference> references;
	value.getValues(references);
	// A list is a structured value written to the property as a whole; a value with an array index
	// sets one slot, even if it is structured.
	const bool list = value.getStructure() != 0 && wp.record().array_index == BACNET_ARRAY_ALL;
	std::vector<std::string> texts;
	for (const BACnetDeviceObjectPropertyReference& reference: references)
	{
		std::string text;
		texts.push_back(reference.getString(text));
	}
	// No reference could be taken from the value, so its data type was wrong. The check also makes
	// the later calls of front() valid.
	if (texts.empty())
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_DATA_TYPE);
	if (!list)
	{
		const std::uint32_t index = wp.record().array_index;
		// Array indexes count from 1 and slots from 0, so index 3 sets slot 2. A write without an
		// index goes to slot 0.
		const std::uint32_t slot = index == 0 || index == BACNET_ARRAY_ALL ? 0 : index - 1;
		ZT::BACnet::DataError error(ERROR_CLASS_PROPERTY, ERROR_CODE_OTHER);
		// Three results are told apart: a refusal hands on the logger's own error, an unchanged
		// reference ends the write with success, and anything else goes on to store and apply it.
		const int result = _pLogger->setDeviceObjectPropertyReference(slot, texts.front(), error);
		if (result == TrendLog::KemLogger::REFERENCE_REFUSED)
			return refuse(wp, error.errorClass, error.errorCode);
		if (result == TrendLog::KemLogger::REFERENCE_UNCHANGED)
			return true;
	}
	else
	{
		if (_pLogger->isSingle() && texts.size() > 1)
			return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY);
		if (!_pLogger->setDeviceObjectPropertyReferences(texts))
			return true;
	}
	// A Trend Log Multiple keeps all its references as the array's text form, so that they survive a restart.
	setPropertyValue(PROP_LOG_DEVICE_OBJECT_PROPERTY, _pLogger->isSingle() ? texts.front() : storedReferencesText());
	// Runs after the new references are stored. The steps that follow a cleared log run as well,
	// as they do when the record count is set to zero.
	applyReferences();
	afterClearTrendLog();
	return true;
}

// Separates the Enable property from the effective state given by isEnabled, which can also depend
// on the start and stop times. The logger is told only when the effective state changes.
bool KemObjectTrendLogBase::writePropertyEnable(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	const bool enable = value.getBool();
	// A log that has stopped because it is full cannot be enabled until its record count drops,
	// for example by writing zero to it. Disabling it again is accepted and changes nothing.
	if (!_props.enable && _props.stopWhenFull && _props.recordCount == _props.bufferSize)
	{
		if (enable)
			return refuse(wp, ERROR_CLASS_OBJECT, ERROR_CODE_LOG_BUFFER_FULL);
		return true;
	}
	if (enable == _props.enable)
		return true;
	const bool before = isEnabled();
	// The stored value comes first: if it cannot be saved, the cached flag keeps its old value and
	// the two still agree.
	if (!setPropBACnetBool(PROP_ENABLE, enable))
		return false;
	_props.enable = enable;
	const bool after = isEnabled();
	if (before != after)
		enableLogger(after);
	return true;
}

// Moves between polled, COV and triggered logging. All refusals come before the first change, so a
// refused write leaves the subscription, the interval and the type as they were.
bool KemObjectTrendLogBase::writePropertyLoggingType(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	const std::uint32_t type = value.getEnum();
	if (type == _props.loggingType)
		return true;
	if (type == LOGGING_COV && !isCovLoggingSupported())
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
	// COV logging has to renew its subscription, which is impossible without a resubscription
	// interval.
	if (type == LOGGING_COV && _props.covResubscriptionInterval == 0)
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_INCONSISTENT_SELECTION_CRITERION);
	// The subscription is ended while the type is still COV, before the new type is entered.
	if (_props.loggingType == LOGGING_COV)
	{
		subscribeCOV(true);
		_lastEnabled = false;
	}
	if (type == LOGGING_POLLED)
	{
		// Polling needs an interval, and the other types leave it at zero, so the default of 900
		// seconds is used. An interval that is already set is kept.
		if (_props.logInterval == 0)
		{
			_props.logInterval = DEFAULT_POLL_INTERVAL_S;
			setPropBACnetUInt(PROP_LOG_INTERVAL, DEFAULT_POLL_INTERVAL_S * 100);
		}
		// The type is set before the poll time is initialised, so that the call already finds the
		// log in polled mode.
		_props.loggingType = type;
		initLastPolledTimestamp();
	}
	else
	{
		_props.loggingType = type;
		if (type == LOGGING_COV)
		{
			// A subscription is made only while the log is effectively enabled, and _lastEnabled
			// records the state it was based on.
			_lastEnabled = isEnabled();
			if (_lastEnabled)
				subscribeCOV(false);
		}
		// An interval of zero goes with both COV and triggered logging, so the old poll interval
		// is not remembered.
		_props.logInterval = 0;
		setPropBACnetUInt(PROP_LOG_INTERVAL, 0);
	}
	closePoll();
	setPropBACnetEnum(PROP_LOGGING_TYPE, type);
	return true;
}

// The interval also selects the logging type: zero turns a polled log into a COV log, and a value
// other than zero turns a COV log into a polled one. A triggered log takes no interval.
bool KemObjectTrendLogBase::writePropertyLogInterval(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	if (_props.loggingType == LOGGING_TRIGGERED)
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_WRITE_ACCESS_DENIED);
	// The value comes in hundredths of a second and is cut to whole seconds: 1550 becomes 15 and
	// is stored as 1500. Anything below 100 counts as zero.
	const std::uint32_t seconds = value.getUInt() / 100;
	if (seconds == _props.logInterval)
		return true;
	// The same two conditions as for a write of the logging type apply, and they are checked
	// before polling is closed.
	if (_props.loggingType == LOGGING_POLLED && seconds == 0)
	{
		if (!isCovLoggingSupported())
			return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_OPTIONAL_FUNCTIONALITY_NOT_SUPPORTED);
		if (_props.covResubscriptionInterval == 0)
			return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_INCONSISTENT_SELECTION_CRITERION);
		closePoll();
		_props.loggingType = LOGGING_COV;
		setPropBACnetEnum(PROP_LOGGING_TYPE, LOGGING_COV);
		_lastEnabled = isEnabled();
		if (_lastEnabled)
			subscribeCOV(false);
	}
	else if (_props.loggingType == LOGGING_COV && seconds != 0)
	{
		_props.loggingType = LOGGING_POLLED;
		setPropBACnetEnum(PROP_LOGGING_TYPE, LOGGING_POLLED);
		subscribeCOV(true);
		_lastEnabled = false;
	}
	// Done after a possible change of type, so that the test below sees the new type and a log
	// that has just become polled gets its poll time initialised.
	_props.logInterval = seconds;
	setPropBACnetUInt(PROP_LOG_INTERVAL, seconds * 100);
	if (_props.loggingType == LOGGING_POLLED)
		initLastPolledTimestamp();
	return true;
}

bool KemObjectTrendLogBase::writePropertyRecordCount(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	// Zero is the only value accepted, and it means clearing the log.
	if (value.getUInt() != 0)
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_VALUE_OUT_OF_RANGE);
	_pLogger->clearLog();
	afterClearTrendLog();
	return true;
}

bool KemObjectTrendLogBase::writePropertyStartTime(ZT::BACnet::DataWriteProperty&, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	BACnetDateTime start;
	value.getValue(start);
	// The state is taken before the new time is evaluated. A status record is written only if the
	// time switched the log on or off; the Enable property itself is not changed here.
	const bool before = isEnabled();
	setPropBACnetDateTime(PROP_START_TIME, start);
	evaluateStartTime();
	if (isEnabled() != before)
		appendStatusRec(STATUS_LOG_DISABLED, before);
	return true;
}

bool KemObjectTrendLogBase::writePropertyStopTime(ZT::BACnet::DataWriteProperty&, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	BACnetDateTime stop;
	value.getValue(stop);
	const bool before = isEnabled();
	setPropBACnetDateTime(PROP_STOP_TIME, stop);
	evaluateStopTime();
	const bool after = isEnabled();
	if (after != before)
	{
		// Unlike the start time, a stop time that changes the effective state is carried over into
		// the Enable property, both cached and stored.
		_props.enable = after;
		setPropBACnetBool(PROP_ENABLE, after);
		appendStatusRec(STATUS_LOG_DISABLED, before);
	}
	return true;
}

bool KemObjectTrendLogBase::writePropertyStopWhenFull(ZT::BACnet::DataWriteProperty&, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	const bool stopWhenFull = value.getBool();
	if (stopWhenFull == _props.stopWhenFull)
		return true;
	_props.stopWhenFull = stopWhenFull;
	setPropBACnetBool(PROP_STOP_WHEN_FULL, stopWhenFull);
	// Turning the option on for a log that is already full stops it at once. It is then in the
	// state in which writePropertyEnable refuses to enable it.
	if (stopWhenFull && _props.recordCount == _props.bufferSize && _props.enable)
	{
		_props.enable = false;
		setPropBACnetBool(PROP_ENABLE, false);
		appendStatusRec(STATUS_LOG_DISABLED, true);
	}
	return true;
}

bool KemObjectTrendLogBase::writePropertyAlignIntervals(ZT::BACnet::DataWriteProperty&, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	const bool align = value.getBool();
	if (align == _props.alignIntervals)
		return true;
	_props.alignIntervals = align;
	setPropBACnetBool(PROP_ALIGN_INTERVALS, align);
	// The next poll depends on the alignment, so the poll time is worked out again from the new
	// setting.
	initLastPolledTimestamp();
	return true;
}

bool KemObjectTrendLogBase::writePropertyIntervalOffset(ZT::BACnet::DataWriteProperty&, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	// Cut to whole seconds like the log interval: 250 becomes 2 and is stored as 200.
	const std::uint32_t seconds = value.getUInt() / 100;
	if (seconds == _props.intervalOffset)
		return true;
	_props.intervalOffset = seconds;
	setPropBACnetUInt(PROP_INTERVAL_OFFSET, seconds * 100);
	initLastPolledTimestamp();
	return true;
}

bool KemObjectTrendLogBase::writePropertyTrigger(ZT::BACnet::DataWriteProperty& wp, const DataPropertyValueInfo&,
	const ZT::BACnet::ValueContainer& value)
{
	if (_props.loggingType != LOGGING_TRIGGERED)
		return refuse(wp, ERROR_CLASS_PROPERTY, ERROR_CODE_NOT_CONFIGURED_FOR_TRIGGERED_LOGGING);
	// Writing true only raises the flag, and writing false is accepted without lowering a trigger
	// that is still pending. The flag is kept in memory, from where descReadProperty reports it.
	if (value.getBool())
		_props.trigger = true;
	return true;
}

} } } // namespace ZT::BACnet::Server
