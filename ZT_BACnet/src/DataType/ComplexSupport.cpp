//
// ComplexSupport.cpp
//

#include "ComplexSupport.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include <bacnet-stack/application.h>

#include <Poco/Bugcheck.h>

namespace ZT {
namespace BACnet {
namespace DataType {
namespace ComplexSupport {

void requireTag(const DataApplicationValue& value, BACNET_APPLICATION_TAG tag, const char* condition)
{
	if (value.tag != tag)
		Poco::Bugcheck::assertion(condition, __FILE__, __LINE__);
}

int decodeContextTimestamp(const unsigned char* buffer, unsigned int length, unsigned char tag, Poco::Timestamp& time)
{
	BACnetDateTime dateTime;
	const int position = bacapp_decode_context_datetime(buffer, length, tag, &dateTime);
	if (position < 0)
		return position;
	// A peer's time stamp with unspecified fields names no time; a record cannot hold it.
	if (!BACnetDateTime::namesCalendarTime(dateTime))
		return -1;
	time = dateTime.getTimestamp();
	return position;
}

} } } } // namespace ZT::BACnet::DataType::ComplexSupport
