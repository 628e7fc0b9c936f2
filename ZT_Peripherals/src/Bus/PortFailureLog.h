//
// PortFailureLog.h
//
// Keeps a port that fails at every poll from filling the log.
//

#ifndef ZT_Peripherals_Bus_PortFailureLog_INCLUDED
#define ZT_Peripherals_Bus_PortFailureLog_INCLUDED

#include <Poco/Clock.h>
#include <Poco/Timespan.h>

#include <unordered_map>

namespace ZT {
namespace Utility {
class Message2;
}
namespace Peripherals {
namespace Bus {

class PortFailureLog
	/// The log entries of the failed transfers of one bus, by port. A port's failures are logged
	/// when they are news: the first failed transfer after the port worked (or since the start),
	/// all entries of that transfer; then, while the port keeps failing, one transfer's entries
	/// once per repeat interval, preceded by the count of failed transfers left out (624). The
	/// first transfer that works again after failures that were logged logs that, with their
	/// count (625).
	///
	/// A bus polls its ports every few hundred milliseconds, so a server that is gone costs a few
	/// entries when it goes and when it comes back, instead of a pair per poll that pushes every
	/// other entry out of the bounded log.
	///
	/// Entries logged outside a port's transfer (bus set-up, commands) are logged as they come.
	/// Bus thread only.
{
public:
	PortFailureLog(unsigned int idDvBus, Poco::Timespan repeat);

	void beginTransfer(unsigned int idPort);
		/// A transfer of the port starts: decides whether its failures are logged.

	bool log(const ZT::Utility::Message2& message);
		/// Logs a failure of the transfer in progress when its port's failures are logged now;
		/// true when logged. Outside a transfer always logs.

	void endTransfer(bool served);
		/// The transfer ended, served or failed.

	static const unsigned int LOG_PORT_STILL_FAILING = 624;
	static const unsigned int LOG_PORT_WORKS_AGAIN = 625;

private:
	struct PortState
	{
		bool failing = false;
		bool entryWritten = false;
		unsigned long failedTransfers = 0;
		unsigned long unloggedTransfers = 0;
		Poco::Clock lastLogged;
			/// Monotonic: a wall clock set back does not silence a failing port for the length of the step.
	};

	const unsigned int _idDvBus;
	const Poco::Timespan _repeat;
	std::unordered_map<unsigned int, PortState> _ports;
	PortState* _pCurrent;
	unsigned int _currentPort;
	bool _currentLogged;
	bool _currentWritten;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_PortFailureLog_INCLUDED
