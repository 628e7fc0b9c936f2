//
// HwCpu.cpp
//

#include "ZT_Peripherals/Entity/HW/HwCpu.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

// Maps one hw_cpu row on top of Hw, extending the shared columns by CPU type and memory size. The
// constructor sizes the row from this list, and new columns belong at its end so that Hw's
// positions stay right.
const std::vector<const std::string*> HwCpu::_colNames{
	&Names::ID_HW_CPU,
	&Names::ID_PARENT,
	&Names::ID_DV_VENDOR,
	&Names::NAME,
	&Names::DESCRIPTION,
	&Names::CPU_TYPE,
	&Names::MEMORY_MB};
const int HwCpu::_COL_ID_HW_CPU = 0;
// Own columns start at 5, behind DESCRIPTION at 4.
const int HwCpu::_COL_CPU_TYPE = 5;
const int HwCpu::_COL_MEMORY_MB = 6;

HwCpu::HwCpu(bool isNew):
	Hw(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

HwCpu::~HwCpu() = default;

const std::string& HwCpu::getTableName() const
{
	return Names::HW_CPU;
}

const std::vector<const std::string*>& HwCpu::getColNames() const
{
	return _colNames;
}

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT
