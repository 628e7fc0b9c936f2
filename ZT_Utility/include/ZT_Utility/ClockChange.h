//
// ClockChange.h
//
// Detection of jumps of the wall clock against the monotonic clock.
//

#ifndef ZT_Utility_ClockChange_INCLUDED
#define ZT_Utility_ClockChange_INCLUDED

#include <Poco/Clock.h>
#include <Poco/Timestamp.h>

#include <cstdint>

namespace ZT {
namespace Utility {

class ClockChange
	/// Keeps a reading of the monotonic clock and one of the wall clock, and tells how far the wall
	/// clock has been set since then (by NTP, by a user, by a BACnet time synchronisation).
	/// An object belongs to the one thread that owns it.
{
public:
	enum UOM : int
		/// The unit of a result. Its underlying type is fixed so that any int a caller passes is a valid value.
	{
		MICROSECONDS = 0, /// Any value other than 1 and 2 means microseconds.
		MILLISECONDS = 1,
		SECONDS = 2
	};

	ClockChange();
		/// Takes both readings.

	void update();
		/// Takes both readings anew, the monotonic clock first.

	std::int64_t timeDiff(std::int64_t microseconds, UOM unit) const;
		/// Returns the count converted to the unit, truncated towards zero.

	std::int64_t clockChange(UOM unit, bool rebase);
		/// Returns how far the wall clock has moved against the monotonic clock since the last
		/// readings: positive when it was set forward, negative when it was set back, 0 when nobody
		/// touched it (in seconds, any jump below one second gives 0). With rebase set the
		/// readings are taken anew afterwards.

	Poco::Clock clock;
		/// The monotonic reading.

	Poco::Timestamp timestamp;
		/// The wall-clock reading.
};

} } // namespace ZT::Utility

#endif // ZT_Utility_ClockChange_INCLUDED
