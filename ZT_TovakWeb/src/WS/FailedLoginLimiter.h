//
// FailedLoginLimiter.h
//
// Bounds the passwords that clients may try.
//

#ifndef ZT_TovakWeb_FailedLoginLimiter_INCLUDED
#define ZT_TovakWeb_FailedLoginLimiter_INCLUDED

#include <Poco/Mutex.h>
#include <Poco/Timestamp.h>

#include <deque>
#include <map>
#include <string>

namespace ZT {
namespace TovakWeb {

class FailedLoginLimiter
	/// Counts the failed credential checks of each key (a client address, or an account whatever
	/// the address) against an allowance: a key may fail burst times at once, and one time more for
	/// every refill that passes without a failure. A key whose allowance is used up is held back:
	/// its credentials are not compared until the next refill, so that passwords cannot be tried at
	/// the speed of the network. Attempts made while it is held back count as failures too, up to
	/// debt of them: a client that keeps trying keeps the key held back, for at most (debt + 1)
	/// refills after its last attempt, and once the attempts stop the allowance grows back.
	///
	/// A key also remembers the last addresses that passed a check of it: an account is held back
	/// only for the addresses it has not logged in from (knows), so that guesses from elsewhere
	/// cannot keep its user out.
	///
	/// The table is bounded; when it is full, keys whose allowance is whole again go first, then
	/// the one whose last failure is oldest. Safe for concurrent use.
{
public:
	struct Limits
	{
		unsigned int burst = 5;
			/// Failures at once before the key is held back.
		Poco::Timestamp::TimeDiff refill = 60 * Poco::Timestamp::resolution();
			/// The time after which one more failure is allowed.
		unsigned int debt = 4;
			/// Failures beyond the allowance that still count.
		std::size_t keys = 4096;
			/// Keys kept at most.
		std::size_t knownAddresses = 16;
			/// Addresses remembered per key.
	};

	struct Attempt
	{
		Poco::Timestamp::TimeDiff heldFor = 0;
			/// 0 when the check may be made, else the time until one may.
		unsigned int holdStartedBy = 0;
			/// As failed() tells: the failures counted since the allowance was whole, when this
			/// attempt used it up.
	};

	explicit FailedLoginLimiter(const Limits& limits);

	Attempt attempt(const std::string& key);
		/// Counts an attempt of the key as a failure before its check, so that attempts made at
		/// once cannot all be checked before any has failed: a check that passes takes it back
		/// (passed). An attempt held back is counted all the same.

	void passed(const std::string& key);
		/// The check of an attempt admitted by attempt() passed: its failure is taken back.

	Poco::Timestamp::TimeDiff heldFor(const std::string& key);
		/// 0 when a check of the key may be made now, else the time until one may.

	unsigned int failed(const std::string& key);
		/// Counts a failure of the key: a check that failed, or an attempt held back. When this one
		/// uses the allowance up, the failures counted since the allowance was whole; else 0.

	void forget(const std::string& key);
		/// Forgets the key's failures.

	void remember(const std::string& key, const std::string& address);
		/// The address passed a check of the key.

	bool knows(const std::string& key, const std::string& address);
		/// The address is one of the last that passed a check of the key.

	void clear();
		/// Forgets every key.

	static FailedLoginLimiter& addresses();
		/// The process-wide limiter of the web service's client addresses: 5 failures at once,
		/// one more a minute, held back for at most 5 minutes after the last attempt.

	static FailedLoginLimiter& accounts();
		/// The process-wide limiter of the web service's accounts, whatever the address, with the
		/// same allowance.

private:
	struct Entry
	{
		Poco::Timestamp allowedFrom{0};
			/// The key's allowance is whole from then; each failure moves it on by a refill.
		unsigned int failures = 0; ///< since the allowance was last whole
		std::deque<std::string> known; ///< the addresses that passed, the latest first
	};

	Poco::Timestamp::TimeDiff heldFor(const Entry& entry, const Poco::Timestamp& now) const;
	unsigned int count(Entry& entry, const Poco::Timestamp& now);
		/// failed() with the lock held.
	Entry& entryOf(const std::string& key, const Poco::Timestamp& now);

	const Limits _limits;
	Poco::FastMutex _mutex;
	std::map<std::string, Entry> _entries;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_FailedLoginLimiter_INCLUDED
