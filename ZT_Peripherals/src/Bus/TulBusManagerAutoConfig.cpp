//
// TulBusManagerAutoConfig.cpp
//

#include "Bus/TulBusManagerAutoConfig.h"

#include "Bus/KemScanner.h"
#include "ZT_Peripherals/Entity/DvMBusDiscover.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/LogHelper.h"

#include <Poco/String.h>
#include <Poco/Timestamp.h>

#include <cstdint>
#include <iostream>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Bus {

using Entity::DvMBusDiscover;
using ZT::Utility::LogHelper;

namespace
{
	// Carries out bus commands with a background scanner and turns chosen rows of dv_mbus_discover
	// into devices. busCommand rejects what it cannot run, and carryOut passes scans to the
	// scanner and configure commands to busCommandAction. That method runs one step for each
	// action code and adds the results up in _modifications, which later success replies carry. A
	// configure command that meets a running pass is parked in _deferred, and after each command
	// handled the parked ones go back to the read queue if the scanner is idle.
	const int ACTION_NONE = 0;
	const int ACTION_CONFIGURE = 10;
	const int ACTION_RECONFIGURE = 20;
	const int ACTION_SET_NAMES = 40;
	const int COMPLETE_UNDER_WAY = 0;
	const int COMPLETE_DONE = 1;
	const int COMPLETE_NOT_IMPLEMENTED = -1;
	const int COMPLETE_NO_ACTION = -432;
	const unsigned int ID_X_PROPERTY_ADDRESS = 51;
	const long SEMAPHORE_WAIT_MS = 5000;

	std::string textOf(const DvMBusDiscover& row, int column)
	{
		// A NULL column gives an empty Var, and converting that would throw, so it is read as
		// empty text.
		const Poco::Dynamic::Var& value = row.vars[static_cast<std::size_t>(column)];
		return value.isEmpty() ? std::string() : value.convert<std::string>();
	}

	void write(DvMBusDiscover& row)
	{
		ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB);
		server.update(row);
	}

	/// Marks every waiting row of the bus with the action as finished with the result, writing the
	/// console line (when given) for each.
	void finishRows(int idDvBus, int action, int complete, const char* line = nullptr)
	{
		std::vector<DvMBusDiscover> rows;
		DvMBusDiscover::getEntities(idDvBus, action, rows);
		for (DvMBusDiscover& row: rows)
		{
			if (line != nullptr)
				std::cout << LogHelper::timeStamp(false) << line << std::endl;
			row.setTsComplete(Poco::Timestamp());
			row.setComplete(complete);
			write(row);
		}
	}
}

TulBusManagerAutoConfig::TulBusManagerAutoConfig(unsigned int idDvBus, unsigned int idDvBusTopology, Poco::NotificationQueue* queue,
	std::vector<Subscriber>* subscribers)
	: TulBusManager(idDvBus, idDvBusTopology, queue, subscribers)
	, _busAccessSemaphore(Poco::Event::EVENT_AUTORESET)
	, _pScanner(nullptr)
	, _modifications(0)
{
	// The event is auto-reset: one successful wait takes the signal and set() gives it back. It
	// must start signalled, or the first wait for the bus would find it taken although nobody
	// holds it.
	_busAccessSemaphore.set();
}

TulBusManagerAutoConfig::~TulBusManagerAutoConfig()
{
	// The pass is told to end first, so that it gives the bus up after its current device, and is
	// waited for before the scanner is released: its hooks belong to the scanner's subclass, which is
	// gone by the time the scanner's own destructor runs.
	if (_pScanner != nullptr)
		_pScanner->cancelCmd(false);
	// The wait is bounded and its result is not used, so destruction goes on after at most 5
	// seconds here.
	_busAccessSemaphore.tryWait(SEMAPHORE_WAIT_MS);
	// The signal is put back before the waiting cancel below, so that a pass still waiting for the
	// bus can get it and come to its end.
	_busAccessSemaphore.set();
	if (_pScanner != nullptr)
		_pScanner->cancelCmd(true);
	setScanner(nullptr);
}

bool TulBusManagerAutoConfig::autoConfigure() const
{
	return true;
}

unsigned int TulBusManagerAutoConfig::getIdDvXProperty() const
{
	// configureDevices asks through this virtual method, so a subclass that overrides it changes
	// the property used for its devices.
	return ID_X_PROPERTY_ADDRESS;
}

void TulBusManagerAutoConfig::setScanner(KemScanner* pScanner)
{
	// Without this test, handing in the present scanner again would release it and then go on
	// using the same pointer.
	if (pScanner == _pScanner)
		return;
	if (_pScanner != nullptr)
		_pScanner->release();
	_pScanner = pScanner;
	if (_pScanner != nullptr)
		_pScanner->setBusAccessSemaphore(&_busAccessSemaphore);
}

int TulBusManagerAutoConfig::busCommand(NotificationPeripheralCommand* pNfPC)
{
	if (pNfPC == nullptr)
		return -1;
	if (_pScanner == nullptr)
	{
		refuse(pNfPC, "Bus has no scanner");
		return -1;
	}
	std::cout << LogHelper::timeStamp(false) << " INCOMING BUS COMMAND FOR BUS " << _idDvBus << ", cmd = " << pNfPC->command
		<< ", pReplyQ=" << reinterpret_cast<std::uintptr_t>(pNfPC->responseQueue) << std::endl;

	const int result = carryOut(pNfPC);
	// Tried after each command whatever its result, so even a CMD_PASS_DONE is enough to bring
	// parked configure commands back. A command parked just now returns at once if the pass has
	// ended in the meantime.
	resumeDeferred();
	return result;
}

int TulBusManagerAutoConfig::carryOut(NotificationPeripheralCommand* pNfPC)
{
	int started = 0;
	switch (pNfPC->command)
	{
	case CMD_CONFIGURE:
		// Returned directly, past the test of started below: here 0 means that nothing was changed
		// or that the command was parked, not that it was refused.
		return busCommandAction(pNfPC);
	case CMD_SCAN:
		started = _pScanner->cmdScan(false, false, pNfPC);
		break;
	case CMD_SCAN_DETAILS:
		started = _pScanner->cmdScan(true, false, pNfPC);
		break;
	case CMD_SCAN_DETAILS_CONFIGURE:
		std::cout << "ret = _pScanner->cmdScan(true,true, pNfPC);" << std::endl;
		started = _pScanner->cmdScan(true, true, pNfPC);
		break;
	case CMD_PASS_DONE:
		answer(pNfPC);
		return BUS_COMMAND_NOT_SUPPORTED;
	default:
		std::cout << LogHelper::timeStamp(false) << " TulBusManagerAutoConfig invalid Bus Command: " << pNfPC->command << std::endl;
		// A CMD_REPLY that reaches this bus also lands here; refuse drops it without an answer.
		refuse(pNfPC, "invalid Bus Command");
		return BUS_COMMAND_NOT_SUPPORTED;
	}
	if (!started)
		refuse(pNfPC, _pScanner->getRefusal());
	return started;
}

void TulBusManagerAutoConfig::resumeDeferred()
{
	// idleWithin(0) asks without waiting, so the bus thread is not held up. _pReadQueue needs no
	// null test, because busCommandAction parks commands only when it is set.
	if (_deferred.empty() || _pScanner == nullptr || !_pScanner->idleWithin(0))
		return;
	// Back into the bus's own queue, in their order, behind what already waits there.
	for (const Poco::AutoPtr<NotificationPeripheralCommand>& pCommand: _deferred)
		_pReadQueue->enqueueNotification(pCommand);
	_deferred.clear();
}

int TulBusManagerAutoConfig::busCommandAction(NotificationPeripheralCommand* pNfPC)
{
	if (_pScanner == nullptr)
	{
		_modifications = 0;
		return 0;
	}
	// Gives a pass that is about to end up to JOIN_LIMIT_MS to do so before parking the command.
	// Parking needs the read queue as the way back, so without one the command goes on.
	if (!_pScanner->idleWithin(KemScanner::JOIN_LIMIT_MS) && _pReadQueue != nullptr)
	{
		// A pass still runs (a scan that configures may be marking rows for this very pass): the
		// command waits for its end instead of configuring half the rows and answering as if it
		// had read their details. The bus thread goes on meanwhile.
		std::cout << LogHelper::timeStamp(false) << " TulBusManagerAutoConfig configure command waits for the running pass" << std::endl;
		// The vector owns a copy, so the parked command does not depend on the life of the
		// caller's object. No answer is sent now; it follows when the copy is carried out.
		_deferred.push_back(Poco::AutoPtr<NotificationPeripheralCommand>(new NotificationPeripheralCommand(*pNfPC)));
		return 0;
	}
	// Reset for each pass, so the count covers this pass only: two rows configured here give 2, as
	// the other steps add 0.
	_modifications = 0;
	configureNone();
	const bool started = _pScanner->cmdGetDetails(pNfPC);
	_modifications += configureDevices();
	_modifications += configureReconfigureDevices();
	_modifications += configureSetNames();
	// A started details pass answers the command when it ends. Answering here too would send the
	// requester a second reply.
	if (started)
		return _modifications;

	std::cout << LogHelper::timeStamp(false) << " TulBusManagerAutoConfig C)" << std::endl;
	answer(pNfPC);
	return _modifications;
}

void TulBusManagerAutoConfig::answer(NotificationPeripheralCommand* pNfPC)
{
	if (pNfPC->pEvent != nullptr)
		pNfPC->pEvent->set();
	enqueBusCommandResult(pNfPC);
}

void TulBusManagerAutoConfig::refuse(NotificationPeripheralCommand* pNfPC, const std::string& reason)
{
	// A reply is never answered: two buses must not send each other refusals for ever.
	if (pNfPC->command == CMD_REPLY)
		return;
	if (pNfPC->pEvent != nullptr)
		pNfPC->pEvent->set();
	// An empty reason must not be passed on, because enqueBusCommandResult takes empty text as
	// success and would send _modifications.
	enqueBusCommandResult(pNfPC, reason.empty() ? std::string("refused") : reason);
}

void TulBusManagerAutoConfig::enqueBusCommandResult(NotificationPeripheralCommand* pNfPC, const std::string& failure)
{
	if (pNfPC->responseQueue == nullptr)
		return;
	// The reply is a separate object, so changing its code and result leaves the caller's command
	// as it was.
	Poco::AutoPtr<NotificationPeripheralCommand> pReply(new NotificationPeripheralCommand(*pNfPC));
	pReply->command = CMD_REPLY;
	// After a pass with 3 modifications, a success reply carries 3 and a refusal carries 0.
	pReply->modifications = failure.empty() ? _modifications : 0;
	pReply->resultText = failure;
	pNfPC->responseQueue->enqueueNotification(pReply);
}

void TulBusManagerAutoConfig::configureNone()
{
	finishRows(static_cast<int>(_idDvBus), ACTION_NONE, COMPLETE_NO_ACTION);
}

int TulBusManagerAutoConfig::configureDevices()
{
	std::vector<DvMBusDiscover> rows;
	DvMBusDiscover::getEntities(static_cast<int>(_idDvBus), ACTION_CONFIGURE, rows);
	int created = 0;
	for (DvMBusDiscover& row: rows)
	{
		const std::string manufacturer = textOf(row, DvMBusDiscover::_COL_MANUFACTURER);
		const std::string version = textOf(row, DvMBusDiscover::_COL_VERSION);
		// Joins the parts with "|" and leaves out an absent manufacturer or version with its
		// separator. "ABC", "Meter" and "2" give "ABC|Meter|2", while "Meter" alone gives "Meter".
		// An absent product name keeps its place: "ABC||2".
		std::string description = manufacturer.empty() ? std::string() : manufacturer + "|";
		description += textOf(row, DvMBusDiscover::_COL_PRODUCT_NAME);
		if (!version.empty())
			description += "|" + version;

		// Stored before the device is created, so the table shows the row as under way while that
		// runs.
		row.setComplete(COMPLETE_UNDER_WAY);
		row.setTsComplete(Poco::Timestamp());
		write(row);

		// Upper case gives an address one spelling, whatever case the row holds.
		const int result = TulBusManager::autoConfigure(Poco::toUpper(textOf(row, DvMBusDiscover::_COL_ADDRESS)),
			textOf(row, DvMBusDiscover::_COL_NAME), description, getIdDvXProperty());
		// Zero counts as success too. A negative result is stored in the row as its completion
		// code, and the loop goes on with the next row.
		if (result >= 0)
		{
			row.setComplete(COMPLETE_DONE);
			row.setVar(DvMBusDiscover::_COL_LAST_ACTION_PERFORMED, 1, true);
			++created;
		}
		else
		{
			row.setComplete(result);
		}
		row.setTsComplete(Poco::Timestamp());
		write(row);
	}
	return created;
}

int TulBusManagerAutoConfig::configureReconfigureDevices()
{
	finishRows(static_cast<int>(_idDvBus), ACTION_RECONFIGURE, COMPLETE_NOT_IMPLEMENTED,
		"TulBusManagerAutoConfig::configureReconfigureDevices() not implemented");
	return 0;
}

int TulBusManagerAutoConfig::configureSetNames()
{
	finishRows(static_cast<int>(_idDvBus), ACTION_SET_NAMES, COMPLETE_NOT_IMPLEMENTED,
		"TulBusManagerAutoConfig::configureSetNames() not implemented");
	return 0;
}

} } } // namespace ZT::Peripherals::Bus
