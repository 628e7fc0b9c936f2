//
// AnswerSignal.cpp
//

#include "ZT_BACnetServer/Client/AnswerSignal.h"

#include "ZT_Utility/FutexWord.h"

#include <ctime>

namespace ZT {
namespace BACnet {
namespace Client {

namespace
{
	long long monotonicNs()
	{
		timespec now{};
		clock_gettime(CLOCK_MONOTONIC, &now);
		return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
	}
}

AnswerSignal::AnswerSignal():
	_state(UNSET)
{
}

void AnswerSignal::set()
{
	if (_state.exchange(SET, std::memory_order_acq_rel) == WAITING)
		ZT::Utility::FutexWord::wake(_state, 1);
}

bool AnswerSignal::tryWait(long milliseconds)
{
	const long long deadline = monotonicNs() + static_cast<long long>(milliseconds < 0 ? 0 : milliseconds) * 1000000LL;
	for (;;)
	{
		int state = _state.load(std::memory_order_acquire);
		if (state == SET)
		{
			if (_state.compare_exchange_strong(state, UNSET, std::memory_order_acq_rel))
				return true;
			continue;
		}
		const long long remaining = deadline - monotonicNs();
		if (remaining <= 0)
		{
			// Giving up leaves the word unset, unless the signal came meanwhile: then it is taken.
			int waiting = WAITING;
			if (state == UNSET || _state.compare_exchange_strong(waiting, UNSET, std::memory_order_acq_rel))
				return false;
			continue;
		}
		if (state == UNSET && !_state.compare_exchange_strong(state, WAITING, std::memory_order_acq_rel))
			continue;
		// Returns at once when the word is no longer WAITING (the signal came), else sleeps until a wake, the
		// time or a signal of the process; every return looks at the word again.
		ZT::Utility::FutexWord::wait(_state, WAITING, std::chrono::nanoseconds(remaining));
	}
}

} } } // namespace ZT::BACnet::Client
