//
// FailedLoginLimiter.cpp
//

#include "WS/FailedLoginLimiter.h"

#include <algorithm>

namespace ZT {
namespace TovakWeb {

FailedLoginLimiter::FailedLoginLimiter(unsigned int maxFailures, Poco::Timestamp::TimeDiff window,
		Poco::Timestamp::TimeDiff lockTime, std::size_t maxClients, Poco::Timestamp::TimeDiff longestLockTime):
	_maxFailures(maxFailures),
	_window(window),
	_lockTime(lockTime),
	_maxClients(maxClients),
	_longestLockTime(std::max(lockTime, longestLockTime))
{
}

bool FailedLoginLimiter::isLocked(const std::string& client)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto it = _clients.find(client);
	return it != _clients.end() && Poco::Timestamp() < it->second.lockedUntil;
}

bool FailedLoginLimiter::failed(const std::string& client)
{
	const Poco::Timestamp now;
	Poco::FastMutex::ScopedLock lock(_mutex);
	if (_clients.size() >= _maxClients && _clients.find(client) == _clients.end())
		prune(now);
	Client& entry = _clients[client];
	if (entry.failures == 0 || now - entry.firstFailure > _window)
	{
		entry.failures = 0;
		entry.firstFailure = now;
	}
	if (entry.lastLock != 0 && now - entry.lockedUntil > _window)
		entry.lastLock = 0;
	if (++entry.failures < _maxFailures)
		return false;
	const Poco::Timestamp::TimeDiff lockTime = entry.lastLock == 0 ? _lockTime : std::min(2 * entry.lastLock, _longestLockTime);
	entry.lockedUntil = now + lockTime;
	entry.lastLock = lockTime;
	entry.failures = 0;
	return true;
}

void FailedLoginLimiter::succeeded(const std::string& client)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	_clients.erase(client);
}

void FailedLoginLimiter::clear()
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	_clients.clear();
}

void FailedLoginLimiter::prune(const Poco::Timestamp& now)
{
	const auto locked = [&now](const Client& entry) { return now < entry.lockedUntil; };
	for (auto it = _clients.begin(); it != _clients.end();)
	{
		if (!locked(it->second) && now - it->second.firstFailure > _window && now - it->second.lockedUntil > _window)
			it = _clients.erase(it);
		else
			++it;
	}
	// Still full (many clients failing at once): the oldest failures go, those of clients not
	// locked before any locked one, so that the table stays bounded whatever the traffic and a
	// flood of single failures unlocks nobody.
	while (_clients.size() >= _maxClients)
	{
		auto oldest = _clients.begin();
		for (auto it = _clients.begin(); it != _clients.end(); ++it)
		{
			const bool itLocked = locked(it->second);
			const bool oldestLocked = locked(oldest->second);
			if (itLocked != oldestLocked ? !itLocked : it->second.firstFailure < oldest->second.firstFailure)
				oldest = it;
		}
		_clients.erase(oldest);
	}
}

FailedLoginLimiter& FailedLoginLimiter::credentials()
{
	static FailedLoginLimiter limiter(5, 60 * Poco::Timestamp::resolution(), 60 * Poco::Timestamp::resolution(), 4096);
	return limiter;
}

FailedLoginLimiter& FailedLoginLimiter::accounts()
{
	static FailedLoginLimiter limiter(5, 15 * 60 * Poco::Timestamp::resolution(), 2 * Poco::Timestamp::resolution(), 64,
		5 * 60 * Poco::Timestamp::resolution());
	return limiter;
}

} } // namespace ZT::TovakWeb
