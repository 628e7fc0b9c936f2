//
// DvProperty.h
//
// The REST form of a row of dv_property: a property template of a catalogue product.
//

#ifndef ZT_TovakWeb_Entity_DvProperty_INCLUDED
#define ZT_TovakWeb_Entity_DvProperty_INCLUDED

#include "ZT_Peripherals/Entity/DvProperty.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvProperty: public RowClass<DvProperty, ZT::Peripherals::Entity::DvProperty>
	/// A product property as the REST service shows and takes it: node type "4242-PERIPHERIAL-PRODUCT-PROPERTY",
	/// named by its key. The integers are stored and shown as they are; their meaning is the bus driver's.
{
public:
	DvProperty();
		/// An empty row, not marked new, with a temporary key.

	~DvProperty() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvProperty_INCLUDED
