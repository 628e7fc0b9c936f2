//
// NotificationPollRegister.cpp
//

#include "NotificationPollRegister.h"

namespace ZT {
namespace Peripherals {

// Starts a poll registration without port or bus queue;
// TulPeripheralManager::enqueueNotification() sets pBusQueue while it routes the registration.
NotificationPollRegister::NotificationPollRegister():
	idPort(0),
	maxValueAgeMs(0),
	pollRateMs(0),
	pollPriority(0),
	minDelta(0),
	valueType(DataPortValue::VT_NULL),
	engUnit(0),
	pBusQueue(nullptr)
{
}

NotificationPollRegister::~NotificationPollRegister()
{
}

} } // namespace ZT::Peripherals
