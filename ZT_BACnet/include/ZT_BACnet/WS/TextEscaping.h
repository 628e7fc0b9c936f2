//
// TextEscaping.h
//
// Writes free text into XML attribute values and JSON strings.
//

#ifndef ZT_BACnet_WS_TextEscaping_INCLUDED
#define ZT_BACnet_WS_TextEscaping_INCLUDED

#include <ostream>
#include <string>
#include <string_view>

namespace ZT {
namespace BACnet {
namespace WS {

class TextEscaping
	/// Escapes the names, values and attribute texts of markup for the format they go into.
	///
	/// The texts come from remote devices, REST clients and the database, so they may hold any byte.
	/// Both forms keep every character the format can carry and write well-formed text whatever the
	/// input: a byte sequence that is not UTF-8, and a character that the format cannot carry at all,
	/// become U+FFFD (the Unicode replacement character).
{
public:
	static void writeXml(std::ostream& ostr, const std::string& text);
		/// Writes text as the content of a double-quoted XML attribute value: & < > " as entity
		/// references; tab, line feed and carriage return as character references, so that attribute
		/// value normalisation keeps them; the other C0 controls, U+FFFE and U+FFFF, which XML 1.0
		/// cannot represent, as U+FFFD.

	static void writeJson(std::ostream& ostr, const std::string& text);
		/// Writes text as the content of a JSON string: " and \ escaped with a backslash, the C0
		/// controls as \b \t \n \f \r or \u00XX.

	static void appendJson(std::string& out, std::string_view text);
		/// The same, appended to out.
};

} } } // namespace ZT::BACnet::WS

#endif // ZT_BACnet_WS_TextEscaping_INCLUDED
