//
// CountryFileConfiguration.h
//
// The country table of the time-zone database.
//

#ifndef ZT_TovakWeb_NTP_CountryFileConfiguration_INCLUDED
#define ZT_TovakWeb_NTP_CountryFileConfiguration_INCLUDED

#include "WS/NTP/ZoneTableConfiguration.h"

namespace ZT {
namespace TovakWeb {
namespace NTP {

class CountryFileConfiguration: public ZoneTableConfiguration
	/// "/usr/share/zoneinfo/iso3166.tab": country code to country name. A line with fewer than two
	/// fields is skipped.
{
public:
	typedef Poco::AutoPtr<CountryFileConfiguration> Ptr;

	CountryFileConfiguration();
		/// Loads the table below the system root.

	explicit CountryFileConfiguration(const std::string& path);
		/// Throws Poco::OpenFileException when the file cannot be read.

	explicit CountryFileConfiguration(std::istream& in);

	void getCountries(std::vector<std::vector<std::string>>& rows) const;
		/// Appends one row of code and name per country, in code order.

protected:
	~CountryFileConfiguration();

	void storeFields(const std::vector<std::string>& fields) override;
};

} } } // namespace ZT::TovakWeb::NTP

#endif // ZT_TovakWeb_NTP_CountryFileConfiguration_INCLUDED
