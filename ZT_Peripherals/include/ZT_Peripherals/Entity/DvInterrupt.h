//
// DvInterrupt.h
//
// A row of dv_interrupt.
//

#ifndef ZT_Peripherals_Entity_DvInterrupt_INCLUDED
#define ZT_Peripherals_Entity_DvInterrupt_INCLUDED

#include "ZT_Peripherals/Entity/Dv.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {

class DvInterrupt: public Dv
	/// A row of dv_interrupt: a GPIO interrupt of a device, on the controller's GPIO number and edge
	/// (1 rising, 2 falling, 3 both).
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_DV_INTERRUPT;
	static const int _COL_GPIO_NR;
	static const int _COL_EDGE;
	static const int _COL_ID_DV_DEVICE;
	static const int _COL_THREAD_PRIORITY;

	explicit DvInterrupt(bool isNew = false);
		/// An empty row; a new row carries a temporary key and is marked new.

	~DvInterrupt() override;

	int getIdDvInterrupt() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_INTERRUPT)).convert<int>(); }
	int getIdDvDevice() const { return vars.at(static_cast<std::size_t>(_COL_ID_DV_DEVICE)).convert<int>(); }
		/// The columns as numbers; a NULL column throws "Can not convert empty value.".

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::DvInterrupt)

#endif // ZT_Peripherals_Entity_DvInterrupt_INCLUDED
