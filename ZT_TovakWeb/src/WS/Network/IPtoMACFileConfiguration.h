//
// IPtoMACFileConfiguration.h
//
// The DHCP server's static leases.
//

#ifndef ZT_TovakWeb_Network_IPtoMACFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_IPtoMACFileConfiguration_INCLUDED

#include "WS/Network/KeylessConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Network {

class IPtoMACFileConfiguration: public KeylessConfiguration
	/// The lines "static_lease MAC address" (exactly three words) of "/etc/udhcpd.conf". A lease is
	/// found by its MAC, compared exactly; every operation acts on every lease of that MAC.
{
public:
	typedef Poco::AutoPtr<IPtoMACFileConfiguration> Ptr;

	IPtoMACFileConfiguration();

	void getIPtoMACs(std::vector<BACnetWS::NetworkingIPtoMAC>& leases) const;
		/// Appends every lease in file order.

	void setIPtoMACs(const BACnetWS::NetworkingIPtoMAC& lease) const;
		/// Changes (editMode 1), adds (2) or removes (3) the lease; another mode changes nothing.

	void setIPtoMACProperty(const std::string& mac, const std::string& property, const std::string& value) const;
		/// Changes "mac" or "ip" of the leases of the MAC.

protected:
	~IPtoMACFileConfiguration();
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_IPtoMACFileConfiguration_INCLUDED
