//
// DHCPFileConfiguration.h
//
// The DHCP server's configuration as a line-file model.
//

#ifndef ZT_TovakWeb_Network_DHCPFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_DHCPFileConfiguration_INCLUDED

#include "WS/LineFileConfiguration.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Network {

class DHCPFileConfiguration: public LineFileConfiguration
	/// "/etc/udhcpd.conf": keyword lines (keyword to value), option lines ("opt." and the option
	/// name; "option" and "opt" alike) and static leases, each after a host marker comment of "#"
	/// and a number ("# 3"), kept as "host." and the marker's number. Written back with every other line
	/// first and the markers with their leases at the end. The switches of the DHCP settings file
	/// "dhcp/zt_dhcp.conf" are read and written beside the model.
{
public:
	typedef Poco::AutoPtr<DHCPFileConfiguration> Ptr;

	DHCPFileConfiguration();
		/// Loads "/etc/udhcpd.conf" below the system root.

	explicit DHCPFileConfiguration(const std::string& path);
	explicit DHCPFileConfiguration(std::istream& in);

	bool isDHCPEnabled() const;
		/// DHCP_ENABLED of the settings file is "true".

	void setEnableForDHCP(bool enable) const;
		/// Sets DHCP_ENABLED; the settings file is written back in normal form.

	bool useIpToMac() const;
		/// DHCP_IP_TO_MAC of the settings file is "true".

	void setEnableForIpToMac(bool enable) const;
		/// Sets DHCP_IP_TO_MAC.

	void save(std::ostream& out) const override;

protected:
	~DHCPFileConfiguration();

	void parseLine(std::istream& in, int entry) override;

private:
	bool isEnabled(const char* key) const;
	void setEnabled(const char* key, bool enable) const;

	int _host;
	std::vector<int> _hosts;
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_DHCPFileConfiguration_INCLUDED
