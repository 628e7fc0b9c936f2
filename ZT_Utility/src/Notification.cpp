//
// Notification.cpp
//

#include "ZT_Utility/Notification.h"

namespace ZT {
namespace Utility {

// Gives notifications their ids from one counter shared by all instances and guarded by _mutex,
// and turns their action into a name for display.
int Notification::_lastUsedId = 1;
Poco::Mutex Notification::_mutex;

Notification::Notification():
	Notification(UNDEFINED, UNDEFINED, nullptr, nullptr)
{
}

Notification::Notification(ACTION action, ACTION action2, Poco::NotificationQueue* responseQueue, Poco::Event* pEvent):
	action(action),
	action2(action2),
	id(getNextId()),
	responseQueue(responseQueue),
	pEvent(pEvent)
{
}

Notification::~Notification()
{
}

int Notification::getNextId()
{
	Poco::Mutex::ScopedLock lock(_mutex);
	// Jumping from -1 to 1 keeps 0 from being handed out after the counter has wrapped. The step
	// is done unsigned because signed overflow is undefined.
	if (_lastUsedId == -1)
		_lastUsedId = 1;
	else
		_lastUsedId = static_cast<int>(static_cast<unsigned int>(_lastUsedId) + 1u);
	return _lastUsedId;
}

std::string Notification::getActionName() const
{
	static const char* const names[] = {
		"UNDEFINED", "READ", "WRITE", "ACK_WRITE", "COV_EVENT", "DEBOUNCED_VALUE", "PULSE", "RESULT", "ACK",
		"SUBSCRIBE", "UNSUBSCRIBE", "ADD", "REMOVE", "ERROR", "STOP_RUNNING"
	};
	// The enum value is the array index, so names must keep the order of the enum.
	if (action >= UNDEFINED && action <= STOP_RUNNING)
		return names[action];
	return "UNKNOWN!!";
}

} } // namespace ZT::Utility
