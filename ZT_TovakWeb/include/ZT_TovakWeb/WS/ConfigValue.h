//
// ConfigValue.h
//
// The checks of the values that are written into the board's configuration files.
//

#ifndef ZT_TovakWeb_ConfigValue_INCLUDED
#define ZT_TovakWeb_ConfigValue_INCLUDED

#include <initializer_list>
#include <string>

namespace ZT {
namespace TovakWeb {

class ConfigValue
	/// A value that reaches a configuration file must keep the file's form: a line break would add
	/// directives, a blank would split a word, a quote or "=" would end a field. Each check throws
	/// Poco::InvalidArgumentException naming the property when the value breaks its field's rule,
	/// before any file is touched.
{
public:
	static void requireIPv4(const std::string& property, const std::string& value, bool allowEmpty = false);
		/// Four decimal numbers of 0 to 255 joined by points, nothing else.

	static void requireMAC(const std::string& property, const std::string& value);
		/// Six pairs of hexadecimal digits joined by ":".

	static void requireNumber(const std::string& property, const std::string& value, long minimum, long maximum);
		/// Decimal digits, with a "-" in front only when minimum is negative, between the bounds.

	static void requireWord(const std::string& property, const std::string& value, bool allowEmpty);
		/// One word of printable characters: no white space, no control character, and none of
		/// the characters that end a field or start a comment or a shell expansion:
		/// " ' = # \ ` $.

	static void requireQuotable(const std::string& property, const std::string& value, bool allowEmpty);
		/// Text that stands between double quotes: printable characters and blanks, but no double
		/// quote, no backslash and no control character.

	static void requirePhoneNumber(const std::string& property, const std::string& value);
		/// Digits and "*", "#", "+" (a dial string such as *99#); may be empty.

	static void requireHostName(const std::string& property, const std::string& value, bool allowEmpty);
		/// Letters, digits, ".", "-", "_" and ":" (host names, domains and addresses).

	static void requireOneOf(const std::string& property, const std::string& value,
		std::initializer_list<const char*> allowed);
		/// Exactly one of the allowed texts.

	static void refuse(const std::string& property, const std::string& value);
		/// Throws for the property. The message names the property alone, never the value, which
		/// may be a secret.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_ConfigValue_INCLUDED
