//
// HostAPDFileConfiguration.h
//
// The access point's settings.
//

#ifndef ZT_TovakWeb_Network_HostAPDFileConfiguration_INCLUDED
#define ZT_TovakWeb_Network_HostAPDFileConfiguration_INCLUDED

#include "WS/Network/KeylessConfiguration.h"
#include "WS/BACnetWS/Networking/NetworkNodes.h"

namespace ZT {
namespace TovakWeb {
namespace Network {

class HostAPDFileConfiguration: public KeylessConfiguration
	/// "/etc/hostapd/hostapd.conf": name, radio mode, channel, WPA switch and passphrase of the
	/// access point. Security lines are switched on and off by a "#" in front of the key; no line
	/// is added. The file holds the passphrase and is written with mode 0600.
{
public:
	typedef Poco::AutoPtr<HostAPDFileConfiguration> Ptr;

	HostAPDFileConfiguration();

	void getHostAP(BACnetWS::NetworkingAPSetup& setup) const;
		/// Reads the record.

	void saveHostAPProperty(const std::string& property, const std::string& value) const;
		/// Writes "ssid", "hardware-mode", "channel", "secure" or "password"; another name only
		/// rewrites the file in its normal form.

	void saveHostAP(const BACnetWS::NetworkingAPSetup& setup) const;
		/// Writes the whole record.

protected:
	~HostAPDFileConfiguration();
};

} } } // namespace ZT::TovakWeb::Network

#endif // ZT_TovakWeb_Network_HostAPDFileConfiguration_INCLUDED
