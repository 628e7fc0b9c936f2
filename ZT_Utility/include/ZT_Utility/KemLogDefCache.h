//
// KemLogDefCache.h
//
// Log definitions as read a moment ago.
//

#ifndef ZT_Utility_KemLogDefCache_INCLUDED
#define ZT_Utility_KemLogDefCache_INCLUDED

#include "ZT_Utility/KemLogDef.h"

#include <Poco/Clock.h>

#include <unordered_map>

namespace ZT {
namespace Utility {

class KemLogDefCache
	/// Answers KemLogDef::get() from the lookups of the last MAX_AGE: a log that stores thousands of
	/// entries a second reads each definition about once in that time instead of once per entry or
	/// batch, and a definition changed in the database takes effect within it. A failed lookup is
	/// not kept, so the next one tries the database again.
	///
	/// Not thread-safe: each thread or channel that logs keeps its own.
{
public:
	KemLogDefCache();
	~KemLogDefCache();

	int get(int id, KemLogDef::Data& data);
		/// As KemLogDef::get(), from the cache when the definition was read less than MAX_AGE ago.

	const KemLogDef::Data* find(int id, int& found, const Poco::Clock& now = Poco::Clock());
		/// As get(), without copying the definition, at the time now of the monotonic clock (a caller
		/// that looks up many definitions at once reads the clock once): the pointer stays valid until
		/// the next call.

	void clear();
		/// Forgets every definition read.

	static const Poco::Clock::ClockDiff MAX_AGE;
		/// How long a lookup is answered from the cache: one second.

private:
	struct Entry
	{
		int found;
		KemLogDef::Data data;
		Poco::Clock read;
	};

	std::unordered_map<int, Entry> _entries;
	KemLogDef::Data _failed;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_KemLogDefCache_INCLUDED
