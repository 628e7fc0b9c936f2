//
// KemScanner.cpp
//

#include "Bus/KemScanner.h"

#include "ZT_Peripherals/Entity/DvDevice.h"
#include "Entity/Names.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/LogHelper.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include <exception>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {

using Entity::DvMBusDiscover;
using ZT::Utility::Data::EntityServer;
using ZT::Utility::LogHelper;

namespace
{
	// Finds the devices of a bus on a low-priority thread and records them in dv_mbus_discover. A
	// command passes okToRun(), which refuses it while a pass still runs, and run() then starts
	// the thread on the chosen pass. A scan stores what the hook found and, when details are
	// wanted, goes on into the details pass, which takes its work from the table rather than from
	// the scan. The cancel flag is tested before each device access. A pass that completes writes
	// the sentinel row, becomes idle and then posts the stored command.
	const unsigned int LOG_DATABASE_ERROR = 3040;
	// Marks a row as waiting for details: dbAddEntity() writes it and getDeviceDetails() selects
	// by it, so both must use the same value.
	const int ACTION_DETAILS = 30;
	const int ACTION_CONFIGURE = 10;
	const int ACTION_SENTINEL = -1;
	const int COMPLETE_WAITING = 2;
	const int COMPLETE_DONE = 1;
	const int COMPLETE_NO_TEMPLATE = 101;
	const int DETAIL_ATTEMPTS = 3;

	// The leading space separates the text from the time stamp on the console; refuse() cuts it
	// off for the stored reason, so each reason needs it.
	const std::string BUSY = " Bus Scanner thread is busy";
	const std::string NOT_READY = " Bus-Manager not ready or semaphore not ready";

	// An empty column gives an empty string, where converting an empty Var would throw.
	std::string textOf(const DvMBusDiscover& row, int column)
	{
		const Poco::Dynamic::Var& value = row.vars[static_cast<std::size_t>(column)];
		return value.isEmpty() ? std::string() : value.convert<std::string>();
	}

	void write(DvMBusDiscover& row)
	{
		EntityServer server(ZT::Utility::Data::pDB);
		server.update(row);
	}

	class SemaphoreHold
		/// Holds the bus-access semaphore while it lives, unless given back before; gives it back
		/// only when it holds it, so that an error path never lets a third user onto the bus.
	{
	public:
		explicit SemaphoreHold(Poco::Event& semaphore): _semaphore(semaphore), _held(true)
		{
			_semaphore.wait();
		}

		~SemaphoreHold()
		{
			giveBack();
		}

		// Clearing the flag first makes a later call, such as the destructor's, do nothing. The
		// yield offers a waiting thread the bus before a retry asks for it again.
		void giveBack()
		{
			if (_held)
			{
				_held = false;
				_semaphore.set();
				Poco::Thread::yield();
			}
		}

	private:
		Poco::Event& _semaphore;
		bool _held;
	};
}

KemScanner::KemScanner(int idDvBus, Poco::NotificationQueue* busQueue)
	: _idDvBus(idDvBus)
	, _withDetails(false)
	, _withConfigure(false)
	, _pBusQueue(busQueue)
	, _pass(nullptr)
	, _passRunning(false)
	, _passEnded(false)
	, _cancelCmd(false)
{
	_scannerThread._thread.setPriority(Poco::Thread::PRIO_LOW);
}

KemScanner::~KemScanner()
{
	cancelCmd(true);
	_pNfPC = nullptr;
}

void KemScanner::setBusAccessSemaphore(Poco::Event* pSemaphore)
{
	_scannerThread._pBusAccessSemaphore = pSemaphore;
}

bool KemScanner::cmdScan(bool withDetails, bool withConfigure, NotificationPeripheralCommand* pNfPC)
{
	// Does not wait: a scan is refused at once while a pass runs, whereas cmdGetDetails() first
	// waits for it up to JOIN_LIMIT_MS.
	if (!okToRun(false))
		return false;
	_withDetails = withDetails;
	// Configuring needs details, so (false, true) is stored as false.
	_withConfigure = withDetails && withConfigure;
	if (!descPrepareForScanForDevices(pNfPC))
	{
		_refusal = "Bus scan not prepared";
		return false;
	}
	run(&KemScanner::scanForDevices, pNfPC);
	return true;
}

bool KemScanner::cmdGetDetails(NotificationPeripheralCommand* pNfPC)
{
	if (!okToRun(true))
		return false;
	// Only now: a refused command must not change the settings of the pass that still runs.
	_withConfigure = false;
	run(&KemScanner::getDeviceDetails, pNfPC);
	return true;
}

bool KemScanner::idleWithin(long limitMs)
{
	// The scanner thread is excluded because joining itself would deadlock.
	if (_passRunning && Poco::Thread::current() != &_scannerThread._thread)
		joinPass(limitMs);
	// The flag decides, not the join: a pass can be over while its thread is still returning.
	return !_passRunning;
}

void KemScanner::cancelCmd(bool join)
{
	{
		Poco::FastMutex::ScopedLock lock(_cancelMutex);
		_cancelCmd = true;
	}
	if (join && Poco::Thread::current() != &_scannerThread._thread)
		joinPass(-1);
}

bool KemScanner::joinPass(long limitMs)
{
	ScannerThread& scanner = _scannerThread;
	if (!scanner._joinPending)
		return true;
	if (limitMs < 0)
		scanner._thread.join();
	else if (!scanner._thread.tryJoin(limitMs))
		return false;
	// Reached only after a real join, so a wait that timed out can be repeated later.
	scanner._joinPending = false;
	return true;
}

bool KemScanner::getCancelCmd()
{
	Poco::FastMutex::ScopedLock lock(_cancelMutex);
	return _cancelCmd;
}

void KemScanner::resetCancelCmd()
{
	Poco::FastMutex::ScopedLock lock(_cancelMutex);
	_cancelCmd = false;
}

const std::string& KemScanner::getRefusal() const
{
	return _refusal;
}

bool KemScanner::descPrepareForScanForDevices(NotificationPeripheralCommand*)
{
	return true;
}

bool KemScanner::okToRun(bool join)
{
	// The commands run on the bus manager's thread, which must answer the watchdog: a running pass
	// is waited for only so long, and a pass that still runs then refuses the command.
	if (join)
		idleWithin(JOIN_LIMIT_MS);
	if (_passRunning)
	{
		refuse(BUSY);
		return false;
	}
	// The last pass has ended but its thread may still be returning: let it finish before the
	// settings of the next pass change under it.
	joinPass(-1);
	// getDeviceDetails() dereferences the semaphore without a test and relies on this check.
	if (!descBusManagerReady() || _scannerThread._pBusAccessSemaphore == nullptr)
	{
		refuse(NOT_READY);
		return false;
	}
	resetCancelCmd();
	_refusal.clear();
	return true;
}

void KemScanner::refuse(const std::string& reason)
{
	std::cout << LogHelper::timeStamp(false) << reason << std::endl;
	resetCancelCmd();
	_refusal = reason.substr(1);
}

void KemScanner::run(void (KemScanner::*pass)(), NotificationPeripheralCommand* pNfPC)
{
	joinPass(-1);
	// The scanner works on a copy, because it later changes the command code and counts
	// modifications in it.
	if (_pBusQueue != nullptr)
		_pNfPC = pNfPC != nullptr ? new NotificationPeripheralCommand(*pNfPC) : nullptr;
	_pass = pass;
	// Set before the thread starts; set afterwards, it could overwrite the false of a pass that
	// ended quickly and leave the scanner busy for good.
	_passRunning = true;
	// The thread uses the adapter while it runs, so it lives in a member and is replaced only
	// after the join above.
	_scannerThread._pRunnable.reset(new Poco::RunnableAdapter<KemScanner>(*this, &KemScanner::runPass));
	_scannerThread._thread.start(*_scannerThread._pRunnable);
	_scannerThread._joinPending = true;
}

void KemScanner::runPass()
{
	// Also a pass that throws (the exception goes on to the thread's error handler) leaves the
	// scanner idle for the next command.
	struct Idle
	{
		std::atomic<bool>& running;
		~Idle() { running = false; }
	} idle{_passRunning};
	(this->*_pass)();
}

void KemScanner::endPass(int command)
{
	appendSentinelRow();
	_passEnded = true;
	// Falling before the post is harmless to the stored command: a new start first joins this
	// thread, so it cannot replace _pNfPC in between.
	_passRunning = false;
	postStoredCommand(command);
}

void KemScanner::postStoredCommand(int command)
{
	if (_pBusQueue == nullptr || _pNfPC.isNull())
		return;
	Poco::AutoPtr<NotificationPeripheralCommand> pCommand = _pNfPC;
	// Let go before queueing, so that the command is posted once and the scanner no longer touches
	// an object the bus manager may be handling.
	_pNfPC = nullptr;
	pCommand->command = command;
	_pBusQueue->enqueueNotification(pCommand);
}

void KemScanner::scanForDevices()
{
	std::vector<DvMBusDiscover> found;
	// Called without the semaphore held; the hook takes it itself where it needs it.
	descScanForDevices(found, _scannerThread._pBusAccessSemaphore);
	for (DvMBusDiscover& row: found)
	{
		// With only an address known there is nothing to choose a template by, so that waits for
		// the details pass. Otherwise the row already carries its identity and gets its template
		// now.
		if (detailsNeeded())
		{
			dbAddAddress(textOf(row, DvMBusDiscover::_COL_ADDRESS));
		}
		else
		{
			setDefaultTemplate(row);
			dbAddEntity(row);
		}
	}
	if (!_withDetails)
	{
		endPass(CMD_PASS_DONE);
		return;
	}
	getDeviceDetails();
	// A cancelled details pass returns before endPass(). The scan still gets its sentinel row
	// here, but no notification is posted.
	if (!_passEnded)
		appendSentinelRow();
}

void KemScanner::getDeviceDetails()
{
	// Must be reset, or the true of an earlier pass would hide a cancellation from
	// scanForDevices().
	_passEnded = false;
	std::vector<DvMBusDiscover> rows;
	// Read back from the table, so rows left waiting by earlier passes are taken up as well.
	DvMBusDiscover::getEntities(_idDvBus, ACTION_DETAILS, rows);
	Poco::Event& semaphore = *_scannerThread._pBusAccessSemaphore;
	for (DvMBusDiscover& row: rows)
	{
		// An exception costs only this row: unwinding has given the semaphore back before a
		// handler runs, and the loop goes on with the next device.
		try
		{
			for (int attempt = 1;; ++attempt)
			{
				// Taken anew for each attempt, so the bus is free between tries. On success it is
				// held until the row is written.
				SemaphoreHold bus(semaphore);
				if (getCancelCmd())
					return;
				// The hook overwrites these columns, so the old identity is saved first for the
				// comparison below.
				const std::string manufacturer = textOf(row, DvMBusDiscover::_COL_MANUFACTURER);
				const std::string productName = textOf(row, DvMBusDiscover::_COL_PRODUCT_NAME);
				const std::string version = textOf(row, DvMBusDiscover::_COL_VERSION);
				const int result = descGetDetailsFromDevice(row);
				if (result != 0)
				{
					bus.giveBack();
					// Attempts 1 and 2 are repeated; after the third the hook's error code is
					// stored as the row's completion.
					if (attempt >= DETAIL_ATTEMPTS)
					{
						row.setTsComplete(Poco::Timestamp());
						row.setComplete(result);
						write(row);
						break;
					}
					std::cout << LogHelper::timeStamp(false) << " KemScanner::getDetails() retry geting from from "
						<< textOf(row, DvMBusDiscover::_COL_ADDRESS) << std::endl;
					if (getCancelCmd())
						return;
					continue;
				}

				const bool identityChanged = manufacturer != textOf(row, DvMBusDiscover::_COL_MANUFACTURER)
					|| productName != textOf(row, DvMBusDiscover::_COL_PRODUCT_NAME)
					|| version != textOf(row, DvMBusDiscover::_COL_VERSION);
				// A template already set survives while the identity stays the same. Where the
				// scan itself delivers the identity, only a missing template is filled in.
				if (row.vars[static_cast<std::size_t>(DvMBusDiscover::_COL_ID_DV_DEVICE_TEMPLATE)].isEmpty()
					|| (detailsNeeded() && identityChanged))
				{
					setDefaultTemplate(row);
				}
				// Tested again because setDefaultTemplate() leaves the column empty when it finds
				// none.
				if (row.vars[static_cast<std::size_t>(DvMBusDiscover::_COL_ID_DV_DEVICE_TEMPLATE)].isEmpty())
				{
					std::cout << "AAA" << std::endl;
					row.setComplete(COMPLETE_NO_TEMPLATE);
				}
				else if (!_withConfigure)
				{
					std::cout << "BBB" << std::endl;
					row.setComplete(COMPLETE_DONE);
				}
				else
				{
					std::cout << "CCC" << std::endl;
					// Completion is not set here: the row is marked for the configure command that
					// the end of the pass posts.
					row.setVar(DvMBusDiscover::_COL_ACTION, ACTION_CONFIGURE, true);
				}
				row.setTsComplete(Poco::Timestamp());
				write(row);
				// Counts each device read and stored, also one without a template; the number
				// travels with the posted command.
				if (!_pNfPC.isNull())
					++_pNfPC->modifications;
				break;
			}
		}
		catch (const Poco::Exception& e)
		{
			std::cout << LogHelper::timeStamp(false) << " A) Bus Get Details failed idDvDiscover="
				<< textOf(row, DvMBusDiscover::_COL_ID_MBUS_DISCOVER) << ", " << e.displayText() << std::endl;
		}
		catch (...)
		{
			std::cout << LogHelper::timeStamp(false) << " B) Bus Get Details failed" << std::endl;
		}
	}
	// Depends on the setting alone, so the configure command is posted even when no row was marked
	// for it.
	endPass(_withConfigure ? CMD_CONFIGURE : CMD_PASS_DONE);
}

int KemScanner::dbAddEntity(DvMBusDiscover& row)
{
	try
	{
		// A null session throws here and so ends as -1 through the handler below.
		poco_check_ptr(ZT::Utility::Data::pDB);
		const std::string where = Entity::Names::ID_DV_BUS + "=? AND " + Entity::Names::ADDRESS + "=?";
		EntityServer server(ZT::Utility::Data::pDB, nullptr, &where);
		// The values stand in the order of the question marks in the condition: bus, then address.
		server.extraWhereValues = {Poco::Dynamic::Var(_idDvBus), Poco::Dynamic::Var(textOf(row, DvMBusDiscover::_COL_ADDRESS))};
		std::vector<DvMBusDiscover> existing;
		Poco::Data::Statement select(*ZT::Utility::Data::pDB);
		select << server.getSelectString(row), Poco::Data::Keywords::into(existing);
		const int found = server.sqlSelectAndExecute(select);
		// A known address is not written again: the caller's row is replaced by the stored one,
		// whose template and action stay as they were. A negative result is passed on too.
		if (found != 0)
		{
			if (!existing.empty())
				row = existing.front();
			return found;
		}

		row.setNew(true);
		row.setVar(DvMBusDiscover::_COL_ID_DV_BUS, _idDvBus, true);
		if (_withDetails)
		{
			row.setComplete(COMPLETE_WAITING);
			row.setVar(DvMBusDiscover::_COL_ACTION, ACTION_DETAILS, true);
		}
		// Everything the scan filled in is stored, whether or not the hook marked it.
		for (unsigned int column = 1; column < row.vars.size(); ++column)
		{
			if (!row.vars[column].isEmpty())
				row.setModified(column, true);
		}
		server.update(row);
		return 0;
	}
	catch (const std::exception& e)
	{
		ZT::Utility::KemLogSystem::logIfExists(ZT::Utility::Message2(LOG_DATABASE_ERROR, std::string(e.what()),
			std::string(__FILE__), __LINE__));
		// Both scan paths ignore this result, so one failed insert does not stop the remaining
		// devices.
		return -1;
	}
}

int KemScanner::dbAddAddress(const std::string& address)
{
	DvMBusDiscover row(false);
	row.setVar(DvMBusDiscover::_COL_ADDRESS, address, true);
	return dbAddEntity(row);
}

void KemScanner::appendSentinelRow()
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	// One sentinel row per bus marks the end of the last pass: the previous one goes, so that the
	// table does not grow by a row with every pass.
	int idDvBus = _idDvBus;
	// use() binds by reference, so both values need variables that live until execute() has run.
	int sentinel = ACTION_SENTINEL;
	Poco::Data::Statement remove(*ZT::Utility::Data::pDB);
	remove << "DELETE FROM dv_mbus_discover WHERE id_dv_bus=? AND action=?", Poco::Data::Keywords::use(idDvBus),
		Poco::Data::Keywords::use(sentinel);
	remove.execute();

	DvMBusDiscover row(true);
	row.setVar(DvMBusDiscover::_COL_ID_DV_BUS, _idDvBus, true);
	row.setVar(DvMBusDiscover::_COL_ACTION, ACTION_SENTINEL, true);
	row.setVar(DvMBusDiscover::_COL_LAST_ACTION_PERFORMED, ACTION_SENTINEL, true);
	write(row);
}

bool KemScanner::setDefaultTemplate(DvMBusDiscover& row)
{
	int templateBusId = -1;
	int templateDeviceId = -1;
	std::string templateName;
	const int result = Entity::DvDevice::getDefaultTemplate(_idDvBus, textOf(row, DvMBusDiscover::_COL_MANUFACTURER),
		textOf(row, DvMBusDiscover::_COL_PRODUCT_NAME), textOf(row, DvMBusDiscover::_COL_VERSION), templateBusId,
		templateDeviceId, templateName);
	// Anything below 1 counts as no template.
	if (result < 1)
	{
		std::cout << "YYY NULL" << std::endl;
		// Stores an explicit empty value, so a template chosen for an earlier identity does not
		// remain; the details pass then completes the row with 101.
		row.setVar(DvMBusDiscover::_COL_ID_DV_DEVICE_TEMPLATE, Poco::Dynamic::Var(), true);
		return false;
	}
	std::cout << "XXX " << templateDeviceId << std::endl;
	row.setVar(DvMBusDiscover::_COL_ID_DV_DEVICE_TEMPLATE, templateDeviceId, true);
	return true;
}

} } } // namespace ZT::Peripherals::Bus
