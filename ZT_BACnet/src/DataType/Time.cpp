//
// Time.cpp
//

#include "ZT_BACnet/DataType/Time.h"

#include <Poco/NumberFormatter.h>

namespace ZT {
namespace BACnet {
namespace DataType {

namespace {

void appendField(std::string& text, unsigned value)
	/// Appends a field with two digits at least, or "*" when it is unspecified.
{
	if (value == BACNET_WILDCARD)
		text += '*';
	else
		Poco::NumberFormatter::append0(text, value, 2);
}

bool inRange(unsigned value, unsigned last)
{
	return value == BACNET_WILDCARD || value <= last;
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

bool Time::fieldsInRange(const BACnet_Time& time)
{
	return inRange(time.hour, 23) && inRange(time.minute, 59) && inRange(time.second, 59) && inRange(time.hundredths, 99);
}

std::string& Time::getString(const BACnet_Time& time, std::string& text)
{
	// A time that a remote device sent with a field out of its range (hour 24, hundredths 100) is shown as it
	// came, never refused here.
	text.clear();
	appendField(text, time.hour);
	text += ':';
	appendField(text, time.minute);
	text += ':';
	appendField(text, time.second);
	text += '.';
	appendField(text, time.hundredths);
	return text;
}

} } } // namespace ZT::BACnet::DataType
