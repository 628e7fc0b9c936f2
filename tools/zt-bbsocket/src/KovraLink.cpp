//
// KovraLink.cpp
//

#include "KovraLink.h"

#include "ZT_Peripherals/Bus/RS232.h"
#include "zt-tools/SerialWriter.h"

#include <cerrno>
#include <ctime>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZT {
namespace Tools {
namespace BbSocket {

using ZT::Utility::Hardware::TulGPIO;

const char* _serialPort = "/dev/ttyAPP1";
char _serialMode[4] = "8N1";
int _serialPortNr = -1;
int _masterSerialAddress = 2;
int _masterMessageId = 0;
std::ofstream _logStream;

namespace
{
	const unsigned char START_BYTE = 0x20;
	const int COLOUR_SENT = 36;
	const int COLOUR_FAILURE = 31;
	const int COLOUR_GOOD = 32;
	const int COLOUR_DEFAULT = 39;

	const int REPLY_TIMEOUT_US = 500000;
	const unsigned int WRITE_REPLY_CAPACITY = 255;
	const int EVENT_WAIT_MS = 20000;

	const int REG_EVENT_STATUS = 0x70;
	const int REG_SLAVE_INFO = 0x82;
	const int EVENT_CLEAR_REGISTERS[] = {0x43, 0x50, 0x52};

	const unsigned int FRAME_OVERHEAD = 3;        // start byte, length octet, checksum
	const unsigned int READ_FRAME_SIZE = 11;
	const unsigned int FETCH_FRAME_SIZE = 6;
	// Ten header bytes and the checksum. The length octet leaves out the first two bytes and the
	// checksum, hence 8 + count in writeRegister.
	const unsigned int WRITE_FRAME_SIZE = 11;     // without the data bytes
	const unsigned int MIN_MASTER_FRAME = 5;      // up to the operation byte
	const unsigned int INNER_LENGTH_BYTE = 12;

	const unsigned int EVENT_STATUS_LENGTH = 7;   // a reply with 2 data bytes: 8 bytes, length octet 7
	// Indexed by bit number, lowest bit first; FLAG_MSG_RECEIVED is bit 1 and so the second label.
	const char* const EVENT_FLAGS[] = {"             Reset=", "  Msg received=", "  Remote NVM=", "  Priv. request=", "  PLC complete=", "  Request complet="};
	const unsigned char FLAG_MSG_RECEIVED = 0x02;

	std::string colour(int code)
	{
		return "\x1b[" + std::to_string(code) + "m";
	}

	void trace(int colourCode, const std::string& text)
	{
		std::cout << getTime() << colour(colourCode) << text << colour(COLOUR_DEFAULT) << std::endl;
	}

	void say(const std::string& text)
	{
		std::cout << text << std::endl;
	}

	std::string hexText(const unsigned char* data, unsigned int count)
	{
		std::vector<char> text(2 * count + 1);
		data2Hex(data, count, text.data());
		return std::string(text.data());
	}

	std::string quoted(const std::string& text)
	{
		return "\"" + text + "\"";
	}

	int hexDigit(char c)
	{
		if (c >= '0' && c <= '9') return c - '0';
		if (c >= 'a' && c <= 'f') return c - 'a' + 10;
		if (c >= 'A' && c <= 'F') return c - 'A' + 10;
		return -1;
	}

	// Turns read errors into "no byte" as well, so a failing port shows up in fromKovra as a
	// time-out. Size 0 means that the caller's buffer is full. The system call of the same name is
	// written ::poll in these routines.
	int poll(unsigned char* buffer, unsigned int size)
	{
		// A non-blocking port with nothing waiting answers EAGAIN: no byte, not a failure.
		if (size == 0)
			return 0;
		const int n = RS232_PollComport(_serialPortNr, buffer, static_cast<int>(size));
		return n > 0 ? n : 0;
	}

	// A failed read gives VALUE_NONE, which callers comparing with LOW treat as a line that is not
	// low.
	TulGPIO::BinaryValue level(TulGPIO& pin)
	{
		TulGPIO::BinaryValue value = TulGPIO::VALUE_NONE;
		if (pin.getValue(value) != 0)
			return TulGPIO::VALUE_NONE;
		return value;
	}

	int exchange(std::vector<unsigned char>& frame, unsigned char* reply, unsigned int capacity)
		/// Sends a register frame (its checksum appended here) and receives the reply, sending once
		/// more after a time-out; logs the second time-out and a rejected message.
	{
		// Makes room for the checksum, which toKovra writes just behind the bytes that the length
		// octet covers.
		frame.push_back(0);
		if (toKovra(frame.data(), 0, true) < 0)
			return -1;
		const std::string sent = hexText(frame.data(), static_cast<unsigned int>(frame.size()));
		int result = fromKovra(reply, capacity, REPLY_TIMEOUT_US, 1);
		if (result == -1)
		{
			// The checksum is in the frame since the first send, so the whole vector goes out
			// unchanged; appending again would write past its end.
			if (toKovra(frame.data(), static_cast<int>(frame.size()), false) < 0)
				return -1;
			result = fromKovra(reply, capacity, REPLY_TIMEOUT_US, 1);
			if (result == -1)
			{
				_logStream << "(1) " << 2 << " fromKovra timeouts when sending " << quoted(sent) << ", EXIT retrying" << std::endl;
				return -1;
			}
		}
		// A byte count and the junk code -2 go straight back to the caller. Only 0, a rejected
		// message, is logged below and turned into -1.
		if (result != 0)
			return result;
		const unsigned int replySize = reply[1] + 1u <= capacity ? reply[1] + 1u : capacity;
		_logStream << "(1) Reject " << quoted(hexText(reply, replySize)) << " received when sending \"" << sent << std::endl;
		return -1;
	}
}

int toKovra(unsigned char* frame, int length, bool withChecksum)
{
	// The octet counts from byte 2 up to the last byte before the checksum: with 8 in it, 10 bytes
	// are taken, the checksum lands at index 10 and 11 bytes are sent.
	int n = length < 1 ? frame[1] + 2 : length;
	if (withChecksum)
	{
		appendChecksum(frame, static_cast<unsigned int>(n));
		++n;
	}
	const std::string text = quoted(hexText(frame, static_cast<unsigned int>(n)));
	if (SerialWriter::sendAll(_serialPortNr, frame, n) < 0)
	{
		trace(COLOUR_FAILURE, " ---toKovra--->> " + text + " FAILED");
		return -1;
	}
	trace(COLOUR_SENT, " ---toKovra--->> " + text + " SUCCESS");
	return 1;
}

// Collects a frame from as many reads as it takes. The expected size is unknown (-1) until the
// length octet has arrived, and each arrival restarts the silence limit. Both frame kinds end at
// octet + 1 bytes, so they differ only in where the octet stands and in the start-byte and status
// checks, which apply to replies alone.
int fromKovra(unsigned char* buffer, unsigned int capacity, int timeoutUs, int lengthIndex)
{
	::usleep(100000);
	if (capacity > 0)
		buffer[0] = 0;
	int n = poll(buffer, capacity);

	unsigned int received = 0;
	long expected = -1;
	long remainingUs = timeoutUs;
	bool complete = false;
	for (;;)
	{
		if (n > 0)
		{
			// Only the first bytes of a reply are checked for the start byte; a 0x20 further on in
			// the junk is not searched for.
			if (expected < 0 && lengthIndex >= 1 && received == 0 && buffer[0] != START_BYTE)
			{
				// Junk: drain what the port holds, keeping it for the trace, never beyond the buffer.
				std::string junk = hexText(buffer, static_cast<unsigned int>(n));
				while ((n = poll(buffer, capacity)) > 0)
					junk += hexText(buffer, static_cast<unsigned int>(n));
				trace(COLOUR_FAILURE, " <<--fromKovra-- " + quoted(junk) + " JUNK ON SERIAL PORT!");
				return -2;
			}
			received += static_cast<unsigned int>(n);
			// An octet of 7 announces 8 bytes in all. The octet may come in a later read than the
			// start byte, so this is tried after each arrival.
			if (expected < 0 && received > static_cast<unsigned int>(lengthIndex))
				expected = static_cast<long>(buffer[lengthIndex]) + 1;
			remainingUs = timeoutUs;
		}
		if (expected >= 0 && received >= static_cast<unsigned long>(expected))
		{
			complete = true;
			break;
		}
		// Only the sleeps between reads are counted: 500000 microseconds run out after 17 empty
		// rounds of 30000. A negative limit does not end the loop here.
		if (timeoutUs >= 0 && remainingUs <= 0)
			break;
		::usleep(30000);
		if (remainingUs > 0)
			remainingUs -= 30000;
		n = poll(buffer + received, capacity - received);
	}

	const std::string text = quoted(hexText(buffer, received));
	// A zero octet or bytes beyond the announced size are refused too and share the time-out
	// result, so exchange() sends again for them. The order matters: the octet is looked at only
	// once a frame is complete.
	if (!complete || buffer[lengthIndex] == 0 || received != static_cast<unsigned long>(expected))
	{
		trace(COLOUR_FAILURE, " <<--fromKovra-- " + text + " " + std::to_string(timeoutUs) + "microS TIMEOUT!");
		return -1;
	}
	const bool reply = lengthIndex >= 1;
	// Status 0x82 with a carried message whose own status, at byte 12, has the top bits 110: 0xC3
	// & 0xE0 gives 0xC0, for example. The size test comes before byte 12 is read.
	const bool rejected = reply && buffer[4] == 0x82 && received > 12 && (buffer[12] & 0xE0) == 0xC0;
	// An error status of the module itself only changes the colour; the byte count is still
	// returned. sendDataFromMaster therefore tests byte 4 on its own.
	const bool failed = rejected || (reply && (buffer[4] & 0xE0) == 0xC0);
	trace(failed ? COLOUR_FAILURE : COLOUR_GOOD, " <<--fromKovra-- " + text);
	return rejected ? 0 : static_cast<int>(received);
}

int writeRegister(unsigned char* data, unsigned int serialAddress, int reg, int offset, int count)
{
	// The frame, checksum included, must fit MAX_FRAME bytes and its length octet one byte.
	if (count < 0 || WRITE_FRAME_SIZE + static_cast<unsigned int>(count) > MAX_FRAME)
		return -1;
	std::vector<unsigned char> frame = {START_BYTE, static_cast<unsigned char>(8 + count), static_cast<unsigned char>(serialAddress), 1, 1,
		static_cast<unsigned char>(reg), static_cast<unsigned char>(offset >> 8), static_cast<unsigned char>(offset),
		static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)};
	frame.insert(frame.end(), data, data + count);
	unsigned char reply[WRITE_REPLY_CAPACITY];
	return exchange(frame, reply, WRITE_REPLY_CAPACITY);
}

int readRegister(unsigned char* reply, unsigned int capacity, unsigned int serialAddress, int reg, int offset, int count)
{
	std::vector<unsigned char> frame;
	if (reg < 0)
	{
		// Bytes 2 to 4 give a length octet of 3. A fetch has no register, so offset and count are
		// ignored.
		frame = {START_BYTE, FETCH_FRAME_SIZE - FRAME_OVERHEAD, static_cast<unsigned char>(serialAddress), 0, 2};
	}
	else
	{
		frame = {START_BYTE, READ_FRAME_SIZE - FRAME_OVERHEAD, static_cast<unsigned char>(serialAddress), 0, 0,
			static_cast<unsigned char>(reg), static_cast<unsigned char>(offset >> 8), static_cast<unsigned char>(offset),
			static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)};
	}
	return exchange(frame, reply, capacity);
}

int waitForEventLineInterrupt(TulGPIO& eventLine, int timeoutMs)
{
	// Checked before waiting, since a line that is already low may bring no further edge.
	if (level(eventLine) == TulGPIO::LOW)
	{
		say("The Event line is already low");
	}
	else
	{
		struct pollfd edge = {eventLine.fdOpenValueNoneBlocking(), POLLPRI, 0};
		const int result = ::poll(&edge, 1, timeoutMs);
		if (result < 0)
		{
			say("ERROR: Event line interrupt polling failed, error-code: " + std::to_string(result));
			eventLine.fdCloseValue();
			return result;
		}
		if (result > 0)
		{
			if (edge.revents & POLLPRI)
			{
				// Take the edge: sysfs signals it until the value is read again from the start.
				char value[64];
				::lseek(edge.fd, 0, SEEK_SET);
				if (::read(edge.fd, value, sizeof value) < 0)
				{
					// The level is read again below; a failed read here only leaves the edge pending.
				}
			}
			say("Event line interrupt: " + std::to_string(result));
		}
		else if (level(eventLine) != TulGPIO::LOW)
		{
			say("Event line interrupt timeout of " + std::to_string(timeoutMs) + " milliseconds");
			unsigned char one = 1;
			// After silence, 1 is written to each of these registers. The outcome of the writes
			// does not change the result, which stays 0.
			for (int reg: EVENT_CLEAR_REGISTERS)
				writeRegister(&one, static_cast<unsigned int>(_masterSerialAddress), reg, 0, 1);
			return 0;
		}
		else
		{
			// The level counts more than the missing edge: the event status is read as if the
			// interrupt had come.
			say("Event line brought low, but missing interrupt???");
		}
	}

	unsigned char reply[MAX_FRAME] = {};
	const int result = readRegister(reply, MAX_FRAME, static_cast<unsigned int>(_masterSerialAddress), REG_EVENT_STATUS, 0, 2);
	// Two data bytes make a reply of 8: start, length 7, address, counter, status, flags, number
	// of messages, checksum. The flags are thus at index 5 and the message count at index 6.
	if (result <= 0 || reply[0] != START_BYTE || reply[1] != EVENT_STATUS_LENGTH)
	{
		std::cout << colour(COLOUR_FAILURE) << "UPS! Unexpected answer" << colour(COLOUR_DEFAULT) << std::endl;
		return result;
	}
	const unsigned char flags = reply[5];
	std::string line = colour(COLOUR_GOOD);
	// Flags of 0x12 have bits 1 and 4 set, which shows YES for "Msg received" and "PLC complete"
	// and NO for the other four.
	for (int bit = 0; bit < 6; ++bit)
		line += std::string(EVENT_FLAGS[bit]) + ((flags >> bit) & 1 ? "YES" : "NO");
	line += "  # of msg=" + std::to_string(reply[6]) + colour(COLOUR_DEFAULT);
	say(line);
	say(std::string("The Event line is now ") + (level(eventLine) == TulGPIO::LOW ? "0V" : "3.3V"));
	if (flags & FLAG_MSG_RECEIVED)
		return readRegister(reply, MAX_FRAME, static_cast<unsigned int>(_masterSerialAddress), -1, -1, -1);
	return result;
}

// Handles an event still pending on the line, fills in the variable bytes of the frame, sends it
// once, and leaves the event that follows the reply to waitForEventLineInterrupt.
int sendDataFromMaster(TulGPIO& eventLine, const char* frameText, bool tagWithMessageId)
{
	// The frame is built in MAX_FRAME bytes, the last kept for the checksum; it needs at least the
	// bytes up to the operation.
	const std::string text(frameText);
	const unsigned int size = static_cast<unsigned int>(text.size() / 2);
	if (text.size() % 2 != 0 || size >= MAX_FRAME || (size > 0 && size < MIN_MASTER_FRAME))
	{
		say("String to send is invalid length: " + std::to_string(text.size()));
		return -1;
	}
	if (level(eventLine) == TulGPIO::LOW)
	{
		say("UPS!!!");
		waitForEventLineInterrupt(eventLine, EVENT_WAIT_MS);
	}
	unsigned char frame[MAX_FRAME] = {};
	// Empty text passes the length check above and is turned away here.
	if (size == 0 || hex2data(frameText, frame, size) != 0)
	{
		say("Can not convert string to binary");
		return -1;
	}
	// A frame of 17 bytes without checksum gets 15 here and, at byte 12, an inner length of 4 for
	// the bytes behind it.
	frame[1] = static_cast<unsigned char>(size - 2);
	frame[3] = static_cast<unsigned char>(_masterMessageId);
	if (size > INNER_LENGTH_BYTE)
		frame[INNER_LENGTH_BYTE] = static_cast<unsigned char>(size - INNER_LENGTH_BYTE - 1);
	// Overwrites the last byte given in the text; the frame does not grow.
	if (tagWithMessageId)
		frame[size - 1] = static_cast<unsigned char>(_masterMessageId);
	// Runs from 0 to 254 and back to 0. The id is used up even when the send below fails.
	_masterMessageId = (_masterMessageId + 1) % 255;

	if (toKovra(frame, 0, true) < 0)
		return -1;
	const std::string sent = hexText(frame, size + 1);
	unsigned char reply[MAX_FRAME] = {};
	const int result = fromKovra(reply, MAX_FRAME, REPLY_TIMEOUT_US, 1);
	if (result == -1)
	{
		_logStream << "(2) Rcv. timeout waiting for response to " << sent << "\" No retry" << std::endl;
		return -1;
	}
	if (result == -2)
		return -1;
	if ((reply[4] & 0xE0) == 0xC0)
	{
		// At most 256, so the octet cannot lead past the end of reply.
		const unsigned int replySize = reply[1] + 1u;
		_logStream << "(2) Reject " << quoted(hexText(reply, replySize)) << " received when sending \"" << sent << std::endl;
		return -1;
	}
	return waitForEventLineInterrupt(eventLine, EVENT_WAIT_MS);
}

void slave()
{
	unsigned char info[2 * MAX_FRAME];
	readRegister(info, sizeof info, 1, REG_SLAVE_INFO, 0, 6);
	unsigned char frame[MAX_FRAME];
	unsigned char answer[MAX_FRAME];
	for (;;)
	{
		const int n = fromKovra(frame, MAX_FRAME, -1, 0);
		if (n > 0)
		{
			// Drops the count and mirrors the rest: 3, a, b, c is answered with c, b, a. An
			// accepted frame has at least 2 bytes, so toKovra gets a length of 1 or more and does
			// not fall back on the length octet.
			for (int i = 1; i < n; ++i)
				answer[n - 1 - i] = frame[i];
			toKovra(answer, n - 1, false);
		}
	}
}

unsigned char appendChecksum(unsigned char* data, unsigned int length)
{
	unsigned char sum = 0;
	for (unsigned int i = 0; i < length; ++i)
		sum = static_cast<unsigned char>(sum + data[i]);
	// If the bytes add up to 0xD7 modulo 256, the checksum is 0x29 and the whole frame adds up to
	// 0. A sum of 0 gives 0x100, which the cast turns into 0. The buffer needs room for length + 1
	// bytes.
	data[length] = static_cast<unsigned char>(0x100 - sum);
	return data[length];
}

int hex2data(const char* text, unsigned char* output, unsigned int count)
{
	const std::string digits(text);
	// Text longer than needed is accepted and its tail ignored. When a bad pair turns up later,
	// the bytes before it have already been written to output.
	if (digits.empty() || digits.size() % 2 != 0 || digits.size() < 2ul * count)
		return -1;
	for (unsigned int i = 0; i < count; ++i)
	{
		const int high = hexDigit(digits[2 * i]);
		const int low = hexDigit(digits[2 * i + 1]);
		if (high < 0 || low < 0)
			return -1;
		output[i] = static_cast<unsigned char>(high << 4 | low);
	}
	return 0;
}

void data2Hex(const unsigned char* data, unsigned int count, char* text)
{
	static const char DIGITS[] = "0123456789ABCDEF";
	for (unsigned int i = 0; i < count; ++i)
	{
		text[2 * i] = DIGITS[data[i] >> 4];
		text[2 * i + 1] = DIGITS[data[i] & 0x0F];
	}
	text[2 * count] = '\0';
}

std::string getTime()
{
	const std::time_t now = std::time(nullptr);
	std::tm local;
	::localtime_r(&now, &local);
	char text[16];
	std::strftime(text, sizeof text, "%H:%M:%S", &local);
	return text;
}

} } } // namespace ZT::Tools::BbSocket
