//
// NotificationStoredRow.h
//
// The word that a served object's stored row was written beside the object.
//

#ifndef ZT_BACnetServer_NotificationStoredRow_INCLUDED
#define ZT_BACnetServer_NotificationStoredRow_INCLUDED

#include <Poco/Notification.h>

namespace ZT {
namespace BACnet {
namespace Server {

class NotificationStoredRow: public Poco::Notification
	/// Posted on the BACnet queue by a writer that stores an object property's row itself (the web
	/// service's configuration area), once the row is stored: the BACnet server thread lets the served
	/// object take the value into the state it keeps beside its rows (KemObject::storedRowWritten()).
{
public:
	NotificationStoredRow(int idBnDeviceObject, int propertyId);

	~NotificationStoredRow() override;

	const int idBnDeviceObject;
		/// The bn_device_object row of the object.
	const int propertyId;
		/// The BACnet property whose row was stored.
};

} } } // namespace ZT::BACnet::Server

#endif // ZT_BACnetServer_NotificationStoredRow_INCLUDED
