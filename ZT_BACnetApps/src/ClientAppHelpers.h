//
// ClientAppHelpers.h
//
// What the diagnostic client apps share: the Who-Is answer loop and the printing of ReadPropertyMultiple results.
//

#ifndef ZT_BACnetApps_ClientAppHelpers_INCLUDED
#define ZT_BACnetApps_ClientAppHelpers_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

#include <functional>
#include <vector>

namespace ZT {
namespace BACnet {
namespace App {

void serveWhoIsAnswers(AppBase& app, const std::function<void()>& onFirstNotification,
	const std::function<void(const ZT::BACnet::Client::DataResponseWhoIs&)>& onIAm,
	const std::function<void(const ZT::BACnet::DataError&)>& onError);
	/// Takes the app's queue until the Who-Is the app has posted is over: onFirstNotification once the
	/// first notification has arrived, onIAm for each I-Am answer; at the end of the collection (error
	/// class communication, code abort-application-exceeded-reply-time) the line appName() " FINISHED ",
	/// for any other error onError; anything else goes to the worker's handleNotification(), and a stop
	/// ends the loop.

void printRPMResults(const std::vector<ZT::BACnet::Client::DataResponseRPM>& results, bool skipDeviceAddressBinding);
	/// Every object answered (one tab) with its properties (two tabs) and their values (three tabs,
	/// on standard output) or errors (three tabs, on standard error). With skipDeviceAddressBinding, the
	/// Device_Address_Binding of device objects is left out.

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_ClientAppHelpers_INCLUDED
