//
// BnDeviceObject.h
//
// The REST form of a row of bn_device_object.
//

#ifndef ZT_TovakWeb_Entity_BnDeviceObject_INCLUDED
#define ZT_TovakWeb_Entity_BnDeviceObject_INCLUDED

#include "ZT_BACnet/Entity/BnDeviceObject.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnDeviceObject: public RowClass<BnDeviceObject, ZT::BACnet::Entity::BnDeviceObject>
	/// A BACnet object of a device as the REST service shows and takes it: node type
	/// "4242-BACNET-OBJECT", named by its key, shown with its object name (the stored Object_Name with
	/// metadata, otherwise the type's name and the instance). A body may carry its properties under
	/// "properties".
{
public:
	BnDeviceObject();
		/// An empty row, not marked new, with a temporary key.

	~BnDeviceObject() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	static const PropertyHook REFERENCE;
		/// Stores a reference to a stored row only when the text names one (1 or more); refuses it otherwise.
	static const PropertyHook REFERENCE_IN_BODY;
		/// The same in a body, where a reference that names no row is passed over.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnDeviceObject_INCLUDED
