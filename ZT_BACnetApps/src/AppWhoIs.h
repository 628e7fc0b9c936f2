//
// AppWhoIs.h
//
// Sends one Who-Is for the device-instance range its parameters give and prints every I-Am answer.
//

#ifndef ZT_BACnetApps_AppWhoIs_INCLUDED
#define ZT_BACnetApps_AppWhoIs_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

namespace ZT {
namespace BACnet {
namespace App {

class AppWhoIs: public AppBase
	/// Sends one Who-Is for the device-instance range its parameters give and prints every I-Am answer.
{
public:
	explicit AppWhoIs(int idAppInstance);

	const std::string& appName() const override;

	bool descRun() override;
		/// Does its one piece of work and ends without asking to be started again.

	void printResponse(const ZT::BACnet::Client::DataResponseWhoIs& response) const;
		/// One line for one I-Am answer.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppWhoIs_INCLUDED
