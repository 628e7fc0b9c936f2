//
// Date.cpp
//

#include "ZT_BACnet/DataType/Date.h"

#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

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

bool Date::fieldsInRange(const BACnet_Date& date)
{
	return (date.month == BACNET_WILDCARD || (date.month >= 1 && date.month <= BACNET_MONTH_EVEN)) &&
		(date.day == BACNET_WILDCARD || (date.day >= 1 && date.day <= BACNET_DAY_EVEN));
}

std::string& Date::getString(const BACnet_Date& date, std::string& text)
{
	// The fields are written as they are: a date that a remote device sent with a field out of its range
	// (month 0, day 40) or that no calendar has (30 February) is shown as it came, never refused here.
	text.clear();
	appendField(text, date.year, date.year == BACNET_WILDCARD_YEAR, 4);
	text += '-';
	appendField(text, date.month, date.month == BACNET_WILDCARD, 2);
	text += '-';
	appendField(text, date.day, date.day == BACNET_WILDCARD, 2);
	return text;
}

} } } // namespace ZT::BACnet::DataType
