//
// SessionManager.h
//
// A process-wide store of login sessions under random keys.
//

#ifndef ZT_TovakWeb_SessionManager_INCLUDED
#define ZT_TovakWeb_SessionManager_INCLUDED

#include <Poco/AccessExpireCache.h>
#include <Poco/Mutex.h>
#include <Poco/Net/IPAddress.h>

#include <string>

namespace ZT {
namespace TovakWeb {

struct Session
	/// One login: the user and the client address it is bound to (0.0.0.0 for none).
{
	std::string user;
	Poco::Net::IPAddress address;
};

class SessionManager: public Poco::AccessExpireCache<std::string, Session>
	/// Sessions under 20-character keys of digits and ASCII letters, drawn from the operating
	/// system's cryptographic random source; an entry expires 10 minutes after its last use.
	/// The cache locks its own operations, so any thread may call the members.
{
public:
	static SessionManager* getInstance();
		/// The single instance, created on first use.

	void create(const std::string& user, const Poco::Net::IPAddress& address, std::string& key);
		/// A new session of the user bound to the address; its key is returned in key.
	void create(const std::string& user, std::string& key);
		/// A new session not bound to an address.

	bool authenticate(const std::string& key, const Poco::Net::IPAddress& address);
		/// A live session exists under the key and is bound to the address; renews it.
	bool authenticate(const std::string& key);
		/// A live session exists under the key; renews it.
	bool doesKeyExistAlready(const std::string& key);

	static std::string generateSessionKey();
		/// A new key: 20 characters, each uniform over "0-9A-Za-z".

	~SessionManager() override;

private:
	SessionManager();

	static SessionManager* _sessionManager;
	static bool _instanceFlag;
	static Poco::FastMutex _instanceMutex;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_SessionManager_INCLUDED
