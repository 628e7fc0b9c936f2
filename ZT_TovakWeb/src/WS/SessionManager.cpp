//
// SessionManager.cpp
//

#include "WS/SessionManager.h"

#include <Poco/Exception.h>

#include <openssl/rand.h>

namespace ZT {
namespace TovakWeb {

SessionManager* SessionManager::_sessionManager = nullptr;
bool SessionManager::_instanceFlag = false;
Poco::FastMutex SessionManager::_instanceMutex;

SessionManager::SessionManager()
{
}

SessionManager::~SessionManager()
{
	Poco::FastMutex::ScopedLock lock(_instanceMutex);
	_instanceFlag = false;
	if (_sessionManager == this)
		_sessionManager = nullptr;
	clear();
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
			if (octet < limit && key.size() < 20)
				key += alphanum[octet % choices];
		}
	}
	return key;
}

void SessionManager::create(const std::string& user, const Poco::Net::IPAddress& address, std::string& key)
{
	key = generateSessionKey();
	if (doesKeyExistAlready(key))
		key = generateSessionKey();
	add(key, Session{user, address});
}

void SessionManager::create(const std::string& user, std::string& key)
{
	create(user, Poco::Net::IPAddress(), key);
}

bool SessionManager::authenticate(const std::string& key, const Poco::Net::IPAddress& address)
{
	const Poco::SharedPtr<Session> session = get(key);
	return !session.isNull() && session->address == address;
}

bool SessionManager::authenticate(const std::string& key)
{
	return !get(key).isNull();
}

bool SessionManager::doesKeyExistAlready(const std::string& key)
{
	return authenticate(key);
}

} } // namespace ZT::TovakWeb
