//
// BaseHandlerHelper.h
//
// The base of the REST helpers and the keeper of the web service's process-wide state.
//

#ifndef ZT_TovakWeb_BaseHandlerHelper_INCLUDED
#define ZT_TovakWeb_BaseHandlerHelper_INCLUDED

#include <Poco/Event.h>
#include <Poco/NotificationQueue.h>

#include <atomic>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BaseHandlerHelper
	/// The base class of every REST helper of the web service. Its static members are the web
	/// service's process-wide state: the web server writes them before any request thread exists,
	/// the REST resources read them.
{
public:
	BaseHandlerHelper();
	virtual ~BaseHandlerHelper();

	static Poco::NotificationQueue* pQueueBACnetClient;
		/// The request queue of the BACnet client (the BACnet server thread's queue); null without
		/// a BACnet server.

	static Poco::NotificationQueue* pQueueResponse;
		/// The web server's own queue, to which the BACnet client sends the answers meant for the
		/// REST service.

	static unsigned int staticBacnetDeviceIdentiferSelf;
		/// The controller's own BACnet device instance, meant by the device names ".self" and ".this".

	static bool safeMode;
		/// The daemon runs in safe mode (configuration only).

	static std::atomic<bool> staticWebServerRunning;
		/// True while the web server serves; open WebSockets end their loops when it turns false.
		/// Written by the web server's thread and read by request threads, hence atomic.

	static Poco::Event staticEventStopWebServer;
		/// The permission for the web server to stop (automatic reset): set when the web server is
		/// created, reset while a configuration save that asked for termination runs.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BaseHandlerHelper_INCLUDED
