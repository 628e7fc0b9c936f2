//
// NotificationSanityRequest.cpp
//

#include "ZT_Utility/Watchdog/NotificationSanityRequest.h"

namespace ZT {
namespace Utility {
namespace Watchdog {

// Watchdog::sendSanityRequests() passes its own read queue, so the answers come back to the loop
// in Watchdog::run().
NotificationSanityRequest::NotificationSanityRequest(Poco::NotificationQueue* responseQueue):
	Notification(SANITY_REQUEST, UNDEFINED, responseQueue, nullptr)
{
}

NotificationSanityRequest::~NotificationSanityRequest()
{
}

} } } // namespace ZT::Utility::Watchdog
