//
// WatchdogSrvSoftware.cpp
//

#include "ZT_Utility/Watchdog/WatchdogSrvSoftware.h"

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <iostream>

namespace ZT {
namespace Utility {
namespace Watchdog {

namespace {

const std::uint64_t DEFAULT_WATCHDOG_US = 30000000;

} // namespace

WatchdogSrvSoftware::WatchdogSrvSoftware()
{
}

WatchdogSrvSoftware::~WatchdogSrvSoftware()
{
}

int WatchdogSrvSoftware::getHeartbeatMs() const
{
	std::uint64_t usec = DEFAULT_WATCHDOG_US;
	const int result = sd_watchdog_enabled(0, &usec);
	if (result < 0)
	{
		usec = DEFAULT_WATCHDOG_US;
		std::cout << "COULD NOT GET HEARTBEAT!!" << std::endl;
		if (KemLogSystem::pLogger)
			KemLogSystem::pLogger->log(Message2(103, result));
	}
	return static_cast<int>(usec / 1000);
}

void WatchdogSrvSoftware::loading()
{
	sd_notify(0, "RELOADING=1");
}

void WatchdogSrvSoftware::ready()
{
	sd_notify(0, "READY=1");
}

void WatchdogSrvSoftware::disable()
{
	sd_notify(0, "STOPPING=1");
}

void WatchdogSrvSoftware::heartbeat()
{
	sd_notify(0, "WATCHDOG=1");
}

} } } // namespace ZT::Utility::Watchdog
