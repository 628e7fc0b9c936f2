//
// NotificationApduGwResponse.h
//
// The base of the gateway poller's results.
//
#ifndef ZT_BACnetServer_Gateway_NotificationApduGwResponse_INCLUDED
#define ZT_BACnetServer_Gateway_NotificationApduGwResponse_INCLUDED

#include "ZT_BACnet/DataType/BACnetDeviceObjectPropertyReference.h"

#include <Poco/Notification.h>


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class NotificationApduGwResponse: public Poco::Notification
	/// A result of the gateway poller for the BACnet server thread: the property it concerns.
{
public:
	NotificationApduGwResponse(int id, const DataType::BACnetDeviceObjectPropertyReference& propRef);

	int id;
		/// The property's bn_device_object_property row.
	DataType::BACnetDeviceObjectPropertyReference propRef;
		/// Object, property and remote device.

protected:
	~NotificationApduGwResponse() override;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_NotificationApduGwResponse_INCLUDED
