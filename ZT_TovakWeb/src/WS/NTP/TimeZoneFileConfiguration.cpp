//
// TimeZoneFileConfiguration.cpp
//

#include "WS/NTP/TimeZoneFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

namespace ZT {
namespace TovakWeb {
namespace NTP {

namespace
{
	// Loads the zone table and turns it into zone records. The constructors load at once: the base
	// class splits the lines and hands the fields to storeFields(), which packs them into _keys
	// under the zone name, and getTimeZones() unpacks them again. Both must keep the same order of
	// code, coordinates and comments.
	const char* const SOURCE = "WS/NTP/TimeZoneFileConfiguration";
}


TimeZoneFileConfiguration::TimeZoneFileConfiguration():
	ZoneTableConfiguration(SOURCE, false)
{
	openDefault(SystemFiles::path(ConstNwSrvLinuxFiles::TIMEZONES));
}


TimeZoneFileConfiguration::TimeZoneFileConfiguration(const std::string& path):
	ZoneTableConfiguration(SOURCE, false)
{
	openPath(path);
}


TimeZoneFileConfiguration::TimeZoneFileConfiguration(std::istream& in):
	ZoneTableConfiguration(SOURCE, false)
{
	load(in);
}


TimeZoneFileConfiguration::~TimeZoneFileConfiguration()
{
}


void TimeZoneFileConfiguration::storeFields(const std::vector<std::string>& fields)
{
	if (fields.size() < 3)
		return;
	// The third field becomes the key, so "DE", coordinates, "Europe/Berlin" is kept as
	// "Europe/Berlin" to "DE", tab, coordinates. A later line of the same zone replaces the
	// earlier one.
	std::string value = fields[0] + "\t" + fields[1];
	if (fields.size() >= 4)
		value += "\t" + fields[3];
	_keys[fields[2]] = value;
}


void TimeZoneFileConfiguration::getTimeZones(std::vector<BACnetWS::NTPTimeZone>& zones) const
{
	for (const Map::value_type& zone: _keys)
	{
		BACnetWS::NTPTimeZone record;
		record.properties.timeZone = zone.first;
		std::vector<std::string> fields = SystemFiles::splitLines(zone.second, "\t").front();
		record.properties.code = fields.size() > 0 ? fields[0] : std::string();
		record.properties.coords = fields.size() > 1 ? fields[1] : std::string();
		record.properties.comments = fields.size() > 2 ? fields[2] : std::string();
		zones.push_back(record);
	}
}


} } } // namespace ZT::TovakWeb::NTP
