//
// LogHelper.h
//
// The time stamp that starts every console line.
//

#ifndef ZT_Utility_LogHelper_INCLUDED
#define ZT_Utility_LogHelper_INCLUDED

#include <string>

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
};

} } // namespace ZT::Utility

#endif // ZT_Utility_LogHelper_INCLUDED
