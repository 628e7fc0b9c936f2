//
// KovraFrame.h
//
// The link frames between the controller and its power-line plug-in boards.
//

#ifndef ZT_Peripherals_Bus_NPLC_Kovra_KovraFrame_INCLUDED
#define ZT_Peripherals_Bus_NPLC_Kovra_KovraFrame_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <cstdint>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

class KovraFrame
	/// Builds the host's link frames and checks the boards' replies, without I/O, so that the
	/// serial exchange and the decoding of what a board sent can be driven apart.
	///
	/// A frame is 0x20, a length byte (frame size - 3), the serial address, the frame counter, the
	/// operation, its fields (multi-octet fields big-endian) and a checksum that makes all octets of
	/// the frame add up to 0 modulo 256.
{
public:
	static constexpr unsigned char START_BYTE = 0x20;
	static constexpr unsigned char OP_READ = 0;
	static constexpr unsigned char OP_WRITE = 1;
	static constexpr unsigned char OP_READ_RX_BUFFER = 2;
	static constexpr unsigned char OP_PASSTHROUGH = 3;

	static constexpr unsigned int LOG_NO_REPLY = 551;
	static constexpr unsigned int LOG_WRITE_REPLY_SIZE = 552;
	static constexpr unsigned int LOG_CHECKSUM = 553;
	static constexpr unsigned int LOG_COUNTER = 554;
	static constexpr unsigned int LOG_REGISTER_ERROR = 555;
	static constexpr unsigned int LOG_RX_BUFFER_ERROR = 556;
		/// Log definitions of the link.

	static constexpr int ERR_ADDRESS = -1;
	static constexpr int ERR_NO_REPLY = -2;
	static constexpr int ERR_CHECKSUM = -255;
	static constexpr int ERR_COUNTER = -301;

	struct ReplyCheck
		/// What a read reply came to: the result of the read and the log entry it calls for.
	{
		int result = 0;
		unsigned int logDef = 0;      /// 0: nothing to log.
		int status = 0;               /// The status octet (log 555, 556).
		int errorCode = 0;            /// Octet 5 of an error reply (log 555).
		int counterReceived = 0;      /// Octet 3 of a reply of another frame (log 554).
	};

	static unsigned char getChecksum(const ZT::Utility::OctetBuffer& frame);
		/// The checksum of every octet but the last; 0 for a buffer shorter than 2 octets.

	static void setChecksum(ZT::Utility::OctetBuffer& frame);
		/// Writes the checksum into the last octet; nothing for a buffer shorter than 2 octets.

	static bool validateChecksum(const ZT::Utility::OctetBuffer& frame);
		/// True when the last octet is the checksum of the octets before it (never under 2 octets).

	static void buildRead(ZT::Utility::OctetBuffer& frame, unsigned char serialAddress, unsigned char counter, unsigned int reg, int offset, int count);
		/// A read of a register (operation 0), or of the receive buffer (operation 2) for register 0.

	static void buildWrite(ZT::Utility::OctetBuffer& frame, unsigned char serialAddress, unsigned char counter, unsigned int reg, int offset, const ZT::Utility::OctetBuffer& data);
		/// A write of data into a register from offset on (operation 1).

	static void buildPassthrough(ZT::Utility::OctetBuffer& frame, unsigned char serialAddress, unsigned char counter, unsigned char messageId, std::uint64_t targetMac, const ZT::Utility::OctetBuffer& payload);
		/// A power-line send of payload (at most 244 octets, the rest is cut) to the board with the low 48 bits of
		/// targetMac (operation 3).

	static ReplyCheck checkReadReply(ZT::Utility::OctetBuffer& reply, int portResult, unsigned char counterSent, bool local, bool receiveBuffer);
		/// Checks the reply of a read whose exchange gave portResult (> 0: the reply's size). On
		/// success the reply becomes its data octets and the result is their number. A reply with a
		/// wrong checksum gives -255, one of another frame -301 (logged unless local), an error status
		/// the negative error code (-(data size) for the receive buffer), a reply too short for a
		/// status octet portResult - 5; a port result of 0 or less is passed on.
};

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra

#endif // ZT_Peripherals_Bus_NPLC_Kovra_KovraFrame_INCLUDED
