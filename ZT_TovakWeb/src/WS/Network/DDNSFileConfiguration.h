//
// DDNSFileConfiguration.h
//
// The dynamic-DNS settings file.
//

#ifndef ZT_TovakWeb_Network_DDNSFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_DDNSFileConfiguration_INCLUDED

#include "WS/KeyValueFileConfiguration.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

class DDNSFileConfiguration: public KeyValueFileConfiguration
	/// "ddns/zt_ddns.conf" below the scripts directory: DDNS_ENABLED, SERVICEPROVIDER, HOST, ZONE,
	/// DNSSERVER, USERNAME and PASSWORD as key lines. The file holds the account's password and is
	/// written with mode 0600. The board's DDNS script sources the file as shell, so every value is
	/// written as one shell word (SystemFiles::shellQuote) and read back as the shell reads it. A key
	/// that the file lacks is written on a new last line.
	///
	/// Only the lines that the shell reads as an assignment ("NAME=value" at the start of the line)
	/// are settings; every other line ("export HOST", ". other-file", "KEY = spaced") is written back
	/// as it stands, and of a key assigned twice the last line is the setting, as for the shell. The
	/// file is never written through a symbolic link.
{
public:
	typedef Poco::AutoPtr<DDNSFileConfiguration> Ptr;

	DDNSFileConfiguration();
		/// Loads the file; throws Poco::NotFoundException when TOVAK_SCRIPTS is not set.

	explicit DDNSFileConfiguration(const std::string& path);
	explicit DDNSFileConfiguration(std::istream& in);

protected:
	~DDNSFileConfiguration();

	void parseLine(std::istream& in, int entry) override;
	bool getRaw(const std::string& key, std::string& value) const override;
	void setRaw(const std::string& key, const std::string& value) override;
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_DDNSFileConfiguration_INCLUDED
