//
// CrontabFileConfiguration.cpp
//

#include "ZT_TovakWeb/WS/NTP/CrontabFileConfiguration.h"

#include "ZT_TovakWeb/WS/ConstNwSrvLinuxFiles.h"
#include "ZT_TovakWeb/WS/SystemFiles.h"

#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace NTP {

namespace
{
	const char* const SOURCE = "WS/NTP/CrontabFileConfiguration";
	const char* const NTP_SYNC_JOB = "zt_ntp_sync";
	const char* const MODEM_CHECK_JOB = "zt_check_ppp0";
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
	out << value << '\n';
}


void CrontabFileConfiguration::insertJob(const std::string& name, const std::string& line)
{
	_keys[name] = Poco::trim(line);
	++_counter;
	_lines[lineKey(_counter)] = name;
}


} } } // namespace ZT::TovakWeb::NTP
