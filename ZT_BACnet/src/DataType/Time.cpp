//
// Time.cpp
//

#include "ZT_BACnet/DataType/Time.h"

#include <Poco/Bugcheck.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/LocalDateTime.h>
#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

void appendField(std::string& text, unsigned value, unsigned limit)
	/// Appends a two-digit field, or "*" when it is unspecified; a value of limit or more is invalid.
{
	if (value == BACNET_WILDCARD)
	{
		text += '*';
		return;
	}
	poco_assert(value < limit);
	Poco::NumberFormatter::append0(text, value, 2);
}

} // namespace

Time::Time(): BACnet_Time{}
{
}

Time& Time::operator = (const BACnet_Time& time)
{
	hour = time.hour;
	minute = time.minute;
	second = time.second;
	hundredths = time.hundredths;
	return *this;
}

std::string& Time::getString(const BACnet_Time& time, std::string& text)
{
	if (time.hour == BACNET_WILDCARD || time.minute == BACNET_WILDCARD || time.second == BACNET_WILDCARD ||
		time.hundredths == BACNET_WILDCARD)
	{
		text.clear();
		appendField(text, time.hour, 24);
		text += ':';
		appendField(text, time.minute, 60);
		text += ':';
		appendField(text, time.second, 60);
		text += '.';
		appendField(text, time.hundredths, 100);
		return text;
	}
	const Poco::LocalDateTime dateTime(2000, 1, 1, time.hour, time.minute, time.second, time.hundredths * 10);
	text = Poco::DateTimeFormatter::format(dateTime, "%H:%M:%S.%i");
	text.pop_back();
	return text;
}

} } } // namespace ZT::BACnet::DataType
