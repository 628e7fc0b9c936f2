//
// DvInterrupt.cpp
//

#include "ZT_Peripherals/Entity/DvInterrupt.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Describes an interrupt row to the entity layer: table name, column list and positions. DvDevice
// owns the rows and uses the device id position to link them to itself.
const std::vector<const std::string*> DvInterrupt::_colNames{
	&Names::ID_DV_INTERRUPT,
	&Names::GPIO_NR,
	&Names::EDGE,
	&Names::ID_DV_DEVICE,
	&Names::THREAD_PRIORITY};
// Positions must follow the order of _colNames, for example EDGE is the third name and so 2.
const int DvInterrupt::_COL_ID_DV_INTERRUPT = 0;
const int DvInterrupt::_COL_GPIO_NR = 1;
const int DvInterrupt::_COL_EDGE = 2;
const int DvInterrupt::_COL_ID_DV_DEVICE = 3;
const int DvInterrupt::_COL_THREAD_PRIORITY = 4;

DvInterrupt::DvInterrupt(bool isNew):
	Dv(isNew)
{
	// The width comes from the list, so it cannot drift from the names.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvInterrupt::~DvInterrupt() = default;

const std::string& DvInterrupt::getTableName() const
{
	return Names::DV_INTERRUPT;
}

const std::vector<const std::string*>& DvInterrupt::getColNames() const
{
	return _colNames;
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
