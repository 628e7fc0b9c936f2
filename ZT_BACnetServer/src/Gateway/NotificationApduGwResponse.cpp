//
// NotificationApduGwResponse.cpp
//

#include "Gateway/NotificationApduGwResponse.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


// Sets the row id and property reference that value and failure results share, which the server
// uses to find the device manager.
NotificationApduGwResponse::NotificationApduGwResponse(int id, const DataType::BACnetDeviceObjectPropertyReference& propRef):
	id(id),
	propRef(propRef)
{
}


NotificationApduGwResponse::~NotificationApduGwResponse() = default;


} } } } // namespace ZT::BACnet::Server::Gateway
