//
// DataApduGwTimeSync.cpp
//

#include "ZT_Peripherals/DataApduGwTimeSync.h"

#include <Poco/DateTime.h>
#include <Poco/Exception.h>
#include <Poco/LocalDateTime.h>

namespace ZT {
namespace Peripherals {

namespace
{
	const unsigned int SHORT_FORM = 9;
	const unsigned int LONG_FORM = 17;

	Poco::Timestamp readTime(const ZT::Utility::OctetBuffer& octets, int offset)
	{
		return Poco::Timestamp(static_cast<Poco::Timestamp::TimeVal>(octets.getUIntXX(offset, true, 8)));
	}

	// The times a message may carry: from 1970 on, and a day short of the calendar's end, so that
	// neither the adjustment by the time in queues nor a time-zone offset takes a time out of it.
	bool inCalendar(const Poco::Timestamp& time)
	{
		static const Poco::Timestamp latest = Poco::DateTime(9999, 12, 30).timestamp();
		return time.epochMicroseconds() >= 0 && time <= latest;
	}

	void writeTime(ZT::Utility::OctetBuffer& out, unsigned int offset, const Poco::Timestamp& time)
	{
		const auto micros = static_cast<unsigned long long>(time.epochMicroseconds());
		for (unsigned int i = 0; i < 8; ++i)
			out[offset + i] = static_cast<unsigned char>(micros >> (8 * (7 - i)));
	}
}

DataApduGwTimeSync::DataApduGwTimeSync(const Poco::Timestamp& argTime, bool utc, const Poco::Timestamp& captureTime):
	captureTime(captureTime),
	argTime(argTime),
	utc(utc)
{
}

DataApduGwTimeSync::DataApduGwTimeSync(const ZT::Utility::OctetBuffer& octets):
	utc(false)
{
	decode(octets);
}

void DataApduGwTimeSync::decode(const ZT::Utility::OctetBuffer& octets)
{
	// A frame of another length is damaged or foreign: reading it would run past its end or take
	// parts of it for what they are not.
	if (octets.size() != SHORT_FORM && octets.size() != LONG_FORM)
		throw Poco::DataFormatException("DataApduGwTimeSync::decode()");
	// Times outside the calendar cannot be a clock's: adjusting them overflows, and turning them
	// into a date fails.
	const Poco::Timestamp now;
	const Poco::Timestamp time = readTime(octets, 0);
	const Poco::Timestamp capture = octets.size() == LONG_FORM ? readTime(octets, 9) : now;
	if (!inCalendar(time) || !inCalendar(capture) || !inCalendar(time + (now - capture)))
		throw Poco::DataFormatException("DataApduGwTimeSync::decode()", "time outside 1970 to 9999");
	argTime = time;
	utc = octets[8] != 0;
	captureTime = capture;
}

void DataApduGwTimeSync::encode(ZT::Utility::OctetBuffer& out, bool withCaptureTime) const
{
	out.resize(withCaptureTime ? LONG_FORM : SHORT_FORM, false);
	writeTime(out, 0, withCaptureTime ? argTime : getAdjustedArgTime());
	out[8] = utc ? 1 : 0;
	if (withCaptureTime)
		writeTime(out, 9, captureTime);
}

Poco::Timestamp DataApduGwTimeSync::getAdjustedArgTime() const
{
	return argTime + (Poco::Timestamp() - captureTime);
}

Poco::Timestamp DataApduGwTimeSync::getLocalAdjustedArgTime() const
{
	const Poco::Timestamp adjusted = getAdjustedArgTime();
	if (!utc)
		return adjusted;
	const Poco::LocalDateTime local{Poco::DateTime(adjusted)};
	return Poco::DateTime(local.year(), local.month(), local.day(), local.hour(), local.minute(), local.second(),
		local.millisecond(), local.microsecond()).timestamp();
}

} } // namespace ZT::Peripherals
