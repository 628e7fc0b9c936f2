//
// NetworkingGetHandlerHelper.h
//
// The GET side of the networking area.
//

#ifndef ZT_TovakWeb_NetworkingGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_NetworkingGetHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"
#include "WS/BACnetWS/Networking/NetworkingTree.h"

#include <Poco/Net/HTTPServerResponse.h>

#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class NetworkingGetHandlerHelper: public BaseHandlerHelper
	/// One read and one rendering operation per node of the networking area. A read fetches the setting
	/// afresh from the board's files and status scripts, each through a manager made for the call;
	/// nothing is cached. A rendering reads first and only then opens the request's writer, so that a
	/// failed read leaves the response untouched, and writes the node as the document's root (the whole
	/// node, or the one property named). The list renderings take a key: "" writes the whole list as a
	/// Collection; otherwise the first entry whose key text equals it exactly, or false when there is
	/// none (as for a property without a key). The single-node renderings always answer true.
{
public:
	~NetworkingGetHandlerHelper() override;

	static NetworkingNetworkSetup getNetworkSetup();
	static NetworkingRouterSetup getRouterSetup();
	static NetworkingRouterRestart getRouterRestart();
	static NetworkingAPSetup getAPSetup();
	static std::vector<NetworkingWifiNetwork> getAllWifiNetworks();
	static NetworkingWirelessStaticIP getWirelessStaticIP();
	static NetworkingMobileSetup getMobileSetup();
	static NetworkingDDNSService getDDNSService();
	static std::vector<NetworkingIPtoMAC> getAllIPtoMACs();
	static std::vector<NetworkingPortForward> getAllPortForwards();
	static NetworkingDNSsetting getDNSsetting();
	static NetworkingStatus getStatus();
	static NetworkingHostApState getHostApState();
	static NetworkingInterfaceState getInterfaceState();
	static NetworkingMobileState getMobileState();
	static std::vector<NetworkingWifiNetworkState> getAllWifiNetworkStates();

	static std::string keyOf(const NetworkingWifiNetwork& entry);
	static std::string keyOf(const NetworkingIPtoMAC& entry);
	static std::string keyOf(const NetworkingPortForward& entry);
	static std::string keyOf(const NetworkingWifiNetworkState& entry);
		/// The text that names a list entry in a path: the SSID, the MAC address, the from-port in
		/// decimal.

	static bool markupNetworkSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupRouterSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupRouterRestartBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupAPSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupWirelessStaticIPBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupMobileSetupBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupDDNSServiceBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupDnsSettingBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupHostApStateBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupInterfaceStateBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);
	static bool markupMobileStateBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& property);

	static bool markupWifiNetworkBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
	static bool markupIPtoMACBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
	static bool markupPortForwardBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);
	static bool markupWifiNetworkStateBody(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& key, const std::string& property);

	static bool markupStatus(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// The status group as the document's root, without a name.

	static bool markupNetworking(const Options& options, Poco::Net::HTTPServerResponse& response);
		/// Every setting and state of the area in one document.

	static void markupPath(const Options& options, Poco::Net::HTTPServerResponse& response,
		const std::vector<std::string>& segments);
		/// Answers a GET of the area by its path segments ("bacnetws", "networking", ...): the area, a node,
		/// a list, an entry or a property, or data-not-found (an unknown node, state or key). Plain text
		/// carries one value: it is refused for the area, every node, list and entry, and for a property
		/// path without one more segment after it (error 27).
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_NetworkingGetHandlerHelper_INCLUDED
