//
// DvDevInit.cpp
//

#include "ZT_Peripherals/Entity/DvDevInit.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Describes one initialisation row of a port to the entity layer: table name, ordered column list
// and the position of each column. There is no logic beyond this mapping; values live in the base
// class and are addressed by position.
const std::vector<const std::string*> DvDevInit::_colNames{
	&Names::ID_DV_DEV_INIT,
	&Names::ID_DV_PORT,
	&Names::INIT_ORDER,
	&Names::BEFORE_RW,
	&Names::RW,
	&Names::ID_DV_PORT_2_WRITE_2,
	&Names::VALUE,
	&Names::TIMEOUT,
	&Names::SLEEP_BEFORE,
	&Names::SLEEP_AFTER,
	&Names::ENABLED,
	&Names::DESCRIPTION};
// A new column needs both a name in _colNames and a matching position here; inserting one in the
// middle shifts each later number by one.
const int DvDevInit::_COL_ID_DV_DEV_INIT = 0;
const int DvDevInit::_COL_ID_DV_PORT = 1;
const int DvDevInit::_COL_INIT_ORDER = 2;
const int DvDevInit::_COL_BEFORE_RW = 3;
const int DvDevInit::_COL_RW = 4;
const int DvDevInit::_COL_ID_DV_PORT_2_WRITE_2 = 5;
const int DvDevInit::_COL_VALUE = 6;
const int DvDevInit::_COL_TIMEOUT = 7;
const int DvDevInit::_COL_SLEEP_BEFORE = 8;
const int DvDevInit::_COL_SLEEP_AFTER = 9;
const int DvDevInit::_COL_ENABLED = 10;
const int DvDevInit::_COL_DESCRIPTION = 11;

DvDevInit::DvDevInit(bool isNew):
	Dv(isNew)
{
	// Twelve names give a width of 12, matching positions 0 to 11.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvDevInit::~DvDevInit() = default;

const std::string& DvDevInit::getTableName() const
{
	return Names::DV_DEV_INIT;
}

const std::vector<const std::string*>& DvDevInit::getColNames() const
{
	return _colNames;
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
