//
// ZoneTableConfiguration.h
//
// The base of the read-only tables of the time-zone database.
//

#ifndef ZT_TovakWeb_NTP_ZoneTableConfiguration_INCLUDED
#define ZT_TovakWeb_NTP_ZoneTableConfiguration_INCLUDED

#include "WS/LineFileConfiguration.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace NTP {

class ZoneTableConfiguration: public LineFileConfiguration
	/// A tab-separated table: comment lines are dropped, every data line is split at tabs (fields
	/// trimmed, empty ones dropped) and handed to storeFields(). Never written.
{
protected:
	ZoneTableConfiguration(const char* source, bool throwOnBadStream);
	~ZoneTableConfiguration();

	void parseLine(std::istream& in, int entry) override;
	void save(std::ostream& out) const override;

	virtual void storeFields(const std::vector<std::string>& fields) = 0;
		/// Stores the fields of one data line.
};

} } } // namespace ZT::TovakWeb::NTP

#endif // ZT_TovakWeb_NTP_ZoneTableConfiguration_INCLUDED
