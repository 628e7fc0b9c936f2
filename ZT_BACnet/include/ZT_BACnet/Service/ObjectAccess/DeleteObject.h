//
// DeleteObject.h
//
// An object lost from a remote BACnet device, to be removed from the configuration tables.
//

#ifndef ZT_BACnet_Service_ObjectAccess_DeleteObject_INCLUDED
#define ZT_BACnet_Service_ObjectAccess_DeleteObject_INCLUDED

#include "ZT_BACnet/DataType/ObjectIdentifier.h"

namespace ZT {
namespace BACnet {
namespace Service {
namespace ObjectAccess {

class DeleteObject
	/// An object that the device mirror no longer finds on a remote device. It has no wire form.
{
public:
	explicit DeleteObject(const DataType::ObjectIdentifier& object);
		/// Creates the record of the object.

	const DataType::ObjectIdentifier& getObjectIdentifier() const;
		/// The object.

	int dbUpdate(int deviceKey) const;
		/// Deletes the object's row of the device row: the rows read (0) when there is none, -1 for the
		/// Device object (a mirror never deletes the device itself), otherwise the entity engine's result.
		/// No transaction of its own is opened.

private:
	DataType::ObjectIdentifier _objectIdentifier;
};

} } } } // namespace ZT::BACnet::Service::ObjectAccess

#endif // ZT_BACnet_Service_ObjectAccess_DeleteObject_INCLUDED
