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
	argTime = readTime(octets, 0);
	utc = octets[8] != 0;
	if (octets.size() == LONG_FORM)
		captureTime = readTime(octets, 9);
	else
		captureTime.update();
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
