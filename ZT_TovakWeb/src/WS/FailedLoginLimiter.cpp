//
// FailedLoginLimiter.cpp
//

#include "WS/FailedLoginLimiter.h"

#include <algorithm>

namespace ZT {
namespace TovakWeb {

FailedLoginLimiter::FailedLoginLimiter(const Limits& limits):
	_limits(limits)
{
}

FailedLoginLimiter::Duration FailedLoginLimiter::heldFor(const Entry& entry, const Poco::Clock& now) const
{
	// The allowance is whole at allowedFrom; until then it lacks one failure for every refill left.
	// The key is held back while less than one is left.
	const Duration used = entry.allowedFrom - now;
	const Duration free = static_cast<Duration>(_limits.burst - 1) * _limits.refill;
	return std::max<Duration>(0, used - free);
}

FailedLoginLimiter::Duration FailedLoginLimiter::heldFor(const std::string& key)
{
	const Poco::Clock now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto it = _entries.find(key);
	return it == _entries.end() ? 0 : heldFor(it->second, now);
}

FailedLoginLimiter::Entry& FailedLoginLimiter::entryOf(const std::string& key, const Poco::Clock& now)
{
	const auto found = _entries.find(key);
	if (found != _entries.end())
		return found->second;
	if (_entries.size() >= _limits.keys)
	{
		// Keys whose allowance is whole again tell nothing; the others go only when the table is
		// full of them, the one whose allowance is whole soonest first.
		for (auto it = _entries.begin(); it != _entries.end();)
		{
			if (it->second.allowedFrom <= now)
				it = _entries.erase(it);
			else
				++it;
		}
		while (_entries.size() >= _limits.keys)
		{
			auto soonest = _entries.begin();
			for (auto it = _entries.begin(); it != _entries.end(); ++it)
			{
				if (it->second.allowedFrom < soonest->second.allowedFrom)
					soonest = it;
			}
			_entries.erase(soonest);
		}
	}
	return _entries[key];
}

FailedLoginLimiter::Attempt FailedLoginLimiter::attempt(const std::string& key)
{
	const Poco::Clock now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	Entry& entry = entryOf(key, now);
	Attempt attempt;
	attempt.heldFor = heldFor(entry, now);
	if (attempt.heldFor == 0)
		attempt.holdStartedBy = count(entry, now);
	return attempt;
}

void FailedLoginLimiter::passed(const std::string& key)
{
	const Poco::Clock now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto it = _entries.find(key);
	if (it == _entries.end())
		return;
	Entry& entry = it->second;
	entry.allowedFrom = std::max(now, entry.allowedFrom - _limits.refill);
	if (entry.failures > 0)
		--entry.failures;
}

unsigned int FailedLoginLimiter::failed(const std::string& key)
{
	const Poco::Clock now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	Entry& entry = entryOf(key, now);
	return heldFor(entry, now) > 0 ? 0 : count(entry, now);
}

unsigned int FailedLoginLimiter::count(Entry& entry, const Poco::Clock& now)
{
	if (entry.allowedFrom <= now)
	{
		entry.allowedFrom = now;
		entry.failures = 0;
	}
	// Only a key that is not held back is counted, so its allowance lacks at most burst refills.
	entry.allowedFrom += _limits.refill;
	++entry.failures;
	return heldFor(entry, now) > 0 ? entry.failures : 0;
}

void FailedLoginLimiter::forget(const std::string& key)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	_entries.erase(key);
}

void FailedLoginLimiter::clear()
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	_entries.clear();
}

FailedLoginLimiter& FailedLoginLimiter::addresses()
{
	static FailedLoginLimiter limiter(Limits{});
	return limiter;
}

FailedLoginLimiter& FailedLoginLimiter::accounts()
{
	Limits limits;
	limits.keys = 64;
	static FailedLoginLimiter limiter(limits);
	return limiter;
}

FailedLoginLimiter& FailedLoginLimiter::devices()
{
	Limits limits;
	limits.keys = 1024;
	static FailedLoginLimiter limiter(limits);
	return limiter;
}

} } // namespace ZT::TovakWeb
