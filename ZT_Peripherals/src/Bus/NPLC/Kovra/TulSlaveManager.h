//
// TulSlaveManager.h
//
// The bus manager of a controller that answers another controller's power-line master.
//

#ifndef ZT_Peripherals_Bus_NPLC_Kovra_TulSlaveManager_INCLUDED
#define ZT_Peripherals_Bus_NPLC_Kovra_TulSlaveManager_INCLUDED

#include "Bus/NPLC/Kovra/TulKovraManager.h"
#include "Bus/PortFailureLog.h"

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

class KovraPacketManager;

class TulSlaveManager: public TulKovraManager
	/// The power-line slave bus. The local plug-in board forwards every power-line message meant
	/// for this controller over the serial line unasked, in frames
	///
	///     0x20, frame size - 3, serial address, board's frame counter, 0xA8, one sequence, checksum
	///
	/// and takes the answers in frames that echo serial address and counter with operation 8. The
	/// slave acknowledges the master's sequences, publishes each complete packet as a COV_EVENT
	/// (port 0, an octet string beginning with the packet's command byte) to its subscribers, waits
	/// for their RESULT carrying the id of that event and sends its first value back to the master
	/// as an answer packet (command type 0x10) under the request's packet id.
	///
	/// Before it serves the line it makes sure the board's mode register 0x8D holds 8 and takes the
	/// time it waits for its upper layer from register 0xA4. Everything runs on the bus thread.
	///
	/// A wait that fails (LOG_WAIT_FAILED) is logged through a port failure log, so that failed
	/// waits pass after pass cost a few entries and console lines, not one every 100 ms.
{
public:
	static constexpr unsigned char OP_FROM_BOARD = 0xA8;
	static constexpr unsigned char OP_TO_BOARD = 8;
		/// Operation octets of the frames between board and slave.

	static constexpr unsigned int LOG_REGISTER_UNREADABLE = 557;
	static constexpr unsigned int LOG_MODE_NOT_SET = 558;
	static constexpr unsigned int LOG_WAIT_FAILED = 559;

	TulSlaveManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers, unsigned char busNumber);
		/// No awaited notification, status port not yet looked up, send state 1.

	~TulSlaveManager() override;

	void run() override;
		/// Sets the bus up, waits for the first notification, then alternates set-up passes (every
		/// 3 s until mode and upper-layer wait are known) and receive passes of at most 300 ms
		/// (100 ms after traffic), checking the queue once per pass, until a STOP_RUNNING.

	void initBus() override;
		/// Binds the serial port and discards whatever the board sent before.

	bool publishCOV() const override;
		/// True: the packets reach the upper layer as COV events.

	int getDummyPort();
		/// The bus's status port (property id 255), looked up once; -2 when the bus has none.

	void enquePassthroughtRequest(const KovraPacketManager& packet);
		/// Publishes the collected packet to the COV-event subscribers and remembers the id of the
		/// notification as the one the answer must carry.

	int sndApplicativeMsg(const ZT::Utility::OctetBuffer& payload, unsigned char serialAddress, unsigned char frameCounter);
		/// Sends payload to the master in one frame with operation 8, echoing the serial address and
		/// counter of the board's frame being answered; the port's send result.

	static int upperLayerWaitMs(const ZT::Utility::OctetBuffer& registerA4);
		/// The wait for the upper layer's answer from the content of register 0xA4: the big-endian
		/// value, 5 ms less when it is above 10; 0 or less waits without limit.

	int awaitedNotificationId() const { return _awaitedId; }

protected:
	bool handleFrame(const ZT::Utility::OctetBuffer& frame, KovraPacketManager& packets);
		/// Takes one checked frame of the board: an acknowledgement of the answer being sent, or a
		/// sequence of the master's packet; a whole packet goes to the upper layer. True when the
		/// worker shall stop.

private:
	void setUpPass();
	bool receivePass(KovraPacketManager& packets);
		/// True when the worker shall stop.
	bool awaitAnswer(const ZT::Utility::OctetBuffer& frame, KovraPacketManager& packets, int commandType);
	void answer(const ZT::Utility::OctetBuffer& frame, const ZT::Utility::OctetBuffer& payload);
		/// Sends payload to the master in reply to the board's frame.
	void sendNak(const ZT::Utility::OctetBuffer& frame, unsigned char packetId);
	void indicateIdle();

	int _awaitedId;
	int _statusPortId;
	int _sendState;
		/// 1 after a received frame, 0 after a successful send, 2 after a failed one, 3 and 4
		/// while the idle passes indicate the outcome on the status port.
	int _mode;
	int _waitMs;
	bool _modeKnown;
	bool _waitKnown;
	int _receiveTimeoutUs;
	ZT::Peripherals::Bus::PortFailureLog _waitFailures;
		/// The failed waits (559) as the failed transfers of the bus's status port (0 without one):
		/// a board that sends what starts no frame at every pass is logged, and shown on the console,
		/// when it starts, every PORT_FAILURE_REPEAT_SECONDS while it goes on, and when the board's
		/// next frame comes, with the count of the waits left out.
};

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra

#endif // ZT_Peripherals_Bus_NPLC_Kovra_TulSlaveManager_INCLUDED
