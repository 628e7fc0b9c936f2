//
// LogHelper.h
//
// The time stamp that starts every console line.
//

#ifndef ZT_Utility_LogHelper_INCLUDED
#define ZT_Utility_LogHelper_INCLUDED

#include <string>

namespace Poco {
class Timestamp;
}

namespace ZT {
namespace Utility {

class LogHelper
	/// Helpers for the console lines that the daemon writes beside its database log.
{
public:
	static std::string timeStamp(bool utc);
		/// Returns the current time in ISO 8601 with six fractional digits of the second.
		/// With utc false (every console line) it is the local time followed by the local zone
		/// offset (+hh:mm or -hh:mm); with utc true it is the UTC time followed by "Z".

	static std::string timeStamp(const Poco::Timestamp& at, bool utc);
		/// The same for the time at (a log entry's time) in place of the current time.

	static std::string escapeControls(const std::string& text);
		/// The text with every control character written out, so that a logged value (a request
		/// path, say) can neither forge a log line nor drive a terminal: CR, LF and tab as \r, \n
		/// and \t, the other C0 characters, DEL and the C1 characters (as UTF-8 or as single octets)
		/// as \x followed by two hexadecimal digits of each octet. Any other octet stays as it is.

	static void appendEscaped(std::string& line, const std::string& text);
		/// Appends escapeControls(text) to line.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_LogHelper_INCLUDED
