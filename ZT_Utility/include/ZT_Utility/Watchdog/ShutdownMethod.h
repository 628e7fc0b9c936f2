//
// ShutdownMethod.h
//
// One escalation step of the watchdog.
//

#ifndef ZT_Utility_Watchdog_ShutdownMethod_INCLUDED
#define ZT_Utility_Watchdog_ShutdownMethod_INCLUDED

#include "ZT_Utility/Watchdog/WatchdogSrv.h"

#include <cstdint>

namespace ZT {
namespace Utility {
namespace Watchdog {

class ShutdownMethod
	/// What the watchdog does when the workers stop answering: a kind of step, the heartbeat
	/// service it uses (if any) and a time-out in milliseconds for that service.
	///
	/// A value type: copies share the one service object.
{
public:
	enum Type: std::int32_t
		/// The kind of step. Values without a name are valid: such a step has no service and only
		/// logs and counts.
	{
		NO_METHOD = 0,        /// No step (what the type queries of Parameters give past the end).
		SYSTEMD_WATCHDOG = 1, /// The systemd service watchdog (WatchdogSrvSoftware).
		GPIO_WATCHDOG = 3,    /// A GPIO hardware watchdog (WatchdogSrvGPIO).
		GPIO_RESET = 4,       /// The same service as GPIO_WATCHDOG; its pin configuration differs.
		TERMINATE = 5         /// An orderly termination of the daemon.
	};

	explicit ShutdownMethod(Type type);
		/// Creates the step and its service: a WatchdogSrvSoftware for SYSTEMD_WATCHDOG, a
		/// WatchdogSrvGPIO for GPIO_WATCHDOG and GPIO_RESET, none otherwise. The time-out is 0
		/// until the configuration sets it.

	ShutdownMethod(const ShutdownMethod& other);
		/// Copies type and time-out and shares the service.

	ShutdownMethod& operator = (const ShutdownMethod& other);
		/// Copies type and time-out and shares the service.

	~ShutdownMethod();
		/// Releases this copy's share of the service.

	void initShutdownMethod();
		/// Calls the service's init() and then its loading(), if there is a service.

	int shutdown();
		/// Carries the step out. TERMINATE asks the server application to terminate
		/// (Poco::Util::ServerApplication::terminate()) and returns the time-out; a step with a
		/// service returns the service's shutdown(time-out); any other step returns the time-out.
		/// Above 0 the watchdog goes on escalating, 0 sends it back to waiting for the answers,
		/// below 0 ends it.

	Type type;
		/// The kind of step.

	WatchdogSrv::Ptr service;
		/// The step's service, null for kinds without one. Shared by all copies.

	int timeoutShutdownFailMs;
		/// The time-out in milliseconds handed to the service's shutdown().
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_ShutdownMethod_INCLUDED
