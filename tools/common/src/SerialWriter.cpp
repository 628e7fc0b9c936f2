//
// SerialWriter.cpp
//

#include "zt-tools/SerialWriter.h"

#include "ZT_Peripherals/Bus/RS232.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace ZT {
namespace Tools {

int SerialWriter::sendAll(int fd, const unsigned char* data, int length, int stallLimitMs)
{
	using Clock = std::chrono::steady_clock;
	int done = 0;
	Clock::time_point lastProgress = Clock::now();
	while (done < length)
	{
		const int n = RS232_SendBuf(fd, data + done, length - done);
		if (n > 0)
		{
			done += n;
			lastProgress = Clock::now();
			continue;
		}
		if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
			return -1;
		const long stalledMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress).count());
		if (stalledMs >= stallLimitMs)
			return -1;
		// Sleep until the output queue has room again; the stall is measured on the clock, so a
		// port that reports room and still takes nothing ends the write all the same.
		const long leftMs = stallLimitMs - stalledMs;
		struct pollfd writable = {fd, POLLOUT, 0};
		if (::poll(&writable, 1, static_cast<int>(leftMs < 100 ? leftMs : 100)) > 0 && !(writable.revents & POLLOUT))
		{
			if (writable.revents & POLLNVAL)
				return -1;
			::usleep(10000);
		}
	}
	return length;
}

} } // namespace ZT::Tools
