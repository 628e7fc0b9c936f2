//
// NetworkingMarkup.cpp
//
// How the nodes of the networking and time areas write themselves. Secrets (pass phrases, PINs,
// passwords) are always written empty: a stored secret never leaves the controller.
//

#include "WS/BACnetWS/Networking/NetworkingTree.h"

#include "WS/BACnetWS/Core/CatalogueNodeMarkup.h"

#include <Poco/String.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace
{
	// Short names for the base types in the property tables below. On/off members and numbers both
	// go out as UNSIGNED, the other members as STRING.
	const MarkupFactory::BaseType STRING = MarkupFactory::BASE_STRING;
	const MarkupFactory::BaseType UNSIGNED = MarkupFactory::BASE_UNSIGNED;
	// Fills the value column for pass phrases, PINs and passwords, so the property is still listed
	// but the stored member is never read. A new secret property must use it as well.
	const std::string SECRET_SHOWN;

	// BodyFields::onOff takes 1 as on and other integers as off, so a value written here keeps its
	// meaning when a client sends it back.
	std::string flag(bool on)
	{
		return on ? "1" : "0";
	}

	std::string number(int value)
	{
		return std::to_string(value);
	}

	/// A structural element without value: the Composition of a group or the Collection of a list.
	void openGroup(MarkupFactory& factory, MarkupFactory::BaseType base, const std::string& name, bool root)
	{
		// Leaves the element open: what is written next becomes its child, until the caller closes
		// it with closeOpenMarkup.
		factory.markup(base, name, "", false, false, BACNET_DT_NULL, root);
	}

	// Writes a named list inside a larger document, never as the root. A list without entries
	// still appears, as an empty Collection.
	template <class Entry>
	void markupList(MarkupFactory& factory, const std::string& name, const std::vector<Entry>& entries)
	{
		openGroup(factory, MarkupFactory::BASE_COLLECTION, name, false);
		for (const Entry& entry: entries)
			entry.markup(factory, false, false, "");
		factory.closeOpenMarkup();
	}
}

// The pattern for the nodes below: the unnamed bool is ignored, and root and property are handed
// on to markupCatalogueNode with a table of rows holding name, base type and value text. The whole
// table is built even when a single property is asked for.
void NetworkingNetworkSetup::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	// The address is passed twice, once beside the node's name and once as the "ip" row. The
	// second port has rows of its own, so both ports are always listed, whatever routerSetup says.
	markupCatalogueNode(factory, root, property, "network-setup", p.ip, "4242-NETWORK-NETWORK", {
		{"object-identifier", STRING, "network-setup"},
		{"internet-interface", STRING, p.internetInterface},
		{"static-ip", UNSIGNED, flag(p.staticIP)},
		{"ip", STRING, p.ip},
		{"subnet-mask", STRING, p.subnetMask},
		{"gateway", STRING, p.gateway},
		{"static-ip-port-2", UNSIGNED, flag(p.staticIPPort2)},
		{"ip-port-2", STRING, p.ipPort2},
		{"subnet-mask-port-2", STRING, p.subnetMaskPort2},
		{"gateway-port-2", STRING, p.gatewayPort2},
		{"router-setup", UNSIGNED, flag(p.routerSetup)},
	});
}

void NetworkingRouterSetup::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	// dhcp-enabled goes through number(), which writes the integer as it is, while flag() could
	// give only 0 or 1. dhcp-start-address is a plain number too, unlike router-ip, which is text.
	markupCatalogueNode(factory, root, property, "router-setup", p.routerIp, "4242-NETWORK-ROUTER", {
		{"object-identifier", STRING, "router-setup"},
		{"router-ip", STRING, p.routerIp},
		{"subnet-mask", STRING, p.subnetMask},
		{"lan-interface", STRING, p.lanInterface},
		{"dhcp-enabled", UNSIGNED, number(p.dhcpEnabled)},
		{"dhcp-start-address", UNSIGNED, number(p.dhcpStartAddress)},
		{"dhcp-max-clients", UNSIGNED, number(p.dhcpMaxClients)},
		{"dhcp-lease-time", UNSIGNED, number(p.dhcpLeaseTime)},
		{"dhcp-dns1", STRING, p.dhcpDns1},
		{"dhcp-dns2", STRING, p.dhcpDns2},
		{"ip-to-mac", UNSIGNED, flag(p.ipToMac)},
	});
}

// A GET builds this node by default construction, so the restart row then shows the constructed
// value and not whether a restart is under way.
void NetworkingRouterRestart::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupCatalogueNode(factory, root, property, "router-restart", "Restart router", "4242-NETWORK-ROUTER-RESTART", {
		{"object-identifier", STRING, "router-restart"},
		{"restart", UNSIGNED, flag(properties.restart)},
	});
}

// "secure" is written as a number and can carry more values than on and off. The password row
// comes from SECRET_SHOWN, so a client cannot learn from it whether a password is stored.
void NetworkingAPSetup::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, "ap-setup", p.ssid, "4242-NETWORK-AP", {
		{"object-identifier", STRING, "ap-setup"},
		{"ssid", STRING, p.ssid},
		{"hardware-mode", STRING, p.hardwareMode},
		{"channel", UNSIGNED, number(p.channel)},
		{"secure", UNSIGNED, number(p.secure)},
		{"password", STRING, SECRET_SHOWN},
	});
}

// The SSID serves as name, object-identifier and property. The name has to stay equal to keyOf for
// this type, or the entry could not be fetched by the name the list shows.
void NetworkingWifiNetwork::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, p.ssid, p.ssid, "4242-NETWORK-WIFI-CONNECTION", {
		{"object-identifier", STRING, p.ssid},
		{"ssid", STRING, p.ssid},
		{"password", STRING, SECRET_SHOWN},
		{"priority", UNSIGNED, number(p.priority)},
		{"secure", UNSIGNED, number(p.secure)},
		{"connect", UNSIGNED, flag(p.connect)},
	});
}

// Uses the form of markupCatalogueNode that takes the base type explicitly, here a Composition.
// Unlike the nodes written through the other form, this one has no object-identifier row.
void NetworkingWirelessStaticIP::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, MarkupFactory::BASE_COMPOSITION, root, property, "wireless-static-ip", p.staticIp, "", {
		{"enabled", UNSIGNED, number(p.enabled)},
		{"ssid", STRING, p.ssid},
		{"passphrase", STRING, SECRET_SHOWN},
		{"static-ip", STRING, p.staticIp},
		{"subnet-mask", STRING, p.subnetMask},
		{"gateway", STRING, p.gateway},
	});
}

// Two rows are secrets here, the PIN and the password. The user name and phone number are written
// as stored.
void NetworkingMobileSetup::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, "mobile-setup", p.apn, "4242-NETWORK-MOBILE", {
		{"object-identifier", STRING, "mobile-setup"},
		{"pin", STRING, SECRET_SHOWN},
		{"apn", STRING, p.apn},
		{"phone-number", STRING, p.phoneNumber},
		{"user-name", STRING, p.userName},
		{"password", STRING, SECRET_SHOWN},
		{"primary-ping", STRING, p.primaryPing},
		{"secondary-ping", STRING, p.secondaryPing},
		{"protocol", STRING, p.protocol},
	});
}

// "enabled" is an on/off member here, while the wireless static IP node writes its "enabled" as a
// number. The provider goes out as its bare number, without a name.
void NetworkingDDNSService::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, "ddns-service", p.hostName, "4242-NETWORK-DDNS", {
		{"object-identifier", STRING, "ddns-service"},
		{"enabled", UNSIGNED, flag(p.enabled)},
		{"host-name", STRING, p.hostName},
		{"zone-name", STRING, p.zoneName},
		{"service-provider", UNSIGNED, number(p.serviceProvider)},
		{"server", STRING, p.server},
		{"user-name", STRING, p.userName},
		{"password", STRING, SECRET_SHOWN},
	});
}

// The MAC address is the entry's name and its object-identifier, and keyOf returns the same
// member, so the list and the path agree.
void NetworkingIPtoMAC::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, p.mac, p.mac, "4242-NETWORK-IP-TO-MAC", {
		{"object-identifier", STRING, p.mac},
		{"mac", STRING, p.mac},
		{"ip", STRING, p.ip},
	});
}

void NetworkingPortForward::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	// The text is made once so that name, object-identifier and from-port cannot differ. A
	// from-port of 8080 gives "8080" in all three, the same text keyOf compares with the path. The
	// object-identifier is UNSIGNED here, while the other nodes write theirs as STRING.
	const std::string key = number(p.fromPort);
	markupCatalogueNode(factory, root, property, key, key, "4242-NETWORK-PORT-FORWARD", {
		{"object-identifier", UNSIGNED, key},
		{"from-port", UNSIGNED, key},
		{"ip", STRING, p.ip},
		{"to-port", UNSIGNED, number(p.toPort)},
	});
}

// The setting is a single text, passed both beside the name and as the only row. Like the wireless
// static IP node it is a Composition without an object-identifier.
void NetworkingDNSsetting::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	markupCatalogueNode(factory, MarkupFactory::BASE_COMPOSITION, root, property, "dns-settings", properties.dns, "", {
		{"dns", STRING, properties.dns},
	});
}

// Reports what was found on the board, not what is configured: the address here is that of the
// state, while NetworkingNetworkSetup writes the one from the settings.
void NetworkingInterfaceState::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, "interface-state", p.ip, "4242-NETWORK-INTERFACE-STATE", {
		{"object-identifier", STRING, "interface-state"},
		{"ethernet-present", UNSIGNED, flag(p.ethernetPresent)},
		{"wifi-present", UNSIGNED, flag(p.wifiPresent)},
		{"modem-present", UNSIGNED, flag(p.modemPresent)},
		{"ip", STRING, p.ip},
		{"ethernet-present-port-2", UNSIGNED, flag(p.ethernetPresentPort2)},
		{"ip-port-2", STRING, p.ipPort2},
	});
}

// The SSID comes from the state read and may differ from the one in "ap-setup", which is read
// separately from the configuration file.
void NetworkingHostApState::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, "host-ap-state", p.ssid, "4242-NETWORK-HOST-AP-STATE", {
		{"object-identifier", STRING, "host-ap-state"},
		{"running", UNSIGNED, flag(p.running)},
		{"ssid", STRING, p.ssid},
	});
}

// The signal strength is written as the integer the state holds, without a unit or scaling.
void NetworkingMobileState::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, "mobile-state", p.ip, "4242-NETWORK-MOBILE-STATE", {
		{"object-identifier", STRING, "mobile-state"},
		{"modem-present", UNSIGNED, flag(p.modemPresent)},
		{"connected", UNSIGNED, flag(p.connected)},
		{"signal-strength", UNSIGNED, number(p.signalStrength)},
		{"ip", STRING, p.ip},
		{"system-info", STRING, p.systemInfo},
	});
}

// The name is the MAC address but the object-identifier is the SSID. Two access points that both
// send "office" give two elements with different names and the same object-identifier, so a path
// must use the MAC address.
void NetworkingWifiNetworkState::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, p.mac, p.ssid, "4242-NETWORK-WIFI-NETWORK", {
		{"object-identifier", STRING, p.ssid},
		{"mac", STRING, p.mac},
		{"ssid", STRING, p.ssid},
		{"connected", UNSIGNED, flag(p.connected)},
		{"signal-strength", UNSIGNED, number(p.signalStrength)},
		{"auth-method", STRING, p.authMethod},
		{"ip", STRING, p.ip},
	});
}

// Writes the group whole, whatever property is asked for. As the root it has no name; inside the
// area it is called "status". The children are never roots, so each keeps its own name.
void NetworkingStatus::markup(MarkupFactory& factory, bool, bool root, const std::string&) const
{
	const Properties& p = properties;
	openGroup(factory, MarkupFactory::BASE_COMPOSITION, root ? "" : "status", root);
	p.interfaceState.markup(factory, false, false, "");
	p.hostApState.markup(factory, false, false, "");
	p.mobileState.markup(factory, false, false, "");
	// markupPath compares the path with this same name, so the two must be changed together.
	markupList(factory, "wifi-network-states", p.wifiNetworkStates);
	factory.closeOpenMarkup();
}

void Networking::markup(MarkupFactory& factory) const
{
	const Properties& p = properties;
	const auto shown = [&](const char* name)
	{
		// With nothing recorded as unreadable, every child is shown. The search goes by name,
		// since this table and the one in markupNetworking list the children in different orders:
		// "dns-settings" is sixth here and last there.
		return std::find(unreadable.begin(), unreadable.end(), name) == unreadable.end();
	};
	// The lambdas delay the writing until the loop has decided whether a child is shown. The order
	// of the rows is the order of the children in the document.
	const std::pair<const char*, std::function<void()>> children[] = {
		{"ap-setup", [&] { p.apSetup.markup(factory, false, false, ""); }},
		{"ddns-service", [&] { p.ddnsService.markup(factory, false, false, ""); }},
		{"mobile-setup", [&] { p.mobileSetup.markup(factory, false, false, ""); }},
		{"network-setup", [&] { p.networkSetup.markup(factory, false, false, ""); }},
		{"router-setup", [&] { p.routerSetup.markup(factory, false, false, ""); }},
		{"dns-settings", [&] { p.dnsSetting.markup(factory, false, false, ""); }},
		{"ip-to-macs", [&] { markupList(factory, "ip-to-macs", p.ipToMacs); }},
		{"port-forwards", [&] { markupList(factory, "port-forwards", p.portForwards); }},
		{"wifi-connections", [&] { markupList(factory, "wifi-connections", p.wifiNetworks); }},
		{"router-restart", [&] { p.routerRestart.markup(factory, false, false, ""); }},
		{"status", [&] { p.status.markup(factory, false, false, ""); }},
		{"wireless-static-ip", [&] { p.wirelessStaticIP.markup(factory, false, false, ""); }},
	};
	// The root is opened before the loop and closed after it, so it is present even when every
	// child is left out. Lists and the status group close their own elements in between.
	openGroup(factory, MarkupFactory::BASE_COMPOSITION, "", true);
	for (const auto& child : children)
	{
		if (shown(child.first))
			child.second();
	}
	factory.closeOpenMarkup();
}

// The name and the object-identifier come from the properties, not from a fixed text as in the
// single networking nodes.
void NTPSetup::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, p.objectIdentifier, p.timeZone, "4242-NTP-SETUP", {
		{"object-identifier", STRING, p.objectIdentifier},
		{"time-zone", STRING, p.timeZone},
		{"candidate1", STRING, p.candidate1},
		{"candidate2", STRING, p.candidate2},
		{"candidate3", STRING, p.candidate3},
		{"candidate4", STRING, p.candidate4},
	});
}

void NTPTimeZone::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	// Each "&" in the country and comments becomes "and", so "Trinidad & Tobago" is written as
	// "Trinidad and Tobago". Poco::replace returns a new string, so the stored texts keep their
	// "&". The other members are written unchanged.
	markupCatalogueNode(factory, root, property, p.timeZone, p.timeZone, "4242-NTP-TIME-ZONE", {
		{"object-identifier", STRING, p.timeZone},
		{"time-zone", STRING, p.timeZone},
		{"code", STRING, p.code},
		{"country", STRING, Poco::replace(p.country, "&", "and")},
		{"comments", STRING, Poco::replace(p.comments, "&", "and")},
		{"coords", STRING, p.coords},
	});
}

// Both times are written as the texts the node already holds; nothing is converted between UTC and
// local time here.
void NTPCurrentDateTime::markup(MarkupFactory& factory, bool, bool root, const std::string& property) const
{
	const Properties& p = properties;
	markupCatalogueNode(factory, root, property, p.objectIdentifier, p.currentUtcDateTime, "4242-NTP-CURRENT-DATE-TIME", {
		{"object-identifier", STRING, p.objectIdentifier},
		{"current-utc-date-time", STRING, p.currentUtcDateTime},
		{"current-local-date-time", STRING, p.currentLocalDateTime},
	});
}

// Takes no property, so the area is always written whole: set-up, current time, then all time
// zones. Unlike Networking::markup it has no list of unreadable children and leaves none out.
void NTP::markup(MarkupFactory& factory, bool, bool root) const
{
	const Properties& p = properties;
	openGroup(factory, MarkupFactory::BASE_COMPOSITION, "", root);
	p.ntpSetup.markup(factory, false, false, "");
	p.currentDateTime.markup(factory, false, false, "");
	markupList(factory, "time-zones", p.timeZones);
	// Ends the Composition opened above. markupList has already closed its own Collection, so
	// exactly one element is still open at this point.
	factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
