//
// SessionManager.cpp
//

#include "WS/SessionManager.h"

#include <Poco/Exception.h>

#include <openssl/rand.h>

#include <iterator>

namespace ZT {
namespace TovakWeb {

// Keeps login sessions in memory under random keys and answers whether a key is still live. A
// login goes through create(), which draws a key and stores the entry; a later check goes through
// authenticate(), whose lookup in find() also restarts the idle time. One mutex guards the single
// instance and another the session map. Neither is recursive, so a method that holds one must not
// call a method that takes the same one.
SessionManager* SessionManager::_sessionManager = nullptr;
bool SessionManager::_instanceFlag = false;
Poco::FastMutex SessionManager::_instanceMutex;
const Poco::Clock::ClockDiff SessionManager::IDLE_LIMIT_US = 600LL * 1000000;

SessionManager::SessionManager()
{
}

SessionManager::~SessionManager()
{
	// Clearing the flag under the instance lock lets a later getInstance() build a new store
	// instead of handing out the deleted one.
	Poco::FastMutex::ScopedLock lock(_instanceMutex);
	_instanceFlag = false;
	if (_sessionManager == this)
		_sessionManager = nullptr;
}

SessionManager* SessionManager::getInstance()
{
	Poco::FastMutex::ScopedLock lock(_instanceMutex);
	if (!_instanceFlag)
	{
		_sessionManager = new SessionManager;
		_instanceFlag = true;
	}
	return _sessionManager;
}

std::string SessionManager::generateSessionKey()
{
	static const char alphanum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
	const unsigned int choices = sizeof(alphanum) - 1;
	// Octets at or above the largest multiple of 62 are drawn again, so that every character is
	// equally likely.
	const unsigned int limit = 256 - 256 % choices;
	std::string key;
	while (key.size() < 20)
	{
		unsigned char octets[32];
		if (RAND_bytes(octets, sizeof(octets)) != 1)
			throw Poco::SystemException("no random source for session keys");
		for (const unsigned char octet : octets)
		{
			// With 62 characters the limit is 248: octet 247 gives index 61, the "z", while 248 to
			// 255 are skipped, since they would favour the first eight characters. The size test
			// drops what is left of the 32 octets once the key is full.
			if (octet < limit && key.size() < 20)
				key += alphanum[octet % choices];
		}
	}
	return key;
}

void SessionManager::create(const std::string& user, const Poco::Net::IPAddress& address, std::string& key)
{
	key = generateSessionKey();
	// This check runs before the lock below is taken, because it ends in find(), which locks the
	// same non-recursive mutex; under the lock it would deadlock.
	if (doesKeyExistAlready(key))
		key = generateSessionKey();
	Poco::FastMutex::ScopedLock lock(_mutex);
	// Expired sessions go when a new one comes, so that the store holds no more than the live ones and the last.
	for (auto it = _sessions.begin(); it != _sessions.end();)
		it = it->second.used.isElapsed(IDLE_LIMIT_US) ? _sessions.erase(it) : std::next(it);
	_sessions[key] = Entry{Session{user, address}, Poco::Clock()};
}

void SessionManager::create(const std::string& user, std::string& key)
{
	create(user, Poco::Net::IPAddress(), key);
}

bool SessionManager::authenticate(const std::string& key, const Poco::Net::IPAddress& address)
{
	Session session;
	return find(key, session) && session.address == address;
}

bool SessionManager::authenticate(const std::string& key)
{
	Session session;
	return find(key, session);
}

bool SessionManager::doesKeyExistAlready(const std::string& key)
{
	return authenticate(key);
}

bool SessionManager::find(const std::string& key, Session& session)
{
	Poco::FastMutex::ScopedLock lock(_mutex);
	const auto found = _sessions.find(key);
	if (found == _sessions.end())
		return false;
	if (found->second.used.isElapsed(IDLE_LIMIT_US))
	{
		// An expired entry is dropped at its lookup, as create() clears such entries only when the
		// next login comes.
		_sessions.erase(found);
		return false;
	}
	found->second.used.update();
	session = found->second.session;
	return true;
}

} } // namespace ZT::TovakWeb
