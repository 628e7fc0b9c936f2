//
// DvXPropertyInBusType.cpp
//

#include "Entities/DvXPropertyInBusType.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvXPropertyInBusType;

// Shows, read-only, how a bus type overrides extended-property definitions, with a table from the
// shared template and parsers that refuse every change.
const RowDescriptor& DvXPropertyInBusType::descriptor()
{
	// The property name and the column must both mean the bus type: a mismatch would compile and
	// show another column's number under this name.
	static const RowDescriptor table = xPropertyOverrideTable<Row>(ConstMarkupHelper::OBJECT_4242_PERIPHERIAL_X_PROPERTY_IN_BUS_TYPE,
		ConstMarkupHelper::PROPERTY_BUSTYPE_IDENTIFIER, _COL_ID_DV_BUS_TYPE);
	return table;
}

DvXPropertyInBusType::DvXPropertyInBusType():
	WrittenRow(false)
{
}

DvXPropertyInBusType::~DvXPropertyInBusType() = default;

bool DvXPropertyInBusType::propertyMapper(Row&, const std::string&, const std::string&)
{
	return false;
}

bool DvXPropertyInBusType::parseJSON(const std::string&, Row&)
{
	return false;
}

bool DvXPropertyInBusType::parseXML(const std::string&, Row&)
{
	return false;
}

} } } // namespace ZT::TovakWeb::Entity
