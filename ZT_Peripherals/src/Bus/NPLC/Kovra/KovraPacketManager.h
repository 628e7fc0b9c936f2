//
// KovraPacketManager.h
//
// One power-line packet, cut into sequences for sending or collected from them on receipt.
//

#ifndef ZT_Peripherals_Bus_NPLC_Kovra_KovraPacketManager_INCLUDED
#define ZT_Peripherals_Bus_NPLC_Kovra_KovraPacketManager_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <cstdint>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

class KovraPacketManager: public ZT::Utility::OctetBuffer
	/// The payload of one packet with the state of its transfer. A power-line message carries at
	/// most 39 octets, so a packet travels as numbered sequences, each acknowledged (ACK 0x80) or
	/// refused (NAK 0xC0) before the next one goes:
	///
	///     first:     packet id, 1, command byte, L, L octets payload length (big-endian), payload
	///     following: packet id, sequence number 2, 3, ..., command byte, payload
	///     ACK / NAK: packet id, sequence number, 0x80 / 0xC0
	///
	/// The sender cuts with getFirstSequence() and getNextSequence(), the receiver collects with
	/// collectSequence(). No I/O; one thread uses a manager. Packet ids are drawn process-wide.
{
public:
	enum CommandType
		/// The high nibble of the command byte.
	{
		CMD_GATEWAY = 0x00,          /// Other gateway command.
		CMD_UPPER_LAYER_ANSWER = 0x10, /// Answer from the slave's upper layer.
		CMD_APDU = 0x20,             /// BACnet APDU.
		CMD_TIME_SYNC = 0x30,        /// Clock message (DataApduGwTimeSync).
		CMD_RESERVED_40 = 0x40,
		CMD_RESERVED_50 = 0x50,
		CMD_ACK = 0x80,
		CMD_NAK = 0xC0
	};

	static constexpr int MAX_SEQUENCE_SIZE = 39;
	static constexpr int MAX_SEQUENCES = 255;

	KovraPacketManager();
		/// Empty, after reset().

	explicit KovraPacketManager(bool newId);
		/// Empty, with a new packet id when newId, else 0.

	KovraPacketManager(const ZT::Utility::OctetBuffer& payload, unsigned char commandType, bool newId);
		/// setPacket() on an empty manager.

	void setPacket(const ZT::Utility::OctetBuffer& payload, unsigned char commandType, bool newId);
		/// Copies the payload and the command type, draws a new packet id when newId; sequence 0.

	void reset();
		/// Idle: no payload, packet id, sequence number and positions 0, no target MAC.

	static unsigned char getNewPacketID();
		/// The next process-wide packet id, 1-255 (255 is followed by 1).

	static unsigned char getNextSeqNr(unsigned char seqNr);
		/// 1 after 255, else seqNr + 1.

	int getNumLenBytes() const;
		/// The number of octets of the payload length: 1 under 256 octets, 2, 3, else 4.

	void buildSequenceHeader(ZT::Utility::OctetBuffer& buf, unsigned char seqNr) const;
		/// Makes buf at least 2 octets and writes the packet id and seqNr.

	void buildPktHeader(ZT::Utility::OctetBuffer& buf, unsigned char seqNr, unsigned char commandType, unsigned char flags, bool force) const;
		/// Makes buf at least (with force exactly) 3 octets: the sequence header and the command
		/// byte (commandType & 0xF0) | (flags & 0x0F).

	bool getFirstSequence(ZT::Utility::OctetBuffer& out, unsigned char flags);
		/// The first sequence of the packet into out; false for an empty payload. A clock message
		/// goes out in its 9-octet form, its time advanced to the moment of sending.

	bool getNextSequence(ZT::Utility::OctetBuffer& ack);
		/// Turns the receiver's ACK into the next sequence, in place. False for a NAK, a short
		/// acknowledgement or when nothing is left to send; an ACK of another packet becomes a NAK
		/// (result true) for the caller to send back.

	int collectSequence(ZT::Utility::OctetBuffer& seq, unsigned char expectedId);
		/// Adds a received sequence. With expectedId 0 (the slave) a new packet id starts a new
		/// packet, a repeated sequence is taken again, and the completed packet begins with the
		/// command byte; otherwise only sequences of packet expectedId are taken. Results: 0x80
		/// (seq became the ACK), 0xC0 (seq became the NAK), or the command type of a complete
		/// packet (seq unchanged).

	static bool isPktSequence(const ZT::Utility::OctetBuffer& buf);
		/// True for a data sequence (3 octets or more, bit 7 of octet 2 clear).

	static bool isSlaveResponseExpected(unsigned char commandType);
		/// False for command types 0x40 and 0x50.

	bool upperLayerResponseExpected() const;
		/// False for command bytes 0x30-0x4F.

	unsigned char packetId() const { return _packetId; }
	unsigned char sequenceNumber() const { return _seqNr; }
	unsigned char commandByte() const { return _commandByte; }
	int position() const { return _position; }

	std::uint64_t targetMac;
		/// The destination board's MAC; all bits set when unset.

private:
	static void makeNak(ZT::Utility::OctetBuffer& seq);

	unsigned char _packetId;
	unsigned char _seqNr;
	int _position;
	int _savedPosition;
	unsigned char _commandByte;
};

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra

#endif // ZT_Peripherals_Bus_NPLC_Kovra_KovraPacketManager_INCLUDED
