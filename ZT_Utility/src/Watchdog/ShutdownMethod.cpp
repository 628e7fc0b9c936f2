//
// ShutdownMethod.cpp
//

#include "ZT_Utility/Watchdog/ShutdownMethod.h"

#include "ZT_Utility/Watchdog/WatchdogSrvGPIO.h"
#include "ZT_Utility/Watchdog/WatchdogSrvSoftware.h"

#include <Poco/Util/ServerApplication.h>

namespace ZT {
namespace Utility {
namespace Watchdog {

namespace {

WatchdogSrv::Ptr createService(ShutdownMethod::Type type)
{
	switch (type)
	{
	case ShutdownMethod::SYSTEMD_WATCHDOG:
		return new WatchdogSrvSoftware;
	case ShutdownMethod::GPIO_WATCHDOG:
	case ShutdownMethod::GPIO_RESET:
		return new WatchdogSrvGPIO;
	// TERMINATE ends up here: it works without a service, and the callers test for null before
	// using one.
	default:
		return nullptr;
	}
}

} // namespace

ShutdownMethod::ShutdownMethod(Type type):
	type(type),
	service(createService(type)),
	timeoutShutdownFailMs(0)
{
}

ShutdownMethod::ShutdownMethod(const ShutdownMethod& other) = default;

ShutdownMethod& ShutdownMethod::operator = (const ShutdownMethod& other) = default;

ShutdownMethod::~ShutdownMethod()
{
}

void ShutdownMethod::initShutdownMethod()
{
	if (service)
	{
		// init() comes first because it takes the heartbeat period, which makeReady() later needs
		// to start the heartbeat.
		service->init();
		service->loading();
	}
}

// The result becomes the escalation value in Watchdog::run(): below zero ends the loop, any other
// nonzero value holds back new sanity cycles and keeps the steps going, one per time-out.
int ShutdownMethod::shutdown()
{
	if (type == TERMINATE)
	{
		// The daemon's main thread receives this as a termination request and shuts down in order.
		Poco::Util::ServerApplication::terminate();
		return timeoutShutdownFailMs;
	}
	if (service)
		return service->shutdown(timeoutShutdownFailMs);
	return timeoutShutdownFailMs;
}

} } } // namespace ZT::Utility::Watchdog
