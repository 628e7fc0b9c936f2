//
// WatchdogSrvSoftware.h
//
// The systemd service watchdog as a heartbeat service.
//

#ifndef ZT_Utility_Watchdog_WatchdogSrvSoftware_INCLUDED
#define ZT_Utility_Watchdog_WatchdogSrvSoftware_INCLUDED

#include "ZT_Utility/Watchdog/WatchdogSrv.h"

namespace ZT {
namespace Utility {
namespace Watchdog {

class WatchdogSrvSoftware: public WatchdogSrv
	/// Feeds the watchdog of the daemon's systemd unit through sd_notify(): "RELOADING=1" while
	/// the daemon starts, "READY=1" when supervision begins, "WATCHDOG=1" as heartbeat and
	/// "STOPPING=1" at the end. The heartbeat period is the unit's watchdog period (30 s outside
	/// systemd). When the heartbeats stop, systemd acts on its own watchdog setting.
	///
	/// The results of sd_notify() are not checked: without a notification socket nothing is sent.
{
public:
	static constexpr int MIN_PERIOD_MS = 10000;
		/// The shortest period the daemon is fed within from its start, with margin: 10 s. systemd
		/// counts the period from the start of the process (the unit is of Type=simple); the first
		/// heartbeat comes half a period after the watchdog begins, which it does before the workers
		/// start (a third of a second into a start of the sanitized build on a developer's machine), so
		/// a start may take up to 5 s, more than ten times that, before systemd would end it.

	WatchdogSrvSoftware();

	int getHeartbeatMs() const override;
		/// The unit's watchdog period in milliseconds (sd_watchdog_enabled()), rounded up, 30000 when
		/// the unit has none. When the period cannot be read, prints "COULD NOT GET HEARTBEAT!!", logs
		/// definition 103 with the result and returns 30000.

	void init() override;
		/// Takes the period as every service does (half of it between heartbeats, a heartbeat at
		/// every tick for a period too short for that). A period below MIN_PERIOD_MS, which only a
		/// unit edited by hand has, is printed and logged (definition 117 with the period and the
		/// floor in milliseconds).

	void loading() override;
		/// Sends "RELOADING=1".

	void ready() override;
		/// Sends "READY=1".

	void disable() override;
		/// Sends "STOPPING=1".

	void heartbeat() override;
		/// Sends "WATCHDOG=1".

protected:
	~WatchdogSrvSoftware() override;
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_WatchdogSrvSoftware_INCLUDED
