//
// DvXPropertyInBusType.h
//
// The REST form of a row of dv_x_property_in_bus_type, written only: the override of an extended-property definition.
//

#ifndef ZT_TovakWeb_Entity_DvXPropertyInBusType_INCLUDED
#define ZT_TovakWeb_Entity_DvXPropertyInBusType_INCLUDED

#include "ZT_Peripherals/Entity/DvXPropertyInBusType.h"
#include "ZT_TovakWeb/Entities/RowClass.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class DvXPropertyInBusType: public WrittenRow<DvXPropertyInBusType, ZT::Peripherals::Entity::DvXPropertyInBusType>
	/// The override of a definition for one bus type: a Composition named by both keys joined by ",";
	/// a NULL disable, tooltip or default value is shown as a Null element.
{
public:
	DvXPropertyInBusType();
		/// An empty row, not marked new, with a temporary key.

	~DvXPropertyInBusType() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which markup walks.

	static bool propertyMapper(ZT::Peripherals::Entity::DvXPropertyInBusType& row, const std::string& property, const std::string& text);
	static bool parseJSON(const std::string& body, ZT::Peripherals::Entity::DvXPropertyInBusType& row);
	static bool parseXML(const std::string& body, ZT::Peripherals::Entity::DvXPropertyInBusType& row);
		/// The definitions are not changed over REST: each refuses with false and leaves the row as it is.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_DvXPropertyInBusType_INCLUDED
