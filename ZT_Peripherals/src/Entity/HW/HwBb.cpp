//
// HwBb.cpp
//

#include "ZT_Peripherals/Entity/HW/HwBb.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

// Maps one hw_bb row on top of Hw: the getters supply table and columns, and the constructor sizes
// the row from this list. Its first five entries must keep the order that Hw's positions expect.
const std::vector<const std::string*> HwBb::_colNames{
	&Names::ID_HW_BB,
	&Names::ID_PARENT,
	&Names::ID_DV_VENDOR,
	&Names::NAME,
	&Names::DESCRIPTION,
	&Names::PLUGIN_CNT};
const int HwBb::_COL_ID_HW_BB = 0;
// The first position after Hw's 1 to 4.
const int HwBb::_COL_PLUGIN_CNT = 5;

HwBb::HwBb(bool isNew):
	Hw(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

HwBb::~HwBb() = default;

const std::string& HwBb::getTableName() const
{
	return Names::HW_BB;
}

const std::vector<const std::string*>& HwBb::getColNames() const
{
	return _colNames;
}

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT
