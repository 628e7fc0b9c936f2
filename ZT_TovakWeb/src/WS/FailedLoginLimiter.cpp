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

Poco::Timestamp::TimeDiff FailedLoginLimiter::heldFor(const Entry& entry, const Poco::Timestamp& now) const
{
	// The allowance is whole at allowedFrom; until then it lacks one failure for every refill left.
	// The key is held back while less than one is left.
	const Poco::Timestamp::TimeDiff used = entry.allowedFrom - now;
	const Poco::Timestamp::TimeDiff free = static_cast<Poco::Timestamp::TimeDiff>(_limits.burst - 1) * _limits.refill;
	return std::max<Poco::Timestamp::TimeDiff>(0, used - free);
}

Poco::Timestamp::TimeDiff FailedLoginLimiter::heldFor(const std::string& key)
{
	const Poco::Timestamp now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto it = _entries.find(key);
	return it == _entries.end() ? 0 : heldFor(it->second, now);
}

FailedLoginLimiter::Entry& FailedLoginLimiter::entryOf(const std::string& key, const Poco::Timestamp& now)
{
	const auto found = _entries.find(key);
	if (found != _entries.end())
		return found->second;
	if (_entries.size() >= _limits.keys)
	{
		// Keys whose allowance is whole again tell nothing but the addresses they know; the others
		// go only when the table is full of them, the one whose allowance is whole soonest first.
		for (auto it = _entries.begin(); it != _entries.end();)
		{
			if (it->second.allowedFrom <= now && it->second.known.empty())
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
	const Poco::Timestamp now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	Entry& entry = entryOf(key, now);
	Attempt attempt;
	attempt.heldFor = heldFor(entry, now);
	attempt.holdStartedBy = count(entry, now);
	return attempt;
}

void FailedLoginLimiter::passed(const std::string& key)
{
	const Poco::Timestamp now;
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
	const Poco::Timestamp now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	return count(entryOf(key, now), now);
}

unsigned int FailedLoginLimiter::count(Entry& entry, const Poco::Timestamp& now)
{
	if (entry.allowedFrom <= now)
	{
		entry.allowedFrom = now;
		entry.failures = 0;
	}
	const bool wasHeld = heldFor(entry, now) > 0;
	const Poco::Timestamp latest = now + static_cast<Poco::Timestamp::TimeDiff>(_limits.burst + _limits.debt) * _limits.refill;
	entry.allowedFrom = std::min(latest, entry.allowedFrom + _limits.refill);
	++entry.failures;
	return !wasHeld && heldFor(entry, now) > 0 ? entry.failures : 0;
}

void FailedLoginLimiter::forget(const std::string& key)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto it = _entries.find(key);
	if (it == _entries.end())
		return;
	if (it->second.known.empty())
		_entries.erase(it);
	else
	{
		it->second.allowedFrom = 0;
		it->second.failures = 0;
	}
}

void FailedLoginLimiter::remember(const std::string& key, const std::string& address)
{
	if (_limits.knownAddresses == 0)
		return;
	Poco::FastMutex::ScopedLock lock(_mutex);
	std::deque<std::string>& known = entryOf(key, Poco::Timestamp()).known;
	const auto it = std::find(known.begin(), known.end(), address);
	if (it != known.end())
		known.erase(it);
	known.push_front(address);
	if (known.size() > _limits.knownAddresses)
		known.pop_back();
}

bool FailedLoginLimiter::knows(const std::string& key, const std::string& address)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto it = _entries.find(key);
	return it != _entries.end() && std::find(it->second.known.begin(), it->second.known.end(), address) != it->second.known.end();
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

} } // namespace ZT::TovakWeb
