//
// NotificationApduGwRequestWP.h
//
// A write of a served object, to be forwarded to the device behind the APDU gateway.
//
#ifndef ZT_BACnetServer_Gateway_NotificationApduGwRequestWP_INCLUDED
#define ZT_BACnetServer_Gateway_NotificationApduGwRequestWP_INCLUDED

#include "ZT_BACnetServer/Objects/KemObject.h"

#include <bacnet-stack/writeprop.h>

#include <Poco/Notification.h>


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class NotificationApduGwRequestWP: public Poco::Notification
	/// Carries copies of a WriteProperty record and of the written property's information from the
	/// BACnet server thread to the gateway poller.
{
public:
	NotificationApduGwRequestWP(const BACnet_Write_Property_Data& writeRecord, const KemObject::DataPropertyValueInfo& propertyValueInfo);

	BACnet_Write_Property_Data writeRecord;
		/// Object, property, array index, value octets and priority of the write.
	KemObject::DataPropertyValueInfo propertyValueInfo;
		/// The written property: its row, device instance and gateway bus.

protected:
	~NotificationApduGwRequestWP() override;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_NotificationApduGwRequestWP_INCLUDED
