//
// DvXProperty.h
//
// The REST form of a row of dv_x_property, written only: the definitions of the extended properties of buses, devices and ports.
//

#ifndef ZT_TovakWeb_Entity_DvXProperty_INCLUDED
#define ZT_TovakWeb_Entity_DvXProperty_INCLUDED

#include "ZT_Peripherals/Entity/DvXProperty.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvXProperty: public WrittenRow<DvXProperty, ZT::Peripherals::Entity::DvXProperty>
	/// An extended-property definition: node type "4242-PERIPHERIAL-X-PROPERTY", a Composition named by its key;
	/// no property carries a link. NULL columns (most definitions have no unit, many no default value) are
	/// shown as Null elements, so that the whole list can be read.
{
public:
	DvXProperty();
		/// An empty row, not marked new, with a temporary key.

	~DvXProperty() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which markup walks.

	static bool propertyMapper(ZT::Peripherals::Entity::DvXProperty& row, const std::string& property, const std::string& text);
	static bool parseJSON(const std::string& body, ZT::Peripherals::Entity::DvXProperty& row);
	static bool parseXML(const std::string& body, ZT::Peripherals::Entity::DvXProperty& row);
		/// The definitions are not changed over REST: each refuses with false and leaves the row as it is.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvXProperty_INCLUDED
