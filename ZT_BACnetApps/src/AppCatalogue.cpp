//
// AppCatalogue.cpp
//

#include "AppCatalogue.h"

#include "ZT_BACnetApps/AppBase.h"

namespace ZT {
namespace BACnet {
namespace App {

AppBase* createVendorApp(int appId, int idAppInstance)
{
	(void) idAppInstance;
	switch (appId)
	{
	default:
		return nullptr;
	}
}

} } } // namespace ZT::BACnet::App
