//
// AnswerSignal.h
//
// The signal that wakes a synchronous caller of the BACnet client when its answer is attached.
//

#ifndef ZT_BACnetServer_Client_AnswerSignal_INCLUDED
#define ZT_BACnetServer_Client_AnswerSignal_INCLUDED

#include <atomic>

namespace ZT {
namespace BACnet {
namespace Client {

class AnswerSignal
	/// An auto-reset event for one waiter on a single futex word. Setting it costs no system call unless
	/// the waiter sleeps, and the waiter, once woken, takes the signal without a lock that the setting
	/// thread may still hold: a synchronous read sleeps once, on this word, where a mutex and condition
	/// variable could put it to sleep a second time on the mutex.
{
public:
	AnswerSignal();

	AnswerSignal(const AnswerSignal&) = delete;
	AnswerSignal& operator=(const AnswerSignal&) = delete;

	void set();
		/// Signals the waiter (any thread); a signal that nobody waits for yet is kept for the next wait.

	bool tryWait(long milliseconds);
		/// Waits up to the time for the signal and takes it; false when the time ran out first. A signal
		/// set before the wait is taken at once. Only one thread waits at a time.

private:
	enum State: int
	{
		UNSET = 0,
		SET = 1,
		WAITING = 2  /// Unset, with the waiter asleep (or about to be) on the word.
	};

	std::atomic<int> _state;
};

} } } // namespace ZT::BACnet::Client

#endif // ZT_BACnetServer_Client_AnswerSignal_INCLUDED
