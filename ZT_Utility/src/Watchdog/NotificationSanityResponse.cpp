//
// NotificationSanityResponse.cpp
//

#include "ZT_Utility/Watchdog/NotificationSanityResponse.h"

namespace ZT {
namespace Utility {
namespace Watchdog {

// Watchdog::run() recognises an answer by a dynamic_cast to this class and counts it without
// reading the state it carries.
NotificationSanityResponse::NotificationSanityResponse(Poco::NotificationQueue* responseQueue, State state):
	Notification(SANITY_RESPONSE, UNDEFINED, responseQueue, nullptr),
	state(state)
{
}

NotificationSanityResponse::~NotificationSanityResponse()
{
}

} } } // namespace ZT::Utility::Watchdog
