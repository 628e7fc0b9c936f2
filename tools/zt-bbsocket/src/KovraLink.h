//
// KovraLink.h
//
// The serial link routines of zt-bbsocket towards the power-line modules.
//

#ifndef ZT_Tools_KovraLink_INCLUDED
#define ZT_Tools_KovraLink_INCLUDED

#include "ZT_Utility/Hardware/TulGPIO.h"

#include <fstream>
#include <string>

namespace ZT {
namespace Tools {
namespace BbSocket {

// Command frame: 0x20, length L (bytes 2 up to the last before the checksum), serial address, frame
// counter, operation (0 read, 1 write, 2 fetch the received message, 3 pass-through), its data, and a
// checksum that makes the whole frame add up to 0 modulo 256. A module answers with 0x20, its length
// octet, the serial address, the counter, a status (top bits 110: an error), data and a checksum; the
// module's length octet counts the reply size - 1, so a reply is complete at length + 1 bytes, as a
// length-prefixed frame (a count n, then n bytes) is.
//
// Every frame sent and received is traced on standard output: the local time of day, an ANSI colour
// (36 sent, 32 good reply, 31 failure), the text, and the default colour again.
//
// The routines work on the process-wide link state below, from one thread.

extern const char* _serialPort;
	/// The link's serial device, "/dev/ttyAPP1"; nothing in the tool opens it.

extern char _serialMode[4];
	/// Its mode, "8N1".

extern int _serialPortNr;
	/// The open link port; -1 while none is open, and then every read and write fails.

extern int _masterSerialAddress;
	/// Serial address of the master module, 2.

extern int _masterMessageId;
	/// The next message id of a master send, 0 to 254.

extern std::ofstream _logStream;
	/// Log of the register operations and master sends; not attached to a file unless a caller
	/// opens it.

constexpr unsigned int MAX_FRAME = 256;
	/// The largest frame, checksum included.

int toKovra(unsigned char* frame, int length, bool appendChecksum);
	/// Sends length bytes (below 1: byte 1 + 2), with the checksum appended when asked (the buffer
	/// must have room for it). 1 when every byte was written, -1 when the write failed.

int fromKovra(unsigned char* buffer, unsigned int capacity, int timeoutUs, int lengthIndex);
	/// Receives one frame whose length octet is at lengthIndex: 1 for replies (start byte 0x20 first),
	/// 0 for length-prefixed frames. timeoutUs is the silence allowed after the last byte (negative:
	/// no limit). The byte count of the accepted frame; 0 for a reply that carries a rejected
	/// message; -1 time-out (also for more bytes than announced); -2 junk.

int writeRegister(unsigned char* data, unsigned int serialAddress, int reg, int offset, int count);
	/// Writes count bytes into a module register from offset on, retrying once after a time-out.
	/// The reply's byte count, or -1 (also for a count that does not fit a frame) or -2.

int readRegister(unsigned char* reply, unsigned int capacity, unsigned int serialAddress, int reg, int offset, int count);
	/// Reads count bytes of a module register from offset on, or (negative register) fetches the
	/// module's received power-line message; retries once after a time-out. The reply's byte count,
	/// or -1 or -2.

int waitForEventLineInterrupt(ZT::Utility::Hardware::TulGPIO& eventLine, int timeoutMs);
	/// Waits for the master's event line to go low (the caller has opened the pin's value file with
	/// fdOpenValueNoneBlocking), then reads and shows the event status and fetches a received
	/// message. The result of the last register read; 0 when the line stayed high; the wait's
	/// negative result when polling failed.

int sendDataFromMaster(ZT::Utility::Hardware::TulGPIO& eventLine, const char* frameText, bool tagWithMessageId);
	/// Sends a pass-through frame given as hexadecimal text (5 to 255 bytes; the length, the message
	/// id and, in frames that reach it, the inner length at byte 12 are filled in here) and waits for
	/// the module's reply and event line. -1 on any failure, else the event-line wait's result.

[[noreturn]] void slave();
	/// The slave's echo loop: answers each length-prefixed frame with its bytes in reverse order.

unsigned char appendChecksum(unsigned char* data, unsigned int length);
	/// Writes the checksum of the first length bytes at position length and returns it.

int hex2data(const char* text, unsigned char* output, unsigned int count);
	/// Converts count bytes of hexadecimal text. 0, or -1 when the text is empty, of odd length,
	/// shorter than twice the count, or holds a pair that is not two hexadecimal digits.

void data2Hex(const unsigned char* data, unsigned int count, char* text);
	/// Writes the bytes as two uppercase hexadecimal digits each, terminated (2 * count + 1 chars).

std::string getTime();
	/// The local time of day as HH:MM:SS.

} } } // namespace ZT::Tools::BbSocket

#endif // ZT_Tools_KovraLink_INCLUDED
