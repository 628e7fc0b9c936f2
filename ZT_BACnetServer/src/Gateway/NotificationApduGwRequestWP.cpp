//
// NotificationApduGwRequestWP.cpp
//

#include "Gateway/NotificationApduGwRequestWP.h"


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


// Stores the write record and the property information in members of its own, so the caller can
// reuse its record while the notification is queued.
NotificationApduGwRequestWP::NotificationApduGwRequestWP(const BACnet_Write_Property_Data& writeRecord,
	const KemObject::DataPropertyValueInfo& propertyValueInfo):
	writeRecord(writeRecord),
	propertyValueInfo(propertyValueInfo)
{
}


NotificationApduGwRequestWP::~NotificationApduGwRequestWP() = default;


} } } } // namespace ZT::BACnet::Server::Gateway
