//
// SerialWriter.h
//
// Writing a whole buffer to a non-blocking serial port.
//

#ifndef ZT_Tools_SerialWriter_INCLUDED
#define ZT_Tools_SerialWriter_INCLUDED

namespace ZT {
namespace Tools {

class SerialWriter
	/// The bus library opens serial ports non-blocking, so one write may take only part of a buffer
	/// or none of it (EAGAIN) while the line's output queue is full. The tools must not lose bytes
	/// nor give up on a busy line: the rest is written as the port drains.
{
public:
	static constexpr int STALL_LIMIT_MS = 10000;
		/// How long a port may take no byte at all before the write counts as failed: a UART
		/// without flow control drains a full queue in well under a second even at 1200 baud.

	static int sendAll(int fd, const unsigned char* data, int length, int stallLimitMs = STALL_LIMIT_MS);
		/// Writes length bytes through RS232_SendBuf, waiting for the port to take more whenever it
		/// is full. Returns length when every byte was written, or -1 when a write failed (any error
		/// but EAGAIN and EINTR) or the port took nothing for stallLimitMs.
};

} } // namespace ZT::Tools

#endif // ZT_Tools_SerialWriter_INCLUDED
