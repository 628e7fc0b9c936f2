//
// NotificationCOV.cpp
//

#include "NotificationCOV.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Fills the notification's three public fields from the arguments; nothing is checked, looked up
// or sent at this point.
NotificationCOV::NotificationCOV(unsigned int deviceInstance, ZT::BACnet::DataType::ObjectIdentifier object,
		BACNET_PROPERTY_ID propertyId):
	deviceInstance(deviceInstance),
	objectIdentifier(object),
	property(propertyId)
{
}


NotificationCOV::~NotificationCOV()
{
}

} } } // namespace ZT::BACnet::Server
