//
// CountryFileConfiguration.cpp
//

#include "WS/NTP/CountryFileConfiguration.h"

#include "WS/ConstNwSrvLinuxFiles.h"
#include "WS/SystemFiles.h"

namespace ZT {
namespace TovakWeb {
namespace NTP {

namespace
{
	// Reads a table of codes and names into the inherited map and hands it out as rows. Loading
	// runs in the constructor bodies, not in the base constructor, because only there does a
	// virtual call reach this class's storeFields().
	const char* const SOURCE = "WS/NTP/CountryFileConfiguration";
}


CountryFileConfiguration::CountryFileConfiguration():
	ZoneTableConfiguration(SOURCE, true)
{
	openDefault(SystemFiles::path(ConstNwSrvLinuxFiles::TZ_COUNTRIES));
}


CountryFileConfiguration::CountryFileConfiguration(const std::string& path):
	ZoneTableConfiguration(SOURCE, true)
{
	openPath(path);
}


CountryFileConfiguration::CountryFileConfiguration(std::istream& in):
	ZoneTableConfiguration(SOURCE, true)
{
	load(in);
}


CountryFileConfiguration::~CountryFileConfiguration()
{
}


void CountryFileConfiguration::storeFields(const std::vector<std::string>& fields)
{
	// Fields after the second are dropped, and a code that occurs twice keeps the later name.
	if (fields.size() >= 2)
		_keys[fields[0]] = fields[1];
}


void CountryFileConfiguration::getCountries(std::vector<std::vector<std::string>>& rows) const
{
	for (const Map::value_type& country: _keys)
		rows.push_back({country.first, country.second});
}


} } } // namespace ZT::TovakWeb::NTP
