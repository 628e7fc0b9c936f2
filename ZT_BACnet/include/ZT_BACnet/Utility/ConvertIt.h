//
// ConvertIt.h
//
// Conversions between the BACnet stack's strings, dates and times and the system's own types and texts.
//

#ifndef ZT_BACnet_Utility_ConvertIt_INCLUDED
#define ZT_BACnet_Utility_ConvertIt_INCLUDED

#include "ZT_Utility/BitBuffer.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/datetime.h>
#include <bacnet-stack/strings.h>

#include <Poco/DateTime.h>
#include <Poco/LocalDateTime.h>

#include <string>

namespace ZT {
namespace BACnet {
namespace Utility {

class ConvertIt
	/// Moves values between the system's octet and bit buffers, std::string and Poco dates and the stack's
	/// octet, bit and character strings, dates, times and date-times, and between those records and the text
	/// forms kept in the configuration database and read from REST bodies.
	///
	/// Text forms: octet strings as two upper-case hexadecimal digits per octet (0AFF); bit strings as
	/// "true"/"false" words separated by "," or as hexadecimal octets; dates as year-month-day (2024-03-07,
	/// 7.3.2024 is read too); times as hour:minute:second.hundredths (08:05:09.25); date-times as the date,
	/// one space and the time. Fields left unspecified (255) are written and read as "*" (*-03-*, 12:*:*.*).
	///
	/// All members are static; the class has no data.
{
public:
	static bool getBACnetOctetBuffer(const ZT::Utility::OctetBuffer& buffer, BACnet_Octet_String& octetString);
		/// Copies the buffer's octets into the stack's octet string; false when they do not fit.

	static bool getBACnetBitBuffer(const ZT::Utility::BitBuffer& buffer, BACnet_Bit_String& bitString);
		/// Copies the bit buffer's octets and bit count into the stack's bit string; false for more than 15
		/// octets. An empty buffer gives a bit string without bits.

	static bool getBACnetOctetString(const std::string& hex, BACnet_Octet_String& octetString);
		/// Reads hexadecimal text into the stack's octet string; false for text that is not hexadecimal or
		/// too long (the octet string is then empty).

	static bool getBACnetCharacterString(const std::string& text, BACnet_Character_String& charString);
		/// Copies the whole text (embedded NULs included) as ANSI X3.4; false when it does not fit.

	static bool getBACnetBitString(const std::string& text, BACnet_Bit_String& bitString);
		/// Reads a bit string from a list of "true"/"false" words separated by "," (one bit per word, at
		/// most 120), or from hexadecimal text of at most 15 octets (8 bits per octet). False when the text
		/// is neither.

	static void getBACnetDate(const Poco::LocalDateTime& dateTime, BACnet_Date& date);
	static void getBACnetDate(const Poco::DateTime& dateTime, BACnet_Date& date);
		/// Sets year, month and day; the weekday from the day of the week (1 Monday to 7 Sunday).

	static void getBACnetDate(const std::string& text, BACnet_Date& date);
		/// Reads year-month-day (optionally followed by a blank and a time) or day.month.year. A field
		/// written "*" is unspecified; the special months 13 and 14 and days 32 to 34 are read as numbers.
		/// The weekday is computed (unspecified for a date with unspecified or special fields). Text that
		/// is no date, or names no calendar day, throws Poco::SyntaxException.

	static void getBACnetTime(const Poco::LocalDateTime& dateTime, BACnet_Time& time);
	static void getBACnetTime(const Poco::DateTime& dateTime, BACnet_Time& time);
		/// Sets hour, minute and second; hundredths from the milliseconds (truncated).

	static void getBACnetTime(const std::string& text, BACnet_Time& time);
		/// Reads hour:minute:second with an optional decimal fraction of a second after a point (.25 and
		/// .250 both give 25 hundredths; no fraction gives 0). A field written "*" is unspecified. Text
		/// that is no time throws Poco::SyntaxException.

	static void getBACnetDateTime(const std::string& text, BACnet_DateTime& dateTime);
		/// Reads the date from the first space-separated word and the time from the second; a half that
		/// is missing stays unchanged.

	static ZT::Utility::OctetBuffer& setOctetBuffer(const BACnet_Octet_String& octetString,
		ZT::Utility::OctetBuffer& buffer);
		/// Makes the buffer the octet string's octets. Throws Poco::InvalidAccessException when the buffer
		/// does not own its storage. Returns buffer.

	static ZT::Utility::BitBuffer& setBitBuffer(const BACnet_Bit_String& bitString, ZT::Utility::BitBuffer& buffer);
		/// Makes the buffer the bit string's octets and bit count. Throws Poco::InvalidAccessException when
		/// the buffer does not own its storage. Returns buffer.

	static std::string& setStdString(const BACnet_Character_String& charString, std::string& text);
		/// Makes text the string's characters (its stored length, whatever the character set). Returns text.

	static std::string& setStdString(const BACnet_Octet_String& octetString, std::string& text);
		/// Makes text the upper-case hexadecimal form of the octets. Returns text.

	static std::string& setStdString(const BACnet_Bit_String& bitString, std::string& text);
		/// Makes text the upper-case hexadecimal form of the octets that hold the bits in use. Returns text.

	static std::string& setBACnetDateTime(const BACnet_DateTime& dateTime, std::string& text);
		/// Makes text the date text, one space and the time text. Returns text.
};

} } } // namespace ZT::BACnet::Utility

#endif // ZT_BACnet_Utility_ConvertIt_INCLUDED
