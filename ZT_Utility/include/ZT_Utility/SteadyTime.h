//
// SteadyTime.h
//
// Readings of the monotonic clock as plain numbers, for stamps kept in tables and atomics.
//

#ifndef ZT_Utility_SteadyTime_INCLUDED
#define ZT_Utility_SteadyTime_INCLUDED

#include <chrono>

namespace ZT {
namespace Utility {

class SteadyTime
	/// The monotonic clock (std::chrono::steady_clock, CLOCK_MONOTONIC) read in whole milliseconds
	/// or seconds. Intervals, timeouts, windows and holds are measured on it: setting the wall clock
	/// (NTP, a user, a peer's time synchronisation) neither lengthens nor ends them. Its origin is
	/// arbitrary, so a reading means nothing but its difference to another one.
	///
	/// Where an object can hold the reading, Poco::Clock is the same clock.
{
public:
	static long long milliseconds()
		/// The monotonic clock in milliseconds.
	{
		return std::chrono::duration_cast<std::chrono::milliseconds>(
			std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	static long long seconds()
		/// The monotonic clock in seconds.
	{
		return std::chrono::duration_cast<std::chrono::seconds>(
			std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	SteadyTime() = delete;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_SteadyTime_INCLUDED
