//
// SoftwareWatchdogUnit.cpp
//

#include "WS/SoftwareWatchdogUnit.h"

#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include "ZT_Utility/Watchdog/WatchdogSrvSoftware.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/String.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <utility>
#include <sstream>

namespace ZT {
namespace TovakWeb {

// Reads and sets the watchdog period that systemd applies to the daemon. Reading prefers the
// drop-in to the installed unit file. Writing checks the text first, then replaces the drop-in and
// has systemd reload, and puts the old drop-in back when the reload fails. The checks rest on
// toMicroseconds(), which accepts one number with at most one unit, so a setting is judged by the
// span it stands for and not by its spelling.
const char* const SoftwareWatchdogUnit::UNIT_FILE = "/lib/systemd/system/tovak.service";
const char* const SoftwareWatchdogUnit::DROP_IN_FILE = "/etc/systemd/system/tovak.service.d/watchdog.conf";
const int SoftwareWatchdogUnit::MAX_HEARTBEAT_MS = 86400000;
const int SoftwareWatchdogUnit::MIN_PERIOD_MS = ZT::Utility::Watchdog::WatchdogSrvSoftware::MIN_PERIOD_MS;

namespace
{
	const std::string KEY("WatchdogSec=");

	/// The value of the last active WatchdogSec line of the file; false when it has none or cannot be read.
	bool settingOf(const std::string& path, std::string& value)
	{
		// An absent file is tested for here because readText() would log it as missing, and a
		// board whose watchdog was never changed has no drop-in.
		if (!Poco::File(path).exists())
			return false;
		std::string text;
		if (!SystemFiles::readText(path, text, __FILE__))
			return false;
		std::istringstream lines(text);
		std::string line;
		bool found = false;
		while (std::getline(lines, line))
		{
			const std::string trimmed = Poco::trim(line);
			if (trimmed.compare(0, KEY.size(), KEY) == 0)
			{
				// A later line overwrites the value of an earlier one, so the last setting in the
				// file counts. A line that is commented out does not begin with the key and is
				// passed over.
				value = Poco::trim(trimmed.substr(KEY.size()));
				found = true;
			}
		}
		return found;
	}
}

std::string SoftwareWatchdogUnit::read()
{
	std::string value;
	// The unit file is looked at only when the drop-in gives no setting. A drop-in line with
	// nothing after the equals sign still counts as a setting and yields the empty text.
	if (settingOf(SystemFiles::path(DROP_IN_FILE), value) || settingOf(SystemFiles::path(UNIT_FILE), value))
		return value;
	return std::string();
}

bool SoftwareWatchdogUnit::toMicroseconds(const std::string& text, std::uint64_t& microseconds)
{
	// systemd's units, each in microseconds; a span that it would not read (an unknown unit, a number
	// past its 64-bit microseconds) is ignored by it, and the watchdog the client believes set is off.
	static const std::pair<const char*, std::uint64_t> UNITS[] = {{"", 1000000}, {"us", 1}, {"usec", 1},
		{"ms", 1000}, {"msec", 1000}, {"s", 1000000}, {"sec", 1000000}, {"second", 1000000}, {"seconds", 1000000},
		{"m", 60000000}, {"min", 60000000}, {"minute", 60000000}, {"minutes", 60000000}, {"h", 3600000000ULL},
		{"hr", 3600000000ULL}, {"hour", 3600000000ULL}, {"hours", 3600000000ULL}, {"d", 86400000000ULL},
		{"day", 86400000000ULL}, {"days", 86400000000ULL}, {"w", 604800000000ULL}, {"week", 604800000000ULL},
		{"weeks", 604800000000ULL}};
	std::size_t digits = 0;
	std::uint64_t number = 0;
	for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])); ++digits)
	{
		const std::uint64_t digit = static_cast<std::uint64_t>(text[digits] - '0');
		// Tests before multiplying, since unsigned arithmetic would wrap silently. With
		// 1844674407370955161 read so far, a next digit of 5 still fits and gives UINT64_MAX,
		// while a 6 is refused.
		if (number > (UINT64_MAX - digit) / 10)
			return false;
		number = number * 10 + digit;
	}
	if (digits == 0)
		return false;
	const std::string unit = text.substr(digits);
	for (const auto& known: UNITS)
	{
		// The whole rest of the text must equal a unit: "30" has an empty rest and means seconds,
		// "10min" gives 600000000, and "1min30s" is refused because "min30s" is no unit.
		if (unit == known.first)
		{
			// Dividing the maximum keeps the product below from wrapping: 30500568 weeks still
			// fit, 30500569 do not.
			if (number > UINT64_MAX / known.second)
				return false;
			microseconds = number * known.second;
			return true;
		}
	}
	return false;
}

bool SoftwareWatchdogUnit::isTimeSpan(const std::string& text)
{
	std::uint64_t microseconds = 0;
	return toMicroseconds(text, microseconds);
}

bool SoftwareWatchdogUnit::isPeriod(const std::string& text)
{
	std::uint64_t microseconds = 0;
	// Compared in microseconds, so that any unit works: with a minimum of 10000 ms the bound is
	// 10000000, which "10s" meets and "9s" does not. Zero passes in any unit, as in "0min".
	return toMicroseconds(text, microseconds)
		&& (microseconds == 0 || microseconds >= static_cast<std::uint64_t>(MIN_PERIOD_MS) * 1000);
}

bool SoftwareWatchdogUnit::isHeartbeat(int milliseconds)
{
	return milliseconds == 0 || (milliseconds >= MIN_PERIOD_MS && milliseconds <= MAX_HEARTBEAT_MS);
}

bool SoftwareWatchdogUnit::toMilliseconds(const std::string& text, int& milliseconds)
{
	// Ensures at least one digit, without which std::stoll below would throw. The units accepted
	// from here on are fewer than those of isTimeSpan(): "2d" passes this test but is refused
	// below.
	if (!isTimeSpan(text))
		return false;
	std::size_t digits = 0;
	while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
		++digits;
	const std::string unit = text.substr(digits);
	long long factor = 0;
	long long divisor = 1;
	if (unit.empty() || unit == "s" || unit == "sec")
		factor = 1000;
	else if (unit == "ms")
		factor = 1;
	else if (unit == "us")
		factor = 1, divisor = 1000;
	else if (unit == "m" || unit == "min")
		factor = 60000;
	else if (unit == "h" || unit == "hr")
		factor = 3600000;
	else
		return false;
	// Twelve digits times the largest factor, 3600000, stay below 3.6e18 and so fit a long long;
	// more digits could overflow the product or make std::stoll throw.
	if (digits > 12)
		return false;
	// Multiplies before dividing and drops the fraction: "1500us" becomes 1. The range test that
	// follows lets "596h" through as 2145600000 and refuses "597h".
	const long long value = std::stoll(text.substr(0, digits)) * factor / divisor;
	if (value > INT_MAX)
		return false;
	milliseconds = static_cast<int>(value);
	return true;
}

void SoftwareWatchdogUnit::write(const std::string& text)
{
	// Both checks come before the lock and any file access, so a refused text changes nothing.
	// What passes is digits and a known unit, so it cannot bring a further line into the drop-in.
	if (!isTimeSpan(text))
		throw Poco::InvalidArgumentException("not a time span", text);
	if (!isPeriod(text))
		throw Poco::InvalidArgumentException("shorter than the daemon is fed within", text);
	const std::string dropIn = SystemFiles::path(DROP_IN_FILE);
	// Held until the method ends, so that no other holder of this lock can change the drop-in
	// between the write and a possible restore.
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	std::string previous;
	const bool hadDropIn = Poco::File(dropIn).exists();
	// An existing drop-in that cannot be read throws here, before it is overwritten, because its
	// text is needed for the restore.
	if (hadDropIn)
		SystemFiles::readTextForRewrite(dropIn, previous);
	// The drop-in is replaced as a whole; other settings that stood in it are not carried over.
	FileTransaction::writeFile(dropIn,
		"# The software watchdog of the daemon, set through its web service.\n[Service]\n" + KEY + text + "\n");
	std::string output;
	const int status = TulLinuxCommandsNetwork().runProgram({"systemctl", "daemon-reload"}, output);
	if (TulLinuxCommandsNetwork::succeeded(status))
		return;
	// systemd has not read the new setting: the drop-in goes back to what systemd had read, so that the
	// file does not claim a watchdog that is not in force.
	if (hadDropIn)
		FileTransaction::writeFile(dropIn, previous);
	else
		Poco::File(dropIn).remove();
	const std::string why = "systemctl daemon-reload " + TulLinuxCommandsNetwork::failureText("systemctl", status)
		+ ": the software watchdog was not changed";
	TulLinuxCommandsNetwork::logFailure(why);
	throw Poco::RuntimeException(why);
}

void SoftwareWatchdogUnit::writeHeartbeat(int milliseconds)
{
	if (!isHeartbeat(milliseconds))
		throw Poco::InvalidArgumentException("heartbeat out of range", std::to_string(milliseconds));
	// Zero is written without a unit; 30000 becomes "30000ms".
	write(milliseconds == 0 ? std::string("0") : std::to_string(milliseconds) + "ms");
}

} } // namespace ZT::TovakWeb
