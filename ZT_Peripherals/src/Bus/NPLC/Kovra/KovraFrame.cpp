//
// KovraFrame.cpp
//

#include "Bus/NPLC/Kovra/KovraFrame.h"

#include <algorithm>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

using ZT::Utility::OctetBuffer;

// Builds request frames octet by octet and turns a board's raw reply into data octets or an error
// result. The build methods size the buffer, fill in header and fields and set the checksum last,
// because it covers everything before it. checkReadReply() works in the opposite direction and
// expects the counter that was sent with the request. The methods share no state; the caller owns
// the buffers and supplies the counter.
unsigned char KovraFrame::getChecksum(const OctetBuffer& frame)
{
	if (frame.size() < 2) return 0;
	unsigned char sum = 0;
	// The last octet is left out, so the result is the same before and after the checksum is
	// written, which validateChecksum() depends on.
	for (std::size_t i = 0; i + 1 < frame.size(); ++i) sum = static_cast<unsigned char>(sum + frame[i]);
	// The octets 20 03 01 05 02 (hexadecimal) add up to 0x2B and give 0xD5. A sum of 0 gives
	// 0x100, which the cast turns into 0.
	return static_cast<unsigned char>(0x100 - sum);
}

void KovraFrame::setChecksum(OctetBuffer& frame)
{
	if (frame.size() < 2) return;
	frame[frame.size() - 1] = getChecksum(frame);
}

bool KovraFrame::validateChecksum(const OctetBuffer& frame)
{
	return frame.size() >= 2 && frame[frame.size() - 1] == getChecksum(frame);
}

void KovraFrame::buildRead(OctetBuffer& frame, unsigned char serialAddress, unsigned char counter, unsigned int reg, int offset, int count)
{
	const bool receiveBuffer = reg == 0;
	// A receive buffer read ends after the operation, hence 6 octets with length byte 3; a
	// register read adds five field octets and has length byte 8.
	frame.resize(receiveBuffer ? 6 : 11, false);
	frame[0] = START_BYTE;
	frame[1] = static_cast<unsigned char>(frame.size() - 3);
	frame[2] = serialAddress;
	frame[3] = counter;
	frame[4] = receiveBuffer ? OP_READ_RX_BUFFER : OP_READ;
	if (!receiveBuffer)
	{
		frame[5] = static_cast<unsigned char>(reg);
		frame[6] = static_cast<unsigned char>(offset >> 8);
		frame[7] = static_cast<unsigned char>(offset);
		frame[8] = static_cast<unsigned char>(count >> 8);
		frame[9] = static_cast<unsigned char>(count);
	}
	setChecksum(frame);
}

void KovraFrame::buildWrite(OctetBuffer& frame, unsigned char serialAddress, unsigned char counter, unsigned int reg, int offset, const OctetBuffer& data)
{
	const std::size_t n = data.size();
	frame.resize(11 + n, false);
	frame[0] = START_BYTE;
	frame[1] = static_cast<unsigned char>(n + 8);
	frame[2] = serialAddress;
	frame[3] = counter;
	frame[4] = OP_WRITE;
	frame[5] = static_cast<unsigned char>(reg);
	frame[6] = static_cast<unsigned char>(offset >> 8);
	frame[7] = static_cast<unsigned char>(offset);
	frame[8] = static_cast<unsigned char>(n >> 8);
	frame[9] = static_cast<unsigned char>(n);
	for (std::size_t i = 0; i < n; ++i) frame[10 + i] = data[i];
	setChecksum(frame);
}

void KovraFrame::buildPassthrough(OctetBuffer& frame, unsigned char serialAddress, unsigned char counter, unsigned char messageId, std::uint64_t targetMac, const OctetBuffer& payload)
{
	// The length byte is the limit: 244 payload octets make a frame of 258, and 258 - 3 is 255,
	// the largest value it can hold.
	const std::size_t n = std::min<std::size_t>(payload.size(), 0xFF - 11);
	frame.resize(14 + n, false);
	frame[0] = START_BYTE;
	frame[1] = static_cast<unsigned char>(frame.size() - 3);
	frame[2] = serialAddress;
	frame[3] = counter;
	frame[4] = OP_PASSTHROUGH;
	frame[5] = messageId;
	// Highest octet first: i = 0 shifts by 40 bits, i = 5 by none. Bits above the 48th are
	// dropped.
	for (int i = 0; i < 6; ++i) frame[6 + i] = static_cast<unsigned char>(targetMac >> (8 * (5 - i)));
	frame[12] = static_cast<unsigned char>(n);
	std::copy(payload.begin(), payload.begin() + n, frame.begin() + 13);
	setChecksum(frame);
}

KovraFrame::ReplyCheck KovraFrame::checkReadReply(OctetBuffer& reply, int portResult, unsigned char counterSent, bool local, bool receiveBuffer)
{
	ReplyCheck check;
	if (portResult <= 0)
	{
		check.result = portResult;
		return check;
	}
	// The port reports what it received; never trust a count beyond the buffer.
	const int size = std::min<int>(portResult, static_cast<int>(reply.size()));
	// Four header octets, the status and the checksum need at least 6 octets; a reply of 4 gives
	// -1.
	if (size <= 5)
	{
		check.result = size - 5;
		return check;
	}
	// The buffer may be larger than the reply; it is cut so that the checksum becomes the last
	// octet, where validateChecksum() looks for it.
	reply.resize(static_cast<std::size_t>(size), true);
	if (!validateChecksum(reply))
	{
		check.result = ERR_CHECKSUM;
		check.logDef = LOG_CHECKSUM;
		return check;
	}
	reply.resize(reply.size() - 1, true);
	// Compared only after the checksum matched, so a damaged counter octet is reported as a
	// checksum error and not as a reply to another frame.
	if (reply[3] != counterSent)
	{
		check.result = ERR_COUNTER;
		check.counterReceived = reply[3];
		if (!local) check.logDef = LOG_COUNTER;
		return check;
	}
	check.status = reply[4];
	// Six octets are overhead: a reply of 54 carries 48 data octets.
	const int dataSize = size - 6;
	// Only the upper half of the status decides: 0x80 to 0x8F mean success.
	if ((reply[4] & 0xF0) == 0x80)
	{
		reply.getOctets(reply, 5, -1);
		if (dataSize == 0) reply.resize(0, false);
		check.result = dataSize;
		return check;
	}
	if (receiveBuffer)
	{
		check.result = -dataSize;
		check.logDef = LOG_RX_BUFFER_ERROR;
		return check;
	}
	// A bare error status without a code reads as code 0: the read failed, whatever the board meant.
	check.errorCode = dataSize > 0 ? reply[5] : 0;
	check.result = -check.errorCode;
	check.logDef = LOG_REGISTER_ERROR;
	return check;
}

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra
