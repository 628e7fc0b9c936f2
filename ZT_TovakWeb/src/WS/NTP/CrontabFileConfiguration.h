//
// CrontabFileConfiguration.h
//
// The system crontab.
//

#ifndef ZT_TovakWeb_NTP_CrontabFileConfiguration_INCLUDED
#define ZT_TovakWeb_NTP_CrontabFileConfiguration_INCLUDED

#include "WS/LineFileConfiguration.h"

namespace ZT {
namespace TovakWeb {
namespace NTP {

class CrontabFileConfiguration: public LineFileConfiguration
	/// "/etc/crontab": every non-blank line is an entry whose value is the whole line. A line that
	/// holds "zt_ntp_sync" is kept under that name, one that holds "zt_check_ppp0" under that one
	/// (commented out or not); other comments under "comment." and the entry number, other lines
	/// (settings of cron's environment among them) under "key." and the line key.
{
public:
	typedef Poco::AutoPtr<CrontabFileConfiguration> Ptr;

	CrontabFileConfiguration();
		/// Loads "/etc/crontab" below the system root.

	explicit CrontabFileConfiguration(const std::string& path);
		/// Throws Poco::OpenFileException when the file cannot be read.

	explicit CrontabFileConfiguration(std::istream& in);

	void insertJob(const std::string& name, const std::string& line);
		/// Adds the job line at the end of the file under the name.

	void setEnvironment(const std::string& name, const std::string& value);
		/// Makes cron run the jobs with the variable set: changes the value of its setting, or adds
		/// the setting in front of the first job, since cron gives a job the settings above it.

protected:
	~CrontabFileConfiguration();

	void parseLine(std::istream& in, int entry) override;
	void writeEntry(std::ostream& out, const std::string& keyName, const std::string& value) const override;
};

} } } // namespace ZT::TovakWeb::NTP

#endif // ZT_TovakWeb_NTP_CrontabFileConfiguration_INCLUDED
