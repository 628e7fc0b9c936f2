//
// NTPFileConfiguration.cpp
//

#include "WS/NTP/NTPFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/FileTransaction.h"
#include "WS/SystemFiles.h"

#include <Poco/String.h>

namespace ZT {
namespace TovakWeb {
namespace NTP {

namespace
{
	// Keeps the NTP server file in the inherited maps, while the time zone and the NTP switch
	// bypass them: their methods go to the files on each call and hold nothing in members. That is
	// why the setters can be const although they change files. isNTPEnabled() and
	// setEnableForNTP() share one path and key, so they must be changed together.
	const char* const SOURCE = "WS/NTP/NTPFileConfiguration";
	const char* const SWITCH_KEY = "NTP_SERVER_ENABLED";
}


NTPFileConfiguration::NTPFileConfiguration():
	KeyValueFileConfiguration(SOURCE)
{
	openDefault(SystemFiles::path(ConstNwSrvLinuxFiles::NTP_CONF));
}


NTPFileConfiguration::NTPFileConfiguration(const std::string& path):
	KeyValueFileConfiguration(SOURCE)
{
	openPath(path);
}


NTPFileConfiguration::NTPFileConfiguration(std::istream& in):
	KeyValueFileConfiguration(SOURCE)
{
	load(in);
}


NTPFileConfiguration::~NTPFileConfiguration()
{
}


void NTPFileConfiguration::insertServer(const std::string& key, const std::string& value)
{
	_keys[key] = Poco::trim(value);
	++_counter;
	// _lines carries the order and _keys the value, so the key needs an entry in both.
	_lines[lineKey(_counter)] = key;
}


void NTPFileConfiguration::getCurrentTimeZone(BACnetWS::NTPSetup& setup) const
{
	SystemFiles::Lines lines = SystemFiles::readWords(SystemFiles::path(ConstNwSrvLinuxFiles::CURRENT_TZ), " ", SOURCE);
	for (const std::vector<std::string>& words: lines)
	{
		if (!words.empty())
			setup.properties.timeZone = words[0];
	}
}


void NTPFileConfiguration::setCurrentTimeZone(const std::string& zone) const
{
	FileTransaction transaction;
	transaction.add(SystemFiles::path(ConstNwSrvLinuxFiles::CURRENT_TZ), zone + "\n");
	// add() names the file and its new content; commit() has to follow to carry the change out.
	transaction.commit();
}


void NTPFileConfiguration::setCurrentTimeZone(const BACnetWS::NTPSetup& setup) const
{
	setCurrentTimeZone(setup.properties.timeZone);
}


bool NTPFileConfiguration::isNTPEnabled() const
{
	return SystemFiles::isSwitchOn(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NTP_CONF), SWITCH_KEY, SOURCE);
}


void NTPFileConfiguration::setEnableForNTP(bool enable) const
{
	SystemFiles::setSwitch(SystemFiles::scriptsPath(ConstNwSrvLinuxFiles::ZT_NTP_CONF), SWITCH_KEY, enable);
}


} } } // namespace ZT::TovakWeb::NTP
