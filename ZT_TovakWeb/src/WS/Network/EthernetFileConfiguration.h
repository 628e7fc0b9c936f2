//
// EthernetFileConfiguration.h
//
// The Ethernet ports, the internet interface and the router switch.
//

#ifndef ZT_TovakWeb_Network_EthernetFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_EthernetFileConfiguration_INCLUDED

#include "WS/Network/KeylessConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

class EthernetFileConfiguration: public KeylessConfiguration
	/// Edits the two Ethernet blocks (and, when the router is switched off, the access-point and
	/// roaming blocks) of "/etc/network/interfaces", INTERNET_INTERFACE and ROUTER of
	/// "network/zt_network.conf", and the modem-check job of "/etc/crontab", which runs only while
	/// the modem carries the internet traffic.
	///
	/// A write checks its values first (Poco::InvalidArgumentException), reads every file it
	/// changes strictly and writes them all together under SystemFiles::lock().
{
public:
	typedef Poco::AutoPtr<EthernetFileConfiguration> Ptr;

	EthernetFileConfiguration();

	void getNetworkSetup(BACnetWS::NetworkingNetworkSetup& setup) const;
		/// Reads the record; a port that is not static gets its address and netmask from the
		/// board's getIp4 and getSubmask4, and that address as its gateway.

	void saveNetworkPropertySetup(const std::string& property, const std::string& value) const;
		/// Writes one property by its REST name.

	void saveNetworkSetup(const BACnetWS::NetworkingNetworkSetup& setup) const;
		/// Writes the whole record.

	static const char* const MODEM_CHECK_JOB;
		/// "*/1 * * * * root $TOVAK_SCRIPTS/modem/zt_check_ppp0.sh".

protected:
	~EthernetFileConfiguration();
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_EthernetFileConfiguration_INCLUDED
