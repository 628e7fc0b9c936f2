//
// DvXPropertyInBusTopology.cpp
//

#include "Entities/DvXPropertyInBusTopology.h"

#include "Entities/PeripheralTables.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Peripherals::Entity::DvXPropertyInBusTopology;

// Shows, read-only, how a bus topology overrides extended-property definitions. The table comes
// from a shared template, and the mapper and both parsers refuse without looking at their
// arguments.
const RowDescriptor& DvXPropertyInBusTopology::descriptor()
{
	// Only the node type, the owner's property name and the owner's column are given here; a
	// change to the common columns belongs in xPropertyOverrideTable and reaches the bus-type
	// table too.
	static const RowDescriptor table = xPropertyOverrideTable<Row>(ConstMarkupHelper::OBJECT_4242_PERIPHERIAL_X_PROPERTY_IN_BUS_TOPOLOGY,
		ConstMarkupHelper::PROPERTY_BUS_TOPOLOGY_IDENTIFIER, _COL_ID_DV_BUS_TOPOLOGY);
	return table;
}

DvXPropertyInBusTopology::DvXPropertyInBusTopology():
	WrittenRow(false)
{
}

DvXPropertyInBusTopology::~DvXPropertyInBusTopology() = default;

bool DvXPropertyInBusTopology::propertyMapper(Row&, const std::string&, const std::string&)
{
	return false;
}

bool DvXPropertyInBusTopology::parseJSON(const std::string&, Row&)
{
	return false;
}

bool DvXPropertyInBusTopology::parseXML(const std::string&, Row&)
{
	return false;
}

} } } // namespace ZT::TovakWeb::Entity
