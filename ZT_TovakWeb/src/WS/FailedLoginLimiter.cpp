//
// FailedLoginLimiter.cpp
//

#include "WS/FailedLoginLimiter.h"

namespace ZT {
namespace TovakWeb {

FailedLoginLimiter::FailedLoginLimiter(unsigned int maxFailures, Poco::Timestamp::TimeDiff window,
		Poco::Timestamp::TimeDiff lockTime, std::size_t maxClients):
	_maxFailures(maxFailures),
	_window(window),
	_lockTime(lockTime),
	_maxClients(maxClients)
{
}

bool FailedLoginLimiter::isLocked(const std::string& client)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto it = _clients.find(client);
	return it != _clients.end() && Poco::Timestamp() < it->second.lockedUntil;
}

void FailedLoginLimiter::failed(const std::string& client)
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
	if (++entry.failures >= _maxFailures)
	{
		entry.lockedUntil = now + _lockTime;
		entry.failures = 0;
	}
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
	for (auto it = _clients.begin(); it != _clients.end();)
	{
		if (it->second.lockedUntil < now && now - it->second.firstFailure > _window)
			it = _clients.erase(it);
		else
			++it;
	}
	// Still full (many clients failing at once): the oldest failures go, so that the table stays
	// bounded whatever the traffic.
	while (_clients.size() >= _maxClients)
	{
		auto oldest = _clients.begin();
		for (auto it = _clients.begin(); it != _clients.end(); ++it)
		{
			if (it->second.firstFailure < oldest->second.firstFailure)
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

} } // namespace ZT::TovakWeb
