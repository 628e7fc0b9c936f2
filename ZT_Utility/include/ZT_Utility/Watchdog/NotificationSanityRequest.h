//
// NotificationSanityRequest.h
//
// The watchdog's liveness question to a worker.
//

#ifndef ZT_Utility_Watchdog_NotificationSanityRequest_INCLUDED
#define ZT_Utility_Watchdog_NotificationSanityRequest_INCLUDED

#include "ZT_Utility/Notification.h"

namespace ZT {
namespace Utility {
namespace Watchdog {

class NotificationSanityRequest: public Notification
	/// Put at the head of a watched worker's queue: action SANITY_REQUEST, answered by the
	/// worker's generic handling with a NotificationSanityResponse into the response queue.
{
public:
	using Ptr = Poco::AutoPtr<NotificationSanityRequest>;

	explicit NotificationSanityRequest(Poco::NotificationQueue* responseQueue);
		/// Creates a request whose answer shall go to responseQueue (not owned).

protected:
	~NotificationSanityRequest() override;
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_NotificationSanityRequest_INCLUDED
