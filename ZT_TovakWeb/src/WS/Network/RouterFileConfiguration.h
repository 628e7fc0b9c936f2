//
// RouterFileConfiguration.h
//
// The router's address, its LAN interface and the DHCP server.
//

#ifndef ZT_TovakWeb_Network_RouterFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_RouterFileConfiguration_INCLUDED

#include "WS/Network/KeylessConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

class RouterFileConfiguration: public KeylessConfiguration
	/// The router settings spread over four files: LAN_INTERFACE, ROUTER_IP and ROUTER_NETMASK of
	/// "network/zt_network.conf" (ROUTER only read), the Ethernet, access-point and roaming blocks
	/// of "/etc/network/interfaces", the range, interface and options of "/etc/udhcpd.conf", and
	/// DHCP_ENABLED and DHCP_IP_TO_MAC of "dhcp/zt_dhcp.conf". No line is added or removed.
	///
	/// A write checks its values first, reads the four files strictly and writes them all
	/// together, so the set never stands half changed.
{
public:
	typedef Poco::AutoPtr<RouterFileConfiguration> Ptr;

	RouterFileConfiguration();

	void getRouterSetup(BACnetWS::NetworkingRouterSetup& setup) const;
		/// Reads every field but save-flags; the lease time is always 7200.

	void saveRouterSetup(const BACnetWS::NetworkingRouterSetup& setup) const;
		/// Writes the whole record.

	void saveRouterPropertySetup(const std::string& property, const std::string& value) const;
		/// Writes one property by its REST name. Only "lan-interface" switches the access-point and
		/// roaming blocks and the DHCP server's interface; other properties leave them as they are.

protected:
	~RouterFileConfiguration();
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_RouterFileConfiguration_INCLUDED
