//
// TulBusManagerModbus.h
//
// The bus manager of Modbus RTU and TCP buses.
//

#ifndef ZT_Peripherals_Bus_Modbus_TulBusManagerModbus_INCLUDED
#define ZT_Peripherals_Bus_Modbus_TulBusManagerModbus_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include <Poco/Clock.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _modbus modbus_t;

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataDevPort;
class DataUrlPort;

namespace Modbus {

class TulBusManagerModbus: public TulBusManager
	/// A Modbus master on libmodbus for buses of type 201. The bus topology chooses the transport:
	/// 1 Modbus TCP to the url and service of each port's device, 2 Modbus RTU on the bus's serial
	/// line in RS-232 mode, 3 the same in RS-485 mode.
	///
	/// Every port is one item range of one slave (the device address): bits 16 to 23 of its
	/// property_id are the function code (1 coils, 2 discrete inputs, 3 holding registers, 4 input
	/// registers), bits 0 to 15 the protocol address of the first item. A port of N octets moves N
	/// coils or inputs (one octet each, 0 or 1) or N / 2 registers.
	///
	/// Numeric values are reordered after a read: with swap_bytes_in_word the two octets of every
	/// register are exchanged, and a 4-octet value of a port without msb_first has its two
	/// registers exchanged, so that the base decodes the most significant octet first. Writes
	/// apply the inverse, so that a written value reads back unchanged.
	///
	/// The line (RTU) or the connection (TCP) stays open while consecutive transfers address the
	/// same slave and endpoint; it is reopened for every change. A read that times out is tried
	/// three times; an input/output error restarts the line and tries once more.
	///
	/// An answer of another slave id than the request's is not its answer (behind a gateway it is
	/// another device's): the transfer fails as with an answer of another transaction. On TCP the
	/// connection is used again only while it is in step: after a transfer that timed out or got an
	/// answer that is not its request's it is closed, so that late answers die with it, and one
	/// that holds octets or was closed by the server when the next transfer starts is opened again.
	/// On a serial line, whose answers carry nothing that ties them to a request, the line is read
	/// empty before every request, and after such a transfer until it stays quiet for the read's
	/// time-out (at most three of them), so that a late answer or noise is never taken for the
	/// answer to the next request. A read that meets a reset connection starts
	/// afresh once, as after an input/output error. Failures are logged through the base's
	/// per-port failure log.
	///
	/// A transfer that fails has the reliability communication failure, or unreliable-other for an
	/// exception answer (the device's own refusal) and a serial line that cannot be set up. A device whose
	/// read timed out in all its attempts (on RTU with the line quiet after them: a slave that answers late
	/// still answers) rests: its transfers fail at once, until a single attempt after 1 s, then after rests
	/// that double to 4 s while it stays silent, so that it holds the bus for one time-out per rest and the
	/// other devices keep their poll periods. A write the device did not take (no answer, an exception
	/// answer, an echo of other items) is kept and sent again before every read of its items until the
	/// device takes it; until then those reads fail with the write's reliability, so that the commanded
	/// value never reads as in force. A newer write of the items replaces it.
	///
	/// Everything runs on the bus thread; the class holds no lock.
{
public:
	TulBusManagerModbus(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
		std::vector<Subscriber>* subscribers);
		/// No context, no connection: RTU sets up its context in initBus(), TCP with its first
		/// transfer.

	~TulBusManagerModbus() override;
		/// Closes and frees the context.

	void initBus() override;
		/// RTU: loads the serial settings of the bus and creates the context (the line is opened
		/// by the first transfer). A context that cannot be created is logged (509); the next
		/// transfer tries again.

	DataPortInfo* getNewPortInfo() override;
		/// A DataPortInfoModbus on TCP, a plain DataPortInfo otherwise.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int retry) override;
		/// Sends a write of the port's items that the device has not taken yet, then reads the
		/// items into buffer. 0 on success, else the reliability of the failure. retry counts the
		/// attempts already made (0 from the base). An unknown function code throws
		/// Poco::InvalidArgumentException (505).

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int retry) override;
		/// Writes buffer to the port's coils or holding registers. 0 on success, else the
		/// reliability of the failure, and the write is kept to be sent again. A buffer whose
		/// length is not the port's octet count throws
		/// Poco::RangeException (507); a port that cannot be written (discrete inputs, input
		/// registers, unknown function code) throws Poco::InvalidArgumentException (506).

	bool bytesReorderedIfNeeded() const override;
		/// True: readRegister() delivers numeric values most significant octet first.

	int prepareTransfer(const DataPortInfo* pInfo, int& functionCode, int& address);
		/// Splits property_id into function code and address and makes the context ready for the
		/// port's slave (and endpoint on TCP), with the port's read time-out as response
		/// time-out. 0 when ready; negative with errno set when not.

	void closeModbus(bool close);
		/// Frees the context, closing it first when close is true; no slave is connected then.

	void closePortCompleetly();
		/// Closes and frees the context and forgets the serial settings and the endpoint; the
		/// next transfer sets everything up again from the configuration.

	static void reorderAfterRead(const DataPortInfo& info, ZT::Utility::OctetBuffer& buffer);
		/// The reordering of the octets that a read delivers in the processor's word order.

	static void reorderBeforeWrite(const DataPortInfo& info, ZT::Utility::OctetBuffer& buffer);
		/// The inverse of reorderAfterRead() for the octets that the base hands to a write: the
		/// value's encoding by the port's msb_first (or, for a bit field, the merged register
		/// content in read order) becomes the words to send.

private:
	enum Topology
	{
		TOPOLOGY_TCP = 1,
		TOPOLOGY_RTU_RS232 = 2,
		TOPOLOGY_RTU_RS485 = 3
	};

	int prepareRtu(const DataPortInfo* pInfo, int slave);
	int prepareTcp(const DataPortInfo* pInfo, int slave);
	int failRtu(int logId, int result, const DataPortInfo* pInfo, int slave);
	int readAttempts(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int retry);
		/// The read with its attempts (retry counts those made): 0, or negative with errno set.
	int writeOnce(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer);
		/// One write request and its answer: 0 when the device took it, else negative.
	int readOnce(int slave, int functionCode, int address, ZT::Utility::OctetBuffer& buffer);
	int exchange(const std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& data);
		/// Sends the request (slave id, function code, data) and receives the answer: 0 with the answer's
		/// data (after its function code), or -1 with errno: an exception answer as libmodbus reports it,
		/// EMBBADDATA for an answer of another slave or function.
	int outOfStep();
		/// Fails the exchange with an answer that is not the request's: -1 with EMBBADDATA.
	std::string deviceOf(const DataPortInfo* pInfo) const;
		/// The device of the port: its slave id, on TCP with its endpoint.
	bool sameItems(const DataPortInfo& first, const DataPortInfo& second) const;
		/// Whether the ports share an item of one item range of one device.
	bool resting(const std::string& device) const;
		/// Whether the device does not answer and is not to be asked before its rest is over.
	bool probing(const std::string& device) const;
		/// Whether the device did not answer when last asked: the next transfer is one attempt.
	int askDevice(const std::string& device, const std::function<int(bool)>& transfer);
		/// Runs the transfer of the device (told whether it is a probe of a device that did not answer) and
		/// keeps how the device answered it: its result.
	void noteReply(const std::string& device, bool probe);
		/// Keeps how the device answered the transfer just made (lastReply).
	int failureOfReply() const;
		/// The reliability of a transfer that failed as lastReply tells.
	int pendingFailure(const DataPortInfo* pInfo) const;
		/// The reliability of a read of the port while its device rests.
	bool connectionIdle() const;
	void dropConnectionAfter(int error, unsigned int timeoutMs);
	bool logKeepingErrno(const ZT::Utility::Message2& message) const;
	bool isRtu() const;

	TulBusManagerModbus(const TulBusManagerModbus&) = delete;
	TulBusManagerModbus& operator=(const TulBusManagerModbus&) = delete;

	std::unique_ptr<DataDevPort> serialSettings;
	modbus_t* modbusContext;
	int connectedSlave;
	std::unique_ptr<DataUrlPort> connectedEndpoint;
	const int retryLimit;

	enum class Reply
		/// How the device answered the last exchange.
	{
		SILENT,   /// Not within the time-out (or its connect timed out).
		LOST,     /// Not at all: the connection failed or was lost at once.
		UNUSABLE, /// Not asked: the port names no slave, or the serial line cannot be set up.
		GARBLED,  /// Octets that are no answer, or the answer of another request.
		REFUSED,  /// An exception answer.
		TAKEN     /// The request's answer.
	};
	Reply lastReply;

	struct DeviceReach
		/// A device that did not answer: how long it rests and since when.
	{
		Poco::Clock::ClockDiff restUs = 0;
		Poco::Clock since;
	};
	std::map<std::string, DeviceReach> devices;

	struct PendingWrite
		/// A write the device has not taken: the port (owned by the port cache), its content and the
		/// reliability its items read with until it is taken.
	{
		const DataPortInfo* pInfo;
		ZT::Utility::OctetBuffer buffer;
		int failure;
	};
	std::map<unsigned int, PendingWrite> pendingWrites;
		/// By written port.
};

} } } } // namespace ZT::Peripherals::Bus::Modbus

#endif // ZT_Peripherals_Bus_Modbus_TulBusManagerModbus_INCLUDED
