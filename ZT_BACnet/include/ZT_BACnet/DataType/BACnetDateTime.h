//
// BACnetDateTime.h
//
// A BACnet date and time of the controller's local clock.
//

#ifndef ZT_BACnet_DataType_BACnetDateTime_INCLUDED
#define ZT_BACnet_DataType_BACnetDateTime_INCLUDED

#include "ZT_BACnet/DataType/BACnetComplex.h"

#include <bacnet-stack/datetime.h>

#include <Poco/LocalDateTime.h>
#include <Poco/Timestamp.h>

#include <ctime>
#include <string>

namespace ZT {
namespace BACnet {

class DataApplicationValue;

namespace DataType {

class BACnetDateTime: public BACnet_DateTime, public BACnetComplex
	/// BACnetDateTime: an application-tagged Date followed by an application-tagged Time, always taken as
	/// local time of the controller. Trend logs, the time synchronisation and the gateway poller keep their
	/// times in it and convert them to and from Poco's time types here.
	///
	/// The conversions to Poco's types need a real calendar day and time of day; a value with unspecified
	/// (255) or out-of-range fields makes them fail Poco's validity assertion.
{
public:
	BACnetDateTime();
		/// Creates the all-zero date-time.

	BACnetDateTime(const DataApplicationValue& first, const DataApplicationValue** next);
		/// Takes the date from the first value of a chain when it is a Date, and the time from the value
		/// after it when that is a Time (00:00:00.00 otherwise). Stores the first value not taken in *next
		/// when next is not null. A chain that does not start with a Date gives the all-zero date-time and
		/// reports no next value.

	~BACnetDateTime() override;

	static bool namesCalendarTime(const BACnet_DateTime& dateTime);
		/// Whether the date-time is a real day and time of day (no unspecified or special field, every
		/// field in its calendar range), which getTimestamp() and the Poco types need.

	static Poco::Timestamp getTimestamp(const BACnet_DateTime& dateTime);
		/// The date-time read as local time (hundredths as milliseconds), as a UTC time stamp. The value
		/// must name a calendar time (namesCalendarTime()).

	Poco::Timestamp getTimestamp() const;
		/// The value read as local time, as a UTC time stamp.

	Poco::LocalDateTime& getLocalDateTime(Poco::LocalDateTime& localDateTime) const;
		/// Assigns the value (hundredths as milliseconds) to localDateTime and returns it.

	void setLocalDateTime(const Poco::LocalDateTime& localDateTime);
		/// Sets the value from a local time: weekday 1 Monday to 7 Sunday, hundredths from the
		/// milliseconds (the remainder dropped).

	void setTimestamp(const Poco::Timestamp& timestamp);
		/// Sets the value to the local time of the time stamp, as setLocalDateTime does.

	std::time_t get() const;
		/// The value read as local time in seconds since 1970 (mktime; hundredths dropped; daylight-saving
		/// time as mktime decides). The empty date 1900-00-00 counts as 1 January 1900.

	void set(std::time_t time);
		/// Sets the value to the local time of time (localtime), with 0 hundredths.

	bool setString2(const std::string& text);
		/// Sets the value from the readable form "year-month-day hour:minute:second.hundredths" (either
		/// half may be missing and then stays). False when the text does not read.

	int encode(unsigned char* buffer) const override;
	int decode(const unsigned char* buffer, unsigned int length) override;
	int decodeContext(const unsigned char* buffer, unsigned int length, unsigned char tagNumber) override;

	void markup(WS::MarkupFactory& factory, const std::string& name, bool array) const override;
		/// Writes one closed DateTime element whose value is the local time in ISO 8601 with the local
		/// offset (2017-03-01T12:30:45+01:00). A value with unspecified fields, which has no such form, is
		/// written as its date and time texts joined by "T" with "*" for each unspecified field
		/// (2017-*-01T12:*:*.*); so is a value that no calendar has (2017-02-30T12:00:00.00), as a remote
		/// device may send it.

	BACnetDataType getBACnetDataType() const override;
		/// BACNET_DT_DATE_TIME.
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_BACnetDateTime_INCLUDED
