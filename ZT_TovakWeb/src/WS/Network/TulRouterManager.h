//
// TulRouterManager.h
//
// The networking resources' way to the board's network settings.
//

#ifndef ZT_TovakWeb_Network_TulRouterManager_INCLUDED
#define ZT_TovakWeb_Network_TulRouterManager_INCLUDED

#include "WS/BACnetWS/Networking/NetworkNodes.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace Network {

class TulRouterManager
	/// A stateless facade over the file models of the network settings. It also runs the board's
	/// status scripts and parses what they print, restarts the router, reloads the Wi-Fi client,
	/// keeps the DNS servers in "/etc/resolv.conf.head" and the Wi-Fi client's static address in
	/// "/etc/network/interfaces.d/tovak_wifi_static_ip", and maps the dynamic-DNS and mobile-modem
	/// records onto their files.
	///
	/// Every program is started from an argument vector, never through a shell, and no value of a
	/// request becomes part of a command. Values that would break a file's form are refused with
	/// Poco::InvalidArgumentException before any file is touched.
	///
	/// One object per request on the stack.
{
public:
	TulRouterManager();
	~TulRouterManager();

	void resolveSaveFlags(int flags) const;
		/// Does nothing.

	void setupRouter(const BACnetWS::NetworkingRouterSetup& setup) const;
	void setupRouterProperty(const std::string& property, const std::string& value) const;
	void modifyPortForwardProperty(const std::string& id, const std::string& property, const std::string& value) const;
	void modifyIPtoMACProperty(const std::string& id, const std::string& property, const std::string& value) const;
	void modifyWifiNetworkProperty(const std::string& id, const std::string& property, const std::string& value) const;
		/// Changes the network, then reloads the Wi-Fi client.
	void saveWifiNetworkProperty(const std::string& id, const std::string& property, const std::string& value) const;
		/// Changes the network in the Wi-Fi client's file only.
	void reloadWifi() const;
		/// Runs "wpa_action wlan0 reload". Throws Poco::RuntimeException, saying that the file is changed
		/// but not read, when it ended with an error or was killed at its limit.

	BACnetWS::NetworkingRouterSetup getRouterSetup() const;

	static const char* const RESTART_SCRIPT;
		/// "network/zt_restart_router.sh", below the scripts directory: the board's own router restart.

	void restartRouter() const;
		/// Runs the board's router restart script, then "ifup eth0". Throws Poco::RuntimeException
		/// when either was killed at its time limit or ended with an error: the router was not restarted.

	BACnetWS::NetworkingNetworkSetup getNetworkSetup() const;
	void getEthernetSetup(BACnetWS::NetworkingNetworkSetup& setup) const;
	void setupNetwork(const BACnetWS::NetworkingNetworkSetup& setup) const;
	void saveEthernetSetup(const BACnetWS::NetworkingNetworkSetup& setup) const;
	void saveEthernetPropertySetup(const std::string& property, const std::string& value) const;

	BACnetWS::NetworkingDDNSService getDDNSServiceSetup() const;
	void getDDNSfromConfig(BACnetWS::NetworkingDDNSService& service) const;
		/// Reads the seven keys; a missing key or a value of the wrong type throws the
		/// configuration's exception.
	void setupDDNSService(const BACnetWS::NetworkingDDNSService& service) const;
	void saveDDNSToConfig(const BACnetWS::NetworkingDDNSService& service) const;
	void preSaveDDNSToConfig(const BACnetWS::NetworkingDDNSService& service) const;
		/// Does nothing.
	void postSaveDDNSToConfig(const BACnetWS::NetworkingDDNSService& service) const;
		/// Does nothing.
	void saveDDNSPropertyToConfig(const std::string& property, const std::string& value) const;

	void getAllPortForwards(std::vector<BACnetWS::NetworkingPortForward>& rules) const;
	void getPortForwardPorts(std::vector<BACnetWS::NetworkingPortForward>& rules) const;
	void modifyPortForward(const BACnetWS::NetworkingPortForward& rule) const;
	void setPortForwardPorts(const BACnetWS::NetworkingPortForward& rule) const;

	void getAllIPtoMACs(std::vector<BACnetWS::NetworkingIPtoMAC>& leases) const;
	void getIPtoMACs(std::vector<BACnetWS::NetworkingIPtoMAC>& leases) const;
	void modifyIPtoMAC(const BACnetWS::NetworkingIPtoMAC& lease) const;
	void setIPtoMACs(const BACnetWS::NetworkingIPtoMAC& lease) const;

	void getAllWifiNetworks(std::vector<BACnetWS::NetworkingWifiNetwork>& networks) const;
	void getWifiNetworksFromConfig(std::vector<BACnetWS::NetworkingWifiNetwork>& networks) const;
	void modifyWifiNetwork(const BACnetWS::NetworkingWifiNetwork& network) const;
		/// Changes, adds or removes the network, then reloads the Wi-Fi client.
	void saveWifiNetwork(const BACnetWS::NetworkingWifiNetwork& network) const;

	void setWirelessStaticIP(const BACnetWS::NetworkingWirelessStaticIP& setup) const;
		/// With enabled 1 writes the stanza file (mode 0600), makes the interfaces file read its
		/// directory and comments out the roaming block; otherwise removes the stanza file and, in
		/// client mode, switches the roaming block back on.
	BACnetWS::NetworkingWirelessStaticIP getWirelessStaticIP() const;

	void setDNSsetting(const BACnetWS::NetworkingDNSsetting& setting) const;
		/// Writes or removes "/etc/resolv.conf.head", then runs "resolvconf -u".
	void saveDNSsetting(const BACnetWS::NetworkingDNSsetting& setting) const;
		/// Writes or removes "/etc/resolv.conf.head" only.
	void updateResolver() const;
		/// Runs "resolvconf -u"; throws as reloadWifi does.
	BACnetWS::NetworkingDNSsetting getDNSsetting() const;

	BACnetWS::NetworkingMobileSetup getMobileSetup() const;
	void getMobilefromConfig(BACnetWS::NetworkingMobileSetup& setup) const;
	void setupMobile(const BACnetWS::NetworkingMobileSetup& setup) const;
	void saveMobileToConfig(const BACnetWS::NetworkingMobileSetup& setup) const;
	void saveMobilePropertyToConfig(const std::string& property, const std::string& value) const;

	BACnetWS::NetworkingMobileState getMobileState() const;
	void getMobileState(BACnetWS::NetworkingMobileState& state) const;
	BACnetWS::NetworkingInterfaceState getInterfaceStates() const;
	void getInterfaceState(BACnetWS::NetworkingInterfaceState& state) const;
	BACnetWS::NetworkingHostApState getHostAPState() const;
	void getHostAPState(BACnetWS::NetworkingHostApState& state) const;
	void getAllWifiNetworkStates(std::vector<BACnetWS::NetworkingWifiNetworkState>& states) const;
	void getWifiNetworkStates(std::vector<BACnetWS::NetworkingWifiNetworkState>& states) const;

	static const char* const RESOLV_CONF_HEAD;
		/// "/etc/resolv.conf.head".
	static const char* const WIFI_STATIC_IP;
		/// "/etc/network/interfaces.d/tovak_wifi_static_ip".
	static const char* const QMI_NETWORK_CONF;
		/// "/etc/qmi-network.conf".
	static const char* const PPP0_CONF;
		/// "modem/zt_ppp0.conf" below the scripts directory.
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_TulRouterManager_INCLUDED
