//
// NetworkingPostHandlerHelper.cpp
//

#include "WS/BACnetWS/Networking/NetworkingPostHandlerHelper.h"

#include "WS/BACnetWS/Networking/NetworkingBodyFields.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace BodyFields;

namespace
{
	using NS = NetworkingNetworkSetup;
	using NSP = NS::Properties;
	// Turns the write bodies of the networking settings into nodes by table. Each row pairs a
	// member's name and whether a JSON body must have it with the function that stores its text in
	// the node. The process methods hand their table and the format to parse, which fills the
	// caller's tuple, so the JSON and XML readers of a node share one table and differ only in the
	// format flag. The wireless static address in JSON is the exception: it is read twice, first
	// for its switch alone. The tables are constant and nothing is kept between calls.
	const NodeBodyField<NS> NETWORK_SETUP[] = {
		{{"internet-interface", true}, &text<NS, &NSP::internetInterface>},
		{{"static-ip", true}, &onOff<NS, &NSP::staticIP>},
		{{"ip", true}, &text<NS, &NSP::ip>},
		{{"subnet-mask", true}, &text<NS, &NSP::subnetMask>},
		{{"gateway", true}, &text<NS, &NSP::gateway>},
		{{"router-setup", true}, &onOff<NS, &NSP::routerSetup>},
		{{"static-ip-port-2", false}, &onOff<NS, &NSP::staticIPPort2>},
		{{"ip-port-2", false}, &text<NS, &NSP::ipPort2>},
		{{"subnet-mask-port-2", false}, &text<NS, &NSP::subnetMaskPort2>},
		{{"gateway-port-2", false}, &text<NS, &NSP::gatewayPort2>},
	};

	using RS = NetworkingRouterSetup;
	using RSP = RS::Properties;
	// dhcp-enabled goes through integer because its field is an int, so a 2 is stored as 2 and
	// left to the later check. ip-to-mac goes through onOff, where a 2 makes the read fail.
	const NodeBodyField<RS> ROUTER_SETUP[] = {
		{{"router-ip", true}, &text<RS, &RSP::routerIp>},
		{{"subnet-mask", true}, &text<RS, &RSP::subnetMask>},
		{{"lan-interface", true}, &text<RS, &RSP::lanInterface>},
		{{"dhcp-enabled", true}, &integer<RS, &RSP::dhcpEnabled>},
		{{"dhcp-start-address", true}, &integer<RS, &RSP::dhcpStartAddress>},
		{{"dhcp-max-clients", true}, &integer<RS, &RSP::dhcpMaxClients>},
		{{"dhcp-lease-time", true}, &integer<RS, &RSP::dhcpLeaseTime>},
		{{"dhcp-dns1", true}, &text<RS, &RSP::dhcpDns1>},
		{{"dhcp-dns2", true}, &text<RS, &RSP::dhcpDns2>},
		{{"ip-to-mac", true}, &onOff<RS, &RSP::ipToMac>},
		{{"save-flags", false}, &integer<RS, &RSP::saveFlags>},
	};

	using RR = NetworkingRouterRestart;
	// A body with restart 0 is read successfully too, so the caller must look at the member as
	// well as at element 0 of the result.
	const NodeBodyField<RR> ROUTER_RESTART[] = {
		{{"restart", true}, &onOff<RR, &RR::Properties::restart>},
	};

	using AP = NetworkingAPSetup;
	using APP = AP::Properties;
	const NodeBodyField<AP> AP_SETUP[] = {
		{{"ssid", true}, &text<AP, &APP::ssid>},
		{{"hardware-mode", true}, &text<AP, &APP::hardwareMode>},
		{{"channel", true}, &integer<AP, &APP::channel>},
		{{"secure", true}, &integer<AP, &APP::secure>},
		{{"password", true}, &text<AP, &APP::password>},
	};

	using WN = NetworkingWifiNetwork;
	using WNP = WN::Properties;
	// connect is required since a constructed node has it false, which in a whole-network write
	// means removal; a JSON body that leaves it out is refused instead.
	const NodeBodyField<WN> WIFI_NETWORK[] = {
		{{"ssid", true}, &text<WN, &WNP::ssid>},
		{{"password", true}, &text<WN, &WNP::password>},
		{{"priority", true}, &integer<WN, &WNP::priority>},
		{{"secure", true}, &integer<WN, &WNP::secure>},
		{{"connect", true}, &onOff<WN, &WNP::connect>},
	};

	using WS = NetworkingWirelessStaticIP;
	using WSP = WS::Properties;
	// The field is an int, so onOff, which takes a pointer to a bool member, does not fit. Going
	// through flagOf keeps the value to 0 or 1; with integer a 5 would be stored, and the
	// comparison with 1 in the JSON reader would take it for off.
	void enabled(WS& node, const std::string& value)
	{
		node.properties.enabled = flagOf(value) ? 1 : 0;
	}
	// For the first pass of the JSON reader, which must learn the state of the switch before it
	// can demand the other members.
	const NodeBodyField<WS> WIRELESS_ENABLED[] = {
		{{"enabled", true}, &enabled},
	};
	const NodeBodyField<WS> WIRELESS_STATIC_IP[] = {
		{{"enabled", true}, &enabled},
		{{"ssid", true}, &text<WS, &WSP::ssid>},
		{{"passphrase", true}, &text<WS, &WSP::passphrase>},
		{{"static-ip", true}, &text<WS, &WSP::staticIp>},
		{{"subnet-mask", true}, &text<WS, &WSP::subnetMask>},
		{{"gateway", true}, &text<WS, &WSP::gateway>},
	};

	using MS = NetworkingMobileSetup;
	using MSP = MS::Properties;
	// The three ignoredInteger members have no field in the node. Their rows only check the text:
	// a 1 is accepted and dropped, while a text that is no integer makes the whole body fail.
	const NodeBodyField<MS> MOBILE_SETUP[] = {
		{{"automatic-dial-up", false}, &ignoredInteger<MS>},
		{{"pin", true}, &text<MS, &MSP::pin>},
		{{"apn", true}, &text<MS, &MSP::apn>},
		{{"phone-number", true}, &text<MS, &MSP::phoneNumber>},
		{{"auth-method", false}, &ignoredInteger<MS>},
		{{"preferred-network", false}, &ignoredInteger<MS>},
		{{"user-name", true}, &text<MS, &MSP::userName>},
		{{"password", true}, &text<MS, &MSP::password>},
		{{"primary-ping", false}, &text<MS, &MSP::primaryPing>},
		{{"secondary-ping", false}, &text<MS, &MSP::secondaryPing>},
		{{"protocol", false}, &text<MS, &MSP::protocol>},
		{{"save-flags", false}, &integer<MS, &MSP::saveFlags>},
	};

	using DD = NetworkingDDNSService;
	using DDP = DD::Properties;
	// The rows are in alphabetical order, unlike the fields of Properties. The member pointer ties
	// a name to its field, and since many fields are strings, a swapped pointer would still
	// compile.
	const NodeBodyField<DD> DDNS_SERVICE[] = {
		{{"enabled", true}, &onOff<DD, &DDP::enabled>},
		{{"host-name", true}, &text<DD, &DDP::hostName>},
		{{"password", true}, &text<DD, &DDP::password>},
		{{"save-flags", false}, &integer<DD, &DDP::saveFlags>},
		{{"server", true}, &text<DD, &DDP::server>},
		{{"service-provider", true}, &integer<DD, &DDP::serviceProvider>},
		{{"user-name", true}, &text<DD, &DDP::userName>},
		{{"zone-name", true}, &text<DD, &DDP::zoneName>},
	};

	using IM = NetworkingIPtoMAC;
	using IMP = IM::Properties;
	// editMode has no row, so a body cannot choose between change, add and remove. A constructed
	// node holds 0, which is none of the three.
	const NodeBodyField<IM> IP_TO_MAC[] = {
		{{"ip", true}, &text<IM, &IMP::ip>},
		{{"mac", true}, &text<IM, &IMP::mac>},
		{{"save-flags", false}, &integer<IM, &IMP::saveFlags>},
	};

	using PF = NetworkingPortForward;
	using PFP = PF::Properties;
	// Ports are stored as plain integers without a range check, so 70000 gets through here. As
	// with the address pairs, editMode is not read from the body.
	const NodeBodyField<PF> PORT_FORWARD[] = {
		{{"from-port", true}, &integer<PF, &PFP::fromPort>},
		{{"ip", true}, &text<PF, &PFP::ip>},
		{{"to-port", true}, &integer<PF, &PFP::toPort>},
		{{"save-flags", false}, &integer<PF, &PFP::saveFlags>},
	};

	using DN = NetworkingDNSsetting;
	const NodeBodyField<DN> DNS_SETTINGS[] = {
		{{"dns", true}, &text<DN, &DN::Properties::dns>},
	};
}

NetworkingPostHandlerHelper::NetworkingPostHandlerHelper()
{
}

NetworkingPostHandlerHelper::~NetworkingPostHandlerHelper()
{
}

void NetworkingPostHandlerHelper::processNetworkSetupJSON(const std::string& body, std::tuple<bool, NS>& result)
{
	// __FILE__ and __LINE__ stand at each call so that a refusal is logged with the place of its
	// own reader; inside parse they would be the same for all nodes.
	parse(true, body, NETWORK_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processNetworkSetupXML(const std::string& body, std::tuple<bool, NS>& result)
{
	// The required flags of the table do not count for XML: a body with only an ip is read
	// successfully, so success does not mean that the node is complete.
	parse(false, body, NETWORK_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processRouterSetupJSON(const std::string& body, std::tuple<bool, RS>& result)
{
	parse(true, body, ROUTER_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processRouterSetupXML(const std::string& body, std::tuple<bool, RS>& result)
{
	parse(false, body, ROUTER_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processRouterRestartJSON(const std::string& body, std::tuple<bool, RR>& result)
{
	parse(true, body, ROUTER_RESTART, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processRouterRestartXML(const std::string& body, std::tuple<bool, RR>& result)
{
	parse(false, body, ROUTER_RESTART, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processAPSetupJSON(const std::string& body, std::tuple<bool, AP>& result)
{
	parse(true, body, AP_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processAPSetupXML(const std::string& body, std::tuple<bool, AP>& result)
{
	parse(false, body, AP_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processWifiNetworkJSON(const std::string& body, std::tuple<bool, WN>& result)
{
	parse(true, body, WIFI_NETWORK, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processWifiNetworkXML(const std::string& body, std::tuple<bool, WN>& result)
{
	parse(false, body, WIFI_NETWORK, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processWirelessStaticIPJSON(const std::string& body, std::tuple<bool, WS>& result)
{
	// Only a static address that is switched on needs its five values; "enabled" alone switches it off.
	std::tuple<bool, WS> switched(false, WS());
	// Reads into a local tuple, so the caller's result is still untouched when the switch turns
	// out to be unreadable.
	parse(true, body, WIRELESS_ENABLED, switched, __FILE__, __LINE__);
	// With enabled 0 the first pass already gives the answer; with enabled 1 control goes on to
	// the full table; without enabled the read has failed.
	if (!std::get<0>(switched) || std::get<1>(switched).properties.enabled != 1)
	{
		// Copying the tuple sets element 0 to true and replaces the caller's node by one with
		// enabled 0 and empty texts, even if the body has an ssid. On failure only the flag is
		// cleared and the caller's node stays.
		if (std::get<0>(switched))
			result = switched;
		else
			std::get<0>(result) = false;
		// Going on would measure a body of enabled 0 alone against the full table, which refuses
		// it for its five absent members.
		return;
	}
	parse(true, body, WIRELESS_STATIC_IP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processWirelessStaticIPXML(const std::string& body, std::tuple<bool, WS>& result)
{
	// One pass is enough, as XML requires no member and enabled 0 alone passes the full table.
	// Unlike in JSON, other members sent along with enabled 0 are stored.
	parse(false, body, WIRELESS_STATIC_IP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processMobileSetupJSON(const std::string& body, std::tuple<bool, MS>& result)
{
	parse(true, body, MOBILE_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processMobileSetupXML(const std::string& body, std::tuple<bool, MS>& result)
{
	parse(false, body, MOBILE_SETUP, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processDDNSServiceJSON(const std::string& body, std::tuple<bool, DD>& result)
{
	parse(true, body, DDNS_SERVICE, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processDDNSServiceXML(const std::string& body, std::tuple<bool, DD>& result)
{
	parse(false, body, DDNS_SERVICE, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processIpToMacJSON(const std::string& body, std::tuple<bool, IM>& result)
{
	parse(true, body, IP_TO_MAC, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processIpToMacXML(const std::string& body, std::tuple<bool, IM>& result)
{
	parse(false, body, IP_TO_MAC, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processPortForwardJSON(const std::string& body, std::tuple<bool, PF>& result)
{
	parse(true, body, PORT_FORWARD, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processPortForwardXML(const std::string& body, std::tuple<bool, PF>& result)
{
	parse(false, body, PORT_FORWARD, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processDNSSettingsJSON(const std::string& body, std::tuple<bool, DN>& result)
{
	parse(true, body, DNS_SETTINGS, result, __FILE__, __LINE__);
}

void NetworkingPostHandlerHelper::processDNSSettingsXML(const std::string& body, std::tuple<bool, DN>& result)
{
	// Success does not prove that the body named dns, since XML may leave it out.
	parse(false, body, DNS_SETTINGS, result, __FILE__, __LINE__);
}

} } } // namespace ZT::TovakWeb::BACnetWS
