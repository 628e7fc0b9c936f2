//
// Parameters.h
//
// The configuration of the watchdog: timing, escalation steps and the session to commit.
//

#ifndef ZT_Utility_Watchdog_Parameters_INCLUDED
#define ZT_Utility_Watchdog_Parameters_INCLUDED

#include "ZT_Utility/Watchdog/ShutdownMethod.h"

#include <vector>

namespace ZT {
namespace Utility {
namespace Data {
class TulDbSession;
} // namespace Data
namespace Watchdog {

class Parameters
	/// The watchdog's configuration: the seconds between two sanity cycles, the seconds within
	/// which every watched worker must answer a cycle (also the period of the escalation), the
	/// database session whose open transaction is committed before each escalation step, the
	/// steps in escalation order and the index of the current step.
	///
	/// A value type: copies share the steps' services but keep their own current index.
{
public:
	Parameters();
		/// A sanity interval of 30 s, a response time-out of 10 s, no session, no steps.

	Parameters(unsigned int interval, unsigned int timeout, Data::TulDbSession* session);
		/// The given interval and time-out in seconds and the session (not owned, may be null);
		/// no steps, the current step is the first.

	int addShutdownMethod(const ShutdownMethod& method);
		/// Appends a copy of the step (sharing its service) as the last one; returns the new
		/// number of steps.

	void initShutdownMethods();
		/// initShutdownMethod() of every step, in order.

	void ready();
		/// makeReady() of every step's service, in order.

	void tick();
		/// tick() of every step's service, in order.

	void disableShutdownMethods();
		/// disable() of every step's service, in order.

	ShutdownMethod* getCurrentShutdownMethod();
		/// The current step, or null when every step has been carried out.

	ShutdownMethod::Type getNextShutdownType() const;
		/// The type of the step after the current one; NO_METHOD when there is none.

	ShutdownMethod::Type setNextShutdownMethod();
		/// Makes the next step current and returns its type; NO_METHOD when none is left.

	unsigned int getInterval() const;
		/// Seconds between two sanity cycles.

	unsigned int getTimeout() const;
		/// Seconds within which every answer of a cycle must arrive.

	Data::TulDbSession* getSession() const;
		/// The session committed before each escalation step; may be null.

	void setSession(Data::TulDbSession* session);
		/// Sets the session (not owned).

	const std::vector<ShutdownMethod>& getShutdownMethods() const;
		/// The steps in escalation order.

private:
	unsigned int _interval;
	unsigned int _timeout;
	Data::TulDbSession* _session;
	std::vector<ShutdownMethod> _shutdownMethods;
	unsigned int _currentMethod;
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_Parameters_INCLUDED
