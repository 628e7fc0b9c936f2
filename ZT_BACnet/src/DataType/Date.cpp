//
// Date.cpp
//

#include "ZT_BACnet/DataType/Date.h"

#include <Poco/Bugcheck.h>
#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/LocalDateTime.h>
#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

bool isPatternDate(const BACnet_Date& date)
	/// Whether the date has an unspecified or special field, which no calendar day has.
{
	return date.year == BACNET_WILDCARD_YEAR ||
		date.month == BACNET_WILDCARD || date.month == BACNET_MONTH_ODD || date.month == BACNET_MONTH_EVEN ||
		date.day == BACNET_WILDCARD || date.day == BACNET_DAY_LAST || date.day == BACNET_DAY_ODD ||
		date.day == BACNET_DAY_EVEN;
}

void appendField(std::string& text, unsigned value, bool unspecified, int width)
{
	if (unspecified)
		text += '*';
	else
		Poco::NumberFormatter::append0(text, value, width);
}

} // namespace

Date::Date(): BACnet_Date{}
{
}

Date& Date::operator = (const BACnet_Date& date)
{
	year = date.year;
	month = date.month;
	day = date.day;
	weekday = date.weekday;
	return *this;
}

std::string& Date::getString(const BACnet_Date& date, std::string& text)
{
	if (isPatternDate(date))
	{
		// Fields that are not unspecified must still be in their BACnet ranges.
		poco_assert(date.year == BACNET_WILDCARD_YEAR || (date.year >= 1900 && date.year < BACNET_WILDCARD_YEAR));
		poco_assert(date.month == BACNET_WILDCARD || (date.month >= 1 && date.month <= BACNET_MONTH_EVEN));
		poco_assert(date.day == BACNET_WILDCARD || (date.day >= 1 && date.day <= BACNET_DAY_EVEN));
		text.clear();
		appendField(text, date.year, date.year == BACNET_WILDCARD_YEAR, 4);
		text += '-';
		appendField(text, date.month, date.month == BACNET_WILDCARD, 2);
		text += '-';
		appendField(text, date.day, date.day == BACNET_WILDCARD, 2);
		return text;
	}
	const Poco::LocalDateTime dateTime(date.year, date.month, date.day);
	text = Poco::DateTimeFormatter::format(dateTime, Poco::DateTimeFormat::SORTABLE_FORMAT);
	const std::string::size_type blank = text.find(' ');
	if (blank != std::string::npos)
		text.erase(blank);
	return text;
}

} } } // namespace ZT::BACnet::DataType
