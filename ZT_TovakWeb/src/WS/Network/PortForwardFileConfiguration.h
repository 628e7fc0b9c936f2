//
// PortForwardFileConfiguration.h
//
// The router's port-forwarding rules.
//

#ifndef ZT_TovakWeb_Network_PortForwardFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_PortForwardFileConfiguration_INCLUDED

#include "WS/Network/KeylessConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Network {

class PortForwardFileConfiguration: public KeylessConfiguration
	/// The rule lines "from-port=address,to-port" of "portforward/zt_portforward.conf" below the
	/// scripts directory.
{
public:
	typedef Poco::AutoPtr<PortForwardFileConfiguration> Ptr;

	PortForwardFileConfiguration();

	void getPortForwardPorts(std::vector<BACnetWS::NetworkingPortForward>& rules) const;
		/// Appends every rule in file order.

	void setPortForwardPorts(const BACnetWS::NetworkingPortForward& rule) const;
		/// Changes (editMode 1), adds (2) or removes (3) the rules of the from-port, matched by
		/// number; another mode changes nothing.

	void setPortForwardProperty(const std::string& id, const std::string& property, const std::string& value) const;
		/// Changes "from-port", "ip" or "to-port" of the rules whose from-port text is id.

protected:
	~PortForwardFileConfiguration();
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_PortForwardFileConfiguration_INCLUDED
