//
// HwCpu.h
//
// A row of hw_cpu.
//

#ifndef ZT_Peripherals_Entity_HW_HwCpu_INCLUDED
#define ZT_Peripherals_Entity_HW_HwCpu_INCLUDED

#include "ZT_Peripherals/Entity/HW/Hw.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

class HwCpu: public Hw
	/// A row of hw_cpu: a processor of the controller, its kind and its memory in megabytes.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_HW_CPU;
	static const int _COL_CPU_TYPE;
	static const int _COL_MEMORY_MB;

	explicit HwCpu(bool isNew = false);

	int getIdHwCpu() const { return vars.at(static_cast<std::size_t>(_COL_ID_HW_CPU)).convert<int>(); }
		/// The key; a NULL column throws "Can not convert empty value.".
		/// An empty row; a new row carries a temporary key and is marked new.

	~HwCpu() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::HW::HwCpu)

#endif // ZT_Peripherals_Entity_HW_HwCpu_INCLUDED
