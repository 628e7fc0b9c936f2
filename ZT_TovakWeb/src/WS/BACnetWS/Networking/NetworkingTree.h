//
// NetworkingTree.h
//
// The nodes of the networking and time areas that only the REST tree has: the router restart action,
// the status group, the clock and the two area roots.
//

#ifndef ZT_TovakWeb_BACnetWS_NetworkingTree_INCLUDED
#define ZT_TovakWeb_BACnetWS_NetworkingTree_INCLUDED

#include "WS/BACnetWS/Networking/NetworkNodes.h"

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

struct NetworkingRouterRestart
	/// "4242-NETWORK-ROUTER-RESTART": a write of restart 1 restarts the router; a read shows 0.
{
	struct Properties
	{
		bool restart = false;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct NetworkingStatus
	/// The states of the interfaces, the access point, the modem and the Wi-Fi networks in sight, written
	/// only whole: a Composition named "status" inside the area, without a name as a document's root.
{
	struct Properties
	{
		NetworkingInterfaceState interfaceState;
		NetworkingHostApState hostApState;
		NetworkingMobileState mobileState;
		std::vector<NetworkingWifiNetworkState> wifiNetworkStates;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct Networking
	/// The whole networking area as one document.
{
	struct Properties
	{
		NetworkingAPSetup apSetup;
		NetworkingDDNSService ddnsService;
		NetworkingMobileSetup mobileSetup;
		NetworkingNetworkSetup networkSetup;
		NetworkingRouterSetup routerSetup;
		NetworkingDNSsetting dnsSetting;
		std::vector<NetworkingIPtoMAC> ipToMacs;
		std::vector<NetworkingPortForward> portForwards;
		std::vector<NetworkingWifiNetwork> wifiNetworks;
		NetworkingRouterRestart routerRestart;
		NetworkingStatus status;
		NetworkingWirelessStaticIP wirelessStaticIP;
	} properties;

	std::vector<std::string> unreadable;
		/// The children (by their names) whose files could not be read: left out, the area shows the rest.

	void markup(ZT::BACnet::WS::MarkupFactory& factory) const;
		/// The area's Composition as the document's root.
};

struct NTPCurrentDateTime
	/// "4242-NTP-CURRENT-DATE-TIME": the clock read in UTC and in local time (ISO 8601); a write sets it
	/// from the local "year-month-day hours:minutes:seconds".
{
	struct Properties
	{
		std::string objectIdentifier = "current-date-time";
		std::string currentUtcDateTime;
		std::string currentLocalDateTime;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root, const std::string& property) const;
};

struct NTP
	/// The whole time area as one document.
{
	struct Properties
	{
		NTPSetup ntpSetup;
		NTPCurrentDateTime currentDateTime;
		std::vector<NTPTimeZone> timeZones;
	} properties;

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool, bool root) const;
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetWS_NetworkingTree_INCLUDED
