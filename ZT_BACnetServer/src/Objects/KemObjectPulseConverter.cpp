//
// KemObjectPulseConverter.cpp
//

#include "Objects/KemObjectPulseConverter.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/DataWriteProperty.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>

#include <cmath>
#include <iostream>
#include <limits>

namespace ZT {
namespace BACnet {
namespace Server {

namespace {
	const std::uint32_t MAX_COUNT = std::numeric_limits<std::uint32_t>::max();
	const std::int64_t MICROS_PER_SECOND = 1000000;

	// Date fields left unspecified (255) fail this check, so such a stored time is not turned into
	// a timestamp. Hundredths become milliseconds: 99 gives 990, within Poco's 0 to 999.
	bool isCalendarTime(const BACnet_DateTime& value)
	{
		return Poco::DateTime::isValid(value.date.year, value.date.month, value.date.day, value.time.hour,
			value.time.minute, value.time.second, value.time.hundredths * 10);
	}
}


KemObjectPulseConverter::Properties::Properties():
	scaleFactor(1.0f),
	count(0),
	updateTime(0),
	covPeriodMicros(0)
{
}


KemObjectPulseConverter::KemObjectPulseConverter(int idBnDeviceObject, int instance):
	KemObject(idBnDeviceObject, instance),
	_storeIntervalMicros(DEFAULT_STORE_INTERVAL_MICROS),
	_dirty(false)
{
}


KemObjectPulseConverter::~KemObjectPulseConverter()
{
	// An exception that left a destructor would end the process, so a failed store is only logged.
	// Poco::Exception derives from std::exception and has to be caught first for displayText() to
	// be used.
	try
	{
		updateCountAndUpdateTime();
	}
	catch (const Poco::Exception& ex)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemObjectPulseConverter: the count of " << _instance
			<< " was not stored: " << ex.displayText() << std::endl;
	}
	catch (const std::exception& ex)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemObjectPulseConverter: the count of " << _instance
			<< " was not stored: " << ex.what() << std::endl;
	}
}


void KemObjectPulseConverter::afterConstructMustCall()
{
	KemObject::afterConstructMustCall();
	initProperties();
	_dirty = false;
}


void KemObjectPulseConverter::initProperties()
{
	// A property without a value of its type keeps the initial value: the object still counts.
	ZT::BACnet::DataApplicationValue stored;
	if (readStoredNumber(PROP_SCALE_FACTOR, stored))
		_values.scaleFactor = static_cast<float>(stored.toDouble());
	// The tag is checked because unsigned_int is read straight from the value's union; a Real or
	// signed number leaves the count at 0.
	if (readStoredNumber(PROP_COUNT, stored) && stored.tag == BACNET_APPLICATION_TAG_UNSIGNED_INT)
		_values.count = stored.value.unsigned_int;
	// Needs the factor and the count taken above, but not the update time.
	cov();
	if (_values.count != 0)
	{
		try
		{
			const DataType::BACnetDateTime lastPulse = getPropBACnetDateTime(PROP_UPDATE_TIME);
			if (isCalendarTime(lastPulse))
				_values.updateTime = lastPulse.getTimestamp();
		}
		catch (Poco::BadCastException&)
		{
		}
	}
	takeCovPeriod();
}


void KemObjectPulseConverter::takeCovPeriod()
{
	ZT::BACnet::DataApplicationValue stored;
	// The cast comes before the multiplication: in 32 bits, periods from 4295 s on would overflow.
	// A Cov_Period of 60 s gives 60000000 here and a store interval of 6000000, which is 6 s.
	if ((_covFlags & COV_FLAG_COV_PERIOD) && readStoredNumber(PROP_COV_PERIOD, stored)
		&& stored.tag == BACNET_APPLICATION_TAG_UNSIGNED_INT)
		_values.covPeriodMicros = static_cast<std::int64_t>(stored.value.unsigned_int) * MICROS_PER_SECOND;
	_storeIntervalMicros = (_covFlags & COV_FLAG_COV_PERIOD) ? _values.covPeriodMicros / 10 : DEFAULT_STORE_INTERVAL_MICROS;
}


void KemObjectPulseConverter::afterPropertyWritten(BACNET_PROPERTY_ID propertyId)
{
	KemObject::afterPropertyWritten(propertyId);
	// The count is stored by the Cov_Period written last, from its write on.
	if (propertyId == PROP_COV_PERIOD)
		takeCovPeriod();
}


void KemObjectPulseConverter::tickSeconds(unsigned int, const Poco::Timestamp&)
{
	// Stores the last pulses of a burst even when no further pulse arrives to trigger it.
	if (_dirty && storeIntervalPassed())
		updateCountAndUpdateTime();
}


BACNET_OBJECT_TYPE KemObjectPulseConverter::getObjectType() const
{
	return OBJECT_PULSE_CONVERTER;
}


int KemObjectPulseConverter::descReadProperty(BACnet_Read_Property_Data& rp, ValueContainer* out, std::string* text)
{
	// Runs before the switch, so that properties answered by the base also find the stored rows up
	// to date.
	if (_dirty)
		updateCountAndUpdateTime();
	switch (rp.object_property)
	{
	case PROP_COUNT:
		return readPropertyCount(rp, out);
	case PROP_UPDATE_TIME:
		return readPropertyUpdateTime(rp, out);
	case PROP_PRESENT_VALUE:
		return readPresentValueInto(rp, out);
	default:
		return KemObject::descReadProperty(rp, out, text);
	}
}


// KemObject::writeProperty calls this inside a WriteTransaction, so the rows that one write
// touches share a transaction level. A false result makes it refuse the write with the error set
// by then.
bool KemObjectPulseConverter::descWriteProperty(DataWriteProperty& wp, const DataPropertyValueInfo& info,
	const ValueContainer& value)
{
	switch (wp.record().object_property)
	{
	case PROP_ADJUST_VALUE:
		return writePropertyAdjustValue(wp, value);
	case PROP_SCALE_FACTOR:
		return writePropertyScaleFactor(wp, value);
	default:
		return KemObject::descWriteProperty(wp, info, value);
	}
}


int KemObjectPulseConverter::readPropertyPresentValue(BACnet_Read_Property_Data& rp, DataApplicationValue* out)
{
	DataApplicationValue value;
	// The kept value is what cov() last set; without one the value is computed. Both ways answer a
	// Real.
	if ((_covFlags & COV_FLAG_PRESENT_VALUE) && _pPresentValue && !_pPresentValue->value.isNull())
	{
		value = _pPresentValue->value;
		value.applyTag(BACNET_APPLICATION_TAG_REAL);
	}
	else
		value.setReal(presentValueNow());
	if (out)
		*out = value;
	return encodeValue(rp, value, nullptr);
}


void KemObjectPulseConverter::pulse(int propertyId)
{
	if (propertyId != PROP_PRESENT_VALUE)
		return;
	++_values.count;
	// Must precede the store below, which skips an update time of 0.
	_values.updateTime.update();
	cov();
	// With the 120 s default, a pulse 50 s after the last store only marks the count dirty, while
	// one after 130 s is written at once.
	if (storeIntervalPassed())
		updateCountAndUpdateTime();
	else
		_dirty = true;
}


void KemObjectPulseConverter::cov()
{
	if (!(_covFlags & COV_MASK_EVALUATION))
		return;
	DataApplicationValue value;
	value.setReal(presentValueNow());
	setPresentValue(value, true, true);
}


void KemObjectPulseConverter::updateCountAndUpdateTime()
{
	// Without this check, an object that has no valid pulse time would store 1970 as its
	// Update_Time.
	if (_values.updateTime.epochMicroseconds() == 0)
		return;
	setPropBACnetUInt(PROP_COUNT, _values.count);
	DataType::BACnetDateTime updateTime;
	updateTime.setTimestamp(_values.updateTime);
	setPropBACnetDateTime(PROP_UPDATE_TIME, updateTime);
	// Reached only when both writes returned: if one throws, the interval is not restarted and a
	// pending count stays pending.
	_lastStore.update();
	_dirty = false;
}


int KemObjectPulseConverter::readPropertyCount(BACnet_Read_Property_Data& rp, ValueContainer* out)
{
	DataApplicationValue count;
	count.setUInt(_values.count);
	return encodeValue(rp, count, out);
}


int KemObjectPulseConverter::readPropertyUpdateTime(BACnet_Read_Property_Data& rp, ValueContainer* out)
{
	DataType::BACnetDateTime updateTime;
	updateTime.setTimestamp(_values.updateTime);
	if (out)
		out->setValue(updateTime, nullptr);
	// A caller that wants only the container has been served by now; 0 means that no octets were
	// encoded.
	if (!rp.application_data || rp.application_data_len <= 0)
		return 0;
	std::uint8_t encoded[DataType::BACnetComplex::MAX_ENCODING];
	const int length = updateTime.encode(encoded);
	if (length < 0)
	{
		rp.error_class = ERROR_CLASS_PROPERTY;
		rp.error_code = ERROR_CODE_VALUE_OUT_OF_RANGE;
		return -1;
	}
	return copyEncoded(rp, encoded, length);
}


bool KemObjectPulseConverter::writePropertyAdjustValue(DataWriteProperty&, const ValueContainer& value)
{
	DataType::BACnetDateTime changeTime;
	changeTime.setTimestamp(Poco::Timestamp());
	const float adjustValue = value.getReal(false);

	setPropBACnetReal(PROP_ADJUST_VALUE, adjustValue);
	// Has to come before the new count is assigned, or the old one would be lost.
	setPropBACnetUInt(PROP_COUNT_BEFORE_CHANGE, _values.count);
	_values.count = countForAdjustValue(adjustValue, _values.scaleFactor);
	cov();
	setPropBACnetDateTime(PROP_COUNT_CHANGE_TIME, changeTime);
	// Written at once, without waiting for the store interval. Update_Time below stays that of the
	// last pulse; the time of the adjustment goes to Count_Change_Time.
	setPropBACnetUInt(PROP_COUNT, _values.count);
	DataType::BACnetDateTime updateTime;
	updateTime.setTimestamp(_values.updateTime);
	setPropBACnetDateTime(PROP_UPDATE_TIME, updateTime);
	return true;
}


bool KemObjectPulseConverter::writePropertyScaleFactor(DataWriteProperty&, const ValueContainer& value)
{
	_values.scaleFactor = value.getReal(false);
	setPropBACnetReal(PROP_SCALE_FACTOR, _values.scaleFactor);
	// Follows the assignment because presentValueNow() reads the factor: a count of 100 goes from
	// 100.0 to 200.0 when the factor changes from 1 to 2.
	cov();
	return true;
}


const KemObjectPulseConverter::Properties& KemObjectPulseConverter::properties() const
{
	return _values;
}


bool KemObjectPulseConverter::isDirty() const
{
	return _dirty;
}


std::uint32_t KemObjectPulseConverter::countForAdjustValue(float adjustValue, float scaleFactor)
{
	// Tested before the scale factor, so that 0 with a factor of 0 gives 0 and not MAX_COUNT.
	if (adjustValue == 0.0f)
		return 0;
	if (scaleFactor == 0.0f)
		return MAX_COUNT;
	// A quotient that no count holds would make the conversion undefined: it is clamped instead.
	const float quotient = adjustValue / scaleFactor;
	if (std::isnan(quotient) || quotient <= 0.0f)
		return 0;
	// Compared as double, which holds 4294967295 exactly; as float it would round to 4294967296.
	if (static_cast<double>(quotient) >= static_cast<double>(MAX_COUNT))
		return MAX_COUNT;
	// Drops the fraction: 10.7 with a factor of 0.5 is about 21.4, so the count is 21 and the
	// present value 10.5.
	return static_cast<std::uint32_t>(quotient);
}


bool KemObjectPulseConverter::readStoredNumber(int propertyId, ZT::BACnet::DataApplicationValue& value)
{
	ValueContainer container;
	// Any result but 1 counts as no value, and the caller then keeps what it has.
	if (getPropertyValue(propertyId, container, 0) != 1)
		return false;
	try
	{
		container.getValue<ZT::BACnet::DataApplicationValue>(value);
	}
	catch (Poco::BadCastException&)
	{
		return false;
	}
	return !value.isNull() && value.isNumeric();
}


float KemObjectPulseConverter::presentValueNow() const
{
	// A float has 24 significant bits, so large counts are rounded here: 16777217 with a factor of
	// 1 shows as 16777216. The count itself stays exact.
	return static_cast<float>(_values.count) * _values.scaleFactor;
}


bool KemObjectPulseConverter::storeIntervalPassed() const
{
	// Both sides are microseconds. Poco::Clock is monotonic where the platform offers it, so
	// setting the system time does not shift the interval.
	return _lastStore.elapsed() > _storeIntervalMicros;
}

} } } // namespace ZT::BACnet::Server
