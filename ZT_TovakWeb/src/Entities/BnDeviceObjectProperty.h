//
// BnDeviceObjectProperty.h
//
// The REST form of a row of bn_device_object_property.
//

#ifndef ZT_TovakWeb_Entity_BnDeviceObjectProperty_INCLUDED
#define ZT_TovakWeb_Entity_BnDeviceObjectProperty_INCLUDED

#include "ZT_BACnet/Entity/BnDeviceObjectProperty.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class BnDeviceObjectProperty: public RowClass<BnDeviceObjectProperty, ZT::BACnet::Entity::BnDeviceObjectProperty>
	/// A configured property of a BACnet object as the REST service shows and takes it: node type
	/// "4242-BACNET-OBJECT-PROPERTY", named by its key, its value kept as the stored text of the value
	/// codec, typed by the row's properties-in-object row.
{
public:
	BnDeviceObjectProperty();
		/// An empty row, not marked new, with a temporary key.

	~BnDeviceObjectProperty() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	static int retrieve(ZT::BACnet::Entity::BnDeviceObjectProperty& row, int id, ZT::Utility::Data::EntityServer& server);
		/// Reads the stored row with the key into row, which is then clean (nothing marked changed), so
		/// that a later update writes only what a mapper or parser changes. Returns the rows read.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_BnDeviceObjectProperty_INCLUDED
