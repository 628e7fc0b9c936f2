//
// AppCatalogue.cpp
//

#include "AppCatalogue.h"

#include "ZT_BACnetApps/AppBase.h"
#include "AppBrowser.h"
#include "AppToggleBinaryOutput.h"
#include "AppRP_OneShot.h"
#include "AppRPM.h"
#include "AppRR.h"
#include "AppSubscribeCOV.h"
#include "AppWhoIs.h"
#include "Vendor4242/AppPeripheralCommand.h"
#include "Vendor4242/TrendLogPusher/AppTrendLogPusher.h"

namespace ZT {
namespace BACnet {
namespace App {

// Turns the app number stored in the database into a new app object for one instance. The numbers
// are matched against stored data, so changing a case makes existing rows start another app or
// none. Numbers 500 and 504 share one class and differ only in the receiver passed to it. The
// caller owns the result; the app manager deletes it after termination or when its thread cannot
// be started.
AppBase* createVendorApp(int appId, int idAppInstance)
{
	switch (appId)
	{
	case 1:
		return new AppRP_OneShot(idAppInstance);
	case 2:
		return new AppWhoIs(idAppInstance);
	case 3:
		return new AppToggleBinaryOutput(idAppInstance);
	case 4:
		return new AppRPM(idAppInstance);
	case 5:
		return new AppBrowser(idAppInstance);
	case 6:
		return new AppRR(idAppInstance);
	case 8:
		return new AppSubscribeCOV(idAppInstance);
	case 500:
		return new Vendor4242::TrendLogPusher::AppTrendLogPusher(Vendor4242::TrendLogPusher::RECEIVER_ULVENOR, idAppInstance);
	case 504:
		return new Vendor4242::TrendLogPusher::AppTrendLogPusher(Vendor4242::TrendLogPusher::RECEIVER_MS_AZURE, idAppInstance);
	case 503:
		return new Vendor4242::PeripheralCommand::AppPeripheralCommand(idAppInstance);
	default:
		return nullptr;
	}
}

} } } // namespace ZT::BACnet::App
