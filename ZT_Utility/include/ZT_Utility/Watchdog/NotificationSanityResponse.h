//
// NotificationSanityResponse.h
//
// A worker's answer to the watchdog's liveness question.
//

#ifndef ZT_Utility_Watchdog_NotificationSanityResponse_INCLUDED
#define ZT_Utility_Watchdog_NotificationSanityResponse_INCLUDED

#include "ZT_Utility/Notification.h"

#include <cstdint>

namespace ZT {
namespace Utility {
namespace Watchdog {

class NotificationSanityResponse: public Notification
	/// The answer a worker sends when it takes a sanity request from its queue: action
	/// SANITY_RESPONSE, addressed to the requester's queue.
{
public:
	using Ptr = Poco::AutoPtr<NotificationSanityResponse>;

	enum State: std::int32_t
		/// What the answering worker reports; the watchdog counts answers and reads no state.
	{
		ALIVE = 0
	};

	NotificationSanityResponse(Poco::NotificationQueue* responseQueue, State state);
		/// Creates an answer for responseQueue (which may be null: the answer is then published
		/// to the worker's subscribers).

	State state;
		/// Every worker sends ALIVE.

protected:
	~NotificationSanityResponse() override;
};

} } } // namespace ZT::Utility::Watchdog

#endif // ZT_Utility_Watchdog_NotificationSanityResponse_INCLUDED
