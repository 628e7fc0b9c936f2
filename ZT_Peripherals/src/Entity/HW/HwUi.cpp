//
// HwUi.cpp
//

#include "ZT_Peripherals/Entity/HW/HwUi.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

// Maps one hw_ui row on top of Hw, with just the key and the four shared columns. The list's order
// must fit Hw's positions, and its size gives the constructor the column count.
const std::vector<const std::string*> HwUi::_colNames{
	&Names::ID_HW_UI,
	&Names::ID_PARENT,
	&Names::ID_DV_VENDOR,
	&Names::NAME,
	&Names::DESCRIPTION};
// Hw::setPK() relies on the key being at 0.
const int HwUi::_COL_ID_HW_UI = 0;

HwUi::HwUi(bool isNew):
	Hw(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

HwUi::~HwUi() = default;

const std::string& HwUi::getTableName() const
{
	return Names::HW_UI;
}

const std::vector<const std::string*>& HwUi::getColNames() const
{
	return _colNames;
}

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT
