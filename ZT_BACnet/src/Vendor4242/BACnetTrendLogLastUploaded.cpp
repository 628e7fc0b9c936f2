//
// BACnetTrendLogLastUploaded.cpp
//

#include "ZT_BACnet/Vendor4242/BACnetTrendLogLastUploaded.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"

#include <bacnet-stack/application.h>

namespace ZT {
namespace BACnet {
namespace DataType {
namespace Proprietary {
namespace Vendor4242 {

// Pairs the reference to a logged object with the moment up to which its records were uploaded. On
// the wire the base class's reference comes first and the date-time follows directly, so encode()
// and decode() add the two lengths and pass on the first negative result.
BACnetTrendLogLastUploaded::BACnetTrendLogLastUploaded()
{
}

BACnetTrendLogLastUploaded::BACnetTrendLogLastUploaded(ObjectIdentifier object, ObjectIdentifier device,
	const Poco::Timestamp& uploaded):
	BACnetDeviceObjectReference(object, device),
	_uploaded(uploaded)
{
}

BACnetTrendLogLastUploaded::~BACnetTrendLogLastUploaded()
{
}

const Poco::Timestamp& BACnetTrendLogLastUploaded::getUploaded() const
{
	return _uploaded;
}

void BACnetTrendLogLastUploaded::setUploaded(const Poco::Timestamp& uploaded)
{
	_uploaded = uploaded;
}

int BACnetTrendLogLastUploaded::encode(unsigned char* buffer) const
{
	const int reference = BACnetDeviceObjectReference::encode(buffer);
	if (reference < 0)
		return reference;
	BACnetDateTime uploaded;
	uploaded.setTimestamp(_uploaded);
	// A null buffer stays null instead of becoming an offset from null, so both parts see the same
	// request for the length alone.
	const int time = bacapp_encode_datetime(buffer ? buffer + reference : nullptr, &uploaded);
	if (time < 0)
		return time;
	return reference + time;
}

int BACnetTrendLogLastUploaded::decode(const unsigned char* buffer, unsigned int length)
{
	const int reference = BACnetDeviceObjectReference::decode(buffer, length);
	if (reference < 0)
		return reference;
	BACnetDateTime uploaded;
	// The date-time begins where the reference ended and may use just the octets that remain.
	const int time = bacapp_decode_datetime(buffer + reference, length - static_cast<unsigned int>(reference),
		&uploaded);
	if (time < 0)
		return time;
	// A peer's date-time with unspecified fields names no moment to keep.
	if (!BACnetDateTime::namesCalendarTime(uploaded))
		return -1;
	// Stored after the last check, so a refused date-time leaves the former moment in place,
	// although the reference part has been decoded by then.
	_uploaded = uploaded.getTimestamp();
	return reference + time;
}

BACnetDataType BACnetTrendLogLastUploaded::getBACnetDataType() const
{
	return BACNET_DT_TREND_LOG_LAST_UPLOADED;
}

} } } } } // namespace ZT::BACnet::DataType::Proprietary::Vendor4242
