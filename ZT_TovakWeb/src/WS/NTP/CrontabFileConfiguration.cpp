//
// CrontabFileConfiguration.cpp
//

#include "WS/NTP/CrontabFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

#include <Poco/String.h>

#include <cctype>

namespace ZT {
namespace TovakWeb {
namespace NTP {

namespace
{
	// Holds a crontab as two inherited maps: _lines gives the order, from line key to entry name,
	// and _keys gives the text under that name. parseLine() sorts lines into names while a
	// constructor loads, and setEnvironment() and insertJob() then edit both maps together, as an
	// entry needs its place and its text.
	const char* const SOURCE = "WS/NTP/CrontabFileConfiguration";
	const char* const NTP_SYNC_JOB = "zt_ntp_sync";
	const char* const MODEM_CHECK_JOB = "zt_check_ppp0";

	std::string settingName(const std::string& text)
		/// The name of a setting NAME=value (blanks allowed around "="); empty for another line.
	{
		std::string::size_type equals = text.find('=');
		std::string name = equals == std::string::npos ? std::string() : Poco::trim(text.substr(0, equals));
		if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
			return std::string();
		for (char c: name)
		{
			if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
				return std::string();
		}
		return name;
	}
}


CrontabFileConfiguration::CrontabFileConfiguration():
	LineFileConfiguration(SOURCE, true, 1, true)
{
	openDefault(SystemFiles::path(ConstNwSrvLinuxFiles::CRONTAB));
}


CrontabFileConfiguration::CrontabFileConfiguration(const std::string& path):
	LineFileConfiguration(SOURCE, true, 1, true)
{
	openPath(path);
}


CrontabFileConfiguration::CrontabFileConfiguration(std::istream& in):
	LineFileConfiguration(SOURCE, true, 1, true)
{
	load(in);
}


CrontabFileConfiguration::~CrontabFileConfiguration()
{
}


void CrontabFileConfiguration::parseLine(std::istream& in, int entry)
{
	char first;
	if (!skipWhiteSpace(in, first))
		return;
	std::string text = Poco::trim(first + readRestOfLine(in));
	std::string name;
	// The job names are tested before "#", so "#0 3 * * * root zt_ntp_sync" is filed as the job,
	// not as a comment.
	if (text.find(NTP_SYNC_JOB) != std::string::npos)
		name = NTP_SYNC_JOB;
	else if (text.find(MODEM_CHECK_JOB) != std::string::npos)
		name = MODEM_CHECK_JOB;
	else if (first == '#')
		name = "comment." + std::to_string(entry);

	else
		name = "key." + lineKey(entry);
	record(entry, name, text);
}


void CrontabFileConfiguration::writeEntry(std::ostream& out, const std::string&, const std::string& value) const
{
	// The value is the whole line; names such as "key." plus a line key are not written.
	out << value << '\n';
}


void CrontabFileConfiguration::setEnvironment(const std::string& name, const std::string& value)
{
	const std::string line = name + "=" + value;
	std::string previous;
	for (const Map::value_type& entry: _lines)
	{
		const std::string& keyName = entry.second;
		const std::string& text = _keys[keyName];
		if (keyName.compare(0, 4, "key.") == 0 && settingName(text) == name)
		{
			_keys[keyName] = line;
			return;
		}
		const bool comment = keyName.compare(0, 8, "comment.") == 0;
		// The first entry that is neither comment nor setting counts as the first job and ends the
		// search. Until then previous follows along, so after "SHELL=/bin/sh" and "# jobs" the new
		// setting goes below the comment. With a job on top it stays empty.
		if (!comment && settingName(text).empty())
			break;
		previous = entry.first;
	}
	// The setting stands in front of the first job.
	const std::string lineKey = lineKeyAfter(previous);
	const std::string keyName = "key." + lineKey;
	_lines[lineKey] = keyName;
	_keys[keyName] = line;
}


void CrontabFileConfiguration::insertJob(const std::string& name, const std::string& line)
{
	_keys[name] = Poco::trim(line);
	++_counter;
	_lines[lineKey(_counter)] = name;
}


} } } // namespace ZT::TovakWeb::NTP
