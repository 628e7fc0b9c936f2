//
// FutexWord.h
//
// Sleeping on a 32-bit atomic word and waking its sleepers, without a lock.
//

#ifndef ZT_Utility_FutexWord_INCLUDED
#define ZT_Utility_FutexWord_INCLUDED

#include <atomic>
#include <chrono>

namespace ZT {
namespace Utility {

class FutexWord
	/// Linux futexes on a std::atomic<int>: a caller sleeps only while the word still holds the value it saw,
	/// so a change made between its look and its sleep is never missed, and no mutex is taken again on waking.
	/// A sleep may end early (a wake of another change, a signal): every caller looks at what it waits for again.
{
public:
	static void wait(std::atomic<int>& word, int seen, std::chrono::nanoseconds timeout);
		/// Sleeps while the word holds seen, at most the timeout; returns at once when it holds another value
		/// or the timeout is not positive.

	static void wake(std::atomic<int>& word, int count);
		/// Wakes up to count callers that sleep on the word.

	FutexWord() = delete;
};

} } // namespace ZT::Utility

#endif // ZT_Utility_FutexWord_INCLUDED
