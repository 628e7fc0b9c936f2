//
// TulBusManager.h
//
// The base of the bus managers: one worker per enabled field bus.
//

#ifndef ZT_Peripherals_Bus_TulBusManager_INCLUDED
#define ZT_Peripherals_Bus_TulBusManager_INCLUDED

#include "ZT_Peripherals/DataPassthroughPort.h"
#include "ZT_Peripherals/ValueReliability.h"

#include "ZT_Utility/NotificationQueueWorker.h"
#include "ZT_Utility/OctetBuffer.h"

#include <Poco/AutoPtr.h>
#include <Poco/Exception.h>
#include <Poco/Dynamic/Var.h>
#include <Poco/HashMap.h>
#include <Poco/Mutex.h>
#include <Poco/NotificationQueue.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Poco {
namespace Data {
class Statement;
} }

namespace ZT {
namespace Utility {
class Message2;
}
namespace Peripherals {

class DataPortValue;
class DataPortValueWithId;
class NotificationApduGw;
class NotificationKovra;
class NotificationPeripheralCommand;
class NotificationPortValue;

namespace Bus {

class DataPortInfo;
class DataDevInit;
class PortFailureLog;

POCO_DECLARE_EXCEPTION(, BusBrokenException, Poco::IOException)
	/// Thrown by a bus manager's primitives when the bus itself no longer works (its device is
	/// gone, its line cannot be used): it stops the bus. Every other exception while a value is
	/// served only fails that value.

class TulBusManager: public ZT::Utility::NotificationQueueWorker
	/// A notification-queue worker that serves one field bus. Its loop answers READ and
	/// READ_TYPED port-value requests with RESULT (in the request itself when a caller waits on
	/// its event, as COV_EVENT to the subscribers when the request asks for that), carries out
	/// WRITE and ACK_WRITE requests and hands the other notification kinds to the virtual
	/// operations below. A subclass supplies the bus itself: initBus(), readRegister() and
	/// writeRegister(); the base converts between register bytes and typed values with each
	/// port's configuration, merges bit fields into the register's last written content, runs
	/// the device-initialisation steps and keeps the process-wide cache of port configurations.
	///
	/// A value that cannot be served (unconfigured port, failing register access, a bit field
	/// that does not fit, a refused write) is answered with a failure reliability on that value;
	/// the other values of the request are served and the bus keeps running. Any other entry
	/// into the bus that fails (a bus message with a value out of range, a command) is dropped on
	/// its own. Only a failing initialisation of the bus and BusBrokenException stop the bus.
	///
	/// Every call of a virtual operation but the constructor and the destructor happens on the
	/// bus thread. Shared between the bus threads are only the port cache and the remembered
	/// register contents, each under a lock of its own.
{
public:
	enum SndRcvStatus
		/// The bit of a bus's status port that a bus event raises.
	{
		STATUS_SENT = 0,         /// A frame was sent.
		STATUS_RECEIVED = 1,     /// A frame or message was received.
		STATUS_SEND_ERROR = 2,   /// Sending failed or was retried.
		STATUS_EVENT = 3         /// A bus-specific event.
	};

	static constexpr int PORT_ID_STATUS = 255;
		/// dv_property.property_id of a bus's status port.
	static constexpr int PORT_ID_PASSTHROUGH = 2147483647;
		/// dv_property.property_id of a power-line master's pass-through port; the event-line
		/// port of plug-in serial address n has this minus n.

	static constexpr int BUS_COMMAND_NOT_SUPPORTED = -123456;
		/// What busCommand() answers on a bus without bus commands.

	static constexpr int AUTO_CREATED = 1;
	static constexpr int AUTO_DISABLED = 2;
	static constexpr int AUTO_PORTS_LOADED = 3;
	static constexpr int AUTO_NO_PORTS_LOADED = 0;
	static constexpr int AUTO_NO_TEMPLATE = -101;
	static constexpr int AUTO_ROLLED_BACK = -777;
		/// Results of autoConfigure() and autoCreateDevice().

	TulBusManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue, std::vector<Subscriber>* subscribers);
		/// Creates the worker on queue (owned by the caller) with a copy of the subscribers, if
		/// any, and counts it as a user of the port cache.

	~TulBusManager() override;
		/// The last bus manager destroyed empties the port cache.

	unsigned int getIdDvBus() const;
		/// The dv_bus id the bus manager was created for.

	unsigned int getIdDvBusTopology() const;
		/// The dv_bus_topology id of the bus.

	// ---- Virtual operations (in slot order) ----

	void run() override;
		/// Sets up the bus (initBus(), initPorts()), reports the worker as started and serves
		/// the queue until STOP_RUNNING.

	virtual bool publishCOV() const;
		/// True for buses that publish changes themselves (router buses): they receive the
		/// COV_EVENT, DEBOUNCED_VALUE and PULSE subscriptions. False here.

	virtual bool autoConfigure() const;
		/// True for buses that create devices they find: they receive the DEVICE_CREATED
		/// subscriptions. False here.

	virtual DataPassthroughPort getPassthroughPort(unsigned int portId);
		/// The pass-through port and serial address behind which the port is reached; {-1, -1}
		/// here. Called on the caller's thread.

	virtual void statusIndicate(int idPort, SndRcvStatus status);
		/// Raises bit status of the status port idPort towards the port-link manager: when idPort is
		/// 0 or more and a link starts at that bit, a DEBOUNCED_VALUE with the bit and its mask bit
		/// set goes to the port-link manager's queue.

	virtual int runTimeoutMs();
		/// How long the loop waits for a notification before it calls runTimeoutExpire(); below
		/// 1 waits without limit. -1 here.

	virtual void runTimeoutExpire();
		/// Called when runTimeoutMs() passed without a notification. Nothing here.

	virtual void initBus() = 0;
		/// Opens and sets up the bus; runs on the bus thread before anything else.

	virtual void stopRunning();
		/// Called once when the loop ends. Nothing here.

	virtual DataPortInfo* getNewPortInfo();
		/// A new, empty port record of the bus's kind; a plain DataPortInfo here.

	virtual bool portAdded(DataPortInfo* pInfo);
		/// Whether the bus accepts the loaded port; true here.

	virtual DataDevInit* initGetQuery(Poco::Data::Statement& statement);
		/// A new step bound to statement with the bus-initialisation query of this bus (or null
		/// for no steps). The caller owns it.

	virtual int initExecute(const DataDevInit* pStep);
		/// Runs one initialisation step: write its value to its target port, or (rw 1) read the
		/// target and compare. 0 on success.

	virtual int readRegister(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, int option) = 0;
		/// Fills buffer (sized to the port's byte span on entry; may be resized) with the port's
		/// register content. 0 on success; 1 to 65535 is the value's reliability, anything
		/// else reliability 7.

	virtual int writeRegister(const DataPortInfo* pInfo, const ZT::Utility::OctetBuffer& buffer, int option) = 0;
		/// Writes buffer to the port's register. Results as readRegister().

	virtual bool publishedValue(const DataPortInfo& info, DataPortValue& value) const;
		/// For a bus that its peer feeds (nothing on it answers a request): the value last published
		/// for the port, into value (true), which a read then answers as it is, so that a read never
		/// contradicts what the bus published. False here: a read asks the bus.

	virtual int apduGwCmd(const DataPortInfo& info, const NotificationApduGw& nf);
		/// An APDU-gateway command for a pass-through port. -1 here.

	virtual void nativeKovra(NotificationKovra* pNf);
		/// A native power-line register request. Nothing here.

	virtual void afterSubscribe(ZT::Utility::Notification::ACTION filter, Poco::NotificationQueue* pQueue);
		/// Called after a subscription was added. Nothing here.

	virtual void beforeUnsubscribe(ZT::Utility::Notification::ACTION filter, Poco::NotificationQueue* pQueue);
		/// Called before a subscription is removed. Nothing here.

	virtual void pluginSpecificNotificaton(Poco::AutoPtr<Poco::Notification> pNf);
		/// A notification that is no ZT notification. Nothing here.

	bool writesRegisterNumbers() const;
		/// True when the bus writes numbers as register octets (not in text-register mode): a
		/// number beyond a port's register is then refused (DataPortInfo::rangeOf), not cut.
		/// Fixed at construction, so any thread may ask.

	virtual bool readsText(const DataPortInfo& info) const;
		/// Whether a read of the port delivers its value as text (text-register mode), which the
		/// base turns into register octets with the divisor of the text's decimals; the bus's
		/// _stringBuffer here, for every port.

	virtual int readType(const DataPortInfo& info) const;
		/// The DataPortValue::ValueType that a read's octets of the port are decoded as: the
		/// port's own here. A bus
		/// that delivers a real as its IEEE 754 octets answers VT_RAW_FLOAT or VT_RAW_DOUBLE,
		/// which decode into the port's VT_REAL or VT_DOUBLE whole.

	virtual bool bytesReorderedIfNeeded() const;
		/// True when readRegister() already delivers the most significant byte first, whatever
		/// the port says. False here.

	virtual int busCommand(NotificationPeripheralCommand* pNf);
		/// A bus command; BUS_COMMAND_NOT_SUPPORTED here.

	// ---- Register access ----

	DataPortInfo* getPortInfo(unsigned int portId);
		/// The port's configuration from the process-wide cache, loaded on first use; null when
		/// the port has no configuration or the bus refuses it. The cache keeps owning it.
		/// Exceptions of the database load (invalid bit field 504, mask 503) pass to the caller.

	void readRegisters(NotificationPortValue* pRequest, bool typed);
		/// Answers one READ (or, typed, READ_TYPED) request.

	void writeRegisters(NotificationPortValue* pRequest);
		/// Carries out one WRITE request; values of linked ports are read back and published.

	int readAndMaskPort(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer, unsigned int& divisor, Poco::Dynamic::Var* pSpare);
		/// One port's raw read: before-read steps, readRegister(), text conversion, mask.
		/// 0 on success, else the failure code. pSpare is not used.

	int maskAndWritePortValue(const DataPortInfo* pInfo, ZT::Utility::OctetBuffer& buffer);
		/// One port's raw write of buffer (the encoded value over the port's byte span), merged
		/// into the root register's last content when the port is a bit field. 0 on success.

	void initPorts();
		/// Runs the bus-initialisation steps; failures are logged (602) and skipped.

	int initExecute(const std::vector<DataDevInit*>& steps);
		/// Runs steps in order; the first non-zero result, or 0.

	void convertStringBufferToBuffer(ZT::Utility::OctetBuffer& buffer, const DataPortInfo* pInfo, unsigned int& divisor, int octetCount);
		/// Text-register mode: the buffer holds a number as text; it becomes the port's raw
		/// register bytes, with divisor the power of ten of the text's decimals.

	void convertBufferToStringBuffer(ZT::Utility::OctetBuffer& buffer, const DataPortInfo* pInfo);
		/// Text-register mode: the buffer is stored back as the text of its own bytes.

	// ---- Device auto-creation ----

	int autoConfigure(const std::string& identifier, const std::string& name, const std::string& vendorProductVersion, unsigned int idDvXProperty);
		/// Configures one reported device: creates it from its template when no device of the
		/// bus carries identifier in extended property idDvXProperty, else loads its ports.
		/// AUTO_CREATED, AUTO_NO_TEMPLATE, AUTO_ROLLED_BACK, AUTO_DISABLED, AUTO_PORTS_LOADED or
		/// AUTO_NO_PORTS_LOADED.

	int autoCreateDevice(int idDvBus, const std::string& identifier, const std::string& name, const std::string& vendorProductVersion, unsigned int idDvXProperty);
		/// Creates the device from the template of its product (vendor|product|version).
		/// AUTO_CREATED, AUTO_NO_TEMPLATE or AUTO_ROLLED_BACK.

	void enqueCreateDeviceToSubscribers(unsigned int templateBusId, const std::string& templateName, unsigned int idDvDevice, const std::string& deviceName);
		/// Announces a created device to the DEVICE_CREATED subscribers.

	void dbGetAllPorts(int idDvDevice, std::vector<unsigned int>* pPortIds);
		/// Loads every enabled port of the device into the cache; their ids into pPortIds
		/// (emptied first) when given.

	int dbGetDescendantPortIds(unsigned int idDvPort, std::vector<unsigned int>& portIds, bool load);
		/// The enabled direct children of the port into portIds (emptied first), loaded into
		/// the cache when load is true. Returns their number.

	static void forgetWrittenRegisters();
		/// Empties the remembered register contents, so that the next masked write of every
		/// register reads it from the bus first (a fresh start of the process, as in tests).

	static int reliabilityOf(int result);
		/// The reliability of a failed register primitive: result when 1 to 65535, else 7.

	static int byteSpan(int bitOffset, int bitCount);
		/// The number of bytes a bit field occupies.

	void reportBusAnswers(bool answers, const std::string& cause = std::string());
		/// Tells whether the far end of the bus (its server, gateway or line) answers. A bus that
		/// stops answering is logged once (622, with the cause), one that answers again after that
		/// once (623); the first report that it answers logs nothing. Called on the bus thread.

protected:
	bool logTransferFailure(const ZT::Utility::Message2& message) const;
		/// Logs an entry about a failed transfer of a port: the failures of a port are logged when
		/// it starts failing and then once every PORT_FAILURE_REPEAT_SECONDS with the count of
		/// the failed transfers left out; the port working again is logged once. True when the
		/// entry was logged, so that a console line that goes with it can follow the same rule.
		/// Every bus logs the failures of its transfers through this member.

	static const int PORT_FAILURE_REPEAT_SECONDS = 600;

	unsigned int _idDvBus;
	unsigned int _idDvBusTopology;
	bool _stringBuffer;
		/// Text-register mode: readRegister() delivers and writeRegister() receives the
		/// register content as the characters of a text.
	bool _realsAsText;
		/// A written value of a real or double port without bit mask reaches writeRegister() as
		/// the text of its raw value (offset and scale undone) with its decimals, instead of
		/// octets of the rounded number. For buses whose registers are texts of numbers.

	typedef Poco::HashMap<unsigned int, DataPortInfo*> PortMap;
	typedef Poco::HashMap<unsigned int, ZT::Utility::OctetBuffer> WrittenMap;

	static PortMap _ports;
	static Poco::Mutex _portsMutex;
	static int _portsUseCnt;
	static WrittenMap _writtenPorts;
	static Poco::FastMutex _writtenPortsMutex;

private:
	TulBusManager(const TulBusManager&) = delete;
	TulBusManager& operator=(const TulBusManager&) = delete;

	bool dispatch(Poco::AutoPtr<Poco::Notification> pNf);
	void guardEntry(const char* what, ZT::Utility::Notification* pRequest, const std::function<void()>& enter);
		/// Runs one entry into the bus that is not a port value (a bus message, command, pass-through
		/// or native request, a subscription hook, the time-out): an exception of it, but
		/// BusBrokenException, drops that one entry and wakes its waiting caller; the bus goes on.
	void failValue(DataPortValueWithId& value, ValueReliability reliability, const Poco::Exception* pCause);
	bool serveValue(DataPortValueWithId& value, const std::function<int(const DataPortInfo&)>& serve);
		/// Looks the value's port up and serves it; an unconfigured port, a failure code and an
		/// exception (but BusBrokenException) become the value's reliability. True when served.
	const DataPortInfo* findRoot(const DataPortInfo* pInfo);
	bool loadPort(unsigned int portId);

	std::vector<unsigned int> _rootsBeingRead;
	mutable std::unique_ptr<PortFailureLog> _portFailures;
		/// Whether the failures of the port in transfer are logged (bus thread only).

	enum class BusReach
	{
		UNKNOWN,
		ANSWERS,
		SILENT
	};
	BusReach _busReach = BusReach::UNKNOWN;
		/// The roots whose register a masked write reads now (bus thread only): a before-read step
		/// that writes a field of one of them again is refused instead of recursing.
		/// getPortInfo() outside a port value (auto-creation, pass-through commands): a port whose
		/// configuration the bus cannot use counts as not loaded instead of stopping the bus.
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_TulBusManager_INCLUDED
