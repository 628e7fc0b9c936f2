//
// FailedLoginLimiter.h
//
// Bounds the passwords that clients may try.
//

#ifndef ZT_TovakWeb_FailedLoginLimiter_INCLUDED
#define ZT_TovakWeb_FailedLoginLimiter_INCLUDED

#include <Poco/Clock.h>
#include <Poco/Mutex.h>

#include <map>
#include <string>

namespace ZT {
namespace TovakWeb {

class FailedLoginLimiter
	/// Counts the failed credential checks of each key (a client address, a device, or an account
	/// whatever the address) against an allowance: a key may fail burst times at once, and one time
	/// more for every refill that passes without a failure. A key whose allowance is used up is held
	/// back: its credentials are not compared until the next refill, so that passwords cannot be
	/// tried at the speed of the network.
	///
	/// Attempts made while a key is held back are neither compared nor counted: a hold ends at most
	/// one refill after the compared failure that started it, at a time that nothing sent meanwhile
	/// can push back, so that a user who retries, or waits as Retry-After says, is compared then.
	///
	/// Time is the monotonic clock's: a step of the wall clock neither starts nor lengthens a hold.
	/// The table is bounded; when it is full, keys whose allowance is whole again go first, then the
	/// one whose allowance is whole soonest. Safe for concurrent use.
{
public:
	using Duration = Poco::Clock::ClockDiff;
		/// Microseconds.

	struct Limits
	{
		unsigned int burst = 5;
			/// Failures at once before the key is held back.
		Duration refill = 60 * Poco::Clock::resolution();
			/// The time after which one more failure is allowed.
		std::size_t keys = 4096;
			/// Keys kept at most.
	};

	struct Attempt
	{
		Duration heldFor = 0;
			/// 0 when the check may be made, else the time until one may.
		unsigned int holdStartedBy = 0;
			/// As failed() tells: the failures counted since the allowance was whole, when this
			/// attempt used it up.
	};

	explicit FailedLoginLimiter(const Limits& limits);

	Attempt attempt(const std::string& key);
		/// Counts an attempt of the key as a failure before its check, so that attempts made at
		/// once cannot all be checked before any has failed: a check that passes takes it back
		/// (passed). An attempt held back is not counted.

	void passed(const std::string& key);
		/// The check of an attempt admitted by attempt() passed: its failure is taken back.

	Duration heldFor(const std::string& key);
		/// 0 when a check of the key may be made now, else the time until one may.

	unsigned int failed(const std::string& key);
		/// Counts a failed check of the key, unless the key is held back. When this one uses the
		/// allowance up, the failures counted since the allowance was whole; else 0.

	void forget(const std::string& key);
		/// Forgets the key's failures.

	void clear();
		/// Forgets every key.

	static FailedLoginLimiter& addresses();
		/// The process-wide limiter of the web service's client addresses: 5 failures at once,
		/// one more a minute.

	static FailedLoginLimiter& accounts();
		/// The process-wide limiter of the web service's accounts, whatever the address, with the
		/// same allowance.

	static FailedLoginLimiter& devices();
		/// The process-wide limiter of the devices that present a device credential of an account
		/// (DeviceCredential), with the same allowance.

private:
	struct Entry
	{
		Poco::Clock allowedFrom{0};
			/// The key's allowance is whole from then; each failure moves it on by a refill.
		unsigned int failures = 0; ///< since the allowance was last whole
	};

	Duration heldFor(const Entry& entry, const Poco::Clock& now) const;
	unsigned int count(Entry& entry, const Poco::Clock& now);
		/// failed() with the lock held.
	Entry& entryOf(const std::string& key, const Poco::Clock& now);

	const Limits _limits;
	Poco::FastMutex _mutex;
	std::map<std::string, Entry> _entries;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_FailedLoginLimiter_INCLUDED
