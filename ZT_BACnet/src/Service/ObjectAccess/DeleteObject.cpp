//
// DeleteObject.cpp
//

#include "ZT_BACnet/Service/ObjectAccess/DeleteObject.h"

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <bacnet-stack/enums.h>

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

// Holds the identifier of one object and marks that object's stored record as deleted for a given
// device. The record is read first, then flagged and written back through the same entity server,
// so the row itself stays.
DeleteObject::DeleteObject(const DataType::ObjectIdentifier& object): _objectIdentifier(object)
{
}

const DataType::ObjectIdentifier& DeleteObject::getObjectIdentifier() const
{
	return _objectIdentifier;
}

int DeleteObject::dbUpdate(int deviceKey) const
{
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB);
	Entity::BnDeviceObject object(false);
	// A result of 0 or below is returned as it is, before anything is changed.
	const int read = object.retrieve(deviceKey, _objectIdentifier, server);
	if (read <= 0)
		return read;
	// A device object is refused with -1, but only once its record has been read.
	if (_objectIdentifier.getObjectType() == OBJECT_DEVICE)
		return -1;
	object.setDeleted(true);
	return server.update(object);
}

} } } } // namespace ZT::BACnet::Service::ObjectAccess
