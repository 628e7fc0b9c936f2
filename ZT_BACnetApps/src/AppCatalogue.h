//
// AppCatalogue.h
//
// The apps of the maker's vendor that the app manager can run.
//

#ifndef ZT_BACnetApps_AppCatalogue_INCLUDED
#define ZT_BACnetApps_AppCatalogue_INCLUDED

namespace ZT {
namespace BACnet {
namespace App {

class AppBase;

AppBase* createVendorApp(int appId, int idAppInstance);
	/// A new app of the maker's vendor numbered appId (ap_app.app_id) for the instance; null for a
	/// number that names no app.

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppCatalogue_INCLUDED
