//
// IntervalCount.h
//
// Counts repeated events of many keys so that each key is logged at most once an interval.
//

#ifndef ZT_TovakWeb_IntervalCount_INCLUDED
#define ZT_TovakWeb_IntervalCount_INCLUDED

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ZT {
namespace TovakWeb {

class IntervalCount
	/// The events of each key (a client, an account, a callback): the first event of an interval
	/// is logged at once, the later ones are counted and logged, with their number, at the first
	/// event after the interval. A flood then writes one entry per key and interval, never enough
	/// to push the others out of the log. The table is bounded; while it is full of keys whose
	/// interval runs, a new key is not logged. Safe for concurrent use.
{
public:
	IntervalCount(long long intervalSeconds, std::size_t maxKeys);

	long long counted(const std::string& key);
		/// The number of events to log now, this one included, or 0 while the key's interval runs.

	void clear();
		/// Forgets every key.

private:
	struct Events
	{
		long long since;    ///< steady seconds of the last entry
		long long unlogged; ///< events since
	};

	const long long _interval;
	const std::size_t _maxKeys;
	std::mutex _mutex;
	std::unordered_map<std::string, Events> _keys;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_IntervalCount_INCLUDED
