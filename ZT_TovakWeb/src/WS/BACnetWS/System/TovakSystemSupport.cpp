//
// TovakSystemSupport.cpp
//

#include "WS/BACnetWS/System/TovakSystemSupport.h"

#include "WS/ConstMarkupHelper.h"
#include "WS/FileTransaction.h"
#include "WS/SoftwareWatchdogUnit.h"
#include "WS/SystemFiles.h"
#include "WS/TulLinuxCommandsNetwork.h"

#include <Poco/Exception.h>
#include <Poco/Path.h>
#include <Poco/Timespan.h>
#include <Poco/String.h>

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {
namespace TovakSystemSupport {

// Holds the board's file paths, the watchdog settings table and the helpers that run programs,
// edit settings and write nodes. A watchdog value goes through the table entry: its served() check
// decides whether it is accepted, and its key decides whether system.conf or SoftwareWatchdogUnit
// keeps it. Reading and writing system.conf pick lines by the same substring match, so the two
// must change together. Program runs go through TulLinuxCommandsNetwork, and runScript() turns a
// failed or silent script into an exception.
const char* const INIT_OWSERVER = "/etc/init.d/owserver";
const char* const INIT_TOVAK = "/etc/init.d/tovaksrv";
const char* const STACK_ARGS_FILE = "/opt/Ulvenor/Tovak/bin/tovak-stack-args.conf";
const char* const SYSTEM_CONF = "/etc/systemd/system.conf";

namespace
{
	/// A hardware watchdog counts whole seconds, and systemd rounds a shorter or broken span up to them: what
	/// it serves is 0 (off) or a whole number of seconds.
	bool isHardwarePeriod(const std::string& text)
	{
		std::uint64_t microseconds = 0;
		// A span of 1,500,000 microseconds leaves 500,000 and is refused; 0 leaves nothing and
		// passes, as off.
		return SoftwareWatchdogUnit::toMicroseconds(text, microseconds) && microseconds % 1000000 == 0;
	}

	const char* const HARDWARE_RULE = "0 or a whole number of seconds, which the hardware watchdog counts";
	const char* const SOFTWARE_RULE = "0 or at least 10 s, the period the daemon's start is fed within";
}

// Callers address the entries by index, so the order is fixed. The empty key of the last one sends
// reads and writes to SoftwareWatchdogUnit instead of system.conf.
const WatchdogSetting WATCHDOG_SETTINGS[3] = {
	{ConstMarkupHelper::PROPERTY_HARDWAREWATCHDOG_RUNTIMEWATCHDOGSEC, "RuntimeWatchdogSec",
		ConstMarkupHelper::COMMENT_HARDWAREWATCHDOG_RUNTIMEWATCHDOGSEC, &isHardwarePeriod, HARDWARE_RULE},
	{ConstMarkupHelper::PROPERTY_HARDWAREWATCHDOG_SHUTDOWNWATCHDOGSEC, "ShutdownWatchdogSec",
		ConstMarkupHelper::COMMENT_HARDWAREWATCHDOG_SHUTDOWNWATCHDOGSEC, &isHardwarePeriod, HARDWARE_RULE},
	{ConstMarkupHelper::PROPERTY_SOFTWAREWATCHDOG_WATCHDOGSEC, "",
		ConstMarkupHelper::COMMENT_SOFTWAREWATCHDOG_WATCHDOGSEC, &SoftwareWatchdogUnit::isPeriod, SOFTWARE_RULE},
};

// Drops the wait status, so a failed run and a program that printed nothing can look alike; a
// caller that must tell them apart uses the other overload.
std::string runProgram(const std::vector<std::string>& arguments)
{
	std::string output;
	runProgram(arguments, output);
	return output;
}

int runProgram(const std::vector<std::string>& arguments, std::string& output)
{
	return TulLinuxCommandsNetwork().runProgram(arguments, output);
}

const long STATE_SCRIPT_LIMIT_SECONDS = 10;

std::string runScript(const std::string& relativePath, const std::vector<std::string>& arguments)
{
	std::vector<std::string> command{SystemFiles::scriptsPath(relativePath)};
	command.insert(command.end(), arguments.begin(), arguments.end());
	std::string output;
	const int status = TulLinuxCommandsNetwork().runProgram(command, output,
		Poco::Timespan(STATE_SCRIPT_LIMIT_SECONDS, 0));
	const std::string name = Poco::Path(command[0]).getFileName();
	if (!TulLinuxCommandsNetwork::succeeded(status))
		throw Poco::RuntimeException(name + " " + TulLinuxCommandsNetwork::failureText(command[0], status)
			+ ": the state it reports is not known");
	// Poco::trim works on a copy here: blank output is refused, but the text returned keeps its
	// white space.
	if (Poco::trim(output).empty())
		throw Poco::RuntimeException(name + " printed nothing: the state it reports is not known");
	return output;
}

// Lines are joined with nothing between them: "a\nb" becomes "ab".
std::string withoutLineFeeds(const std::string& text)
{
	std::string result = text;
	Poco::replaceInPlace(result, std::string("\n"), std::string());
	return Poco::trim(result);
}

std::string readWatchdogSetting(const WatchdogSetting& setting)
{
	if (!*setting.key)
		return SoftwareWatchdogUnit::read();
	std::string text;
	if (!SystemFiles::readText(SystemFiles::path(SYSTEM_CONF), text, __FILE__))
		return std::string();
	std::istringstream lines(text);
	std::string line;
	std::string values;
	bool first = true;
	while (std::getline(lines, line))
	{
		// The name may stand anywhere in the line, so a commented-out "#RuntimeWatchdogSec=0"
		// counts and yields "0".
		if (line.find(setting.key) == std::string::npos)
			continue;
		const std::size_t equals = line.find('=');
		std::string value;
		// For "K=5=6" the signs are at 1 and 3, so the length is 3 - 1 - 1 = 1 and the value "5".
		// Without a second sign the length is huge and substr stops at the line's end.
		if (equals != std::string::npos)
			value = line.substr(equals + 1, line.find('=', equals + 1) - equals - 1);
		values += (first ? "" : "\n") + value;
		first = false;
	}
	return Poco::trim(values);
}

// Both checks come before either store is touched, so a refused value changes nothing.
void writeWatchdogSetting(const WatchdogSetting& setting, const std::string& value)
{
	if (!SoftwareWatchdogUnit::isTimeSpan(value))
		throw Poco::InvalidArgumentException("not a time span", value);
	if (!setting.served(value))
		throw Poco::InvalidArgumentException(setting.rule, value);
	if (!*setting.key)
	{
		SoftwareWatchdogUnit::write(value);
		return;
	}
	const std::string path = SystemFiles::path(SYSTEM_CONF);
	// Held from the read to the commit, so that another writer using this lock cannot change the
	// file in between and have its change overwritten.
	Poco::Mutex::ScopedLock lock(SystemFiles::lock());
	std::string text;
	SystemFiles::readTextForRewrite(path, text);
	std::istringstream lines(text);
	std::string line;
	std::string rewritten;
	bool changed = false;
	while (std::getline(lines, line))
	{
		if (line.find(setting.key) != std::string::npos)
		{
			// The whole line is replaced, comment sign included: "#RuntimeWatchdogSec=0" written
			// with 30 becomes the active "RuntimeWatchdogSec=30".
			line = std::string(setting.key) + "=" + value;
			changed = true;
		}
		rewritten += line + "\n";
	}
	if (!changed)
		return;
	FileTransaction transaction;
	transaction.add(path, rewritten);
	transaction.commit();
}

void markupNode(ZT::BACnet::WS::MarkupFactory& factory, bool root, const std::string& property, const std::string& name,
	const std::string& displayName, const char* type, const std::vector<NodeElement>& elements)
{
	using ZT::BACnet::WS::MarkupFactory;
	// Without this check an unknown name would match no element and the loop below would write
	// nothing.
	if (!property.empty() && std::none_of(elements.begin(), elements.end(),
			[&](const NodeElement& element) { return property == element.name; }))
		throw ZT::TovakWeb::Entity::NoMemberException(property);
	if (property.empty())
		factory.markup(MarkupFactory::BASE_OBJECT, name, std::string(), false, false, BACNET_DT_NULL, root,
			std::string(), 0, std::string(), displayName, type);
	for (const NodeElement& element : elements)
	{
		if (!property.empty() && property != element.name)
			continue;
		// A property is the root only when asked for alone; in a whole node the caller's root flag
		// goes to the Object instead.
		factory.markup(element.base, element.name, element.value, true, false, BACNET_DT_NULL, !property.empty(),
			element.comment ? element.comment : std::string());
	}
	factory.closeOpenMarkup();
}

} } } } // namespace ZT::TovakWeb::BACnetWS::TovakSystemSupport
