//
// Time.h
//
// A BACnet time of day and its text form.
//

#ifndef ZT_BACnet_DataType_Time_INCLUDED
#define ZT_BACnet_DataType_Time_INCLUDED

#include <bacnet-stack/datetime.h>

#include <string>

namespace ZT {
namespace BACnet {
namespace DataType {

class Time: public BACnet_Time
	/// A BACnet time of day: hour, minute, second and hundredths, each 255 when unspecified. Default:
	/// all zero.
{
public:
	Time();
		/// Creates 00:00:00.00.

	Time& operator = (const BACnet_Time& time);
		/// Copies the four fields.

	static bool fieldsInRange(const BACnet_Time& time);
		/// Whether hour (0 to 23), minute and second (0 to 59) and hundredths (0 to 99) lie in their ranges or
		/// are unspecified. An application value refuses to decode a time outside them, whose text would not
		/// read back.

	static std::string& getString(const BACnet_Time& time, std::string& text);
		/// Makes text hour:minute:second.hundredths with two digits each (12:30:45.07) and returns it.
		///
		/// A field left unspecified (255) is written "*" (12:*:*.*), which ConvertIt::getBACnetTime
		/// reads back. A field out of its range, as a remote device may send it, is written as it is
		/// (24:00:00.100); that text does not read back.
};

} } } // namespace ZT::BACnet::DataType

#endif // ZT_BACnet_DataType_Time_INCLUDED
