//
// AppBase.h
//
// The base of the apps the app manager runs.
//

#ifndef ZT_BACnetApps_AppBase_INCLUDED
#define ZT_BACnetApps_AppBase_INCLUDED

namespace ZT {
namespace BACnet {
namespace App {

class AppManager;

class AppBase
	/// The base of every app. Apps reach the queues and the BACnet device of the one app manager
	/// of the process through _pAppManager, so an app exists only while the app manager does.
{
public:
	static AppManager* _pAppManager;
		/// The app manager of the process: set as the last step of its construction, reset to
		/// null as the first step of its destruction; null while there is none.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppBase_INCLUDED
