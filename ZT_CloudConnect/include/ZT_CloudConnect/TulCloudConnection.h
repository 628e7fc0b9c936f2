//
// TulCloudConnection.h
//
// The worker at which a connection to a cloud service plugs into the daemon's worker model: one
// thread serving one queue, with subscribers for what it publishes. It has no behaviour of its own yet.
//

#ifndef ZT_CloudConnect_TulCloudConnection_INCLUDED
#define ZT_CloudConnect_TulCloudConnection_INCLUDED

#include "ZT_Utility/NotificationQueueWorker.h"

#include <vector>

namespace ZT {
namespace CloudConnect {

class TulCloudConnection: public ZT::Utility::NotificationQueueWorker
{
public:
	TulCloudConnection(int, Poco::NotificationQueue* pQueue, const std::vector<Subscriber>* pSubscribers);
		/// The integer is accepted and not kept. A null queue makes the worker own a queue of its own.

	~TulCloudConnection() override;

	void run() override;
		/// Returns at once, without reading the queue and without reporting the worker as started: a
		/// cloud connection that is started for real must report itself from run() before the daemon
		/// waits for its starting workers.
};

} // namespace CloudConnect
} // namespace ZT

#endif
