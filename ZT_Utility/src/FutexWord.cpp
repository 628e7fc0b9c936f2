//
// FutexWord.cpp
//

#include "ZT_Utility/FutexWord.h"

#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ZT {
namespace Utility {

namespace {

static_assert(sizeof(std::atomic<int>) == sizeof(int), "the futex word is the atomic itself");

int* address(std::atomic<int>& word)
{
	return reinterpret_cast<int*>(&word);
}

} // namespace

void FutexWord::wait(std::atomic<int>& word, int seen, std::chrono::nanoseconds timeout)
{
	if (timeout <= std::chrono::nanoseconds::zero())
		return;
	timespec relative{};
	relative.tv_sec = static_cast<time_t>(timeout.count() / 1000000000LL);
	relative.tv_nsec = static_cast<long>(timeout.count() % 1000000000LL);
	syscall(SYS_futex, address(word), FUTEX_WAIT_PRIVATE, seen, &relative, nullptr, 0);
}

void FutexWord::wake(std::atomic<int>& word, int count)
{
	syscall(SYS_futex, address(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

} } // namespace ZT::Utility
