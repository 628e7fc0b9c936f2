//
// BackgroundYield.h
//
// Lets a background thread that works through a long batch give its core away now and then.
//

#ifndef ZT_Utility_BackgroundYield_INCLUDED
#define ZT_Utility_BackgroundYield_INCLUDED

#include <sched.h>

namespace ZT {
namespace Utility {

class BackgroundYield
	/// Counts the items a background thread works through and, after every so many, offers its
	/// core to any thread that waits for one (sched_yield; without such a thread it goes on at
	/// once). The kernel lets a running thread use up its time slice, a few milliseconds, before a
	/// thread that wakes on the same core gets it, whatever their nice values; so a low-priority
	/// thread with thousands of items would hold back the request threads that wake beside it. Used
	/// only where the thread holds nothing that those threads wait for.
{
public:
	explicit BackgroundYield(unsigned int every = DEFAULT_EVERY):
		_every(every == 0 ? 1 : every),
		_count(0)
	{
	}

	void step()
		/// One item done; yields after every `every` of them.
	{
		if (++_count >= _every)
			now();
	}

	void now()
		/// Yields at once and starts counting anew.
	{
		_count = 0;
		::sched_yield();
	}

	static const unsigned int DEFAULT_EVERY = 128;
		/// A few hundred microseconds of log entries.

private:
	unsigned int _every;
	unsigned int _count;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_BackgroundYield_INCLUDED
