//
// NotificationApduGwTimeSync.cpp
//

#include "Gateway/NotificationApduGwTimeSync.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


// Bundles a time with its target bus and device; the default Poco::Timestamp reads the current
// clock, fixing the capture time before any queueing delay.
NotificationApduGwTimeSync::NotificationApduGwTimeSync(int idDvBus, unsigned int deviceInstance, const Poco::Timestamp& time, bool utc):
	idDvBus(idDvBus),
	deviceInstance(deviceInstance),
	timeSync(time, utc, Poco::Timestamp())
{
}


NotificationApduGwTimeSync::~NotificationApduGwTimeSync() = default;


} } } } // namespace ZT::BACnet::Server::Gateway
