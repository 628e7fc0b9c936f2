//
// BaseHandlerHelper.cpp
//

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

// Defines the static state shared by all handlers with its starting values: no queues, device
// identifier 0, safe mode off and a web server that is not running.
Poco::NotificationQueue* BaseHandlerHelper::pQueueBACnetClient = nullptr;
Poco::NotificationQueue* BaseHandlerHelper::pQueueResponse = nullptr;
unsigned int BaseHandlerHelper::staticBacnetDeviceIdentiferSelf = 0;
bool BaseHandlerHelper::safeMode = false;
std::atomic<bool> BaseHandlerHelper::staticWebServerRunning(false);
// Auto-reset: a wait that succeeds clears the event again.
Poco::Event BaseHandlerHelper::staticEventStopWebServer(Poco::Event::EVENT_AUTORESET);

BaseHandlerHelper::BaseHandlerHelper()
{
}

BaseHandlerHelper::~BaseHandlerHelper()
{
}

} } } // namespace ZT::TovakWeb::BACnetWS
