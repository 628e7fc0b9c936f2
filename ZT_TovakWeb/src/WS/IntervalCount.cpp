//
// IntervalCount.cpp
//

#include "WS/IntervalCount.h"

#include "ZT_Utility/SteadyTime.h"

#include <iterator>

namespace ZT {
namespace TovakWeb {

// Thins out repeated events by holding a start time and a count per key, under one mutex.
// counted() tells the caller how many events to log now.
IntervalCount::IntervalCount(long long intervalSeconds, std::size_t maxKeys):
	_interval(intervalSeconds),
	_maxKeys(maxKeys)
{
}

long long IntervalCount::counted(const std::string& key)
{
	const long long now = ZT::Utility::SteadyTime::seconds();
	std::lock_guard<std::mutex> lock(_mutex);
	auto found = _keys.find(key);
	if (found == _keys.end())
	{
		if (_keys.size() >= _maxKeys)
		{
			for (auto it = _keys.begin(); it != _keys.end();)
				it = now - it->second.since >= _interval ? _keys.erase(it) : std::next(it);
			if (_keys.size() >= _maxKeys)
				return 0;
		}
		_keys[key] = Events{now, 0};
		return 1;
	}
	// With an interval of 60, events at 0, 10, 20 and 70 seconds return 1, 0, 0 and 3.
	++found->second.unlogged;
	if (now - found->second.since < _interval)
		return 0;
	const long long count = found->second.unlogged;
	found->second = Events{now, 0};
	return count;
}

void IntervalCount::clear()
{
	std::lock_guard<std::mutex> lock(_mutex);
	_keys.clear();
}

} } // namespace ZT::TovakWeb
