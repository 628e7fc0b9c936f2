//
// HwBbPlugin.cpp
//

#include "ZT_Peripherals/Entity/HW/HwBbPlugin.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

// Maps one hw_bb_plugin row on top of Hw, adding no column beyond the key and the four shared
// ones. The constructor sizes the row from this list, whose order must fit the positions fixed in
// Hw.
const std::vector<const std::string*> HwBbPlugin::_colNames{
	&Names::ID_HW_BB_PLUGIN,
	&Names::ID_PARENT,
	&Names::ID_DV_VENDOR,
	&Names::NAME,
	&Names::DESCRIPTION};
// Must stay 0, because Hw::setPK() writes the key there.
const int HwBbPlugin::_COL_ID_HW_BB_PLUGIN = 0;

HwBbPlugin::HwBbPlugin(bool isNew):
	Hw(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

HwBbPlugin::~HwBbPlugin() = default;

const std::string& HwBbPlugin::getTableName() const
{
	return Names::HW_BB_PLUGIN;
}

const std::vector<const std::string*>& HwBbPlugin::getColNames() const
{
	return _colNames;
}

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT
