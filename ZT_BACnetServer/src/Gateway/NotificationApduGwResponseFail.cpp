//
// NotificationApduGwResponseFail.cpp
//

#include "Gateway/NotificationApduGwResponseFail.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


// Adds the error to the base's row id and property reference; the server thread recognises this
// type by a cast and reports the failure.
NotificationApduGwResponseFail::NotificationApduGwResponseFail(int id, const DataType::BACnetDeviceObjectPropertyReference& propRef,
	const DataError& error):
	NotificationApduGwResponse(id, propRef),
	error(error)
{
}


NotificationApduGwResponseFail::~NotificationApduGwResponseFail() = default;


} } } } // namespace ZT::BACnet::Server::Gateway
