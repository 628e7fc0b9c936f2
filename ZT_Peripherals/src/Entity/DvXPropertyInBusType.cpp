//
// DvXPropertyInBusType.cpp
//

#include "ZT_Peripherals/Entity/DvXPropertyInBusType.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps one row that ties an extended property to a bus type, with its own disable flag, tooltip
// and default value. The getters pass table and columns to the base class Dv, and the constructor
// sizes the row from this list.
const std::vector<const std::string*> DvXPropertyInBusType::_colNames{
	&Names::ID_DV_X_PROPERTY,
	&Names::ID_DV_BUS_TYPE,
	&Names::DISABLE,
	&Names::TOOLTIP,
	&Names::DEFAULT_VALUE};
// These positions must follow the order of _colNames: DEFAULT_VALUE is the fifth entry and
// therefore 4.
const int DvXPropertyInBusType::_COL_ID_DV_X_PROPERTY = 0;
const int DvXPropertyInBusType::_COL_ID_DV_BUS_TYPE = 1;
const int DvXPropertyInBusType::_COL_DISABLE = 2;
const int DvXPropertyInBusType::_COL_TOOLTIP = 3;
const int DvXPropertyInBusType::_COL_DEFAULT_VALUE = 4;

DvXPropertyInBusType::DvXPropertyInBusType(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvXPropertyInBusType::~DvXPropertyInBusType() = default;

const std::string& DvXPropertyInBusType::getTableName() const
{
	return Names::DV_X_PROPERTY_IN_BUS_TYPE;
}

const std::vector<const std::string*>& DvXPropertyInBusType::getColNames() const
{
	return _colNames;
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
