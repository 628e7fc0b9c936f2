//
// KovraPacketManager.cpp
//

#include "Bus/NPLC/Kovra/KovraPacketManager.h"

#include "ZT_Peripherals/DataApduGwTimeSync.h"

#include "ZT_Utility/LogHelper.h"

#include <Poco/Mutex.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <random>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

using ZT::Utility::OctetBuffer;

namespace {

// Cuts a payload into numbered sequences of at most 39 octets and puts received ones together
// again. A sender fills the buffer with setPacket(), takes the first sequence from
// getFirstSequence() and feeds each ACK to getNextSequence(), which finds its place from the
// acknowledged number alone. A receiver passes each sequence to collectSequence(), which tracks
// its place in _seqNr and _position and turns the caller's buffer into the reply. Packet id 0
// means idle, so the process-wide id counter, kept under a mutex, hands out 1 to 255.
constexpr std::uint64_t NO_MAC = ~static_cast<std::uint64_t>(0);
constexpr int FIRST_HEADER = 4;         // packet id, sequence number, command byte, L
constexpr int FOLLOWING_HEADER = 3;
constexpr int FOLLOWING_PAYLOAD = KovraPacketManager::MAX_SEQUENCE_SIZE - FOLLOWING_HEADER;

Poco::Mutex packetIdMutex;
bool packetIdSeeded = false;
unsigned int lastPacketId = 0;

int lengthBytesFor(std::size_t size)
{
	if (size < 0x100) return 1;
	if (size < 0x10000) return 2;
	if (size < 0x1000000) return 3;
	return 4;
}

// The largest payload that MAX_SEQUENCES sequences carry with L length octets.
std::size_t maxPayload(int lengthBytes)
{
	// With one length octet this is 34 + 254 * 36 = 9178 octets; each further length octet takes
	// one from the first sequence.
	return static_cast<std::size_t>(KovraPacketManager::MAX_SEQUENCE_SIZE - FIRST_HEADER - lengthBytes)
		+ static_cast<std::size_t>(KovraPacketManager::MAX_SEQUENCES - 1) * FOLLOWING_PAYLOAD;
}

} // namespace

KovraPacketManager::KovraPacketManager()
	: targetMac(NO_MAC)
	, _packetId(0)
	, _seqNr(0)
	, _position(0)
	, _savedPosition(0)
	, _commandByte(0)
{
}

KovraPacketManager::KovraPacketManager(bool newId)
	: KovraPacketManager()
{
	if (newId) _packetId = getNewPacketID();
}

KovraPacketManager::KovraPacketManager(const OctetBuffer& payload, unsigned char commandType, bool newId)
	: KovraPacketManager()
{
	setPacket(payload, commandType, newId);
}

void KovraPacketManager::setPacket(const OctetBuffer& payload, unsigned char commandType, bool newId)
{
	OctetBuffer::operator=(payload);
	_commandByte = commandType;
	// Without newId the old id stays, which on a fresh manager is 0, the idle mark.
	if (newId) _packetId = getNewPacketID();
	_seqNr = 0;
}

void KovraPacketManager::reset()
{
	resize(0, false);
	_packetId = 0;
	_seqNr = 0;
	_position = 0;
	_savedPosition = 0;
	targetMac = NO_MAC;
}

unsigned char KovraPacketManager::getNewPacketID()
{
	Poco::Mutex::ScopedLock lock(packetIdMutex);
	if (!packetIdSeeded)
	{
		std::minstd_rand generator(static_cast<unsigned int>(std::time(nullptr)));
		// The remainder is 0 to 254 and the increment below makes it 1 to 255, so 0 is not handed
		// out.
		lastPacketId = static_cast<unsigned int>(generator() % 255);
		packetIdSeeded = true;
	}
	lastPacketId = lastPacketId >= 255 ? 1 : lastPacketId + 1;
	return static_cast<unsigned char>(lastPacketId);
}

unsigned char KovraPacketManager::getNextSeqNr(unsigned char seqNr)
{
	return seqNr == 255 ? 1 : static_cast<unsigned char>(seqNr + 1);
}

int KovraPacketManager::getNumLenBytes() const
{
	return lengthBytesFor(size());
}

void KovraPacketManager::buildSequenceHeader(OctetBuffer& buf, unsigned char seqNr) const
{
	if (buf.size() < 2) buf.resize(2, true);
	buf[0] = _packetId;
	buf[1] = seqNr;
}

void KovraPacketManager::buildPktHeader(OctetBuffer& buf, unsigned char seqNr, unsigned char commandType, unsigned char flags, bool force) const
{
	// Without force a longer buffer keeps its size, so a caller can size the whole sequence first
	// and have only its first three octets written.
	if (force || buf.size() < 3) buf.resize(3, true);
	buildSequenceHeader(buf, seqNr);
	buf[2] = static_cast<unsigned char>((commandType & 0xF0) | (flags & 0x0F));
}

bool KovraPacketManager::getFirstSequence(OctetBuffer& out, unsigned char flags)
{
	OctetBuffer clockMessage;
	const bool isClock = (_commandByte & 0xF0) == CMD_TIME_SYNC;
	if (isClock) DataApduGwTimeSync(*this).encode(clockMessage, false);
	const OctetBuffer& payload = isClock ? clockMessage : *this;
	if (payload.size() == 0) return false;

	const int lengthBytes = getNumLenBytes();
	const std::size_t room = static_cast<std::size_t>(MAX_SEQUENCE_SIZE - FIRST_HEADER - lengthBytes);
	const std::size_t carried = std::min(room, payload.size());
	out.resize(FIRST_HEADER + lengthBytes + carried, false);

	_seqNr = 1;
	// The flags are kept in the stored command byte because getNextSequence() repeats that byte in
	// the following sequences.
	_commandByte = static_cast<unsigned char>((_commandByte & 0xF0) | (flags & 0x0F));
	buildPktHeader(out, _seqNr, _commandByte, flags, false);
	out[3] = static_cast<unsigned char>(lengthBytes);
	const std::size_t length = payload.size();
	// Highest octet first: a length of 300 (0x012C) goes out as 01 2C.
	for (int i = 0; i < lengthBytes; ++i)
		out[FIRST_HEADER + i] = static_cast<unsigned char>(length >> (8 * (lengthBytes - 1 - i)));
	std::copy(payload.begin(), payload.begin() + carried, out.begin() + FIRST_HEADER + lengthBytes);
	return true;
}

bool KovraPacketManager::getNextSequence(OctetBuffer& ack)
{
	if (ack.size() < 3 || (ack[2] & 0xF0) == CMD_NAK) return false;
	if (ack[0] != _packetId)
	{
		makeNak(ack);
		return true;
	}
	const unsigned char acknowledged = ack[1];
	// Sequence numbers do not wrap within a packet; a packet spans at most 255 sequences.
	if (acknowledged == 0 || acknowledged >= MAX_SEQUENCES) return false;
	// With a payload of 100 octets, ACK 1 gives 36 - 1 - 1 = 34 and sequence 2 takes 36 octets;
	// ACK 2 gives 70 and sequence 3 takes the last 30; ACK 3 gives 106, which is past the end.
	const std::size_t offset = static_cast<std::size_t>(FOLLOWING_PAYLOAD * acknowledged - getNumLenBytes() - 1);
	// With nothing left a further sequence would be empty: the packet is through.
	if (offset >= size()) return false;

	const std::size_t carried = std::min<std::size_t>(FOLLOWING_PAYLOAD, size() - offset);
	ack.resize(FOLLOWING_HEADER + carried, false);
	_seqNr = static_cast<unsigned char>(acknowledged + 1);
	buildPktHeader(ack, _seqNr, _commandByte, _commandByte, false);
	std::copy(begin() + offset, begin() + offset + carried, ack.begin() + FOLLOWING_HEADER);
	return true;
}

int KovraPacketManager::collectSequence(OctetBuffer& seq, unsigned char expectedId)
{
	// Too short for makeNak(), which writes octet 2, so the NAK is built here from the manager's
	// own id and sequence number 1.
	if (seq.size() < 3)
	{
		seq.resize(3, false);
		seq[0] = _packetId;
		seq[1] = 1;
		seq[2] = CMD_NAK;
		return CMD_NAK;
	}
	const bool slave = expectedId == 0;
	if (!slave && seq[0] != expectedId)
	{
		makeNak(seq);
		return CMD_NAK;
	}
	if (slave)
	{
		// A repeat of the sequence taken last. Stepping number and position back makes it the
		// expected one again and lets it overwrite the same octets; a repeated first sequence
		// brings _seqNr to 0 and is parsed from the start.
		if (seq[0] == _packetId && seq[1] == _seqNr && _seqNr != 0)
		{
			_seqNr = static_cast<unsigned char>(_seqNr - 1);
			_position = _savedPosition;
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " RETRY FROM MASTER" << std::endl;
		}
		else if (seq[0] != _packetId)
		{
			reset();
		}
	}
	// Bit 7 marks ACK and NAK, which are not collected. After reset() _seqNr is 0, so only
	// sequence 1 can open a packet.
	if (seq[1] != getNextSeqNr(_seqNr) || (seq[2] & 0x80) != 0)
	{
		makeNak(seq);
		return CMD_NAK;
	}

	std::size_t payloadStart = FOLLOWING_HEADER;
	if (seq[1] == 1)
	{
		// The length is announced by the sender; only what 255 sequences can carry is taken,
		// so a hostile length never sizes the packet.
		const int lengthBytes = seq.size() > 3 ? seq[3] : -1;
		if (lengthBytes < 0 || lengthBytes > 4 || seq.size() < static_cast<std::size_t>(FIRST_HEADER + lengthBytes))
		{
			makeNak(seq);
			return CMD_NAK;
		}
		std::size_t length = 0;
		for (int i = 0; i < lengthBytes; ++i) length = (length << 8) | seq[FIRST_HEADER + i];
		if (length > maxPayload(std::max(lengthBytes, 1)))
		{
			makeNak(seq);
			return CMD_NAK;
		}
		payloadStart = static_cast<std::size_t>(FIRST_HEADER + lengthBytes);
		// More payload than announced would run past the end of the buffer sized below.
		if (seq.size() - payloadStart > length)
		{
			makeNak(seq);
			return CMD_NAK;
		}
		// The slave's packet has one octet more for the command byte in front: a length of 100
		// gives 101 octets, and after a first sequence with 34 of them _position is 35.
		resize(length + (slave ? 1 : 0), false);
		_position = 0;
		_savedPosition = 0;
		if (slave) (*this)[_position++] = seq[2];
		_commandByte = seq[2];
		_packetId = seq[0];
		_seqNr = 1;
	}
	else
	{
		if (seq[0] != _packetId || seq.size() - payloadStart > size() - static_cast<std::size_t>(_position))
		{
			makeNak(seq);
			return CMD_NAK;
		}
		_seqNr = seq[1];
		// Kept so that a repeat of this sequence can go back to where it began.
		_savedPosition = _position;
	}

	const std::size_t carried = seq.size() - payloadStart;
	std::copy(seq.begin() + payloadStart, seq.end(), begin() + _position);
	_position += static_cast<int>(carried);

	// Bit 7 was ruled out above, so a command type of 0x00 to 0x70 cannot be mistaken for the ACK
	// or NAK result. An announced length of 0 is complete at the first sequence.
	if (static_cast<std::size_t>(_position) == size()) return seq[2] & 0xF0;
	seq.resize(3, true);
	seq[0] = _packetId;
	seq[1] = _seqNr;
	seq[2] = CMD_ACK;
	return CMD_ACK;
}

bool KovraPacketManager::isPktSequence(const OctetBuffer& buf)
{
	return buf.size() >= 3 && (buf[2] & 0x80) == 0;
}

bool KovraPacketManager::isSlaveResponseExpected(unsigned char commandType)
{
	const unsigned char type = commandType & 0xF0;
	return type != CMD_RESERVED_40 && type != CMD_RESERVED_50;
}

bool KovraPacketManager::upperLayerResponseExpected() const
{
	// The master uses this to end a clock message without an answer to its requester.
	return _commandByte < 0x30 || _commandByte > 0x4F;
}

void KovraPacketManager::makeNak(OctetBuffer& seq)
{
	// Octets 0 and 1 stay as received, so the NAK names the sequence it refuses. The caller must
	// make sure that seq has at least 3 octets.
	seq[2] = CMD_NAK;
	seq.resize(3, true);
}

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra
