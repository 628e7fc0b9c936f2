//
// WPAsupplicantFileConfiguration.h
//
// The Wi-Fi networks that the board's Wi-Fi client joins.
//

#ifndef ZT_TovakWeb_Network_WPAsupplicantFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_WPAsupplicantFileConfiguration_INCLUDED

#include "WS/Network/KeylessConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Network {

class WPAsupplicantFileConfiguration: public KeylessConfiguration
	/// The "network={ ... }" blocks of "/etc/wpa_supplicant/wpa_supplicant.conf", found by their
	/// quoted SSID. The file holds the passphrases and is written with mode 0600.
{
public:
	typedef Poco::AutoPtr<WPAsupplicantFileConfiguration> Ptr;

	WPAsupplicantFileConfiguration();

	void getWifiNetworks(std::vector<BACnetWS::NetworkingWifiNetwork>& networks) const;
		/// Appends one record per SSID; a later block of the same SSID gives its values to it.

	void saveWifiNetworkProperty(const std::string& ssid, const std::string& property, const std::string& value) const;
		/// Changes "secure", "password" or "priority" in every block of the SSID.

	void saveWifiNetwork(const BACnetWS::NetworkingWifiNetwork& network) const;
		/// With connect, changes the blocks of the SSID or adds one; without, removes them.

protected:
	~WPAsupplicantFileConfiguration();
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_WPAsupplicantFileConfiguration_INCLUDED
