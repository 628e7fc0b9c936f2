//
// KemSystemClock.h
//
// The server's settings of time synchronisation and device management, and the one way it sets the
// system clock.
//

#ifndef ZT_BACnetServer_KemSystemClock_INCLUDED
#define ZT_BACnetServer_KemSystemClock_INCLUDED

#include <Poco/Timestamp.h>

#include <cstddef>
#include <string>

namespace ZT {
namespace BACnet {
namespace Server {

class KemSystemClock
	/// Sets the system clock for the BACnet time synchronisations the server receives and for the
	/// clock messages of the power-line master, and keeps the server settings (row 1 of
	/// bn_server_setting) that decide how:
	///
	/// - time_sync_sets_clock (on by default): whether a received time synchronisation sets the
	///   clock at all; when off it is logged and ignored.
	/// - the clock setter, from the daemon's environment (CLOCK_SETTER_VARIABLE), never from the
	///   database, whose rows the configuration service writes: unset or empty (the default) sets
	///   the clock with clock_settime() and then writes it to the hardware clock with HWCLOCK_PATH
	///   -w, when that program exists. Otherwise the absolute path of a program that sets the
	///   clock; it is run without a shell, with the new local time "YYYY-MM-DD HH:MM:SS" as its one
	///   argument, and must exit with 0 within SETTER_TIMEOUT_MS. Tests point it at a script that
	///   records the time.
	/// - reinit_password and dcc_password: what ReinitializeDevice and DeviceCommunicationControl
	///   requests must carry (empty: no password), compared as exact ANSI text.
	///
	/// Every attempt to set the clock is logged with its outcome. Setting the clock may run a
	/// program for up to SETTER_TIMEOUT_MS, so the BACnet server thread never does it itself: it
	/// hands the instant to setClockLater(), whose clock writer (a thread of its own, started on the
	/// first request) sets the clocks one request after the other. The settings are used on the BACnet
	/// server thread (and on the daemon's thread before it starts).
{
public:
	static const std::string HWCLOCK_PATH;
		/// "/sbin/hwclock": writes the system time to the hardware clock.

	static const std::string CLOCK_SETTER_VARIABLE;
		/// "TOVAK_CLOCK_SETTER": the environment variable that names the clock setter.

	static const long SETTER_TIMEOUT_MS = 10000;
		/// How long a clock-setting program may run before it is killed and counted as failed.

	static void dbLoad();
		/// Reads the settings from the database (pDB) and the clock setter from the environment;
		/// without the row the defaults stay.

	static void configure(bool setClockOnTimeSync, const std::string& clockSetter,
		const std::string& reinitPassword, const std::string& dccPassword);
		/// Sets the settings directly.

	static bool timeSyncSetsClock();
		/// Whether received time synchronisations set the clock.

	static const std::string& reinitPassword();
		/// The password ReinitializeDevice requests must carry.

	static const std::string& dccPassword();
		/// The password DeviceCommunicationControl requests must carry.

	static bool setClock(const Poco::Timestamp& instant, const std::string& origin);
		/// Sets the system clock to the instant (UTC-based) and logs the outcome with origin (who
		/// asked). Returns whether the clock was set.

	static bool setClockLater(const Poco::Timestamp& instant, const std::string& origin);
		/// Hands the instant to the clock writer and returns at once; the writer sets the clock with
		/// setClock(), advanced by the whole seconds the request waited. At most MAX_WAITING_REQUESTS wait: a
		/// further one drops the oldest waiting request, which is logged as not set. False (logged)
		/// when the writer cannot be started or is being stopped.

	static void stopClockWriter();
		/// Drops the waiting requests (each logged as not set), lets the one in progress end and
		/// stops the clock writer. A later setClockLater() starts it again.

	static const std::size_t MAX_WAITING_REQUESTS = 4;
		/// How many clock settings wait behind the one in progress at most.

	static std::string localTimeText(const Poco::Timestamp& instant);
		/// The local time of the instant as "YYYY-MM-DD HH:MM:SS".

private:
	static bool runProgram(const std::string& path, const std::string& argument, std::string& failure);

	static bool _timeSyncSetsClock;
	static std::string _clockSetter;
	static std::string _reinitPassword;
	static std::string _dccPassword;
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_KemSystemClock_INCLUDED
