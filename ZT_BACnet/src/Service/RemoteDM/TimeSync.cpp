//
// TimeSync.cpp
//

#include "ZT_BACnet/Service/RemoteDM/TimeSync.h"

#include "ZT_BACnet/DataType/BACnetDateTime.h"
#include "ZT_BACnet/Utility/ConvertIt.h"

#include "../ApduBuffer.h"

#include <bacnet-stack/timesync.h>

#include <Poco/DateTime.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace RemoteDM {

namespace {

BACnet_DateTime toBACnet(const Poco::Timestamp& time, bool utc)
	/// The moment as the date and time the service carries: UTC for the UTC service, local time otherwise.
{
	if (!utc)
	{
		DataType::BACnetDateTime local;
		local.setTimestamp(time);
		return local;
	}
	const Poco::DateTime moment(time);
	BACnet_DateTime dateTime{};
	ZT::BACnet::Utility::ConvertIt::getBACnetDate(moment, dateTime.date);
	ZT::BACnet::Utility::ConvertIt::getBACnetTime(moment, dateTime.time);
	return dateTime;
}

Poco::Timestamp fromBACnet(const BACnet_DateTime& dateTime, bool utc)
	/// The moment of a received date and time, read as UTC for the UTC service and as local time otherwise.
{
	if (!utc)
		return DataType::BACnetDateTime::getTimestamp(dateTime);
	return Poco::DateTime(dateTime.date.year, dateTime.date.month, dateTime.date.day, dateTime.time.hour,
		dateTime.time.minute, dateTime.time.second, dateTime.time.hundredths * 10).timestamp();
}

} // namespace

TimeSync::TimeSync():
	_objectIdentifier(0),
	_time(0),
	_utc(false)
{
}

TimeSync::TimeSync(Poco::Timestamp time, bool utc):
	_objectIdentifier(0),
	_time(time),
	_utc(utc)
{
}

int TimeSync::encode(ZT::Utility::OctetBuffer& buffer) const
{
	const BACnet_DateTime dateTime = toBACnet(_time, _utc);
	return encodeApdu(buffer, 0, [&](unsigned char* apdu) {
		return _utc ? timesync_utc_encode_apdu(apdu, &dateTime.date, &dateTime.time)
			: timesync_encode_apdu(apdu, &dateTime.date, &dateTime.time);
	}, false);
}

int TimeSync::decode(const ZT::Utility::OctetBuffer& apdu)
{
	if (apdu.size() <= 2 || apdu[0] != PDU_TYPE_UNCONFIRMED_SERVICE_REQUEST)
		return -1;
	bool utc = false;
	if (apdu[1] == SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION)
		utc = true;
	else if (apdu[1] != SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION)
		return -1;
	BACnet_DateTime dateTime{};
	const int length = timesync_decode_service_request(apdu.begin() + 2, static_cast<uint32_t>(apdu.size() - 2),
		&dateTime.date, &dateTime.time);
	// A date or time with unspecified fields, or fields that no calendar has, names no moment to set a clock
	// to: the request is refused like one that does not decode.
	if (length < 0 || !Poco::DateTime::isValid(dateTime.date.year, dateTime.date.month, dateTime.date.day,
		dateTime.time.hour, dateTime.time.minute, dateTime.time.second, dateTime.time.hundredths * 10))
		return -1;
	_time = fromBACnet(dateTime, utc);
	_utc = utc;
	return length + 2;
}

} } } } // namespace ZT::BACnet::Service::RemoteDM
