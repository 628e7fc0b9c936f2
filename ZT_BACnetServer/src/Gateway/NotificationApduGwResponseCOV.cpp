//
// NotificationApduGwResponseCOV.cpp
//

#include "Gateway/NotificationApduGwResponseCOV.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


// Hands the row id and property reference to the base and adds the value and priority, which the
// server thread passes on to the device manager.
NotificationApduGwResponseCOV::NotificationApduGwResponseCOV(int id, const DataType::BACnetDeviceObjectPropertyReference& propRef,
	const ZT::Utility::OctetBuffer& value, unsigned char priority):
	NotificationApduGwResponse(id, propRef),
	value(value),
	priority(priority)
{
}


NotificationApduGwResponseCOV::~NotificationApduGwResponseCOV() = default;


} } } } // namespace ZT::BACnet::Server::Gateway
