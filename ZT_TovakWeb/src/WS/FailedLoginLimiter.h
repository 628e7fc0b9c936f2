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
	/// Counts the failed credential checks of each client (an address, or an account whatever
	/// the address). A client that has failed maxFailures times within the window is locked out
	/// for the lock time: its credentials are not even compared until then, so basic credentials
	/// and the token endpoint cannot be used to try passwords at the speed of the network. With a
	/// longest lock time above the lock time, each further lock of a client that keeps failing
	/// lasts twice the one before, up to the longest; a window without failures after a lock
	/// starts it anew. The table is bounded; when it is full, the oldest entries that are not
	/// locked are dropped first, so that many clients failing once cannot unlock one that is.
	/// Safe for concurrent use.
{
public:
	FailedLoginLimiter(unsigned int maxFailures, Poco::Timestamp::TimeDiff window, Poco::Timestamp::TimeDiff lockTime,
		std::size_t maxClients, Poco::Timestamp::TimeDiff longestLockTime = 0);

	bool isLocked(const std::string& client);
		/// The client is locked out now.

	bool failed(const std::string& client);
		/// Records a failed check of the client; true when it locks the client.

	void succeeded(const std::string& client);
		/// Forgets the client's failures.

	void clear();
		/// Forgets every client.

	static FailedLoginLimiter& credentials();
		/// The process-wide limiter of the web service's addresses: 5 failures in 60 s lock an
		/// address for 60 s.

	static FailedLoginLimiter& accounts();
		/// The process-wide limiter of the web service's accounts, whatever the address: 5 failures
		/// in 15 minutes lock an account for 2 s, each further lock twice as long, up to 5 minutes.

private:
	struct Client
	{
		unsigned int failures = 0;
		Poco::Timestamp firstFailure;
		Poco::Timestamp lockedUntil{0};
		Poco::Timestamp::TimeDiff lastLock = 0; ///< the length of the last lock, while it counts
	};

	void prune(const Poco::Timestamp& now);

	const unsigned int _maxFailures;
	const Poco::Timestamp::TimeDiff _window;
	const Poco::Timestamp::TimeDiff _lockTime;
	const std::size_t _maxClients;
	const Poco::Timestamp::TimeDiff _longestLockTime;
	Poco::FastMutex _mutex;
	std::map<std::string, Client> _clients;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_FailedLoginLimiter_INCLUDED
