//
// DvPortLink.cpp
//

#include "ZT_Peripherals/Entity/DvPortLink.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Describes a link row between two ports to the entity layer, with a bit column for each end and
// on and off values for the target. It holds no behaviour of its own, only table name, column list
// and positions.
const std::vector<const std::string*> DvPortLink::_colNames{
	&Names::ID_DV_PORT_LINK,
	&Names::ID_DV_PORT_FROM,
	&Names::BIT_FROM,
	&Names::ID_DV_PORT_TO,
	&Names::BIT_TO,
	&Names::ON_VALUE_TO,
	&Names::OFF_VALUE_TO};
// Must stay in the order of _colNames; a swapped pair would silently read the wrong cell.
const int DvPortLink::_COL_ID_DV_PORT_LINK = 0;
const int DvPortLink::_COL_ID_DV_PORT_FROM = 1;
const int DvPortLink::_COL_BIT_FROM = 2;
const int DvPortLink::_COL_ID_DV_PORT_TO = 3;
const int DvPortLink::_COL_BIT_TO = 4;
const int DvPortLink::_COL_ON_VALUE_TO = 5;
const int DvPortLink::_COL_OFF_VALUE_TO = 6;

DvPortLink::DvPortLink(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvPortLink::~DvPortLink() = default;

const std::string& DvPortLink::getTableName() const
{
	return Names::DV_PORT_LINK;
}

const std::vector<const std::string*>& DvPortLink::getColNames() const
{
	return _colNames;
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
