//
// WvDialFileConfiguration.h
//
// The dialer's sectioned settings file.
//

#ifndef ZT_TovakWeb_Network_WvDialFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_WvDialFileConfiguration_INCLUDED

#include "WS/LineFileConfiguration.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

class WvDialFileConfiguration: public LineFileConfiguration
	/// "/etc/wvdial.conf": section headers in square brackets ("section." and the header text),
	/// settings under them (section name, "." and setting name, value after the first "=") and
	/// comments. Written back as "[section]" and "name = value" lines. The file holds the SIM PIN
	/// and the APN password and is written with mode 0600. A setting that the file lacks is written
	/// after the last setting of its section, and a missing section is added at the end.
{
public:
	typedef Poco::AutoPtr<WvDialFileConfiguration> Ptr;

	WvDialFileConfiguration();
		/// Loads "/etc/wvdial.conf" below the system root.

	explicit WvDialFileConfiguration(const std::string& path);
	explicit WvDialFileConfiguration(std::istream& in);

protected:
	~WvDialFileConfiguration();

	void parseLine(std::istream& in, int entry) override;
	void writeEntry(std::ostream& out, const std::string& keyName, const std::string& value) const override;
	void setRaw(const std::string& key, const std::string& value) override;

private:
	void placeSetting(const std::string& key);
		/// Records the line of a setting that the file lacks.
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_WvDialFileConfiguration_INCLUDED
