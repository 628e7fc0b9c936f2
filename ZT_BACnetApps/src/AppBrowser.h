//
// AppBrowser.h
//
// Discovers the BACnet devices that answer a Who-Is and prints every property of every object they list.
//

#ifndef ZT_BACnetApps_AppBrowser_INCLUDED
#define ZT_BACnetApps_AppBrowser_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

namespace ZT {
namespace BACnet {
namespace App {

class AppBrowser: public AppBase
	/// Sends a Who-Is over the whole instance range and reads the devices one after the other, in the
	/// order their I-Am answers arrive: the object list, then all properties of two objects per
	/// ReadPropertyMultiple. Ends, without asking to be started again, when the Who-Is collection is over.
{
public:
	explicit AppBrowser(int idAppInstance);

	const std::string& appName() const override;

	bool descRun() override;

	void ReadDevice(unsigned int deviceInstance);
		/// Reads and prints one device.

	void printResult(unsigned int deviceInstance, const std::vector<ZT::BACnet::Client::DataResponseRPM>& results) const;
		/// The objects of one ReadPropertyMultiple answer, without the device's Device_Address_Binding.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppBrowser_INCLUDED
