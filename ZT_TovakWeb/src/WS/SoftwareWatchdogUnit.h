//
// SoftwareWatchdogUnit.h
//
// The systemd software watchdog of the daemon's own unit: read and set.
//

#ifndef ZT_TovakWeb_SoftwareWatchdogUnit_INCLUDED
#define ZT_TovakWeb_SoftwareWatchdogUnit_INCLUDED

#include <cstdint>
#include <string>

namespace ZT {
namespace TovakWeb {

class SoftwareWatchdogUnit
	/// The WatchdogSec setting of the daemon's unit "tovak.service". The unit file as installed is never
	/// edited: a change goes into the drop-in "tovak.service.d/watchdog.conf" below /etc/systemd/system,
	/// which systemd reads after the unit and which thus decides. Both paths lie below the system root
	/// of SystemFiles. After a change systemd reloads its units ("systemctl daemon-reload", run without a
	/// shell).
	///
	/// Values are systemd time spans as written in the files: decimal digits, optionally followed by a
	/// unit of lower-case letters (0, 30, 30s, 500ms, 10min); nothing else ever reaches a file.
{
public:
	static const char* const UNIT_FILE;
		/// "/lib/systemd/system/tovak.service".
	static const char* const DROP_IN_FILE;
		/// "/etc/systemd/system/tovak.service.d/watchdog.conf".
	static const int MAX_HEARTBEAT_MS;
		/// The longest heartbeat a shut-down method may set: one day.
	static const int MIN_PERIOD_MS;
		/// The shortest period written, 10 s: the one the daemon's start is fed within with margin
		/// (WatchdogSrvSoftware::MIN_PERIOD_MS). A shorter one has systemd end every start before its first
		/// heartbeat, and only a shell on the board could remove it.

	static std::string read();
		/// The setting in force: that of the drop-in when it has one, else that of the unit file; empty
		/// when neither sets it or they cannot be read.

	static bool isTimeSpan(const std::string& text);
		/// True for a span that systemd reads: decimal digits followed by nothing (seconds) or one of its
		/// units (us, ms, s, min, h, d, w and their long forms), no larger than its 64-bit microseconds.

	static bool toMicroseconds(const std::string& text, std::uint64_t& microseconds);
		/// The span in microseconds, as systemd reads it; false for a text that isTimeSpan() refuses.

	static bool isPeriod(const std::string& text);
		/// True for a time span that switches the watchdog off (0) or is at least MIN_PERIOD_MS.

	static bool isHeartbeat(int milliseconds);
		/// True for 0 (off) and for MIN_PERIOD_MS to MAX_HEARTBEAT_MS.

	static bool toMilliseconds(const std::string& text, int& milliseconds);
		/// Converts a time span whose unit systemd knows (none meaning seconds, "us", "ms", "s", "sec",
		/// "m", "min", "h", "hr") into milliseconds; false for any other text or a value beyond an int.

	static void write(const std::string& text);
		/// Sets the value in the drop-in and reloads systemd. Throws Poco::InvalidArgumentException for a
		/// text that is no time span or no period (isPeriod(); nothing is written) and Poco::FileException when the drop-in cannot
		/// be written. A reload that fails puts the drop-in back as it was, is logged (definition 3038) and
		/// throws Poco::RuntimeException with the reason.

	static void writeHeartbeat(int milliseconds);
		/// write() of the heartbeat of a shut-down method: "0" switches the watchdog off, any other value
		/// is written in milliseconds. Throws Poco::InvalidArgumentException for what isHeartbeat() refuses.
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_SoftwareWatchdogUnit_INCLUDED
