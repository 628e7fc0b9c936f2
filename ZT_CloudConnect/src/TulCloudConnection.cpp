//
// TulCloudConnection.cpp
//

#include "ZT_CloudConnect/TulCloudConnection.h"

namespace ZT {
namespace CloudConnect {

TulCloudConnection::TulCloudConnection(int, Poco::NotificationQueue* pQueue, const std::vector<Subscriber>* pSubscribers):
	NotificationQueueWorker(pQueue, pSubscribers)
{
}

TulCloudConnection::~TulCloudConnection() = default;

// The empty body leaves the count of starting workers as construction raised it, so the caller
// must balance it with workerStarted().
void TulCloudConnection::run()
{
}

} // namespace CloudConnect
} // namespace ZT
