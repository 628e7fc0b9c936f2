//
// BACnetDateTime.cpp
//

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include "ComplexSupport.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/DataType/Date.h"
#include "ZT_BACnet/DataType/Time.h"
#include "ZT_BACnet/Utility/ConvertIt.h"
#include "ZT_BACnet/WS/MarkupFactory.h"

#include <bacnet-stack/application.h>

#include <Poco/DateTime.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Exception.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

/// The year of the empty date 1900-00-00 plus its month and day, which get() reads as 1 January 1900.
const int EMPTY_DATE_SUM = 1900;

bool isPattern(const BACnet_DateTime& dateTime)
	/// Whether a field other than the weekday is unspecified or one of the special month and day values,
	/// so that the value names no single calendar time. An unspecified weekday alone still names one.
{
	BACnet_DateTime withoutWeekday = dateTime;
	withoutWeekday.date.weekday = 1;
	return datetime_wildcard_present(&withoutWeekday);
}

bool isCalendarTime(const BACnet_DateTime& dateTime)
	/// Whether the value names one calendar time that the date library can hold: no pattern, and every field
	/// in its calendar range (a remote device may send 30 February or hour 24).
{
	return !isPattern(dateTime) &&
		Poco::DateTime::isValid(dateTime.date.year, dateTime.date.month, dateTime.date.day, dateTime.time.hour,
			dateTime.time.minute, dateTime.time.second, dateTime.time.hundredths * 10);
}

} // namespace

BACnetDateTime::BACnetDateTime(): BACnet_DateTime{}
{
	datetime_set_values(this, 0, 0, 0, 0, 0, 0, 0);
}

BACnetDateTime::BACnetDateTime(const DataApplicationValue& first, const DataApplicationValue** next):
	BACnetDateTime()
{
	if (first.tag != BACNET_APPLICATION_TAG_DATE)
	{
		// Nothing was consumed: reporting the first value again would make a caller that builds a list
		// from the chain build the same value forever.
		ComplexSupport::report(next, nullptr);
		return;
	}
	date = first.value.date;
	const DataApplicationValue* following = ComplexSupport::nextOf(first);
	if (following && following->tag == BACNET_APPLICATION_TAG_TIME)
	{
		time = following->value.time;
		following = ComplexSupport::nextOf(*following);
	}
	ComplexSupport::report(next, following);
}

BACnetDateTime::~BACnetDateTime()
{
}

bool BACnetDateTime::namesCalendarTime(const BACnet_DateTime& dateTime)
{
	return isCalendarTime(dateTime);
}

Poco::Timestamp BACnetDateTime::getTimestamp(const BACnet_DateTime& dateTime)
{
	const Poco::LocalDateTime local(dateTime.date.year, dateTime.date.month, dateTime.date.day,
		dateTime.time.hour, dateTime.time.minute, dateTime.time.second, dateTime.time.hundredths * 10);
	// LocalDateTime::timestamp() would give the wall-clock fields as if they were UTC.
	return local.utc().timestamp();
}

Poco::Timestamp BACnetDateTime::getTimestamp() const
{
	return getTimestamp(*this);
}

Poco::LocalDateTime& BACnetDateTime::getLocalDateTime(Poco::LocalDateTime& localDateTime) const
{
	localDateTime.assign(date.year, date.month, date.day, time.hour, time.minute, time.second,
		time.hundredths * 10);
	return localDateTime;
}

void BACnetDateTime::setLocalDateTime(const Poco::LocalDateTime& localDateTime)
{
	Utility::ConvertIt::getBACnetDate(localDateTime, date);
	Utility::ConvertIt::getBACnetTime(localDateTime, time);
}

void BACnetDateTime::setTimestamp(const Poco::Timestamp& timestamp)
{
	setLocalDateTime(Poco::LocalDateTime(Poco::DateTime(timestamp)));
}

std::time_t BACnetDateTime::get() const
{
	std::tm fields{};
	if (date.year + date.month + date.day == EMPTY_DATE_SUM)
	{
		fields.tm_year = 0;
		fields.tm_mon = 0;
		fields.tm_mday = 1;
	}
	else
	{
		fields.tm_year = date.year - 1900;
		fields.tm_mon = date.month - 1;
		fields.tm_mday = date.day;
	}
	fields.tm_hour = time.hour;
	fields.tm_min = time.minute;
	fields.tm_sec = time.second;
	fields.tm_isdst = -1;
	return std::mktime(&fields);
}

void BACnetDateTime::set(std::time_t seconds)
{
	std::tm fields{};
	localtime_r(&seconds, &fields);
	date.year = static_cast<uint16_t>(fields.tm_year + 1900);
	date.month = static_cast<uint8_t>(fields.tm_mon + 1);
	date.day = static_cast<uint8_t>(fields.tm_mday);
	date.weekday = static_cast<uint8_t>(fields.tm_wday == 0 ? 7 : fields.tm_wday);
	time.hour = static_cast<uint8_t>(fields.tm_hour);
	time.minute = static_cast<uint8_t>(fields.tm_min);
	time.second = static_cast<uint8_t>(fields.tm_sec);
	time.hundredths = 0;
}

bool BACnetDateTime::setString2(const std::string& text)
{
	try
	{
		Utility::ConvertIt::getBACnetDateTime(text, *this);
		return true;
	}
	catch (Poco::SyntaxException&)
	{
		return false;
	}
}

int BACnetDateTime::encode(unsigned char* buffer) const
{
	return bacapp_encode_datetime(buffer, this);
}

int BACnetDateTime::decode(const unsigned char* buffer, unsigned int length)
{
	return bacapp_decode_datetime(buffer, length, this);
}

int BACnetDateTime::decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber)
{
	return bacapp_decode_context_datetime(buffer, length, tagNumber, this);
}

void BACnetDateTime::markup(WS::MarkupFactory& factory, const std::string& name, bool array) const
{
	std::string value;
	if (!isCalendarTime(*this))
	{
		// Unspecified fields are legitimate BACnet (trend-log start and stop times use them) but no
		// calendar time, and a remote device may send fields that no calendar has: write the fields as
		// they are rather than fail the whole document.
		std::string timeText;
		Date::getString(date, value);
		value += 'T';
		value += Time::getString(time, timeText);
	}
	else
	{
		Poco::LocalDateTime local;
		value = Poco::DateTimeFormatter::format(getLocalDateTime(local), Poco::DateTimeFormat::ISO8601_FORMAT);
	}
	factory.markup(WS::MarkupFactory::BASE_DATE_TIME, name, value, true, array, BACNET_DT_NULL);
}

BACnetDataType BACnetDateTime::getBACnetDataType() const
{
	return BACNET_DT_DATE_TIME;
}

} } } // namespace ZT::BACnet::DataType
