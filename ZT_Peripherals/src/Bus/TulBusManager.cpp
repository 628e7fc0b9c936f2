//
// TulBusManager.cpp
//

#include "ZT_Peripherals/Bus/TulBusManager.h"

#include "Bus/DataDevInit.h"
#include "ZT_Peripherals/Bus/DataPortInfo.h"
#include "ZT_Peripherals/Entity/DvDevice.h"
#include "KemPortLinkManager.h"
#include "Bus/PortFailureLog.h"
#include "ZT_Peripherals/NotificationApduGw.h"
#include "ZT_Peripherals/NotificationCreateDevice.h"
#include "NotificationKovra.h"
#include "ZT_Peripherals/NotificationPeripheralCommand.h"
#include "ZT_Peripherals/NotificationPortValue.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/LogRateLimiter.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>
#include <Poco/Thread.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

using namespace Poco::Data::Keywords;
using ZT::Utility::Message2;
using ZT::Utility::Notification;
using ZT::Utility::OctetBuffer;

namespace ZT {
namespace Peripherals {
namespace Bus {

// Runs one bus as a queue worker: it sets the bus up, then takes one notification at a time and
// turns it into register reads, register writes or bus commands that a derived bus carries out
// through virtual methods. Port values pass through serveValue, which contains the failure of one
// value, and then through the before-read or before-write steps, the bit masking and the text
// conversion. The loaded ports and the last written registers are static, so all bus managers
// share them under two mutexes. The last part creates devices from templates and announces them. A
// BusBrokenException passes every guard and ends the worker.
POCO_IMPLEMENT_EXCEPTION(BusBrokenException, Poco::IOException, "Bus broken")

namespace
{
	const unsigned int NO_DEFINITION = 0xFFFFFFFFu;
	const int ERROR_UNKNOWN_ACTION = 600;
	const int ERROR_STEP_WITHOUT_PORT = 601;
	const int LOG_STEP_FAILED = 602;
	const int LOG_VALUE_FAILED = 620;
	const int LOG_BUS_SILENT = 622;
	const int LOG_BUS_ANSWERS_AGAIN = 623;
	const int ERROR_MASK_OUTSIDE_BUFFER = 503;
	const int ERROR_BIT_FIELD = 504;

	// A chain of parents this deep is a loop in the configuration.
	const int MAX_PARENT_DEPTH = 32;

	const int TAG_CREATE_DEVICE = 7103;

	const std::string SQL_FIND_DEVICE =
		"SELECT a.id_dv_device, b.id_dv_product, c.enabled, b.enabled FROM dv_x_property_value a, dv_device b, dv_bus c "
		"WHERE a.id_dv_device = b.id_dv_device AND b.id_dv_bus = c.id_dv_bus AND c.id_dv_bus=? AND a.id_dv_x_property=? AND a.value=?";
	// The outer join also returns a property of the product that has no port at all, with null for
	// the port columns; autoConfigure skips such rows.
	const std::string SQL_DEVICE_PORTS =
		"SELECT a.id_dv_port,a.enabled, d.id_dv_property,d.name FROM dv_property d LEFT OUTER JOIN dv_port a "
		"ON a.id_dv_property = d.id_dv_property WHERE d.id_dv_product=? AND (a.id_dv_device=? OR a.id_dv_device IS NULL)";
	const std::string SQL_INSERT_DEVICE =
		"INSERT INTO dv_device (id_dv_product,id_dv_bus,name,template,enabled) "
		"SELECT id_dv_product,?,?,0,1 FROM dv_device WHERE id_dv_device=?";
	const std::string SQL_COPY_DEVICE_PROPERTIES =
		"INSERT INTO dv_x_property_value (id_dv_x_property,id_dv_bus,id_dv_device,id_dv_port,value) "
		"SELECT id_dv_x_property,NULL,?,NULL,value FROM dv_x_property_value WHERE id_dv_device =?";
	const std::string SQL_SET_IDENTIFIER =
		"UPDATE dv_x_property_value SET value=? WHERE id_dv_x_property=? AND id_dv_device=?";
	// Adds a row only when the copy has no value of this property, so that together with
	// SQL_SET_IDENTIFIER the new device ends up with the identifier whether or not the template
	// carried one.
	const std::string SQL_ADD_IDENTIFIER =
		"INSERT INTO dv_x_property_value (id_dv_x_property,id_dv_bus,id_dv_device,id_dv_port,value) "
		"SELECT ?,NULL,?,NULL,? WHERE NOT EXISTS "
		"(SELECT 1 FROM dv_x_property_value WHERE id_dv_x_property=? AND id_dv_device=?)";
	// The new port ids are not known before the insert, so parent and set are first written as -1;
	// SQL_PORTS_OWN_PARENT then makes each new port its own parent, which is what findRoot takes
	// as a root.
	const std::string SQL_COPY_PORTS =
		"INSERT INTO dv_port (id_dv_device,id_dv_property,id_dv_port_parent,id_dv_port_set,name,enabled) "
		"SELECT ?,id_dv_property,-1,-1,name,1 FROM dv_port WHERE enabled > 0 AND id_dv_device=?";
	const std::string SQL_PORTS_OWN_PARENT =
		"UPDATE dv_port SET id_dv_port_parent=id_dv_port,id_dv_port_set=id_dv_port WHERE id_dv_device=?";
	// A parent that belongs to another device comes back as a null name, and autoCreateDevice then
	// leaves the copied port as its own parent.
	const std::string SQL_TEMPLATE_CHILDREN =
		"SELECT a.name, (SELECT b.name FROM dv_port b WHERE b.id_dv_port = a.id_dv_port_parent AND b.id_dv_device = a.id_dv_device) "
		"FROM dv_port a WHERE a.id_dv_device=? AND a.id_dv_port <> a.id_dv_port_parent";
	// Finds child and parent by name within the new device. The EXISTS condition matters for a
	// parent that was not copied because it is disabled in the template: without it the subselect
	// would set the parent to null.
	const std::string SQL_SET_PARENT =
		"UPDATE dv_port SET id_dv_port_parent=(SELECT id_dv_port FROM dv_port WHERE id_dv_device=? AND name=?) "
		"WHERE id_dv_device=? AND name=? AND EXISTS (SELECT 1 FROM dv_port WHERE id_dv_device=? AND name=?)";
	// Pairs the ports of the template with the copied ones by property and name; the template's id
	// is bound first, the new device's second.
	const std::string SQL_COPY_PORT_PROPERTIES =
		"INSERT INTO dv_x_property_value (id_dv_x_property,id_dv_port, value) "
		"SELECT c.id_dv_x_property, b.id_dv_port, c.value FROM dv_port a, dv_port b, dv_x_property_value c, dv_x_property d "
		"WHERE b.id_dv_property = a.id_dv_property AND b.name = a.name AND c.id_dv_port = a.id_dv_port "
		"AND d.id_dv_x_property=c.id_dv_x_property AND a.id_dv_device=? AND b.id_dv_device=? ORDER BY a.id_dv_port, b.id_dv_port, d.sort";
	const std::string SQL_ENABLED_PORTS = "SELECT id_dv_port FROM dv_port WHERE enabled>0 AND id_dv_device=?";
	const std::string SQL_ENABLED_PORT_NAMES =
		"SELECT id_dv_port, ifnull(name, '') FROM dv_port WHERE enabled>0 AND id_dv_device=? ORDER BY id_dv_port";
	const std::string SQL_CHILD_PORTS =
		"SELECT id_dv_port FROM dv_port WHERE enabled>0 AND id_dv_port<>id_dv_port_parent AND id_dv_port_parent=?";

	const char* const SAVEPOINT_CREATE = "SAVEPOINT create_device";
	const char* const SAVEPOINT_ROLLBACK = "ROLLBACK TO create_device";
	const char* const SAVEPOINT_RELEASE = "RELEASE create_device";

	// Poco::Thread::current() is null in a thread that Poco did not start, such as the main
	// thread; the name is then empty.
	std::string threadName()
	{
		Poco::Thread* pThread = Poco::Thread::current();
		return pThread ? pThread->getName() : std::string();
	}

	ZT::Utility::Data::TulDbSession& mainSession()
	{
		poco_check_ptr(ZT::Utility::Data::pDB);
		return *ZT::Utility::Data::pDB;
	}

	void runSql(ZT::Utility::Data::TulDbSession& session, const std::string& sql)
	{
		Poco::Data::Statement statement(session);
		statement << sql, now;
	}

	bool isReal(int dataType)
	{
		return dataType == DataPortValue::VT_REAL || dataType == DataPortValue::VT_DOUBLE;
	}

	// The text of a real port's raw value, offset and scale undone, with its decimals.
	std::string rawRealText(const DataPortValue& value, const DataPortInfo& info)
	{
		double raw = value.getDouble(true);
		if (info.scale_offset != 0.0f)
			raw -= info.scale_offset;
		if (info.scale_scale != 0.0f && info.scale_scale != 1.0f)
			raw /= info.scale_scale;
		DataPortValue typed;
		if (info.id_datatype == DataPortValue::VT_REAL)
			typed.setValue(static_cast<float>(raw), DataPortValue::VT_REAL);
		else
			typed.setValue(raw, DataPortValue::VT_DOUBLE);
		return typed.getString(true);
	}

	// The reliability of a value whose handling threw: a configuration the bus cannot serve, or
	// any other failure of the value.
	ValueReliability reliabilityOfException(int code)
	{
		if (code == ERROR_MASK_OUTSIDE_BUFFER || code == ERROR_BIT_FIELD || code == ERROR_STEP_WITHOUT_PORT)
			return VR_CONFIGURATION_ERROR;
		return VR_UNRELIABLE_OTHER;
	}
}

// Shared by the buses and owned here. The map holds pointers, so a DataPortInfo stays at its
// address while the map grows, and it lives until the last bus manager is destroyed.
TulBusManager::PortMap TulBusManager::_ports;
Poco::Mutex TulBusManager::_portsMutex;
int TulBusManager::_portsUseCnt = 0;
// The last register contents written, by the id of the root port. Bit-field writes start from them
// instead of reading the register again.
TulBusManager::WrittenMap TulBusManager::_writtenPorts;
Poco::FastMutex TulBusManager::_writtenPortsMutex;

TulBusManager::TulBusManager(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers):
	NotificationQueueWorker(queue, subscribers),
	_idDvBus(idDvBus),
	_idDvBusTopology(idDvBusTopology),
	_stringBuffer(false),
	_realsAsText(false),
	_portFailures(new PortFailureLog(idDvBus, Poco::Timespan(PORT_FAILURE_REPEAT_SECONDS, 0)))
{
	// Counts the bus managers that use the shared ports; the destructor that brings the count to
	// zero deletes them.
	Poco::Mutex::ScopedLock lock(_portsMutex);
	++_portsUseCnt;
}

TulBusManager::~TulBusManager()
{
	Poco::Mutex::ScopedLock lock(_portsMutex);
	if (--_portsUseCnt <= 0)
	{
		for (PortMap::Iterator it = _ports.begin(); it != _ports.end(); ++it)
			delete it->second;
		_ports.clear();
	}
}

unsigned int TulBusManager::getIdDvBus() const
{
	return _idDvBus;
}

unsigned int TulBusManager::getIdDvBusTopology() const
{
	return _idDvBusTopology;
}

// ---- Worker loop ----

void TulBusManager::run()
{
	// The order matters: the initialisation steps of initPorts already read and write registers,
	// so the bus must be set up before them, and workerStarted is called when both are done.
	initBus();
	initPorts();
	workerStarted();
	try
	{
		for (;;)
		{
			// The time-out is asked for again on every turn, so a derived bus can change it while
			// running. A null notification is taken as the time-out having expired.
			Poco::AutoPtr<Poco::Notification> pNf(waitDequeueNotification(runTimeoutMs()));
			if (!pNf)
			{
				guardEntry("time-out", nullptr, [this] { runTimeoutExpire(); });
				continue;
			}
			if (dispatch(pNf))
				return;
		}
	}
	catch (const Poco::Exception& exc)
	{
		// What arrives here got past guardEntry and serveValue, as a BusBrokenException does. It
		// is thrown on as a plain Poco::Exception, so the caller sees the message and code but no
		// longer the type.
		std::cout << "TulBusManager for " << threadName() << " caused exception: " << exc.displayText()
			<< ". Bus Manager will be stopped" << std::endl;
		stopRunning();
		throw Poco::Exception(exc.message(), exc.code());
	}
	catch (...)
	{
		std::cout << "TulBusManager for " << threadName() << " caused unknown exception. Bus Manager will be stopped" << std::endl;
		stopRunning();
	}
}

// Returns true when the worker must end, which happens only when handleNotification reports it.
// The specific notification types are tested before the plain Notification, because they derive
// from it and would otherwise be handled as plain ones. Port values are not wrapped in guardEntry,
// since serveValue already contains failures value by value.
bool TulBusManager::dispatch(Poco::AutoPtr<Poco::Notification> pNf)
{
	if (NotificationPortValue* pValues = dynamic_cast<NotificationPortValue*>(pNf.get()))
	{
		if (pValues->ports.empty())
			return false;
		switch (pValues->action)
		{
		case Notification::READ:
			readRegisters(pValues, false);
			break;
		case Notification::WRITE:
		case Notification::ACK_WRITE:
			writeRegisters(pValues);
			break;
		case Notification::READ_TYPED:
			readRegisters(pValues, true);
			break;
		default:
			// A request the bus does not know is refused on its own; the bus itself is sound.
			pValues->failed = true;
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " TulBusManager for " << threadName()
				<< ": port-value request with unknown action " << static_cast<int>(pValues->action) << " dropped" << std::endl;
			ZT::Utility::KemLogSystem::logIfExists(Message2(ERROR_UNKNOWN_ACTION, static_cast<int>(pValues->action)));
			break;
		}
		return false;
	}
	if (NotificationApduGw* pApdu = dynamic_cast<NotificationApduGw*>(pNf.get()))
	{
		guardEntry("pass-through command", pApdu, [&]
		{
			// A negative id means that the command names no port, and nothing is sent. loadPort
			// comes first because it turns a Poco exception from loading into false; the port is
			// then taken from the map.
			if (pApdu->cmd.passthroughPort.idDvPort >= 0)
			{
				const unsigned int idPort = static_cast<unsigned int>(pApdu->cmd.passthroughPort.idDvPort);
				if (loadPort(idPort))
					apduGwCmd(*getPortInfo(idPort), *pApdu);
			}
		});
		return false;
	}
	if (NotificationKovra* pKovra = dynamic_cast<NotificationKovra*>(pNf.get()))
	{
		guardEntry("native request", pKovra, [&] { nativeKovra(pKovra); });
		return false;
	}
	if (NotificationPeripheralCommand* pCommand = dynamic_cast<NotificationPeripheralCommand*>(pNf.get()))
	{
		guardEntry("bus command", pCommand, [&] { busCommand(pCommand); });
		return false;
	}
	if (Notification* pPlain = dynamic_cast<Notification*>(pNf.get()))
	{
		if (pPlain->action == Notification::SUBSCRIBE)
		{
			// The subscriber is registered before afterSubscribe runs, so what that method sends
			// can already reach it. Unsubscribing goes the other way round: beforeUnsubscribe runs
			// while the subscriber is still registered.
			handleNotification(pNf);
			guardEntry("subscription", nullptr, [&] { afterSubscribe(pPlain->action2, pPlain->responseQueue); });
			return false;
		}
		if (pPlain->action == Notification::UNSUBSCRIBE)
		{
			guardEntry("subscription", nullptr, [&] { beforeUnsubscribe(pPlain->action2, pPlain->responseQueue); });
			handleNotification(pNf);
			return false;
		}
		if (handleNotification(pNf))
		{
			stopRunning();
			return true;
		}
		return false;
	}
	guardEntry("bus message", nullptr, [&] { pluginSpecificNotificaton(pNf); });
	return false;
}

// Runs one entry point and keeps its failure from ending the worker. The order of the handlers
// matters: BusBrokenException is a Poco::Exception and that is a std::exception, so the special
// one comes first and is thrown on. The event of the request is set here only after a failure; on
// success the entered method has to wake its caller itself.
void TulBusManager::guardEntry(const char* what, Notification* pRequest, const std::function<void()>& enter)
{
	std::string failure;
	int code = 0;
	try
	{
		enter();
		return;
	}
	catch (const BusBrokenException&)
	{
		throw;
	}
	catch (const Poco::Exception& exc)
	{
		failure = exc.displayText();
		code = exc.code();
	}
	catch (const std::exception& exc)
	{
		failure = exc.what();
	}
	// What a peer sent, or one request the bus could not carry out, is no fault of the bus: it is
	// dropped with a line, and a caller waiting on it is woken.
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " TulBusManager for " << threadName() << ": " << what
		<< " failed and was dropped: " << failure << " (code " << code << ")" << std::endl;
	if (pRequest && pRequest->pEvent)
		pRequest->pEvent->set();
}

// ---- Default virtual operations ----

bool TulBusManager::publishCOV() const
{
	return false;
}

bool TulBusManager::autoConfigure() const
{
	return false;
}

DataPassthroughPort TulBusManager::getPassthroughPort(unsigned int)
{
	return DataPassthroughPort();
}

// Tells the port-link manager that a port reached a status, as a DEBOUNCED_VALUE notification.
// Nothing is created unless a link is configured for this port and status and the manager has a
// queue. A negative id stands for no port.
void TulBusManager::statusIndicate(int idPort, SndRcvStatus status)
{
	if (idPort < 0)
		return;
	KemPortLinkManager::DataPortLinkTo link;
	if (!KemPortLinkManager::findPortLink(static_cast<unsigned int>(idPort), static_cast<unsigned short>(status), 0, link))
		return;
	Poco::NotificationQueue* pQueue = KemPortLinkManager::getQueue();
	if (!pQueue)
		return;
	NotificationPortValue::Ptr pNf(new NotificationPortValue);
	pNf->action = Notification::DEBOUNCED_VALUE;
	DataPortValueWithId value(static_cast<unsigned int>(idPort));
	value.setOctetBit(static_cast<unsigned char>(status), true, false);
	pNf->ports.push_back(value);
	pQueue->enqueueNotification(pNf);
}

int TulBusManager::runTimeoutMs()
{
	return -1;
}

void TulBusManager::runTimeoutExpire()
{
}

void TulBusManager::stopRunning()
{
}

DataPortInfo* TulBusManager::getNewPortInfo()
{
	return new DataPortInfo;
}

bool TulBusManager::portAdded(DataPortInfo*)
{
	return true;
}

// The caller owns the returned step. The query fills that same object row by row, so it must live
// as long as the statement; a derived bus may return null to have no initialisation steps.
DataDevInit* TulBusManager::initGetQuery(Poco::Data::Statement& statement)
{
	DataDevInit* pStep = new DataDevInit;
	pStep->setQuery(statement, _idDvBus, false);
	return pStep;
}

// Carries out one step: a write, or with RW_VERIFY a read that compares. The result is 0 on
// success, 1 when a verified value differs, or the error of the access. A write goes through
// maskAndWritePortValue and so also runs the before-write steps of the port it writes.
int TulBusManager::initExecute(const DataDevInit* pStep)
{
	if (pStep->sleep_before != 0)
		Poco::Thread::sleep(static_cast<long>(pStep->sleep_before));

	// A step that names a port that cannot be loaded throws instead of returning a code. During a
	// read or write, serveValue turns that code into VR_CONFIGURATION_ERROR; at start-up initPorts
	// logs it.
	const DataPortInfo* pInfo = getPortInfo(pStep->id_dv_port_2_write_2);
	if (!pInfo)
	{
		throw Poco::InvalidArgumentException(Message2(NO_DEFINITION, pStep->id_dv_port_2_write_2).exMsg(),
			ERROR_STEP_WITHOUT_PORT);
	}

	// A numeric value longer than the register is cut to its low octets, which are the last ones
	// when the port is msb_first and the first ones otherwise: 00 00 01 2C for a two-octet
	// msb_first port becomes 01 2C. Other types, and values that fit, are taken whole.
	OctetBuffer chosen;
	const int span = pInfo->byteSpan();
	if (!DataPortValue::isNumeric(static_cast<DataPortValue::ValueType>(pInfo->id_datatype))
		|| pStep->octets.size() <= static_cast<std::size_t>(span))
		chosen = pStep->octets;
	else if (pInfo->msb_first)
		pStep->octets.right(chosen, span);
	else
		pStep->octets.left(chosen, span);

	int result = 0;
	if (pStep->rw == DataDevInit::RW_VERIFY)
	{
		OctetBuffer current(static_cast<unsigned int>(span));
		result = readRegister(pInfo, current, 0);
		if (result == 0)
		{
			// The reply is text while the step holds octets, so it is converted to as many octets
			// as the step has before the two are compared.
			if (readsText(*pInfo))
			{
				unsigned int divisor = 1;
				convertStringBufferToBuffer(current, pInfo, divisor, static_cast<int>(chosen.size()));
			}
			result = (current.size() == chosen.size() && current == chosen) ? 0 : 1;
		}
	}
	else
	{
		result = maskAndWritePortValue(pInfo, chosen);
	}

	if (pStep->sleep_after != 0)
		Poco::Thread::sleep(static_cast<long>(pStep->sleep_after));
	return result;
}

int TulBusManager::apduGwCmd(const DataPortInfo&, const NotificationApduGw&)
{
	return -1;
}

void TulBusManager::nativeKovra(NotificationKovra*)
{
}

void TulBusManager::afterSubscribe(Notification::ACTION, Poco::NotificationQueue*)
{
}

void TulBusManager::beforeUnsubscribe(Notification::ACTION, Poco::NotificationQueue*)
{
}

void TulBusManager::pluginSpecificNotificaton(Poco::AutoPtr<Poco::Notification>)
{
}

bool TulBusManager::publishedValue(const DataPortInfo&, DataPortValue&) const
{
	return false;
}

// A bus that sends text has no register width a number could overflow, so writeRegisters checks
// the range only when this is true.
bool TulBusManager::writesRegisterNumbers() const
{
	return !_stringBuffer && !_realsAsText;
}

bool TulBusManager::readsText(const DataPortInfo&) const
{
	return _stringBuffer;
}

int TulBusManager::readType(const DataPortInfo& info) const
{
	return info.id_datatype;
}

bool TulBusManager::bytesReorderedIfNeeded() const
{
	return false;
}

int TulBusManager::busCommand(NotificationPeripheralCommand*)
{
	return BUS_COMMAND_NOT_SUPPORTED;
}

// ---- Register access ----

DataPortInfo* TulBusManager::getPortInfo(unsigned int portId)
{
	Poco::Mutex::ScopedLock lock(_portsMutex);
	PortMap::Iterator it = _ports.find(portId);
	if (it != _ports.end())
		return it->second;
	// Until release() the unique_ptr owns the port, so a refusal or an exception while loading
	// deletes it.
	std::unique_ptr<DataPortInfo> pInfo(getNewPortInfo());
	if (!pInfo || pInfo->getFromDB(portId) <= 0 || !portAdded(pInfo.get()))
		return nullptr;
	pInfo->setBitMask();
	DataPortInfo* pStored = pInfo.release();
	_ports[portId] = pStored;
	return pStored;
}

// Gives the value an error reliability. Only a failure with a cause is logged here; one that came
// as a result code is logged, if at all, by the method that returned it. The console line follows
// the decision of the failure log, so both are held back together.
void TulBusManager::failValue(DataPortValueWithId& value, ValueReliability reliability, const Poco::Exception* pCause)
{
	if (pCause && logTransferFailure(Message2(LOG_VALUE_FAILED, _idDvBus, value.idPort, pCause->displayText(), pCause->code(),
			static_cast<unsigned int>(reliability))))
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " TulBusManager for " << threadName() << ": port " << value.idPort
			<< " failed: " << pCause->displayText() << " (code " << pCause->code() << "); reliability "
			<< static_cast<unsigned int>(reliability) << std::endl;
	}
	value.setError22(reliability);
}

bool TulBusManager::logTransferFailure(const Message2& message) const
{
	return _portFailures->log(message);
}

bool TulBusManager::serveValue(DataPortValueWithId& value, const std::function<int(const DataPortInfo&)>& serve)
{
	// Everything this value's transfer logs about a failure goes through the port's failure log;
	// how it ended decides what the next transfers of the port log.
	struct TransferScope
	{
		PortFailureLog& log;
		bool served = false;
		// Ends the transfer on every way out, including a BusBrokenException that is thrown on.
		// The scope is declared outside the try block, so the handlers still log within the
		// transfer before it ends.
		~TransferScope() { log.endTransfer(served); }
	} scope{*_portFailures};
	_portFailures->beginTransfer(value.idPort);
	try
	{
		const DataPortInfo* pInfo = getPortInfo(value.idPort);
		if (!pInfo)
		{
			failValue(value, VR_CONFIGURATION_ERROR, nullptr);
			return false;
		}
		const int result = serve(*pInfo);
		if (result != 0)
		{
			// Negative results have no matching reliability: the -2 of a thermostat read becomes
			// VR_UNRELIABLE_OTHER, while the 6 of a failed thermostat write is kept.
			failValue(value, static_cast<ValueReliability>(reliabilityOf(result)), nullptr);
			return false;
		}
		scope.served = true;
		return true;
	}
	catch (const BusBrokenException&)
	{
		throw;
	}
	catch (const Poco::Exception& exc)
	{
		failValue(value, reliabilityOfException(exc.code()), &exc);
	}
	catch (const std::exception& exc)
	{
		const Poco::Exception wrapped(exc.what());
		failValue(value, VR_UNRELIABLE_OTHER, &wrapped);
	}
	return false;
}

// Answers a read request for all its ports. A caller that waits on an event gets the values in its
// own request; otherwise the answer is a new notification and the request keeps its values. An
// internal read is answered as COV_EVENT with the time of the request. With typed set, each value
// only gets the data type of its port, and the bus is not accessed.
void TulBusManager::readRegisters(NotificationPortValue* pRequest, bool typed)
{
	NotificationPortValue::Ptr pAnswer;
	const bool newAnswer = pRequest->pEvent == nullptr;
	if (newAnswer)
	{
		pAnswer = new NotificationPortValue;
		pAnswer->ports = pRequest->ports;
	}
	else
	{
		// The second argument adds a reference. Without it the AutoPtr would release one that
		// belongs to the caller, and the request would be destroyed too early.
		pAnswer = NotificationPortValue::Ptr(pRequest, true);
		pAnswer->timeStamp.update();
	}
	if (pRequest->internalRead)
	{
		pAnswer->action = Notification::COV_EVENT;
		pAnswer->timeStamp = pRequest->timeStamp;
	}
	else
	{
		pAnswer->action = Notification::RESULT;
		if (newAnswer)
		{
			pAnswer->id = pRequest->id;
			pAnswer->responseQueue = pRequest->responseQueue;
			pAnswer->pEvent = pRequest->pEvent;
		}
	}

	OctetBuffer buffer;
	for (DataPortValueWithId& value: pAnswer->ports)
	{
		const bool served = serveValue(value, [&](const DataPortInfo& info)
		{
			if (typed)
			{
				static_cast<DataPortValue&>(value) = DataPortValue(static_cast<DataPortValue::ValueType>(info.id_datatype));
				return 0;
			}
			// Lets a derived bus supply the value itself; the register is then not read.
			if (publishedValue(info, value))
				return 0;
			buffer.resize(static_cast<std::size_t>(info.byteSpan()), false);
			unsigned int divisor = 1;
			const int result = readAndMaskPort(&info, buffer, divisor, nullptr);
			if (result != 0)
				return result;
			// For text replies readAndMaskPort has encoded the decimals with a finer scale.
			// Dividing by the same divisor here brings back the value: with scale 1 and one
			// decimal, the octets are decoded with 0.1.
			const float scale = divisor > 1 ? info.scale_scale / static_cast<float>(divisor) : info.scale_scale;
			const bool msb = bytesReorderedIfNeeded() ? true : info.msb_first;
			value.setOctetBuffer(buffer, static_cast<DataPortValue::ValueType>(readType(info)), info.scale_offset, scale, msb);
			if (!pRequest->internalRead)
				pAnswer->timeStamp.update();
			return 0;
		});
		// One failed port marks the whole answer as failed, but the remaining ports are still
		// read, and each value carries its own reliability.
		if (!served)
			pAnswer->failed = true;
	}
	enqueueNotification(pAnswer, false);
}

// Writes the values one after another; a failure marks the request and the loop goes on with the
// next value. Ports that are the source of a link are collected into a single internal read, so
// that the links see what the device holds after the write.
void TulBusManager::writeRegisters(NotificationPortValue* pRequest)
{
	NotificationPortValue::Ptr pReadBack;
	OctetBuffer buffer;
	for (DataPortValueWithId& value: pRequest->ports)
	{
		bool linked = false;
		const bool served = serveValue(value, [&](const DataPortInfo& info)
		{
			// A number beyond the register would reach it cut to its low octets: another value.
			if (writesRegisterNumbers())
			{
				// The range fault is returned as a result code, so serveValue gives it to the
				// value unchanged and nothing is sent.
				const ValueReliability range = info.rangeOf(value);
				if (range != VR_NO_FAULT_DETECTED)
					return static_cast<int>(range);
			}
			// A masked port is left out because its bits are merged into a register, which needs
			// the number as octets and not as text.
			if (_realsAsText && !info.mask && isReal(info.id_datatype))
				buffer.setString(rawRealText(value, info));
			else
				value.getOctetBuffer(buffer, info.byteSpan(), info.scale_offset, info.scale_scale, info.msb_first);
			linked = info.is_link_source;
			return maskAndWritePortValue(&info, buffer);
		});
		if (!served)
		{
			pRequest->failed = true;
			continue;
		}
		if (linked)
		{
			if (!pReadBack)
			{
				pReadBack = new NotificationPortValue;
				pReadBack->action = Notification::READ;
				pReadBack->internalRead = true;
				pReadBack->responseQueue = _pReadQueue;
			}
			pReadBack->ports.push_back(value);
		}
	}
	if (pReadBack)
		enqueueNotification(pReadBack, false);
}

// Runs the before-read steps, reads the register and brings the reply into octets of the port. Any
// result other than 0 ends it at once, and a step that fails or does not verify prevents the read.
// The divisor is 1 unless a text with decimals was converted, and the caller must decode with it.
int TulBusManager::readAndMaskPort(const DataPortInfo* pInfo, OctetBuffer& buffer, unsigned int& divisor, Poco::Dynamic::Var*)
{
	divisor = 1;
	if (pInfo->initBeforeRead)
	{
		const int result = initExecute(*pInfo->initBeforeRead);
		if (result != 0)
			return result;
	}
	const int result = readRegister(pInfo, buffer, 0);
	if (result != 0)
		return result;
	if (readsText(*pInfo))
		convertStringBufferToBuffer(buffer, pInfo, divisor, pInfo->mask ? static_cast<int>(pInfo->mask->size()) : -1);
	else if (pInfo->mask)
		buffer &= *pInfo->mask;
	return 0;
}

// Follows the parents up to the port that is its own parent: port 12 with parent 11, where 11 has
// parent 11, gives 11. Null means that a parent cannot be loaded or that the chain is deeper than
// MAX_PARENT_DEPTH.
const DataPortInfo* TulBusManager::findRoot(const DataPortInfo* pInfo)
{
	for (int depth = 0; pInfo && depth < MAX_PARENT_DEPTH; ++depth)
	{
		if (pInfo->id_dv_port_parent == pInfo->id_dv_port)
			return pInfo;
		pInfo = getPortInfo(pInfo->id_dv_port_parent);
	}
	return nullptr;
}

// Writes octets to a port, merging them into the register of the root when the port is a bit
// field. The register is remembered under the root's id, so that neighbouring fields written later
// keep these bits. The buffer is changed on the way: for a bit field it ends up holding the whole
// octets sent.
int TulBusManager::maskAndWritePortValue(const DataPortInfo* pInfo, OctetBuffer& buffer)
{
	if (pInfo->initBeforeWrite)
	{
		const int result = initExecute(*pInfo->initBeforeWrite);
		if (result != 0)
			return result;
	}

	OctetBuffer remember;
	unsigned int key = pInfo->id_dv_port;
	// A whole register without a parent needs no merge; what is written is the full content to
	// remember.
	if (pInfo->id_dv_port_parent == pInfo->id_dv_port && !pInfo->mask)
	{
		remember = buffer;
	}
	else
	{
		const DataPortInfo* pRoot = findRoot(pInfo);
		if (!pRoot)
			return VR_CONFIGURATION_ERROR;
		key = pRoot->id_dv_port;
		// Positions inside the root's register, which starts at the root's first octet.
		const int first = pInfo->firstByte() - pRoot->firstByte();
		if (first < 0)
			return VR_CONFIGURATION_ERROR;

		// The lock guards the map only: it is never held across a bus access, since a before-read
		// step of the root may itself write a bit field (of any bus) and so come back here.
		OctetBuffer known;
		bool haveKnown = false;
		{
			Poco::FastMutex::ScopedLock lock(_writtenPortsMutex);
			WrittenMap::Iterator it = _writtenPorts.find(key);
			if (it != _writtenPorts.end())
			{
				known = it->second;
				haveKnown = true;
			}
		}
		if (!pInfo->mask)
		{
			// Whole octets of a child: the remembered register takes them when it holds them, so
			// that later bit fields of the same register start from what was written.
			if (haveKnown && known.size() >= static_cast<std::size_t>(first) + buffer.size())
			{
				remember = known;
				remember.setOctets(buffer, static_cast<unsigned int>(first), static_cast<int>(buffer.size()));
			}
		}
		else
		{
			OctetBuffer current;
			if (haveKnown)
			{
				current = known;
			}
			else
			{
				// A root whose before-read steps write a field of the same root would read it
				// again for ever: such a configuration cannot be served.
				if (std::find(_rootsBeingRead.begin(), _rootsBeingRead.end(), key) != _rootsBeingRead.end())
					return VR_CONFIGURATION_ERROR;
				current.resize(static_cast<std::size_t>(pRoot->byteSpan()), false);
				unsigned int divisor = 1;
				// Marks the root for the time of the read. The mark must go on every way out, also
				// on an exception, or later field writes to this root would be refused as a
				// configuration error.
				_rootsBeingRead.push_back(key);
				int result = 0;
				try
				{
					result = readAndMaskPort(pRoot, current, divisor, nullptr);
				}
				catch (...)
				{
					_rootsBeingRead.pop_back();
					throw;
				}
				_rootsBeingRead.pop_back();
				if (result != 0)
					return result;
			}
			// The value is a number: its lowest bit goes to the field's last bit.
			current.mergeBits(buffer, pInfo->bit_offset + pInfo->bit_count - 1, static_cast<unsigned int>(first), *pInfo->mask);
			current.getOctets(buffer, static_cast<unsigned int>(first), static_cast<int>(pInfo->mask->size()));
			remember = current;
		}
	}

	// Comes after the merge and after remember was filled, so the map holds register octets and
	// never their text form.
	if (_stringBuffer)
		convertBufferToStringBuffer(buffer, pInfo);
	const int result = writeRegister(pInfo, buffer, 0);
	if (result != 0)
		return result;
	// Remembered only after the write succeeded: after a failed one the next bit field must not
	// start from bits the device never took.
	if (remember.size() != 0)
	{
		Poco::FastMutex::ScopedLock lock(_writtenPortsMutex);
		_writtenPorts[key] = remember;
	}
	return 0;
}

// Carries out the initialisation steps of the bus, one row at a time. A failed step is logged and
// the next one still runs; only a BusBrokenException ends the start-up.
void TulBusManager::initPorts()
{
	Poco::Data::Statement statement(mainSession());
	std::unique_ptr<DataDevInit> pStep(initGetQuery(statement));
	if (!pStep)
		return;
	while (!statement.done())
	{
		if (statement.execute() == 0)
			continue;
		int result = 0;
		try
		{
			pStep->afterRetrieve();
			result = initExecute(pStep.get());
		}
		catch (const BusBrokenException&)
		{
			throw;
		}
		catch (const Poco::Exception& exc)
		{
			// A step the bus cannot carry out is a configuration fault of that step, not of the bus.
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " TulBusManager for " << threadName()
				<< ": initialisation step for port " << pStep->id_dv_port_2_write_2 << " failed: " << exc.displayText() << std::endl;
			// An exception may have the code 0, which would read as success below, so it is
			// replaced by a failure code.
			result = exc.code() != 0 ? exc.code() : static_cast<int>(VR_UNRELIABLE_OTHER);
		}
		if (result != 0)
			ZT::Utility::KemLogSystem::logIfExists(Message2(LOG_STEP_FAILED, pStep->id_dv_port_2_write_2));
	}
}

// Stops at the first step that fails, as later steps may depend on it; an empty list succeeds.
int TulBusManager::initExecute(const std::vector<DataDevInit*>& steps)
{
	for (const DataDevInit* pStep: steps)
	{
		const int result = initExecute(pStep);
		if (result != 0)
			return result;
	}
	return 0;
}

// Turns a text reply into octets, so that text buses share the decoding of the others. For a real
// type the decimals are kept by a finer scale: "21.5" with scale 1 has one decimal, so divisor
// becomes 10 and the octets are made with scale 0.1. The caller gets the divisor and must divide
// its own scale by it. Other types, and text without a point, keep divisor 1.
void TulBusManager::convertStringBufferToBuffer(OctetBuffer& buffer, const DataPortInfo* pInfo, unsigned int& divisor, int octetCount)
{
	const DataPortValue::ValueType type = static_cast<DataPortValue::ValueType>(pInfo->id_datatype);
	const std::string text = buffer.getString();
	DataPortValue value(type);
	value.setString(text, type, pInfo->scale_offset, pInfo->scale_scale);

	divisor = 1;
	float scale = pInfo->scale_scale;
	const std::string::size_type dot = text.find('.');
	if ((type == DataPortValue::VT_REAL || type == DataPortValue::VT_DOUBLE) && dot != std::string::npos)
	{
		// Only the digits after the point, up to the end of the number.
		std::string::size_type end = dot + 1;
		while (end < text.size() && text[end] >= '0' && text[end] <= '9')
			++end;
		int decimals = static_cast<int>(end - dot - 1);
		// Eight decimals give a divisor of 100,000,000, which fits in 32 bits; from nine on, seven
		// are used, so the divisor cannot overflow.
		if (decimals > 8)
		{
			if (octetCount > 0)
				octetCount -= decimals - 7;
			decimals = 7;
		}
		for (int i = 0; i < decimals; ++i)
			divisor *= 10;
		if (divisor > 1)
			scale = pInfo->scale_scale / static_cast<float>(divisor);
	}
	// In the octet order the read's decoding takes.
	value.getOctetBuffer(buffer, octetCount, pInfo->scale_offset, scale, bytesReorderedIfNeeded() ? true : pInfo->msb_first);
}

void TulBusManager::convertBufferToStringBuffer(OctetBuffer& buffer, const DataPortInfo*)
{
	const std::string text = buffer.getString();
	buffer.setString(text);
}

// Clears the map for every bus, since it is shared. The next bit-field write then reads its root
// register from the device again.
void TulBusManager::forgetWrittenRegisters()
{
	Poco::FastMutex::ScopedLock lock(_writtenPortsMutex);
	_writtenPorts.clear();
}

// Results from 1 to 65535 count as reliabilities and are kept; negative or larger ones become
// VR_UNRELIABLE_OTHER. It is meant for failures: 0 would also become an error, so serveValue tests
// for success first.
int TulBusManager::reliabilityOf(int result)
{
	return (result >= 1 && result <= 65535) ? result : static_cast<int>(VR_UNRELIABLE_OTHER);
}

// Reports only changes, so it can be called after every transfer. The first answer after the start
// is noted without an entry, because the bus was not silent before; silence is logged even when it
// is the first thing known.
void TulBusManager::reportBusAnswers(bool answers, const std::string& cause)
{
	const BusReach reach = answers ? BusReach::ANSWERS : BusReach::SILENT;
	if (reach == _busReach)
		return;
	const bool logged = !answers || _busReach == BusReach::SILENT;
	_busReach = reach;
	if (!logged)
		return;
	std::cout << ZT::Utility::LogHelper::timeStamp(false) << " TulBusManager for " << threadName()
		<< (answers ? ": the bus answers again" : ": the bus does not answer: " + cause) << std::endl;
	if (answers)
		ZT::Utility::KemLogSystem::logIfExists(Message2(LOG_BUS_ANSWERS_AGAIN, _idDvBus));
	else
		ZT::Utility::KemLogSystem::logIfExists(Message2(LOG_BUS_SILENT, _idDvBus, cause));
}

// Counts the octets a bit range touches: offset 6 with 4 bits covers bits 6 to 9, so (9 >> 3) - (6
// >> 3) + 1 = 2. Offset 8 with 8 bits gives 1.
int TulBusManager::byteSpan(int bitOffset, int bitCount)
{
	return ((bitOffset + bitCount - 1) >> 3) - (bitOffset >> 3) + 1;
}

// ---- Device auto-creation ----

int TulBusManager::autoConfigure(const std::string& identifier, const std::string& name, const std::string& vendorProductVersion,
	unsigned int idDvXProperty)
{
	ZT::Utility::Data::TulDbSession& session = mainSession();
	int idDevice = -1;
	int idProduct = 0;
	int busEnabled = 0;
	int deviceEnabled = 0;
	{
		Poco::Data::Statement find(session);
		find << SQL_FIND_DEVICE, into(idDevice), into(idProduct), into(busEnabled), into(deviceEnabled),
			bind(_idDvBus), bind(idDvXProperty), bind(identifier), range(0, 1);
		find.execute();
	}
	// The id keeps its starting value of -1 when the query finds no row.
	if (idDevice == -1)
		return autoCreateDevice(static_cast<int>(_idDvBus), identifier, name, vendorProductVersion, idDvXProperty);
	if (busEnabled == 0 || deviceEnabled == 0)
		return AUTO_DISABLED;

	Poco::Nullable<int> idPort;
	Poco::Nullable<int> enabled;
	int idProperty = 0;
	std::string propertyName;
	Poco::Data::Statement ports(session);
	ports << SQL_DEVICE_PORTS, into(idPort), into(enabled), into(idProperty), into(propertyName), bind(idProduct), bind(idDevice),
		range(0, 1);
	int loaded = 0;
	while (!ports.done())
	{
		if (ports.execute() == 0)
			continue;
		if (idPort.isNull() || enabled.isNull() || enabled.value() == 0)
			continue;
		// The first port that cannot be loaded ends the loop; the result still counts those loaded
		// before it.
		if (!loadPort(static_cast<unsigned int>(idPort.value())))
			break;
		++loaded;
	}
	return loaded > 0 ? AUTO_PORTS_LOADED : AUTO_NO_PORTS_LOADED;
}

// Creates a device as a copy of the default template for the reported vendor, product and version,
// with its properties, enabled ports, parent links and port properties. Without a template nothing
// is written. The announcement is sent only after the commit, because it reads the new ports from
// the database.
int TulBusManager::autoCreateDevice(int idDvBus, const std::string& identifier, const std::string& name,
	const std::string& vendorProductVersion, unsigned int idDvXProperty)
{
	std::string vendor;
	std::string product;
	std::string version;
	{
		const Poco::StringTokenizer tokens(vendorProductVersion, "|", Poco::StringTokenizer::TOK_TRIM);
		// One part is the product alone, two are vendor and product, three are vendor, product and
		// version; parts after the third are ignored.
		if (tokens.count() == 1)
		{
			product = tokens[0];
		}
		else if (tokens.count() == 2)
		{
			vendor = tokens[0];
			product = tokens[1];
		}
		else if (tokens.count() >= 3)
		{
			vendor = tokens[0];
			product = tokens[1];
			version = tokens[2];
		}
	}
	// A gateway reports every message of a sensor that has no device yet: a few lines a second per bus, with
	// the count of those left out.
	unsigned long unshown = 0;
	if (ZT::Utility::LogRateLimiter::requestLines().admit("device creation on bus " + std::to_string(idDvBus), unshown))
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " idBus = " << idDvBus << ", vendor = \"" << vendor << "\", product = \""
			<< product << "\", version=\"" << version << "\"";
		if (unshown > 0)
			std::cout << " (" << unshown << " devices to create not shown since the last one)";
		std::cout << '\n' << ZT::Utility::LogHelper::timeStamp(false) << " vendorProductVersonNames=\"" << vendorProductVersion
			<< "\"" << std::endl;
	}

	int templateBusId = -1;
	int templateId = -1;
	std::string templateName;
	if (Entity::DvDevice::getDefaultTemplate(idDvBus, vendor, product, version, templateBusId, templateId, templateName) < 1)
		return AUTO_NO_TEMPLATE;

	// With the template "T1" and the identifier "5" an unnamed device is called "T1 5"; one that
	// reports the name "Hall" becomes "Hall (T1)".
	const std::string deviceName = name.empty() ? templateName + " " + identifier : name + " (" + templateName + ")";
	ZT::Utility::Data::TulDbSession& session = mainSession();
	int idDevice = -1;
	bool opened = false;
	try
	{
		// The copy succeeds or fails as a whole; a savepoint under exclusive use undoes only these
		// statements, not what other threads wrote into the same grouped transaction.
		ZT::Utility::Data::TulDbSession::ExclusiveUse exclusive(session);
		session.begin(nullptr, TAG_CREATE_DEVICE);
		opened = true;
		runSql(session, SAVEPOINT_CREATE);
		try
		{
			int busId = idDvBus;
			Poco::Data::Statement insertDevice(session);
			insertDevice << SQL_INSERT_DEVICE, bind(busId), bind(deviceName), bind(templateId);
			idDevice = static_cast<int>(session.executeInsert(insertDevice));
			if (idDevice <= 0)
				throw Poco::DataException("template device " + std::to_string(templateId) + " not copied");

			session << SQL_COPY_DEVICE_PROPERTIES, bind(idDevice), bind(templateId), now;
			session << SQL_SET_IDENTIFIER, bind(identifier), bind(idDvXProperty), bind(idDevice), now;
			// Without the identifier the device could not be found again, and every later report of
			// it would create another copy.
			session << SQL_ADD_IDENTIFIER, bind(idDvXProperty), bind(idDevice), bind(identifier), bind(idDvXProperty), bind(idDevice), now;
			session << SQL_COPY_PORTS, bind(idDevice), bind(templateId), now;
			session << SQL_PORTS_OWN_PARENT, bind(idDevice), now;

			// The links are collected first, so that the query on the ports is finished before the
			// updates change the same table.
			std::vector<std::pair<std::string, std::string>> links;
			{
				std::string child;
				Poco::Nullable<std::string> parent;
				Poco::Data::Statement children(session);
				children << SQL_TEMPLATE_CHILDREN, into(child), into(parent), bind(templateId), range(0, 1);
				while (!children.done())
				{
					if (children.execute() == 0)
						continue;
					if (!parent.isNull())
						links.emplace_back(child, parent.value());
				}
			}
			for (const auto& link: links)
			{
				session << SQL_SET_PARENT, bind(idDevice), bind(link.second), bind(idDevice), bind(link.first), bind(idDevice),
					bind(link.second), now;
			}
			session << SQL_COPY_PORT_PROPERTIES, bind(templateId), bind(idDevice), now;
			runSql(session, SAVEPOINT_RELEASE);
		}
		catch (...)
		{
			try
			{
				runSql(session, SAVEPOINT_ROLLBACK);
				// ROLLBACK TO undoes the statements but leaves the savepoint open, so it must
				// still be released.
				runSql(session, SAVEPOINT_RELEASE);
			}
			catch (...)
			{
				// The failure that brought us here is what is reported.
			}
			throw;
		}
		// Cleared before the commit, so that a commit that throws is not followed by a second one
		// in the handler.
		opened = false;
		session.commit(0, TAG_CREATE_DEVICE, false);
	}
	catch (const std::exception& exc)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " KemDeviceManager::dbCreateDevice(), everythgin rollbacked." << std::endl;
		if (const Poco::Exception* pPoco = dynamic_cast<const Poco::Exception*>(&exc))
			std::cout << ZT::Utility::LogHelper::timeStamp(false) << " " << pPoco->displayText() << std::endl;
		// After the savepoint was rolled back, the begin above still has to be closed; this commit
		// keeps nothing of the failed copy.
		if (opened)
			session.commit(0, TAG_CREATE_DEVICE, false);
		return AUTO_ROLLED_BACK;
	}

	// The announcement loads the device's ports on the way.
	enqueCreateDeviceToSubscribers(static_cast<unsigned int>(templateBusId), templateName, static_cast<unsigned int>(idDevice), deviceName);
	return AUTO_CREATED;
}

void TulBusManager::enqueCreateDeviceToSubscribers(unsigned int templateBusId, const std::string& templateName, unsigned int idDvDevice,
	const std::string& deviceName)
{
	Poco::AutoPtr<NotificationCreateDevice> pNf(new NotificationCreateDevice);
	pNf->action = Notification::DEVICE_CREATED;
	pNf->templateName = templateName;
	pNf->deviceName = deviceName;
	pNf->idTemplateBus = templateBusId;
	pNf->idBus = _idDvBus;
	// Names and ids come from the rows, so that a port the bus cannot load is still announced;
	// using it answers with a failure reliability.
	std::vector<unsigned int> portIds;
	std::vector<std::string> names;
	{
		Poco::Data::Statement ports(mainSession());
		ports << SQL_ENABLED_PORT_NAMES, into(portIds), into(names), bind(idDvDevice), now;
	}
	for (std::size_t i = 0; i < portIds.size() && i < names.size(); ++i)
	{
		loadPort(portIds[i]);
		pNf->ports.emplace_back(names[i], static_cast<int>(portIds[i]));
	}
	enqueueNotification(pNf, false);
}

// Loads a port for callers that must go on without it: a Poco exception becomes a line and false,
// where getPortInfo would let it through.
bool TulBusManager::loadPort(unsigned int portId)
{
	try
	{
		return getPortInfo(portId) != nullptr;
	}
	catch (const Poco::Exception& exc)
	{
		std::cout << ZT::Utility::LogHelper::timeStamp(false) << " TulBusManager for " << threadName() << ": port " << portId
			<< " not loaded: " << exc.displayText() << std::endl;
		return false;
	}
}

// Loads all enabled ports of a device and, when pPortIds is given, lists their ids. The list also
// holds ports that getPortInfo could not load, and an exception from loading reaches the caller.
void TulBusManager::dbGetAllPorts(int idDvDevice, std::vector<unsigned int>* pPortIds)
{
	if (pPortIds)
		pPortIds->clear();
	unsigned int idPort = 0;
	Poco::Data::Statement ports(mainSession());
	ports << SQL_ENABLED_PORTS, into(idPort), bind(idDvDevice), range(0, 1);
	while (!ports.done())
	{
		if (ports.execute() == 0)
			continue;
		if (pPortIds)
			pPortIds->push_back(idPort);
		getPortInfo(idPort);
	}
}

// Lists the enabled direct children only; their own children are not followed. A root is its own
// parent and is kept out by the query. The result is the number of ids found, whether or not they
// could be loaded.
int TulBusManager::dbGetDescendantPortIds(unsigned int idDvPort, std::vector<unsigned int>& portIds, bool load)
{
	portIds.clear();
	Poco::Data::Statement children(mainSession());
	children << SQL_CHILD_PORTS, into(portIds), bind(idDvPort), now;
	if (load)
	{
		for (unsigned int idPort: portIds)
			getPortInfo(idPort);
	}
	return static_cast<int>(portIds.size());
}

} } } // namespace ZT::Peripherals::Bus
