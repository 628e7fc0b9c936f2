//
// PortFailureLog.cpp
//

#include "Bus/PortFailureLog.h"

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

using ZT::Utility::KemLogSystem;
using ZT::Utility::Message2;

namespace ZT {
namespace Peripherals {
namespace Bus {

// Decides per port which failure entries reach the system log. Each transfer is bracketed by
// beginTransfer, which makes the decision once, and endTransfer, which updates the port's
// counters; log in between only follows that decision, so the entries of one transfer appear
// together or not at all.
PortFailureLog::PortFailureLog(unsigned int idDvBus, Poco::Timespan repeat):
	_idDvBus(idDvBus),
	_repeat(repeat),
	_pCurrent(nullptr),
	_currentPort(0),
	_currentLogged(false),
	_currentWritten(false)
{
}

void PortFailureLog::beginTransfer(unsigned int idPort)
{
	// The pointer stays valid while other ports are added, since an unordered_map does not move
	// its elements.
	_pCurrent = &_ports[idPort];
	_currentPort = idPort;
	_currentLogged = !_pCurrent->failing || _pCurrent->lastLogged.isElapsed(_repeat.totalMicroseconds());
	_currentWritten = false;
}

bool PortFailureLog::log(const Message2& message)
{
	if (!_pCurrent)
	{
		KemLogSystem::logIfExists(message);
		return true;
	}
	if (!_currentLogged)
		return false;
	if (!_currentWritten && _pCurrent->unloggedTransfers > 0)
	{
		KemLogSystem::logIfExists(Message2(LOG_PORT_STILL_FAILING, _idDvBus, _currentPort, _pCurrent->unloggedTransfers));
		_pCurrent->unloggedTransfers = 0;
	}
	_currentWritten = true;
	_pCurrent->entryWritten = true;
	KemLogSystem::logIfExists(message);
	return true;
}

void PortFailureLog::endTransfer(bool served)
{
	if (!_pCurrent)
		return;
	PortState& state = *_pCurrent;
	_pCurrent = nullptr;
	if (served)
	{
		if (state.failing && state.entryWritten)
			KemLogSystem::logIfExists(Message2(LOG_PORT_WORKS_AGAIN, _idDvBus, _currentPort, state.failedTransfers));
		// Forgetting the port resets its counters, so its next failure is news again; state must
		// not be used after this.
		_ports.erase(_currentPort);
		return;
	}
	// Of five failures in a row within the repeat interval the first is logged: failedTransfers is
	// 5 and unloggedTransfers 4.
	++state.failedTransfers;
	if (!state.failing || _currentLogged)
		state.lastLogged.update();
	else
		++state.unloggedTransfers;
	state.failing = true;
}

} } } // namespace ZT::Peripherals::Bus
