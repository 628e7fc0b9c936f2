//
// TimeZoneFileConfiguration.h
//
// The zone table of the time-zone database.
//

#ifndef ZT_TovakWeb_NTP_TimeZoneFileConfiguration_INCLUDED
#define ZT_TovakWeb_NTP_TimeZoneFileConfiguration_INCLUDED

#include "WS/NTP/ZoneTableConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

namespace ZT {
namespace TovakWeb {
namespace NTP {

class TimeZoneFileConfiguration: public ZoneTableConfiguration
	/// "/usr/share/zoneinfo/zone.tab": zone name to code, tab, coordinates and, when the line has
	/// them, tab and comments. A line with fewer than three fields is skipped.
{
public:
	typedef Poco::AutoPtr<TimeZoneFileConfiguration> Ptr;

	TimeZoneFileConfiguration();
		/// Loads the table below the system root.

	explicit TimeZoneFileConfiguration(const std::string& path);
	explicit TimeZoneFileConfiguration(std::istream& in);

	void getTimeZones(std::vector<BACnetWS::NTPTimeZone>& zones) const;
		/// Appends one record per zone, in zone-name order, with an empty country.

protected:
	~TimeZoneFileConfiguration();

	void storeFields(const std::vector<std::string>& fields) override;
};

} } } // namespace ZT::TovakWeb::NTP

#endif // ZT_TovakWeb_NTP_TimeZoneFileConfiguration_INCLUDED
