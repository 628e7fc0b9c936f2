//
// FailedLoginLimiter.h
//
// Bounds how often one client may present wrong credentials.
//

#ifndef ZT_TovakWeb_FailedLoginLimiter_INCLUDED
#define ZT_TovakWeb_FailedLoginLimiter_INCLUDED

#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

#include <map>
#include <string>

namespace ZT {
namespace TovakWeb {

class FailedLoginLimiter
	/// Counts the failed credential checks of each client address. A client that has failed
	/// maxFailures times within the window is locked out for the lock time: its credentials are
	/// not even compared until then, so basic credentials and the token endpoint cannot be used
	/// to try passwords at the speed of the network. The table is bounded; when it is full the
	/// oldest entries are dropped. Safe for concurrent use.
{
public:
	FailedLoginLimiter(unsigned int maxFailures, Poco::Timestamp::TimeDiff window, Poco::Timestamp::TimeDiff lockTime,
		std::size_t maxClients);

	bool isLocked(const std::string& client);
		/// The client is locked out now.

	void failed(const std::string& client);
		/// Records a failed check of the client.

	void succeeded(const std::string& client);
		/// Forgets the client's failures.

	void clear();
		/// Forgets every client.

	static FailedLoginLimiter& credentials();
		/// The process-wide limiter of the web service: 5 failures in 60 s lock a client for 60 s.

private:
	struct Client
	{
		unsigned int failures = 0;
		Poco::Timestamp firstFailure;
		Poco::Timestamp lockedUntil{0};
	};

	void prune(const Poco::Timestamp& now);

	const unsigned int _maxFailures;
	const Poco::Timestamp::TimeDiff _window;
	const Poco::Timestamp::TimeDiff _lockTime;
	const std::size_t _maxClients;
	Poco::FastMutex _mutex;
	std::map<std::string, Client> _clients;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_FailedLoginLimiter_INCLUDED
