//
// NetworkingGetHandlerHelper.cpp
//

#include "WS/BACnetWS/Networking/NetworkingGetHandlerHelper.h"

#include "WS/BACnetWS/Core/DocumentReply.h"
#include "WS/BACnetWS/Core/Errors.h"
#include "WS/BACnetWS/Core/Options.h"
#include "WS/Network/HostAPDFileConfiguration.h"
#include "WS/Network/TulRouterManager.h"

#include <exception>
#include <functional>
#include <utility>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;
using Network::TulRouterManager;

namespace
{
	// Writes one node as the reply's root. The node arrives as an argument, so the caller's read
	// has finished, or thrown, before this function is entered. The result is true even for a
	// property the node does not have, because markup() returns nothing that could report it.
	template <class Node>
	bool markupNode(const Options& options, Poco::Net::HTTPServerResponse& response, const Node& node,
		const std::string& property)
	{
		// The lambda holds node and property by reference, so it is valid only during this call.
		// In the call to markup() the nodes ignore the false, and the true makes the node the
		// document's root.
		DocumentReply::write(options, response, false,
			[&](MarkupFactory& factory) { node.markup(factory, false, true, property); });
		return true;
	}

	// Renders a whole list, one entry or one property of an entry. Each false is returned before
	// anything is written, which lets markupPath still send an error. With from-ports 80 and 8080
	// in the list, key "8080" writes the second entry, while "08080" gives false because keys are
	// compared as text.
	template <class Entry>
	bool markupList(const Options& options, Poco::Net::HTTPServerResponse& response, const std::vector<Entry>& list,
		const std::string& key, const std::string& property)
	{
		if (key.empty())
		{
			// A property without a key names no entry. The check has to come before the write, or
			// the caller's error would follow a document already sent.
			if (!property.empty())
				return false;
			DocumentReply::write(options, response, false, [&](MarkupFactory& factory)
			{
				// The root Collection carries no name. It stays open while the entries are written
				// as non-root children, and closeOpenMarkup ends it. An empty list still gives an
				// empty Collection and the answer true, not data-not-found.
				factory.markup(MarkupFactory::BASE_COLLECTION, "", "", false, false, BACNET_DT_NULL, true);
				for (const Entry& entry: list)
					entry.markup(factory, false, false, "");
				factory.closeOpenMarkup();
			});
			return true;
		}
		for (const Entry& entry: list)
		{
			// The overload of keyOf is picked by the entry type, so a new kind of list needs its
			// own keyOf. When two entries share a key the first one wins, and the later one shows
			// only in the whole list.
			if (NetworkingGetHandlerHelper::keyOf(entry) == key)
				return markupNode(options, response, entry, property);
		}
		return false;
	}

	// A segment beyond the end reads as "", so a missing key or property and an empty one are
	// treated alike by the callers that use this.
	std::string segment(const std::vector<std::string>& segments, std::size_t index)
	{
		return index < segments.size() ? segments[index] : std::string();
	}

	using NodeBody = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, const std::string&);
	using ListBody = bool (*)(const Options&, Poco::Net::HTTPServerResponse&, const std::string&, const std::string&);

	// Turns the manager's reads that fill a vector into functions that return one. The temporary
	// manager lives until the end of the calling statement, and the entries are by then in the
	// local list.
	template <class Entry>
	std::vector<Entry> listOf(void (TulRouterManager::*read)(std::vector<Entry>&) const)
	{
		std::vector<Entry> list;
		(TulRouterManager().*read)(list);
		return list;
	}
}

NetworkingGetHandlerHelper::~NetworkingGetHandlerHelper()
{
}

NetworkingNetworkSetup NetworkingGetHandlerHelper::getNetworkSetup()
{
	return TulRouterManager().getNetworkSetup();
}

NetworkingRouterSetup NetworkingGetHandlerHelper::getRouterSetup()
{
	return TulRouterManager().getRouterSetup();
}

// Reads nothing from the board: the node is returned as constructed, since a restart is an action
// and has no stored setting to fetch.
NetworkingRouterRestart NetworkingGetHandlerHelper::getRouterRestart()
{
	return NetworkingRouterRestart();
}

// The access point's set-up comes from HostAPDFileConfiguration and not from TulRouterManager. The
// file fills the node passed in, so a member it does not set keeps its value from construction.
NetworkingAPSetup NetworkingGetHandlerHelper::getAPSetup()
{
	NetworkingAPSetup setup;
	Network::HostAPDFileConfiguration::Ptr file(new Network::HostAPDFileConfiguration);
	file->getHostAP(setup);
	return setup;
}

std::vector<NetworkingWifiNetwork> NetworkingGetHandlerHelper::getAllWifiNetworks()
{
	return listOf(&TulRouterManager::getAllWifiNetworks);
}

NetworkingWirelessStaticIP NetworkingGetHandlerHelper::getWirelessStaticIP()
{
	return TulRouterManager().getWirelessStaticIP();
}

NetworkingMobileSetup NetworkingGetHandlerHelper::getMobileSetup()
{
	return TulRouterManager().getMobileSetup();
}

NetworkingDDNSService NetworkingGetHandlerHelper::getDDNSService()
{
	return TulRouterManager().getDDNSServiceSetup();
}

std::vector<NetworkingIPtoMAC> NetworkingGetHandlerHelper::getAllIPtoMACs()
{
	return listOf(&TulRouterManager::getAllIPtoMACs);
}

std::vector<NetworkingPortForward> NetworkingGetHandlerHelper::getAllPortForwards()
{
	return listOf(&TulRouterManager::getAllPortForwards);
}

NetworkingDNSsetting NetworkingGetHandlerHelper::getDNSsetting()
{
	return TulRouterManager().getDNSsetting();
}

// Makes four separate reads one after the other, so the parts may describe slightly different
// moments. Nothing is caught here: if one read throws, there is no status at all, and
// markupNetworking then leaves out the whole group.
NetworkingStatus NetworkingGetHandlerHelper::getStatus()
{
	NetworkingStatus status;
	status.properties.interfaceState = getInterfaceState();
	status.properties.hostApState = getHostApState();
	status.properties.mobileState = getMobileState();
	status.properties.wifiNetworkStates = getAllWifiNetworkStates();
	return status;
}

NetworkingHostApState NetworkingGetHandlerHelper::getHostApState()
{
	return TulRouterManager().getHostAPState();
}

NetworkingInterfaceState NetworkingGetHandlerHelper::getInterfaceState()
{
	return TulRouterManager().getInterfaceStates();
}

NetworkingMobileState NetworkingGetHandlerHelper::getMobileState()
{
	return TulRouterManager().getMobileState();
}

std::vector<NetworkingWifiNetworkState> NetworkingGetHandlerHelper::getAllWifiNetworkStates()
{
	return listOf(&TulRouterManager::getAllWifiNetworkStates);
}

// The SSID is also the name that NetworkingWifiNetwork::markup writes, so a name seen in the list
// can be used as the key in a path. Change both together.
std::string NetworkingGetHandlerHelper::keyOf(const NetworkingWifiNetwork& entry)
{
	return entry.properties.ssid;
}

// The comparison in markupList is exact, so the MAC address in a path must have the same letter
// case and separators as the stored one.
std::string NetworkingGetHandlerHelper::keyOf(const NetworkingIPtoMAC& entry)
{
	return entry.properties.mac;
}

// Gives the same decimal text that NetworkingPortForward::markup writes as the entry's name: port
// 8080 is found under "8080".
std::string NetworkingGetHandlerHelper::keyOf(const NetworkingPortForward& entry)
{
	return std::to_string(entry.properties.fromPort);
}

std::string NetworkingGetHandlerHelper::keyOf(const NetworkingWifiNetworkState& entry)
{
	// A state is listed under its access point's MAC (two networks may share one SSID).
	return entry.properties.mac;
}

// The single-node renderings share this signature so that markupPath can keep them as NodeBody
// pointers in its tables.
bool NetworkingGetHandlerHelper::markupNetworkSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getNetworkSetup(), property);
}

bool NetworkingGetHandlerHelper::markupRouterSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getRouterSetup(), property);
}

bool NetworkingGetHandlerHelper::markupRouterRestartBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& property)
{
	return markupNode(options, response, getRouterRestart(), property);
}

bool NetworkingGetHandlerHelper::markupAPSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getAPSetup(), property);
}

bool NetworkingGetHandlerHelper::markupWirelessStaticIPBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& property)
{
	return markupNode(options, response, getWirelessStaticIP(), property);
}

bool NetworkingGetHandlerHelper::markupMobileSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getMobileSetup(), property);
}

bool NetworkingGetHandlerHelper::markupDDNSServiceBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getDDNSService(), property);
}

bool NetworkingGetHandlerHelper::markupDnsSettingBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getDNSsetting(), property);
}

bool NetworkingGetHandlerHelper::markupHostApStateBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getHostApState(), property);
}

bool NetworkingGetHandlerHelper::markupInterfaceStateBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& property)
{
	return markupNode(options, response, getInterfaceState(), property);
}

bool NetworkingGetHandlerHelper::markupMobileStateBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& property)
{
	return markupNode(options, response, getMobileState(), property);
}

// Fetches all connections even when one key is asked for, because the entry is found by scanning
// the list. The list renderings share this signature, the ListBody of markupPath.
bool NetworkingGetHandlerHelper::markupWifiNetworkBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key, const std::string& property)
{
	return markupList(options, response, getAllWifiNetworks(), key, property);
}

bool NetworkingGetHandlerHelper::markupIPtoMACBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key, const std::string& property)
{
	return markupList(options, response, getAllIPtoMACs(), key, property);
}

bool NetworkingGetHandlerHelper::markupPortForwardBody(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::string& key, const std::string& property)
{
	return markupList(options, response, getAllPortForwards(), key, property);
}

bool NetworkingGetHandlerHelper::markupWifiNetworkStateBody(const Options& options,
	Poco::Net::HTTPServerResponse& response, const std::string& key, const std::string& property)
{
	return markupList(options, response, getAllWifiNetworkStates(), key, property);
}

// The property is passed as "" because NetworkingStatus::markup ignores it: the group is written
// whole.
bool NetworkingGetHandlerHelper::markupStatus(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	return markupNode(options, response, getStatus(), "");
}

bool NetworkingGetHandlerHelper::markupNetworking(const Options& options, Poco::Net::HTTPServerResponse& response)
{
	// Reading and writing are two separate passes. The names in the table must equal those in
	// Networking::markup, which uses them to skip the children recorded as unreadable.
	Networking area;
	Networking::Properties& p = area.properties;
	// Each child is read from files of its own: one that cannot be read (a board without a modem lacks the
	// dialer's file) is left out, and the area shows the others.
	const std::pair<const char*, std::function<void()>> children[] = {
		{"ap-setup", [&] { p.apSetup = getAPSetup(); }},
		{"ddns-service", [&] { p.ddnsService = getDDNSService(); }},
		{"mobile-setup", [&] { p.mobileSetup = getMobileSetup(); }},
		{"network-setup", [&] { p.networkSetup = getNetworkSetup(); }},
		{"router-setup", [&] { p.routerSetup = getRouterSetup(); }},
		{"ip-to-macs", [&] { p.ipToMacs = getAllIPtoMACs(); }},
		{"port-forwards", [&] { p.portForwards = getAllPortForwards(); }},
		{"wifi-connections", [&] { p.wifiNetworks = getAllWifiNetworks(); }},
		{"router-restart", [&] { p.routerRestart = getRouterRestart(); }},
		{"status", [&] { p.status = getStatus(); }},
		{"wireless-static-ip", [&] { p.wirelessStaticIP = getWirelessStaticIP(); }},
		{"dns-settings", [&] { p.dnsSetting = getDNSsetting(); }},
	};
	for (const auto& child : children)
	{
		// The try block is inside the loop, so a failure ends one child and the next is still
		// read. Poco's exceptions derive from std::exception and are caught here too.
		try
		{
			child.second();
		}
		catch (const std::exception&)
		{
			area.unreadable.push_back(child.first);
		}
	}
	// Writing starts only after the last read. If no child could be read, the reply is an empty
	// Composition and the result is still true.
	DocumentReply::write(options, response, false, [&](MarkupFactory& factory) { area.markup(factory); });
	return true;
}

void NetworkingGetHandlerHelper::markupPath(const Options& options, Poco::Net::HTTPServerResponse& response,
	const std::vector<std::string>& segments)
{
	using H = NetworkingGetHandlerHelper;
	// Handlers for nodes directly under the area; they take the segment after the node as the
	// property.
	static const std::pair<const char*, NodeBody> NODES[] = {
		{"ap-setup", &H::markupAPSetupBody}, {"ddns-service", &H::markupDDNSServiceBody},
		{"mobile-setup", &H::markupMobileSetupBody}, {"network-setup", &H::markupNetworkSetupBody},
		{"router-setup", &H::markupRouterSetupBody}, {"dns-settings", &H::markupDnsSettingBody},
		{"router-restart", &H::markupRouterRestartBody}, {"wireless-static-ip", &H::markupWirelessStaticIPBody},
	};
	// These need one segment more than the single nodes: first the entry's key, then the property.
	static const std::pair<const char*, ListBody> LISTS[] = {
		{"ip-to-macs", &H::markupIPtoMACBody}, {"port-forwards", &H::markupPortForwardBody},
		{"wifi-connections", &H::markupWifiNetworkBody},
	};
	// The states lie one level deeper, under "status", so their name is the fourth segment and
	// their property the fifth.
	static const std::pair<const char*, NodeBody> STATES[] = {
		{"interface-state", &H::markupInterfaceStateBody}, {"host-ap-state", &H::markupHostApStateBody},
		{"mobile-state", &H::markupMobileStateBody},
	};
	const bool plain = options.alt == "plain";
	// Handling two or fewer segments here also guarantees that segments[2] exists below.
	if (segments.size() <= 2)
	{
		if (plain)
			Errors::sendErrorNotRepresentable(options, response);
		else
			markupNetworking(options, response);
		return;
	}
	// For "bacnetws", "networking", "port-forwards", "8080", "ip" the node is "port-forwards",
	// first is the key "8080" and second the property "ip". Under "status" everything moves one
	// place: first is the state's name, and a wireless network's property is segment 5.
	const std::string& node = segments[2];
	const std::string first = segment(segments, 3);
	const std::string second = segment(segments, 4);
	const bool status = node == "status";
	// Plain text carries one value: a property, and only where one more segment follows it.
	if (plain && (status ? segment(segments, 5) : second).empty())
	{
		// A plain request for "port-forwards", "8080" ends here because no property follows the
		// key; with "ip" added it goes on. The return keeps a second reply from being written.
		Errors::sendErrorNotRepresentable(options, response);
		return;
	}
	bool written = false;
	if (status && segments.size() == 3)
		written = markupStatus(options, response);
	else if (status && first == "wifi-network-states")
		written = markupWifiNetworkStateBody(options, response, second, segment(segments, 5));
	// None of the three loops stops at a match. They rely on the names being distinct across the
	// tables; a name entered twice would write two documents into one response.
	for (const auto& state: STATES)
	{
		if (status && first == state.first)
			written = state.second(options, response, second);
	}
	for (const auto& single: NODES)
	{
		if (node == single.first)
			written = single.second(options, response, first);
	}
	for (const auto& list: LISTS)
	{
		if (node == list.first)
			written = list.second(options, response, first, second);
	}
	// Reached with false when no name matched or a list rendering found no entry. Nothing has been
	// written in either case, so the error is the only reply.
	if (!written)
		Errors::sendDataNotFound(options, response);
}

} } } // namespace ZT::TovakWeb::BACnetWS
