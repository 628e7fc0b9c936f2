//
// AuthCache.cpp
//

#include "WS/AuthCache.h"

namespace ZT {
namespace TovakWeb {

namespace
{
	// Keeps authorization settings and token grants between requests, guarded by one mutex and
	// tied to one generation number. A caller runs follow(), looks up, and on a miss notes
	// generation() before its own read; keepSettings() and keepGrant() compare that number under
	// the lock. forget() raises it, so results still on their way are discarded.
	const std::size_t SHARED_MAX_TOKENS = 256;
}

bool AuthCache::Settings::isComplete() const
{
	if (internalActive.isNull() || primaryUri.isNull() || secondaryUri.isNull() || deviceUuid.isNull())
		return false;
	for (const Poco::Nullable<std::string>& uuid : groupUuids)
	{
		if (uuid.isNull())
			return false;
	}
	return true;
}

AuthCache::AuthCache(std::size_t maxTokens):
	_maxTokens(maxTokens)
{
}

void AuthCache::follow(Poco::UInt64 source)
{
	// Declared before the lock because locals are destroyed in reverse order: the mutex is
	// released first, then the old grants are freed.
	Kept forgotten;
	std::lock_guard<std::mutex> lock(_mutex);
	// Source 0 never counts as unchanged, so each follow(0) empties the cache.
	if (source == _source && source != 0)
		return;
	_source = source;
	forget(forgotten);
}

Poco::UInt64 AuthCache::generation() const
{
	std::lock_guard<std::mutex> lock(_mutex);
	return _generation;
}

void AuthCache::invalidate()
{
	Kept forgotten;
	std::lock_guard<std::mutex> lock(_mutex);
	forget(forgotten);
}

void AuthCache::forget(Kept& forgotten)
{
	++_generation;
	forgotten.settings.swap(_settings);
	forgotten.grants.swap(_grants);
}

std::shared_ptr<const AuthCache::Settings> AuthCache::settings() const
{
	std::lock_guard<std::mutex> lock(_mutex);
	return _settings;
}

void AuthCache::keepSettings(const std::shared_ptr<const Settings>& settings, Poco::UInt64 readInGeneration)
{
	if (!settings || !settings->isComplete())
		return;
	std::lock_guard<std::mutex> lock(_mutex);
	if (readInGeneration == _generation)
		_settings = settings;
}

bool AuthCache::findGrant(const std::string& token, Poco::Int64 now, Grant& grant)
{
	std::lock_guard<std::mutex> lock(_mutex);
	const auto found = _grants.find(token);
	if (found == _grants.end())
		return false;
	if (found->second.expiry < now)
	{
		_grants.erase(found);
		return false;
	}
	grant = found->second;
	return true;
}

void AuthCache::keepGrant(const std::string& token, const Grant& grant, Poco::UInt64 validatedInGeneration, Poco::Int64 now)
{
	if (_maxTokens == 0 || grant.expiry < now)
		return;
	std::lock_guard<std::mutex> lock(_mutex);
	if (validatedInGeneration != _generation)
		return;
	// Replacing a kept token needs no room. At 256 grants with 10 expired, the sweep leaves 246
	// and the new one makes 247; with none expired, the map is cleared and ends with 1.
	if (_grants.size() >= _maxTokens && _grants.find(token) == _grants.end())
	{
		for (auto it = _grants.begin(); it != _grants.end();)
			it = it->second.expiry < now ? _grants.erase(it) : std::next(it);
		if (_grants.size() >= _maxTokens)
			_grants.clear();
	}
	_grants[token] = grant;
}

AuthCache& AuthCache::shared()
{
	static AuthCache cache(SHARED_MAX_TOKENS);
	return cache;
}

} } // namespace ZT::TovakWeb
