//
// WatchdogSrvSoftware.cpp
//

#include "ZT_Utility/Watchdog/WatchdogSrvSoftware.h"

#include "ZT_Utility/KemLogSystem.h"
#include "ZT_Utility/Message2.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>

namespace ZT {
namespace Utility {
namespace Watchdog {

namespace {

const std::uint64_t DEFAULT_WATCHDOG_US = 30000000;

const int LOG_PERIOD_SHORT = 117;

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
	// Rounded up: a period of a few microseconds is a period, not none.
	return static_cast<int>(std::min<std::uint64_t>((usec + 999) / 1000, INT_MAX));
}

void WatchdogSrvSoftware::init()
{
	const int heartbeatMs = getHeartbeatMs();
	takeHeartbeatPeriod(heartbeatMs);
	if (heartbeatMs >= MIN_PERIOD_MS)
		return;
	// A period written into the unit by hand: fed as well as the ticks allow, and said, since systemd may
	// end a start before its first heartbeat.
	std::cout << "The systemd watchdog period of " << heartbeatMs << " ms is below the " << MIN_PERIOD_MS
		<< " ms the daemon is fed within from its start" << std::endl;
	if (KemLogSystem::pLogger)
		KemLogSystem::pLogger->log(Message2(LOG_PERIOD_SHORT, heartbeatMs, MIN_PERIOD_MS));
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
