//
// SessionManager.h
//
// A process-wide store of login sessions under random keys.
//

#ifndef ZT_TovakWeb_SessionManager_INCLUDED
#define ZT_TovakWeb_SessionManager_INCLUDED

#include <Poco/Clock.h>
#include <Poco/Mutex.h>
#include <Poco/Net/IPAddress.h>

#include <string>
#include <unordered_map>

namespace ZT {
namespace TovakWeb {

struct Session
	/// One login: the user and the client address it is bound to (0.0.0.0 for none).
{
	std::string user;
	Poco::Net::IPAddress address;
};

class SessionManager
	/// Sessions under 20-character keys of digits and ASCII letters, drawn from the operating
	/// system's cryptographic random source; an entry expires 10 minutes after its last use, on the
	/// monotonic clock: setting the wall clock neither ends a session nor keeps it alive. Safe for
	/// concurrent use.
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

	~SessionManager();

	static const Poco::Clock::ClockDiff IDLE_LIMIT_US;
		/// How long a session lives after its last use: 10 minutes.

private:
	struct Entry
	{
		Session session;
		Poco::Clock used;
	};

	SessionManager();

	bool find(const std::string& key, Session& session);
		/// Copies the live session under the key and renews it; forgets it when it has expired.

	Poco::FastMutex _mutex;
	std::unordered_map<std::string, Entry> _sessions;

	static SessionManager* _sessionManager;
	static bool _instanceFlag;
	static Poco::FastMutex _instanceMutex;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_SessionManager_INCLUDED
