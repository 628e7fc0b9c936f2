//
// NotificationApduGwRR_Init.cpp
//

#include "Gateway/NotificationApduGwRR_Init.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


// Stores a log buffer's row id, reference time and start flag unchecked, leaving the receiver to
// tell a stop from a start.
NotificationApduGwRR_Init::NotificationApduGwRR_Init(int id, const Poco::Timestamp& refTime, bool startNow):
	id(id),
	refTime(refTime),
	startNow(startNow)
{
}


NotificationApduGwRR_Init::~NotificationApduGwRR_Init() = default;


} } } } // namespace ZT::BACnet::Server::Gateway
