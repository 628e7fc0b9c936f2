//
// Date.h
//
// A BACnet date and its text form.
//

#ifndef ZT_BACnet_DataType_Date_INCLUDED
#define ZT_BACnet_DataType_Date_INCLUDED

#include <bacnet-stack/datetime.h>

#include <string>

namespace ZT {
namespace BACnet {
namespace DataType {

class Date: public BACnet_Date
	/// A BACnet date: the full year (2155 for an unspecified year), month, day and weekday (1 Monday to
	/// 7 Sunday). Default: all zero.
{
public:
	Date();
		/// Creates the all-zero date.

	Date& operator = (const BACnet_Date& date);
		/// Copies year, month, day and weekday.

	static bool fieldsInRange(const BACnet_Date& date);
		/// Whether month and day lie in their BACnet ranges (1 to 14 and 1 to 34) or are unspecified; the
		/// year always does and the weekday is not looked at. An application value refuses to decode a
		/// date outside them, whose text would not read back.

	static std::string& getString(const BACnet_Date& date, std::string& text);
		/// Makes text year-month-day with four, two and two digits (2017-03-01) and returns it.
		///
		/// A field left unspecified (year 2155, month or day 255) is written "*" (2024-*-01), and the
		/// special months 13 (odd) and 14 (even) and days 32 (last), 33 (odd) and 34 (even) in decimal,
		/// which ConvertIt::getBACnetDate reads back. A date that is no calendar day, or has a field out of
		/// its range (as a remote device may send it), is written with its fields as they are (2024-02-30,
		/// 2024-00-40); that text does not read back.
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_Date_INCLUDED
