//
// DvXPropertyInBusTopology.cpp
//

#include "ZT_Peripherals/Entity/DvXPropertyInBusTopology.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps one row that ties an extended property to a bus topology, with its own disable flag,
// tooltip and default value. The base class Dv gets table and columns through the two getters, and
// the constructor sizes the row from this list.
const std::vector<const std::string*> DvXPropertyInBusTopology::_colNames{
	&Names::ID_DV_X_PROPERTY,
	&Names::ID_DV_BUS_TOPOLOGY,
	&Names::DISABLE,
	&Names::TOOLTIP,
	&Names::DEFAULT_VALUE};
// Each number is a position in _colNames; inserting a column before DISABLE, for example, would
// shift 2, 3 and 4.
const int DvXPropertyInBusTopology::_COL_ID_DV_X_PROPERTY = 0;
const int DvXPropertyInBusTopology::_COL_ID_DV_BUS_TOPOLOGY = 1;
const int DvXPropertyInBusTopology::_COL_DISABLE = 2;
const int DvXPropertyInBusTopology::_COL_TOOLTIP = 3;
const int DvXPropertyInBusTopology::_COL_DEFAULT_VALUE = 4;

DvXPropertyInBusTopology::DvXPropertyInBusTopology(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvXPropertyInBusTopology::~DvXPropertyInBusTopology() = default;

const std::string& DvXPropertyInBusTopology::getTableName() const
{
	return Names::DV_X_PROPERTY_IN_BUS_TOPOLOGY;
}

const std::vector<const std::string*>& DvXPropertyInBusTopology::getColNames() const
{
	return _colNames;
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
