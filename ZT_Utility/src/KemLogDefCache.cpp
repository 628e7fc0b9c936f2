//
// KemLogDefCache.cpp
//

#include "ZT_Utility/KemLogDefCache.h"

namespace ZT {
namespace Utility {

const Poco::Clock::ClockDiff KemLogDefCache::MAX_AGE = Poco::Clock::resolution();

KemLogDefCache::KemLogDefCache()
{
}

KemLogDefCache::~KemLogDefCache()
{
}

int KemLogDefCache::get(int id, KemLogDef::Data& data)
{
	int found = -1;
	const KemLogDef::Data* pData = find(id, found);
	if (pData)
		data = *pData;
	return found;
}

const KemLogDef::Data* KemLogDefCache::find(int id, int& found, const Poco::Clock& now)
{
	const auto kept = _entries.find(id);
	// A reading older than the entry's own (one a caller kept) makes the age negative: read again as well.
	if (kept != _entries.end() && now - kept->second.read >= 0 && now - kept->second.read < MAX_AGE)
	{
		found = kept->second.found;
		return &kept->second.data;
	}
	Entry entry{0, KemLogDef::Data(), now};
	entry.found = KemLogDef::get(id, entry.data);
	found = entry.found;
	if (found == -1)
	{
		if (kept != _entries.end())
			_entries.erase(kept);
		// A failed lookup answers as KemLogDef::get() does, with what it left in the data.
		_failed = entry.data;
		return &_failed;
	}
	Entry& stored = _entries[id];
	stored = std::move(entry);
	return &stored.data;
}

void KemLogDefCache::clear()
{
	_entries.clear();
}

} } // namespace ZT::Utility
