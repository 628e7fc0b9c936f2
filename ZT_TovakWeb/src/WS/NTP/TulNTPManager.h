//
// TulNTPManager.h
//
// Reads and changes the board's clock, time zone and NTP servers.
//

#ifndef ZT_TovakWeb_NTP_TulNTPManager_INCLUDED
#define ZT_TovakWeb_NTP_TulNTPManager_INCLUDED

#include "WS/BACnetWS/Networking/NetworkNodes.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace NTP {

class TulNTPManager
	/// The time resources' way to the board: the clock (set with the date program, started from an
	/// argument vector), the time zone ("/etc/timezone" and the link "/etc/localtime" into the
	/// time-zone database) and up to four NTP servers (NTPSERVERS of "/etc/default/ntpdate").
	///
	/// A zone name must name a zone file of the database, and a server list must hold at least one
	/// server: an empty zone would point the local time at the database's directory, and an empty
	/// list would leave the board without time synchronisation. Refused values throw
	/// Poco::InvalidArgumentException before any file is touched.
	///
	/// Stateless; one object per request on the stack.
{
public:
	TulNTPManager();
	~TulNTPManager();

	std::string getCurrentUtcDateTime() const;
		/// Now in UTC, ISO 8601 with "Z".

	std::string getCurrentLocalDateTime() const;
		/// Now in local time, ISO 8601 with the offset.

	void getCountriesFromFile(std::vector<std::vector<std::string>>& rows) const;
		/// Appends code and name of every country of the country table.

	void getTimeZonesFromFile(std::vector<BACnetWS::NTPTimeZone>& zones) const;
		/// Appends every zone of the zone table.

	void getAllTimeZones(std::vector<BACnetWS::NTPTimeZone>& zones) const;
		/// Appends the zones and names the country of every record of the list.

	void setCurrentDateTime(const std::string& value) const;
		/// Sets the clock to the local "year-month-day hour:minute:second" with one run of the date
		/// program ("date --set" and the two pieces as one argument). A value of another form
		/// throws Poco::InvalidArgumentException and runs nothing; a date program that cannot be
		/// started, is killed or ends with a status other than 0 throws Poco::SystemException.

	void getNTPfromConfig(BACnetWS::NTPSetup& setup) const;
		/// The time zone and the first four servers.

	BACnetWS::NTPSetup getNTPSetup() const;
		/// A new record filled by getNTPfromConfig().

	void saveNTPToConfig(const BACnetWS::NTPSetup& setup) const;
		/// Writes the time zone, the link of the local time and the servers.

	void setupNTP(const BACnetWS::NTPSetup& setup) const;
		/// saveNTPToConfig().

	void saveNTPPropertyToConfig(const std::string& property, const std::string& value) const;
		/// Writes "time-zone" or one of "candidate1" to "candidate4"; any other property only
		/// rewrites the defaults file in its normal form.

	static void checkZoneName(const std::string& zone);
		/// Throws Poco::InvalidArgumentException unless the name is a zone file of the database.

	static const char* const ZONEINFO;
		/// "/usr/share/zoneinfo/", the time-zone database.

	static const char* const LOCALTIME;
		/// "/etc/localtime".
};

} } } // namespace ZT::TovakWeb::NTP

#endif // ZT_TovakWeb_NTP_TulNTPManager_INCLUDED
