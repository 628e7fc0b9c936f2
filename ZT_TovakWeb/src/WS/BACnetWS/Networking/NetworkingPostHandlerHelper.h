//
// NetworkingPostHandlerHelper.h
//
// The readers of the write bodies of the networking area.
//

#ifndef ZT_TovakWeb_NetworkingPostHandlerHelper_INCLUDED
#define ZT_TovakWeb_NetworkingPostHandlerHelper_INCLUDED

#include "WS/BACnetWS/Networking/NetworkingTree.h"

#include <string>
#include <tuple>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class NetworkingPostHandlerHelper
	/// Reads a JSON or XML body into the node it writes (NodeBodyParser): element 0 of the result tells
	/// whether it was read, element 1 is then the node; on failure element 1 stays as the caller made it
	/// and definition 3042 is logged. A JSON body must be an object with every required member; the JSON
	/// null is refused like any other body that names no setting, since it would clear the setting. On/off
	/// members are integers, on only for 1. An XML body gives every member it names, none is required.
	/// The values are not checked here: the Validator does that.
{
public:
	NetworkingPostHandlerHelper();
	~NetworkingPostHandlerHelper();

	static void processNetworkSetupJSON(const std::string& body, std::tuple<bool, NetworkingNetworkSetup>& result);
	static void processNetworkSetupXML(const std::string& body, std::tuple<bool, NetworkingNetworkSetup>& result);
	static void processRouterSetupJSON(const std::string& body, std::tuple<bool, NetworkingRouterSetup>& result);
	static void processRouterSetupXML(const std::string& body, std::tuple<bool, NetworkingRouterSetup>& result);
	static void processRouterRestartJSON(const std::string& body, std::tuple<bool, NetworkingRouterRestart>& result);
	static void processRouterRestartXML(const std::string& body, std::tuple<bool, NetworkingRouterRestart>& result);
	static void processAPSetupJSON(const std::string& body, std::tuple<bool, NetworkingAPSetup>& result);
	static void processAPSetupXML(const std::string& body, std::tuple<bool, NetworkingAPSetup>& result);
	static void processWifiNetworkJSON(const std::string& body, std::tuple<bool, NetworkingWifiNetwork>& result);
	static void processWifiNetworkXML(const std::string& body, std::tuple<bool, NetworkingWifiNetwork>& result);
	static void processWirelessStaticIPJSON(const std::string& body, std::tuple<bool, NetworkingWirelessStaticIP>& result);
	static void processWirelessStaticIPXML(const std::string& body, std::tuple<bool, NetworkingWirelessStaticIP>& result);
	static void processMobileSetupJSON(const std::string& body, std::tuple<bool, NetworkingMobileSetup>& result);
	static void processMobileSetupXML(const std::string& body, std::tuple<bool, NetworkingMobileSetup>& result);
	static void processDDNSServiceJSON(const std::string& body, std::tuple<bool, NetworkingDDNSService>& result);
	static void processDDNSServiceXML(const std::string& body, std::tuple<bool, NetworkingDDNSService>& result);
	static void processIpToMacJSON(const std::string& body, std::tuple<bool, NetworkingIPtoMAC>& result);
	static void processIpToMacXML(const std::string& body, std::tuple<bool, NetworkingIPtoMAC>& result);
	static void processPortForwardJSON(const std::string& body, std::tuple<bool, NetworkingPortForward>& result);
	static void processPortForwardXML(const std::string& body, std::tuple<bool, NetworkingPortForward>& result);
	static void processDNSSettingsJSON(const std::string& body, std::tuple<bool, NetworkingDNSsetting>& result);
	static void processDNSSettingsXML(const std::string& body, std::tuple<bool, NetworkingDNSsetting>& result);
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_NetworkingPostHandlerHelper_INCLUDED
