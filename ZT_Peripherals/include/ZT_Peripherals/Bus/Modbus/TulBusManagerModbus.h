//
// TulBusManagerModbus.h
//
// The bus manager of Modbus RTU and TCP buses.
//

#ifndef ZT_Peripherals_Bus_Modbus_TulBusManagerModbus_INCLUDED
#define ZT_Peripherals_Bus_Modbus_TulBusManagerModbus_INCLUDED

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include <cstdint>
#include <memory>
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
		/// Reads the port's items into buffer. 0 on success, else a failure code. retry counts the
		/// restarts and retries within one read (0 from the base). An unknown function code
		/// throws Poco::InvalidArgumentException (505).

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int retry) override;
		/// Writes buffer to the port's coils or holding registers. 0 on success, negative on
		/// failure. A buffer whose length is not the port's octet count throws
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
	int readOnce(int slave, int functionCode, int address, ZT::Utility::OctetBuffer& buffer);
	int exchange(const std::vector<std::uint8_t>& raw, std::vector<std::uint8_t>& data);
		/// Sends the request (slave id, function code, data) and receives the answer: 0 with the answer's
		/// data (after its function code), or -1 with errno: an exception answer as libmodbus reports it,
		/// EMBBADDATA for an answer of another slave or function.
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
};

} } } } // namespace ZT::Peripherals::Bus::Modbus

#endif // ZT_Peripherals_Bus_Modbus_TulBusManagerModbus_INCLUDED
