//
// TulMasterManager.h
//
// The bus manager of a power-line master bus: APDUs to and from the devices behind the plug-in boards.
//

#ifndef ZT_Peripherals_Bus_NPLC_Kovra_TulMasterManager_INCLUDED
#define ZT_Peripherals_Bus_NPLC_Kovra_TulMasterManager_INCLUDED

#include "Bus/NPLC/Kovra/KemMasterGatewayTable.h"
#include "Bus/NPLC/Kovra/KovraPacketManager.h"
#include "Bus/NPLC/Kovra/TulKovraManager.h"
#include "ZT_Peripherals/DataApduGwCmd.h"

#include <Poco/Clock.h>

#include <cstdint>
#include <deque>
#include <functional>

namespace ZT {
namespace Peripherals {
namespace Bus {
namespace NPLC {
namespace Kovra {

class TulMasterManager: public TulKovraManager
	/// Carries the APDU gateway's requests (NotificationApduGw on the pass-through port) to the
	/// remote devices behind the plug-in boards and brings their answers back. A request becomes a
	/// packet that goes out sequence by sequence as pass-through frames through the local board
	/// (serial address 1-3) that the gateway table names for the device. A board announces a received
	/// power-line message on its event line; the read of that serial address's event-line port drives
	/// the receive path. Each serial address has one request in progress and a queue of waiting ones;
	/// a request without an answer 70 s after the last frame the board took ends with an error.
	///
	/// Answers go to the requester's reply queue as RESULT (the remote answer as payload) or ERROR
	/// (payload 00 00 00 0C whatever the cause); clock messages are never answered. Broadcasts
	/// (no device instance, no 48-bit MAC) and native writes are refused.
	///
	/// Everything but getPassthroughPort() runs on the bus thread.
{
public:
	using MicrosecondClock = std::function<Poco::Clock::ClockVal()>;
		/// A monotonic time in microseconds.

	static constexpr Poco::Clock::ClockVal RESPONSE_TIMEOUT_US = 70000000;
	static constexpr int ERR_NO_REPLY = -254;
	static constexpr int ERR_STATUS = -252;
	static constexpr int ERR_RX_UNEXPECTED = -34;
	static constexpr int ERR_TX_FULL = -32;
	static constexpr int ERR_NO_SEQUENCE = -303;
	static constexpr int ERR_ANSWER_REFUSED = -304;
	static constexpr int ERR_TRANSMISSION = -305;
	static constexpr int ERR_SHORT_MESSAGE = -306;
	static constexpr int ERR_RX_READ = -307;
	static constexpr int ERR_IRQ_READ = -308;
	static constexpr int ERR_TIMEOUT = -555;
	static constexpr int ERR_REFUSED = -666;
	static constexpr int ERROR_PAYLOAD = 12;
		/// Failure codes of a request; every one is answered with the payload ERROR_PAYLOAD.

	struct DataPassthroughRequest
		/// One queued request, copied from the command.
	{
		DataApduGwCmd::Action action = DataApduGwCmd::APDU_REQUEST;
		int deviceInstance = -1;
		std::uint64_t mac = ~std::uint64_t(0);
		int idPassthroughPort = -1;
		int serialAddress = -1;
		int requestTag = -1;
		ZT::Utility::OctetBuffer payload;
		Poco::NotificationQueue* pReplyQueue = nullptr;
		int notificationId = 0;
	};

	struct DataAtSerialAddress
		/// The state of one serial address.
	{
		int serialAddress = 0;
		int idEventLinePort = -1;
		bool eventLinePortKnown = false;
		std::deque<DataPassthroughRequest> requests;
		KovraPacketManager outgoing;        /// Packet id 0 while the address is idle.
		KovraPacketManager incoming;        /// The remote answer being collected.
		Poco::NotificationQueue* pReplyQueue = nullptr;
		int notificationId = 0;
		int deviceInstance = -1;
		std::uint64_t mac = ~std::uint64_t(0);
		int requestTag = -1;
		int commandSerialAddress = -1;
		Poco::Clock::ClockVal sentAt = 0;   /// When the board last took a frame; 0: nothing pending.
		int retriesLeft = 0;
		ZT::Utility::OctetBuffer lastSequence;
		int lastResult = 0;
	};

	TulMasterManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers, unsigned char busNumber);
		/// The gateway table of the bus, three idle serial addresses, the steady clock.

	~TulMasterManager() override;

	void setClock(const MicrosecondClock& now);
		/// Replaces the clock of the send times and the response time-out (before the bus runs).

	void initBus() override;
		/// Opens the port, waits 2 s for the boards, loads the gateway table and empties the boards'
		/// receive buffers.

	int apduGwCmd(const DataPortInfo& info, const NotificationApduGw& nf) override;
	void nativeKovra(NotificationKovra* pNf) override;

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) override;
		/// A read of an event-line port runs the receive path of its serial address and answers one
		/// octet (its result, 0 when negative); any other port answers -1.

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// Accepted without effect.

	int runTimeoutMs() override;
	void runTimeoutExpire() override;
	void afterSubscribe(ZT::Utility::Notification::ACTION filter, Poco::NotificationQueue* pQueue) override;
	DataPassthroughPort getPassthroughPort(unsigned int deviceInstance) override;

	static unsigned char getCommandType(DataApduGwCmd::Action action);
		/// 0x20 for APDU requests (5, 10), 0x30 for clock messages (11), else 0x00.

protected:
	int startNextPassthroughRequest(DataAtSerialAddress& at);
	int sendPassthroughRequestSequence(DataAtSerialAddress& at, const ZT::Utility::OctetBuffer* pAck);
	int sendPassthrough(DataAtSerialAddress& at, const ZT::Utility::OctetBuffer& sequence);
	int retry(DataAtSerialAddress& at);
	int eventLineInterrupt(DataAtSerialAddress& at);
	int managePassthroughResponse(DataAtSerialAddress& at, const ZT::Utility::OctetBuffer& message);
	int clearPLRXBuffer(int serialAddress, bool verbose);
	void enqueueResponse(DataAtSerialAddress& at, ZT::Utility::Notification::ACTION action, DataApduGwCmd::Action cmdAction,
		const ZT::Utility::OctetBuffer& payload, bool temporary);
	void enqueueResponseResult(DataAtSerialAddress& at);
	void enqueueResponseError(DataAtSerialAddress& at, int code, bool temporary = false);
	void afterResponseSent(DataAtSerialAddress& at);
	int getEventLineIrqPort(DataAtSerialAddress& at);
	bool getGwTableRecord(int deviceInstance, std::uint64_t mac, KemMasterGatewayTable::DataGwTableRecord& record) const;
	int nativeSetTarget(const NotificationKovra& request, NotificationKovra& answer) const;
	void nativeResponse(NotificationKovra* pAnswer);

private:
	DataAtSerialAddress* stateOf(int serialAddress);
	Poco::Clock::ClockVal now() const;

	KemMasterGatewayTable _gwTable;
	DataAtSerialAddress _at[3];
	Poco::Clock::ClockVal _responseTimeoutUs;
	MicrosecondClock _now;
};

} } } } } // namespace ZT::Peripherals::Bus::NPLC::Kovra

#endif // ZT_Peripherals_Bus_NPLC_Kovra_TulMasterManager_INCLUDED
