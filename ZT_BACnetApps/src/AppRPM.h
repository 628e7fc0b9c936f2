//
// AppRPM.h
//
// Reads all properties of trend log 22 of device 266771 with one ReadPropertyMultiple and prints them.
//

#ifndef ZT_BACnetApps_AppRPM_INCLUDED
#define ZT_BACnetApps_AppRPM_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

namespace ZT {
namespace BACnet {
namespace App {

class AppRPM: public AppBase
	/// Reads all properties of trend log 22 of device 266771 with one ReadPropertyMultiple and prints them.
{
public:
	explicit AppRPM(int idAppInstance);

	const std::string& appName() const override;

	bool descRun() override;
		/// Does its one piece of work and ends without asking to be started again.

	void printResult(unsigned int deviceInstance, const std::vector<ZT::BACnet::Client::DataResponseRPM>& results) const;
		/// Every object and property answered, errors in their place on standard error.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppRPM_INCLUDED
