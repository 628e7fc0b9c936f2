//
// TulMBus.h
//
// The bus manager of a wired M-Bus bus.
//

#ifndef ZT_Peripherals_Bus_MBus_TulMBus_INCLUDED
#define ZT_Peripherals_Bus_MBus_TulMBus_INCLUDED

#include "Bus/TulBusManagerAutoConfig.h"

#include "ZT_Utility/OctetBuffer.h"

#include <Poco/Clock.h>
#include <Poco/HashMap.h>
#include <Poco/Stopwatch.h>
#include <Poco/Types.h>

#include <functional>
#include <string>
#include <vector>

struct mbus_frame;
struct mbus_handle;

namespace ZT {
namespace Utility {
class Message2;
}
namespace Peripherals {
namespace Bus {
namespace MBus {

class DataPortInfoMBus;

using TelegramLog = std::function<bool(const ZT::Utility::Message2&)>;
	/// Where a read of telegrams logs its failures; true when the entry was logged.

int mbus_read_telegrams(mbus_handle* handle, int address, const std::string& secondaryAddress, int requestKind,
	mbus_frame* reply, int maxFrames);
	/// Asks the meter for its data and collects its telegrams: by primary address when address is 1
	/// or more and a valid primary address, else by secondary address when that is valid (the meter
	/// is selected and then reached at address 253), else at address 0 when address is 0. Request
	/// kind 0 sends REQ_UD2 (short frame, control field 0x7B), 0xB1 a control frame (0x53, CI 0xB1);
	/// every follow-up telegram is asked for with the FCB bit toggled, as long as the meter sets its
	/// more-records-follow flag, up to maxFrames telegrams (0 or less: no follow-ups). A read that got
	/// an answer ends with SND_NKE to the address used, so that the meter's next read starts at its
	/// first telegram again (at 253 this also deselects the meter).
	///
	/// 0: reply holds the first telegram and reply->next the chain of the follow-ups, which the
	/// caller frees. 1: no valid answer after the handle's retries. -1: no request frame. The
	/// negative log-definition numbers 531 to 538, 544, 545 and 546 for the failures they log (546
	/// returns the selection's result itself). Throws Poco::NullPointerException (code 530)
	/// without a handle. The failures are logged as they come.

int mbus_read_telegrams(mbus_handle* handle, int address, const std::string& secondaryAddress, int requestKind,
	mbus_frame* reply, int maxFrames, const TelegramLog& log);
	/// As above, with the failures logged through log.

class TulMBus: public TulBusManagerAutoConfig
	/// Serves a wired M-Bus (bus type 202) on a serial line, topology 2; topology 1 runs without a
	/// line. A port is one data record of one meter: a read asks the meter for all its telegrams,
	/// encodes every data record of the answer in the port's value type and delivers the record the
	/// port selects. The records are kept per meter (the ports' common parent) for twice as long as
	/// the read took, at least 5 s, so that the meter's other ports are served without another
	/// transfer. A failing read is tried three times; before the third the line is set up again.
	///
	/// The meters cannot be written: a write is refused with reliability 6 (no output).
	///
	/// The background scanner KemScannerMBus finds the meters by secondary-address search. It uses
	/// the same line; both hold the bus-access semaphore around every use of it.
{
public:
	struct MbusRecords
		/// The outcome of the last fresh read of one meter: its data records, or its failure.
	{
		std::vector<std::string> records;
			/// The value text of each data record of the answer, in telegram order; each port encodes
			/// its record in its own value type when it is served.
		int failure = 0;
			/// 0 for an answer; else the result of a read that failed after its attempts, which every
			/// port of the meter is served, so that all of them show the fault of the one read.
		int failureCode = 0;
			/// With a failure, the code the failed read wrote into its buffer.
		Poco::Int64 readDuration = 0;
			/// How long that read took, in microseconds (request, telegrams and their conversion; all
			/// attempts of a failed read).
		Poco::Clock readStart;
			/// When that read started.
	};

	static constexpr int DEFAULT_MAX_TELEGRAMS = 16;
		/// The telegrams collected in one read when the port's buffer_size is not positive.
	static constexpr Poco::Clock::ClockDiff MIN_CACHE_TIME_US = 5000000;
		/// The shortest time that the records of a read serve further reads.
	static constexpr int WRITE_NOT_SUPPORTED = 6;
		/// The result (reliability 6, no output) of a write of an M-Bus port.

	TulMBus(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// No line yet; creates the scanner on this worker's queue.

	~TulMBus() override;
		/// Ends the scanner's pass, waits up to 5000 ms for the bus-access semaphore and closes the line.

	void initBus() override;
		/// Topology 2: opens the serial line of the bus (device path and baud rate of its serial
		/// settings) and resets the links of the slaves with SND_NKE at addresses 253 and 255. A line that cannot be opened
		/// is logged (539, 540, 541) and leaves the bus without a line. Topology 1: nothing. Any
		/// other topology throws Poco::InvalidArgumentException with code 542. A line that takes
		/// no parity (a pseudo-terminal) runs without it, which is logged (547). Within a read the
		/// entries follow the port failure log: a line that stays gone is logged once.

	DataPortInfo* getNewPortInfo() override;
		/// A new DataPortInfoMBus.

	int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int retry) override;
		/// The port's data record, from the meter's cached records or read fresh, or the failure of
		/// the meter's last read while that serves. 0 on success; a record that the port cannot hold
		/// fails with the reliability MBusXml::encodeRecord gives it;
		/// otherwise the failure code, also written into buffer as a 4-octet big-endian number
		/// (-1 with -543 in the buffer when the cached answer has no record id_remote). retry counts
		/// the attempts made before (0 from the base). A bus whose line is not open tries to open it
		/// first; while it cannot, the read fails without bus traffic (-530 in the buffer). A meter
		/// that does not answer and a line that takes or gives no frame fail the read with
		/// communication failure (12, the code of the failure in the buffer). The failures are logged
		/// through the port failure log of the base, and the console lines of the retries with them.

	int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) override;
		/// WRITE_NOT_SUPPORTED, without bus traffic.

	unsigned int getIdDvXProperty() const override;
		/// 53: an M-Bus device is recognised by its url, which holds its secondary address.

	int readType(const DataPortInfo& info) const override;
		/// VT_RAW_FLOAT for a VT_REAL port and VT_RAW_DOUBLE for a VT_DOUBLE port: a real record
		/// reaches its port as the IEEE 754 number the meter's text gives, with its fraction and its
		/// magnitude whole; the port's own type otherwise.

	bool bytesReorderedIfNeeded() const override;
		/// True: every record is delivered in the order its decoding takes (an integer most
		/// significant octet first, a real as its IEEE 754 octets), as processTelegrams encodes the
		/// value the meter sent, so the product property's msb_first does not apply to M-Bus.

	bool initSlaves(int address);
		/// Sends SND_NKE to the address twice, dropping the answers; false when a send failed.

	bool initSlaves();
		/// initSlaves(253), then initSlaves(255).

	void closeMBus(bool disconnect);
		/// Closes the line (disconnecting it first when asked) and drops the handle.

	int processTelegrams(mbus_frame* pFrame, Poco::Stopwatch& stopwatch, const DataPortInfoMBus& info, ZT::Utility::OctetBuffer& buffer);
		/// Stores the value text of every data record of the telegram chain as the meter's cached
		/// records and delivers record id_remote, encoded for the port, into buffer: 0, -20 when the chain has no XML
		/// text, -21 when there is no such record (the code is then also in the buffer), or the
		/// reliability of a record the port cannot hold.

	const MbusRecords* cachedRecords(unsigned int idDvPortParent) const;
		/// The cached records of the meter, null when there are none.

protected:
	mbus_handle* mbusHandle;
	int retryLimit;
	Poco::HashMap<unsigned int, MbusRecords> recordCache;

private:
	int serveFromCache(const DataPortInfoMBus& info, const MbusRecords& entry, ZT::Utility::OctetBuffer& buffer) const;
	int serveRecord(const DataPortInfoMBus& info, const std::vector<std::string>& records, ZT::Utility::OctetBuffer& buffer) const;
		/// Record id_remote of records, encoded for the port, into buffer: 0, the reliability of a
		/// record the port cannot hold, or -1 when there is no such record (logged).
	static bool serves(const MbusRecords& entry);
		/// Whether the outcome of the read still serves reads: for twice as long as the read took,
		/// at least MIN_CACHE_TIME_US.

	bool logFailure(const ZT::Utility::Message2& message);
		/// Logs a failure of the line or of a read through the port failure log of the base, so that a
		/// meter or line that keeps failing is logged when it starts and ends failing; remembers whether
		/// it was logged.

	bool _failureLogged = true;
		/// Whether the last failure was logged: the console lines of the read follow it.
};

} } } } // namespace ZT::Peripherals::Bus::MBus

#endif // ZT_Peripherals_Bus_MBus_TulMBus_INCLUDED
