//
// LogHelper.cpp
//

#include "ZT_Utility/LogHelper.h"

#include <Poco/DateTimeFormat.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/LocalDateTime.h>
#include <Poco/Timestamp.h>

namespace ZT {
namespace Utility {

std::string LogHelper::timeStamp(bool utc)
{
	std::string text;
	text.reserve(64);
	if (utc)
		Poco::DateTimeFormatter::append(text, Poco::Timestamp(), Poco::DateTimeFormat::ISO8601_FRAC_FORMAT);
	else
		Poco::DateTimeFormatter::append(text, Poco::LocalDateTime(), Poco::DateTimeFormat::ISO8601_FRAC_FORMAT);
	return text;
}

} } // namespace ZT::Utility
