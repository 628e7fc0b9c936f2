//
// ApWatchdogShutdownMethod.cpp
//

#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"

#include "ZT_BACnetApps/Entity/ApWatchdog.h"
#include "Entity/Names.h"

namespace ZT {
namespace Apps {
namespace Entity {

// Holds one step of a watchdog's shutdown sequence and converts it into the method object the
// watchdog runs. The row is linked to its watchdog by object and key. ApWatchdog sorts the steps
// by their order column and then converts them one by one, so the order itself is not part of the
// converted method.
const std::vector<const std::string*> ApWatchdogShutdownMethod::_colNames = {
	&Names::ID_AP_WATCHDOG_SHUTDOWN_METHOD,
	&Names::ID_AP_WATCHDOG,
	&Names::ORDER,
	&Names::TYPE,
	&Names::HEARTBEAT_MS,
	&Names::TIMOUT_SHUTDOWN_FAIL_MS,
	&Names::GPIO_HEARTBEAT_HARD_RESET,
	&Names::GPIO_ENABLE_HARD_RESET,
	&Names::GPIO_ACTIVE_STATE
};

ApWatchdogShutdownMethod::ApWatchdogShutdownMethod(bool isNew):
	Ap(isNew)
{
	// Only the number of columns is set; the type, times and pins have no defaults and must be
	// filled before the row is converted.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

// The parent link is copied as it is; ApWatchdog ties copied steps to their new owner when it is
// copied itself.
ApWatchdogShutdownMethod::ApWatchdogShutdownMethod(const ApWatchdogShutdownMethod& other) = default;

ApWatchdogShutdownMethod& ApWatchdogShutdownMethod::operator=(const ApWatchdogShutdownMethod& other) = default;

ApWatchdogShutdownMethod::~ApWatchdogShutdownMethod()
{
}

const std::string& ApWatchdogShutdownMethod::getTableName() const
{
	return Names::AP_WATCHDOG_SHUTDOWN_METHOD;
}

const std::vector<const std::string*>& ApWatchdogShutdownMethod::getColNames() const
{
	return _colNames;
}

void ApWatchdogShutdownMethod::setPK(int key, bool markModified)
{
	storeKey(key, markModified);
}

int ApWatchdogShutdownMethod::retrieve(int key, ZT::Utility::Data::EntityServer& server)
{
	return retrieveByKey(*this, key, server);
}

void ApWatchdogShutdownMethod::setApWatchdog(ApWatchdog* pWatchdog)
{
	_parentLink.set(*this, pWatchdog, _COL_ID_AP_WATCHDOG);
}

ApWatchdog* ApWatchdogShutdownMethod::retrieveApWatchdog()
{
	return _parentLink.retrieve(*this, _COL_ID_AP_WATCHDOG);
}

ApWatchdog* ApWatchdogShutdownMethod::getApWatchdog()
{
	return _parentLink.get(*this, _COL_ID_AP_WATCHDOG);
}

ApWatchdogShutdownMethod::operator ZT::Utility::Watchdog::ShutdownMethod() const
{
	using ZT::Utility::Watchdog::ShutdownMethod;
	using ZT::Utility::Hardware::TulGPIO;

	// The type decides what the method is built with, including whether it has a service to
	// configure below.
	ShutdownMethod method(static_cast<ShutdownMethod::Type>(vars[_COL_TYPE].convert<int>()));
	// Every column is converted whatever the kind, so that a broken row fails for every kind alike.
	const int heartbeatMs = vars[_COL_HEARTBEAT_MS].convert<int>();
	const int failTimeoutMs = vars[_COL_TIMOUT_SHUTDOWN_FAIL_MS].convert<int>();
	// An empty pin column throws here even for a method that has no service and would never use
	// the pin.
	const int gpioHeartbeat = vars[_COL_GPIO_HEARTBEAT_HARD_RESET].convert<int>();
	const int gpioEnable = vars[_COL_GPIO_ENABLE_HARD_RESET].convert<int>();
	const int activeState = vars[_COL_GPIO_ACTIVE_STATE].convert<int>();

	// Set outside the test below, since the time applies to a method with or without a service.
	method.timeoutShutdownFailMs = failTimeoutMs;
	// A method without a service takes neither heartbeat nor pins; the values read for them are
	// dropped.
	if (!method.service.isNull())
	{
		method.service->setHeartbeatMs(heartbeatMs);
		method.service->setGpioHeartbeat(gpioHeartbeat);
		method.service->setGpioEnable(gpioEnable);
		// Only 0 means LOW; 1, 2 or -1 all give HIGH.
		method.service->setGpioActiveState(activeState == 0 ? TulGPIO::LOW : TulGPIO::HIGH);
	}
	return method;
}

int ApWatchdogShutdownMethod::getIdApWatchdogShutdownMethod() const
{
	return vars[_COL_ID_AP_WATCHDOG_SHUTDOWN_METHOD].convert<int>();
}

void ApWatchdogShutdownMethod::setGpioActiveState(int activeState)
{
	// Stores the number unchanged; it is reduced to LOW or HIGH only on conversion.
	setVar(_COL_GPIO_ACTIVE_STATE, Poco::Dynamic::Var(activeState), true);
}

} } } // namespace ZT::Apps::Entity
