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
	WatchdogSrvSoftware();

	int getHeartbeatMs() const override;
		/// The unit's watchdog period in milliseconds (sd_watchdog_enabled()), 30000 when the unit
		/// has none. When the period cannot be read, prints "COULD NOT GET HEARTBEAT!!", logs
		/// definition 103 with the result and returns 30000.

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
