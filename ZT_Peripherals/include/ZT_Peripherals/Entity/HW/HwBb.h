//
// HwBb.h
//
// A row of hw_bb.
//

#ifndef ZT_Peripherals_Entity_HW_HwBb_INCLUDED
#define ZT_Peripherals_Entity_HW_HwBb_INCLUDED

#include "ZT_Peripherals/Entity/HW/Hw.h"

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <string>
#include <vector>

namespace ZT {
namespace Peripherals {
namespace Entity {
namespace HW {

class HwBb: public Hw
	/// A row of hw_bb: a base board of the controller and its number of plug-in slots.
{
public:
	static const std::vector<const std::string*> _colNames;
	static const int _COL_ID_HW_BB;
	static const int _COL_PLUGIN_CNT;

	explicit HwBb(bool isNew = false);

	int getIdHwBb() const { return vars.at(static_cast<std::size_t>(_COL_ID_HW_BB)).convert<int>(); }
		/// The key; a NULL column throws "Can not convert empty value.".
		/// An empty row; a new row carries a temporary key and is marked new.

	~HwBb() override;

	const std::string& getTableName() const override;
	const std::vector<const std::string*>& getColNames() const override;
};

} // namespace HW
} // namespace Entity
} // namespace Peripherals
} // namespace ZT

ZT_ENTITY_TYPE_HANDLER(ZT::Peripherals::Entity::HW::HwBb)

#endif // ZT_Peripherals_Entity_HW_HwBb_INCLUDED
