//
// DvXPropertyValue.h
//
// The REST form of a row of dv_x_property_value: the value of one extended property of a bus, a device or a port.
//

#ifndef ZT_TovakWeb_Entity_DvXPropertyValue_INCLUDED
#define ZT_TovakWeb_Entity_DvXPropertyValue_INCLUDED

#include "ZT_Peripherals/Entity/DvXPropertyValue.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvXPropertyValue: public RowClass<DvXPropertyValue, ZT::Peripherals::Entity::DvXPropertyValue>
	/// An extended-property value as the REST service shows and takes it: node type
	/// "4242-PERIPHERIAL-X-PROPERTY-VALUE", a Composition named by its key. The value is kept as the
	/// stored text of the value codec, typed by the data type and structure of its extended property;
	/// a bus, device or port left NULL is shown as a Null element.
{
public:
	DvXPropertyValue();
		/// An empty row, not marked new, with a temporary key.

	~DvXPropertyValue() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvXPropertyValue_INCLUDED
