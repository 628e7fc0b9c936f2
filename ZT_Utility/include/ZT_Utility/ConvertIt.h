//
// ConvertIt.h
//
// Conversions between text and numbers.
//

#ifndef ZT_Utility_ConvertIt_INCLUDED
#define ZT_Utility_ConvertIt_INCLUDED

#include <string>

namespace ZT {
namespace Utility {

class ConvertIt
	/// The one place where text becomes a number and a number becomes text: values read from the
	/// configuration database, REST bodies and log parameters are parsed here, values written to
	/// them are formatted here.
	///
	/// The parsers never throw. Each takes an optional success flag (may be null), sets it to true
	/// on entry and to false when the text does not parse; a failed parse gives 0.
{
public:
	static int getInt(const std::string& text, bool* ok = nullptr);
		/// Reads a decimal int the way strtol does in base 10: leading white space is skipped, a
		/// sign is accepted, digits are read up to the first other character and the rest of the
		/// text is ignored. No digit, or a value outside the int range, gives 0 and false.

	static unsigned int getUInt(const std::string& text, bool* ok = nullptr);
		/// Reads a decimal unsigned int the way a 32-bit strtoul does: like getInt, and a minus
		/// sign negates modulo 2^32, so "-1" gives 4294967295 with success. A magnitude above
		/// 4294967295, or no digit, gives 0 and false.

	static double getReal(const std::string& text, bool* ok = nullptr);
		/// Reads the longest number at the start of the text that strtod accepts, after the first
		/// comma of the text has been turned into a point ("3,5" gives 3.5). Nothing read, or an
		/// overflow or an underflow to 0, gives 0 and false; a subnormal number is read.

	static bool getBool(const std::string& text, bool* ok = nullptr);
		/// A text that getInt accepts gives its value != 0. Otherwise "false", "no" and "off" give
		/// false and "true", "yes" and "on" give true (any letter case); any other text gives true
		/// with the flag false.

	static std::string& setInt(int value, std::string& out);
		/// Replaces out with the decimal text of the value and returns it.

	static std::string& setUInt(unsigned int value, std::string& out);
		/// Replaces out with the decimal text of the value and returns it.

	static std::string& setReal(double value, int precision, bool comma, std::string& out);
		/// Replaces out with the value in a stream's general floating-point notation and returns it.
		/// A precision of 0 or more is the number of significant digits, a negative one keeps the
		/// stream's default of 6. With comma set, the first point becomes a comma.

	static constexpr double BEYOND_SINGLE = 0x1.ffffffp+127;
		/// The largest float plus half its last step, (2 - 2^-24) * 2^127: the least magnitude that a conversion
		/// to float makes an infinity of. Below it a number rounds to a finite float, as the decimal texts of the
		/// largest REAL do ("3.4028235e+38", the shortest that reads back as it, is above FLT_MAX as a double).

	static bool beyondSingle(double number);
		/// True when the number's magnitude is BEYOND_SINGLE or more, an infinity included.

	static std::string& setExactReal(double value, bool single, std::string& out);
		/// Replaces out with the shortest text of six or more significant digits (setReal's notation) that reads
		/// back as the same number, as a float where single is set (nine digits always do for a float, seventeen
		/// for a double), and returns it; zero is "0" whatever its sign.

	static std::string& setBool(bool value, std::string& out);
		/// Replaces out with "1" or "0" and returns it.

	static int replace(std::string& text, const std::string& what, const std::string& by, bool every);
		/// Replaces the first occurrence of what in text by by and returns 1, or 0 when there is
		/// none. With every set, repeats from the start of the text until no occurrence is left and
		/// returns the count; by must then not contain what. An empty what matches nothing.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_ConvertIt_INCLUDED
