//
// NotificationStoredRow.cpp
//

#include "ZT_BACnetServer/NotificationStoredRow.h"

namespace ZT {
namespace BACnet {
namespace Server {

// Stores the object key and the property id exactly as given, with no check or conversion of
// either.
NotificationStoredRow::NotificationStoredRow(int idBnDeviceObject_, int propertyId_):
	idBnDeviceObject(idBnDeviceObject_),
	propertyId(propertyId_)
{
}


NotificationStoredRow::~NotificationStoredRow()
{
}

} } } // namespace ZT::BACnet::Server
