//
// NTPFileConfiguration.h
//
// The NTP date defaults file, the time-zone file and the NTP switch.
//

#ifndef ZT_TovakWeb_NTP_NTPFileConfiguration_INCLUDED
#define ZT_TovakWeb_NTP_NTPFileConfiguration_INCLUDED

#include "WS/KeyValueFileConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

namespace ZT {
namespace TovakWeb {
namespace NTP {

class NTPFileConfiguration: public KeyValueFileConfiguration
	/// "/etc/default/ntpdate", whose NTPSERVERS holds the NTP servers in double quotes. The class
	/// also reads and writes "/etc/timezone" and the NTP switch "ntp/zt_ntp.conf" below the scripts
	/// directory, outside its maps.
{
public:
	typedef Poco::AutoPtr<NTPFileConfiguration> Ptr;

	NTPFileConfiguration();
		/// Loads "/etc/default/ntpdate" below the system root.

	explicit NTPFileConfiguration(const std::string& path);
	explicit NTPFileConfiguration(std::istream& in);

	void insertServer(const std::string& key, const std::string& value);
		/// Sets the key and gives it a new last line.

	void getCurrentTimeZone(BACnetWS::NTPSetup& setup) const;
		/// time-zone from the first word of the last non-blank line of "/etc/timezone"; unchanged
		/// when the file is missing or holds no such line.

	void setCurrentTimeZone(const std::string& zone) const;
		/// Writes "/etc/timezone" as the zone and a line feed. The file must exist.

	void setCurrentTimeZone(const BACnetWS::NTPSetup& setup) const;
		/// The same with the record's time-zone.

	bool isNTPEnabled() const;
		/// NTP_SERVER_ENABLED of the switch file is "true".

	void setEnableForNTP(bool enable) const;
		/// Sets NTP_SERVER_ENABLED of the switch file, which is written back in normal form; a file
		/// without the key does not get it.

protected:
	~NTPFileConfiguration();
};

} } } // namespace ZT::TovakWeb::NTP

#endif // ZT_TovakWeb_NTP_NTPFileConfiguration_INCLUDED
