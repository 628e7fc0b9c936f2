//
// NetworkNodes.h
//
// The node records of the networking and time resources that the board's configuration layer fills
// and reads.
//

#ifndef ZT_TovakWeb_BACnetWS_NetworkNodes_INCLUDED
#define ZT_TovakWeb_BACnetWS_NetworkNodes_INCLUDED

#include <string>

namespace ZT {
namespace BACnet {
namespace WS {
class MarkupFactory;
} } // namespace BACnet::WS

namespace TovakWeb {
namespace BACnetWS {

// Plain records, each with its REST properties in a nested Properties record in REST order. The
// resources render them; the configuration layer only fills and reads the fields.

struct NetworkingNetworkSetup
	/// "4242-NETWORK-NETWORK", "network-setup".
{
	struct Properties
	{
		std::string internetInterface;
		bool staticIP = false;
		std::string ip;
		std::string subnetMask;
		std::string gateway;
		bool routerSetup = false;
		bool staticIPPort2 = false;
		std::string ipPort2;
		std::string subnetMaskPort2;
		std::string gatewayPort2;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingAPSetup
	/// "4242-NETWORK-AP", "ap-setup".
{
	struct Properties
	{
		std::string ssid;
		std::string hardwareMode;
		int channel = 0;
		int secure = 0;
		std::string password;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingRouterSetup
	/// "4242-NETWORK-ROUTER", "router-setup".
{
	struct Properties
	{
		std::string routerIp;
		std::string subnetMask;
		std::string lanInterface;
		int dhcpEnabled = 0;
		int dhcpStartAddress = 0;
		int dhcpMaxClients = 0;
		int dhcpLeaseTime = 0;
		std::string dhcpDns1;
		std::string dhcpDns2;
		bool ipToMac = false;
		int saveFlags = 0;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingIPtoMAC
	/// "4242-NETWORK-IP-TO-MAC"; editMode 1 change, 2 add, 3 remove.
{
	struct Properties
	{
		std::string ip;
		std::string mac;
		int editMode = 0;
		int saveFlags = 0;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingPortForward
	/// "4242-NETWORK-PORT-FORWARD"; editMode 1 change, 2 add, 3 remove.
{
	struct Properties
	{
		int fromPort = 0;
		std::string ip;
		int toPort = 0;
		int editMode = 0;
		int saveFlags = 0;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingWifiNetwork
	/// "4242-NETWORK-WIFI-CONNECTION"; connect false in a whole-network write removes it.
{
	struct Properties
	{
		std::string ssid;
		std::string password;
		int priority = 0;
		int secure = 0;
		bool connect = false;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingWifiNetworkState
{
	struct Properties
	{
		std::string mac;
		std::string ssid;
		bool connected = false;
		int signalStrength = 0;
		std::string authMethod = "WPA2(CCMP)(PSK)";
		std::string ip = "192.168.1.1";
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingInterfaceState
{
	struct Properties
	{
		bool ethernetPresent = false;
		bool wifiPresent = false;
		bool modemPresent = false;
		std::string ip;
		bool ethernetPresentPort2 = false;
		std::string ipPort2;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingHostApState
{
	struct Properties
	{
		bool running = false;
		std::string ssid;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingMobileState
{
	struct Properties
	{
		bool modemPresent = false;
		bool connected = false;
		int signalStrength = 0;
		std::string ip;
		std::string systemInfo;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingMobileSetup
{
	struct Properties
	{
		std::string pin;
		std::string apn;
		std::string phoneNumber;
		std::string userName;
		std::string password;
		std::string primaryPing;
		std::string secondaryPing;
		std::string protocol = "PPP";
		int saveFlags = 0;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingDDNSService
{
	struct Properties
	{
		bool enabled = false;
		std::string hostName;
		std::string zoneName;
		int serviceProvider = 0;
		std::string server;
		std::string userName;
		std::string password;
		int saveFlags = 0;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingDNSsetting
{
	struct Properties
	{
		std::string dns;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NetworkingWirelessStaticIP
{
	struct Properties
	{
		int enabled = 0;
		std::string ssid;
		std::string passphrase;
		std::string staticIp;
		std::string subnetMask;
		std::string gateway;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NTPSetup
	/// "4242-NTP-SETUP".
{
	struct Properties
	{
		std::string objectIdentifier = "ntp-setup";
		std::string timeZone;
		std::string candidate1;
		std::string candidate2;
		std::string candidate3;
		std::string candidate4;
		int syncInterval = 0;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

struct NTPTimeZone
	/// "4242-NTP-TIME-ZONE".
{
	struct Properties
	{
		std::string timeZone;
		std::string code;
		std::string country;
		std::string comments;
		std::string coords;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
		/// The node whole (property "") or the one property of that name, as the REST tree shows it.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_NetworkNodes_INCLUDED
